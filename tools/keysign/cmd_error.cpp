// keysign error [CODE]: the message of a last-error code.
#include <climits>
#include <cstdio>

#include "frame/last_error.h"
#include "keysign.h"
#include "tools/keysign/cli.h"

namespace cli {

int RunError(const Args& args) {
  const Command& self = CommandNamed("error");
  if (args.size() > 1) return UsageError(self, "too many arguments");
  if (args.size() == 1) {
    long long code = 0;
    if (!ParseInt(args[0], code) || code < INT_MIN || code > INT_MAX) {
      return UsageError(self, "CODE must be an integer");
    }
    const char* message = frame::ErrorMessage(static_cast<int>(code));
    std::printf("%d %s\n", static_cast<int>(code), ToTerminal(message ? message : "").c_str());
    return 0;
  }
  CString message;
  GetErrorMessage(message);
  std::printf("%d %s\n", GetErrorCode(), ToTerminal(message.str()).c_str());
  return 0;
}

}  // namespace cli
