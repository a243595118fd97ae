/*
 * Pastes the expression into a short python3 script as source, so one that raises, such as a
 * missing key, also gives nullopt.
 */
#include "support/json_peer.h"

#include "support/process.h"

namespace testsupport {

std::optional<std::string> PythonJsonValue(const std::string& gbkText, const std::string& expression) {
  const std::string script =
      "import json, sys\n"
      "d = json.loads(sys.stdin.buffer.read().decode('gbk'))\n"
      "v = " + expression + "\n"
      "sys.stdout.buffer.write((v if isinstance(v, str) else json.dumps(v)).encode('gbk'))\n";
  const ProcessResult r = Run("python3 -c " + ShellQuote(script) + " 2>/dev/null", gbkText);
  if (r.exitCode != 0) return std::nullopt;
  return r.out;
}

}  // namespace testsupport
