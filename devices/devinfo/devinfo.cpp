// Stand-in for the device-information library PXRCA_DevInfo_DLL.dll: its
// device table is the text of $KEYSIGN_HOME/devices.json.
#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/os/home.h"

extern "C" __attribute__((visibility("default"))) int PXR_GetDevList(char* buffer, int* length) {
  if (!length) return -1;
  try {
    std::ifstream file(platform::KeysignHome() + "/devices.json", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string table = file ? text.str() : "";
    if (table.empty() || table.size() > static_cast<size_t>(INT_MAX)) {
      *length = 0;
      return -1;
    }
    if (!buffer) {
      *length = static_cast<int>(table.size());
      return 0;
    }
    // Never more than the caller said it has room for.
    const size_t n = *length < 0 ? 0 : std::min(table.size(), static_cast<size_t>(*length));
    std::memcpy(buffer, table.data(), n);
    *length = static_cast<int>(n);
    return n == table.size() ? 0 : -1;
  } catch (...) {
    return -1;
  }
}
