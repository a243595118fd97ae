// python3's json as the peer of the library's JSON texts, which are GBK.
#pragma once

#include <optional>
#include <string>

namespace testsupport {

// The value of a Python expression over d, the GBK text decoded and parsed
// by json.loads: a string as its GBK bytes, anything else as json.dumps
// writes it; nullopt when the text does not decode or parse.
std::optional<std::string> PythonJsonValue(const std::string& gbkText, const std::string& expression = "d");

}  // namespace testsupport
