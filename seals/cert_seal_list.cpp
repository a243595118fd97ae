// GetCertAndSeallist, GetCertAndSeallistEx and GetCertAndSeallistVUDO: the
// certificate-and-seal list of every key of the device table as JSON text
// in the caller's buffer (the size first, without a buffer).
#include <cstring>
#include <string>
#include <vector>

#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keys/device_table.h"
#include "keysign.h"
#include "seals/cert_seal_collect.h"
#include "seals/cert_seal_json.h"

namespace {

enum class Variant { kPlain, kWithGmSeals };

// The list of every row's library in table order; "" without a device table.
std::string ListText(Variant variant) {
  const int rows = LoadDeviceTable();
  if (rows <= 0) return {};
  std::vector<CertSealRecord> list;
  // The table is read by index: a walk never changes it.
  for (int i = 0; i < rows && static_cast<size_t>(i) < g_deviceTable.size(); ++i) {
    const std::string dll = frame::FieldText(g_deviceTable[static_cast<size_t>(i)].strSM2DLLname);
    if (variant == Variant::kPlain) {
      CollectCertSealRecords(dll, list);
    } else {
      CollectCertSealRecordsWithGmSeals(dll, list, 1);
    }
  }
  return variant == Variant::kPlain ? CertSealListToJson(list) : CertSealListToJsonWithSeals(list);
}

// The text's length plus 1, the text and its NUL copied when out is given;
// -1 for no text.
int Deliver(const std::string& text, char* out) {
  if (text.empty()) return -1;
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size()) + 1;
}

}  // namespace

extern "C" KEYSIGN_API int GetCertAndSeallist(char* out) {
  return frame::GuardedOwnResult(-1, [&] { return Deliver(ListText(Variant::kPlain), out); });
}

// The text of a size call is kept for the copy call that follows it.
extern "C" KEYSIGN_API int GetCertAndSeallistEx(char* out, int /*flag*/) {
  return frame::GuardedOwnResult(-1, [&] {
    static std::string cache;
    if (cache.empty()) cache = ListText(Variant::kPlain);
    const int result = Deliver(cache, out);
    if (out) cache.clear();
    return result;
  });
}

extern "C" KEYSIGN_API int GetCertAndSeallistVUDO(char* out) {
  return frame::GuardedOwnResult(-1, [&] { return Deliver(ListText(Variant::kWithGmSeals), out); });
}
