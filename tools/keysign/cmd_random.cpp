// keysign random N [--base64]
#include <climits>
#include <cstdio>

#include "keysign.h"
#include "tools/keysign/cli.h"

namespace cli {

int RunRandom(const Args& args) {
  const Command& self = CommandNamed("random");
  long long n = 0;
  bool base64 = false;
  bool haveN = false;
  for (const auto& arg : args) {
    if (arg == "--base64") {
      base64 = true;
    } else if (!haveN && ParseInt(arg, n)) {
      haveN = true;
    } else {
      return UsageError(self, "unexpected argument '" + arg + "'");
    }
  }
  if (!haveN) return UsageError(self, "missing N");
  if (n < INT_MIN || n > INT_MAX) return UsageError(self, "N out of range");
  // One export runs per process: any code it leaves is its failure.
  CString out;
  if (base64) {
    GenRandomEx(static_cast<int>(n), out);
  } else {
    GenRandom(static_cast<int>(n), out);
  }
  if (GetErrorCode() != 0) return ReportLastError("random");
  std::printf("%s\n", out.GetString());
  return 0;
}

}  // namespace cli
