// libkeysign.so exports exactly the functions that keysign.h declares.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "support/process.h"

namespace {

std::set<std::string> DeclaredExports() {
  std::ifstream header(std::string(KEYSIGN_SOURCE_DIR) + "/include/keysign.h");
  std::stringstream text;
  text << header.rdbuf();
  const std::string all = text.str();
  std::set<std::string> names;
  static const std::regex decl(R"((?:^|\n)KEYSIGN_API\s+[^;(]*?\b(\w+)\s*\()");
  for (auto it = std::sregex_iterator(all.begin(), all.end(), decl); it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

std::set<std::string> ExportedSymbols() {
  auto r = testsupport::Run("nm -D --defined-only " + testsupport::ShellQuote(KEYSIGN_SHARED_LIBRARY));
  EXPECT_EQ(r.exitCode, 0);
  std::set<std::string> names;
  std::istringstream lines(r.out);
  std::string address, type, name;
  while (lines >> address >> type >> name) {
    if (type == "T" || type == "W" || type == "D" || type == "B" || type == "V" || type == "R" ||
        type == "i" || type == "u") {
      names.insert(name);
    }
  }
  return names;
}

TEST(Exports, SharedLibraryExportsExactlyTheHeadersFunctions) {
  const auto declared = DeclaredExports();
  ASSERT_FALSE(declared.empty());
  EXPECT_EQ(ExportedSymbols(), declared);
}

TEST(Exports, HeaderIsSelfContainedForACaller) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.File("caller.cpp"),
                         "#include <keysign.h>\n"
                         "int main() { CString s; GenRandom(4, s); CertRecord r{}; (void)r;\n"
                         "  return s.GetLength() == 8 ? 0 : 1; }\n");
  const std::string lib = KEYSIGN_SHARED_LIBRARY;
  const std::string libDir = lib.substr(0, lib.rfind('/'));
  auto build = testsupport::Run("c++ -std=c++17 -Wall -Wextra -Werror -I" +
                                testsupport::ShellQuote(std::string(KEYSIGN_SOURCE_DIR) + "/include") + " " +
                                testsupport::ShellQuote(dir.File("caller.cpp")) + " -o " +
                                testsupport::ShellQuote(dir.File("caller")) + " -L" +
                                testsupport::ShellQuote(libDir) + " -lkeysign -Wl,-rpath," +
                                testsupport::ShellQuote(libDir) + " 2>&1");
  ASSERT_EQ(build.exitCode, 0) << build.out;
  EXPECT_EQ(testsupport::Run(testsupport::ShellQuote(dir.File("caller"))).exitCode, 0);
}

}  // namespace
