// GetSealBmpFromDevAndBMPFileName, GetSealBmpFromDev and
// GetSealBmpBase64FromDev: a key's seal picture as a BMP file in the folder
// beside the host executable (and as Base64 text).  They leave the
// last-error code alone.
#include <cstring>

#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keys/device_table.h"
#include "keysign.h"
#include "seals/load_seal.h"
#include "seals/seal_bmp_file.h"

namespace {

constexpr int kNoSeal = -1;
constexpr int kNoBitmap = -2;
constexpr int kNoFile = -3;

// The BMP file of the key's seal as Base64 text, or the export's code.  The
// key is read once, so the bytes cannot change between size and copy.
int SealBmpOfDevice(const char* devName, std::string& bmpB64) {
  if (frame::TextEmpty(devName)) return kNoSeal;
  SealFileData data;
  if (ReadSealByDeviceName(devName, Sm2DllForDeviceName(devName).str(), data) != 0 || !data || data->empty()) {
    return kNoSeal;
  }
  bmpB64 = SealDataToBmpBase64(*data);
  return bmpB64.empty() ? kNoBitmap : 0;
}

int WriteSealBmpOfDevice(const char* devName, const char* bmpName) {
  std::string bmpB64;
  if (const int code = SealBmpOfDevice(devName, bmpB64); code != 0) return code;
  return WriteTempSealBmp(bmpB64, frame::Text(bmpName)).empty() ? kNoFile : 0;
}

}  // namespace

extern "C" KEYSIGN_API int GetSealBmpFromDevAndBMPFileName(const char* devName, int /*index*/, const char* bmpName) {
  return frame::GuardedOwnResult(kNoFile, [&] { return WriteSealBmpOfDevice(devName, bmpName); });
}

extern "C" KEYSIGN_API int GetSealBmpFromDev(const char* devName, int /*index*/) {
  return frame::GuardedOwnResult(kNoFile, [&] { return WriteSealBmpOfDevice(devName, devName); });
}

extern "C" KEYSIGN_API int GetSealBmpBase64FromDev(const char* devName, int /*index*/, char* out) {
  return frame::GuardedOwnResult(kNoBitmap, [&] {
    std::string bmpB64;
    if (const int code = SealBmpOfDevice(devName, bmpB64); code != 0) return code;
    if (out) std::memcpy(out, bmpB64.data(), bmpB64.size());
    WriteTempSealBmp(bmpB64, devName);
    return 0;
  });
}
