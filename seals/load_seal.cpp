// LoadSealFromKey, LoadSealFromKeyEx and LoadSealFromKeyByDevName: the
// stored seal container of a key as raw bytes.  *len is never read: a
// first call with no buffer gives the size.  They leave the last-error
// code alone.
#include "seals/load_seal.h"

#include <cstring>

#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keys/device_table.h"
#include "keys/skf_walk.h"
#include "keysign.h"

namespace {

constexpr int kNoSeal = -1;
constexpr int kNoLength = -2;
constexpr char kHaiTaiMarker[] = "Haitai";

// 0 with the bytes copied and counted; -1 when the reader failed or gave
// no data (0 bytes are data).
int HandOut(int code, const SealFileData& data, BYTE* buf, int* len) {
  if (code != 0 || !data) return kNoSeal;
  if (buf && !data->empty()) std::memcpy(buf, data->data(), data->size());
  *len = static_cast<int>(data->size());
  return 0;
}

// The name of the first present device of a library, or "".
std::string FirstPresentDevice(const std::string& library) {
  SkfLibrary lib;
  std::vector<std::string> devices;
  if (lib.Load(library, {SkfFn::SKF_EnumDev}) != SkfLoad::kOk || !ListSkfDevices(lib.fn(), devices) ||
      devices.empty()) {
    return "";
  }
  return devices.front();
}

}  // namespace

int ReadSealByDeviceName(const char* devName, const std::string& library, SealFileData& data) {
  if (std::strstr(devName, kHaiTaiMarker) && ReadSealFileHaiTaiByReader(devName, data) == 0) return 0;
  return ReadSealFileSkfWith(library, devName, data);
}

extern "C" KEYSIGN_API int LoadSealFromKeyByDevName(const char* devName, BYTE* buf, int* len, int /*index*/) {
  return frame::GuardedOwnResult(kNoSeal, [&] {
    if (!len) return kNoLength;
    if (frame::TextEmpty(devName)) return kNoSeal;
    SealFileData data;
    const int code = ReadSealByDeviceName(devName, Sm2DllForDeviceName(devName).str(), data);
    return HandOut(code, data, buf, len);
  });
}

extern "C" KEYSIGN_API int LoadSealFromKey(const char* certId, BYTE* buf, int* len, int /*index*/) {
  return frame::GuardedOwnResult(kNoSeal, [&] {
    if (!len) return kNoLength;
    if (frame::TextEmpty(certId)) return kNoSeal;
    SealFileData data;
    const int code = ReadSealFileHaiTaiByCert(certId, data);
    return HandOut(code, data, buf, len);
  });
}

extern "C" KEYSIGN_API int LoadSealFromKeyEx(BYTE* buf, int* len, int /*index*/) {
  return frame::GuardedOwnResult(kNoSeal, [&] {
    if (!len) return kNoLength;
    const std::string library = FindDllWithPresentDevice().str();
    if (library.empty()) return kNoSeal;
    const std::string device = FirstPresentDevice(library);
    if (device.empty()) return kNoSeal;
    SealFileData data;
    const int code = ReadSealByDeviceName(device.c_str(), library, data);
    return HandOut(code, data, buf, len);
  });
}
