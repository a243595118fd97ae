// Independent programs that the demo asks for a second opinion (openssl,
// python3, file): run by name from PATH without a shell, their standard
// output captured.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

// The standard output of argv[0] run with argv; nullopt when it cannot be
// started or does not exit with 0.  Standard error is dropped.
std::optional<std::string> RunPeerTool(const std::vector<std::string>& argv);

}  // namespace cli
