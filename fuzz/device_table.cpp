// Any text as the device table: ParseDeviceTableJson appends no more rows
// than it counts (all of them on success), each member within its field and
// terminated.  The rows it read, written back as a table of one authority,
// read again as the same rows.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "keys/device_table.h"

namespace {

template <size_t N>
std::string Field(const char (&field)[N]) {
  if (!std::memchr(field, '\0', N)) std::abort();
  return field;
}

// The members keep their text as written, escapes included, so they go
// back between quotes as they are.
std::string TableText(const std::vector<DeviceRecord>& rows) {
  std::string text = "{\"CAlist\":[{\"CAInfo\":{\"Devlist\":[";
  for (size_t i = 0; i < rows.size(); ++i) {
    const DeviceRecord& r = rows[i];
    text += std::string(i ? "," : "") + "{\"strCSPname\":\"" + Field(r.strCSPname) + "\",\"strDevNameType\":\"" +
            Field(r.strDevNameType) + "\",\"strDevname\":\"" + Field(r.strDevname) +
            "\",\"strPrvKeyDecryptFunctionName\":\"" + Field(r.strPrvKeyDecryptFunctionName) +
            "\",\"strSM2DLLname\":\"" + Field(r.strSM2DLLname) + "\"}";
  }
  return text + "]}}]}";
}

bool SameRows(const std::vector<DeviceRecord>& a, const std::vector<DeviceRecord>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  g_deviceTable.clear();
  const int count = ParseDeviceTableJson(text);
  if (count < -1 || (count >= 0 && g_deviceTable.size() != static_cast<size_t>(count))) std::abort();
  for (const DeviceRecord& row : g_deviceTable) TableText({row});
  if (count <= 0) return 0;

  const std::vector<DeviceRecord> rows = g_deviceTable;
  g_deviceTable.clear();
  if (ParseDeviceTableJson(TableText(rows)) != count || !SameRows(g_deviceTable, rows)) std::abort();
  g_deviceTable.clear();
  return 0;
}
