// libkeysign.so exports exactly the functions that keysign.h declares.
#include <gtest/gtest.h>

#include <fstream>
#include <cctype>
#include <set>
#include <sstream>

#include "support/process.h"

namespace {

// Names of the declarations that start a line with KEYSIGN_API.
std::set<std::string> DeclaredExports() {
  // If the header cannot be opened, the loop ends at once and the set stays empty, which the
  // test's ASSERT_FALSE catches.
  std::ifstream header(std::string(KEYSIGN_SOURCE_DIR) + "/include/keysign.h");
  std::set<std::string> names;
  std::string line;
  while (std::getline(header, line)) {
    if (line.rfind("KEYSIGN_API ", 0) != 0) continue;
    size_t paren = line.find('(');
    if (paren == std::string::npos) continue;
    // The name is found backwards from the parenthesis: blanks are skipped, then identifier
    // characters are collected. "KEYSIGN_API int f(int a)" yields "f". A declaration whose
    // parenthesis is on a later line is passed over.
    size_t end = paren;
    while (end > 0 && line[end - 1] == ' ') --end;
    size_t begin = end;
    while (begin > 0 && (std::isalnum(static_cast<unsigned char>(line[begin - 1])) || line[begin - 1] == '_')) --begin;
    names.insert(line.substr(begin, end - begin));
  }
  return names;
}

std::set<std::string> ExportedSymbols() {
  auto r = testsupport::Run("nm -D --defined-only " + testsupport::ShellQuote(KEYSIGN_SHARED_LIBRARY));
  EXPECT_EQ(r.exitCode, 0);
  std::set<std::string> names;
  std::istringstream lines(r.out);
  std::string address, type, name;
  // Reads three fields per symbol. Undefined symbols have no address and would shift the fields,
  // which is why nm is run with --defined-only.
  while (lines >> address >> type >> name) {
    // Global code, data and weak symbols count, as do the GNU types i and u. Other types, such as
    // the absolute symbols (A) that version nodes produce, are left out.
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
  // Set equality fails both for a declared function that is not exported and for an extra symbol
  // that leaks out. nm is not asked to demangle, so the names match only for functions with C
  // linkage.
  EXPECT_EQ(ExportedSymbols(), declared);
}

TEST(Exports, HeaderIsSelfContainedForACaller) {
  testsupport::TempDir dir;
  // keysign.h is the caller's only include and warnings are errors, so a header that relies on
  // another include or draws a warning breaks this build.
  testsupport::WriteFile(dir.File("caller.cpp"),
                         "#include <keysign.h>\n"
                         "int main() { CString s; GenRandom(4, s); CertRecord r{}; (void)r;\n"
                         "  return s.GetLength() == 8 ? 0 : 1; }\n");
  const std::string lib = KEYSIGN_SHARED_LIBRARY;
  // The library's folder serves twice: for the linker through -L, and through the rpath so that
  // the program finds the library when it runs.
  const std::string libDir = lib.substr(0, lib.rfind('/'));
  auto build = testsupport::Run("c++ -std=c++17 -Wall -Wextra -Werror " KEYSIGN_CALLER_FLAGS " -I" +
                                testsupport::ShellQuote(std::string(KEYSIGN_SOURCE_DIR) + "/include") + " " +
                                testsupport::ShellQuote(dir.File("caller.cpp")) + " -o " +
                                testsupport::ShellQuote(dir.File("caller")) + " -L" +
                                testsupport::ShellQuote(libDir) + " -lkeysign -Wl,-rpath," +
                                testsupport::ShellQuote(libDir) + " 2>&1");
  ASSERT_EQ(build.exitCode, 0) << build.out;
  EXPECT_EQ(testsupport::Run(testsupport::ShellQuote(dir.File("caller"))).exitCode, 0);
}

}  // namespace
