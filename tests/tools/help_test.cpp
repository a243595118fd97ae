// keysign --help and the usage lines of a command used wrongly.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

using testsupport::ShellQuote;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every synopsis ("  keysign ...", continued by deeper lines) is followed by
// its summary, one or more lines indented by six blanks.
TEST(CliHelp, EverySynopsisHasASummary) {
  auto help = testsupport::Run(ShellQuote(KEYSIGN_CLI) + " --help");
  ASSERT_EQ(help.exitCode, 0);
  const auto lines = Lines(help.out);
  const auto start = std::find(lines.begin(), lines.end(), "commands:");
  ASSERT_NE(start, lines.end());
  enum { kNone, kSynopsis, kSummary } last = kNone;
  int commands = 0;
  for (auto it = start + 1; it != lines.end(); ++it) {
    if (it->empty()) continue;
    const bool synopsis = it->rfind("  keysign ", 0) == 0 || (last == kSynopsis && it->rfind("         ", 0) == 0);
    if (synopsis) {
      commands += last != kSynopsis;
      last = kSynopsis;
      continue;
    }
    EXPECT_NE(last, kNone) << "summary without a synopsis: " << *it;
    EXPECT_EQ(it->rfind("      ", 0), 0u) << *it;
    EXPECT_NE((*it)[6], ' ') << *it;
    last = kSummary;
  }
  EXPECT_EQ(last, kSummary) << "the last synopsis has no summary";
  EXPECT_GE(commands, 8);
  EXPECT_NE(help.out.find("  keysign random N [--base64]\n      N random bytes"), std::string::npos);
}

TEST(CliHelp, AWrongCallPrintsTheCommandsSynopsis) {
  auto r = testsupport::Run(ShellQuote(KEYSIGN_CLI) + " random 2>&1");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "keysign random: missing N\nusage:\n  keysign random N [--base64]\n");
  EXPECT_EQ(testsupport::Run(ShellQuote(KEYSIGN_CLI) + " >/dev/null").exitCode, 2);
}

}  // namespace
