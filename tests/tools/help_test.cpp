// keysign --help and the usage lines of a command used wrongly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// Every synopsis line of keysign --help, called with --help (or -h) after its
// command and action words, prints the command's usage and exits with 0.
TEST(CliHelp, EveryActionAnswersHelp) {
  auto help = testsupport::Run(ShellQuote(KEYSIGN_CLI) + " --help");
  ASSERT_EQ(help.exitCode, 0);
  int checked = 0;
  for (const std::string& line : Lines(help.out)) {
    if (line.rfind("  keysign ", 0) != 0 || line.find("--help") != std::string::npos ||
        line.find("--version") != std::string::npos) {
      continue;
    }
    std::istringstream words(line.substr(10));
    std::string command, action;
    words >> command >> action;
    std::string call = command;
    if (!action.empty() && std::islower(static_cast<unsigned char>(action[0]))) call += " " + action;
    for (const char* ask : {" --help", " -h"}) {
      auto r = testsupport::Run(ShellQuote(KEYSIGN_CLI) + " " + call + ask + " 2>&1");
      EXPECT_EQ(r.exitCode, 0) << call << ask << "\n" << r.out;
      EXPECT_EQ(r.out.rfind("usage:\n", 0), 0u) << call << ask << "\n" << r.out;
      EXPECT_NE(r.out.find(line.substr(0, 10 + command.size())), std::string::npos) << call << ask;
    }
    ++checked;
  }
  EXPECT_GE(checked, 20);
  // Help among other options, before the action runs.
  auto r = testsupport::Run(ShellQuote(KEYSIGN_CLI) + " sm2 sign --dn CN=x --text t --help 2>&1");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("  keysign sm2 sign --dn DN"), std::string::npos) << r.out;
}

}  // namespace
