// QJ_WritePic: a seal picture stored on a key that the caller names, as a
// new seal container of one picture record in the key's seal file.  No PIN
// is asked: the key's rights on the application decide, and the file is
// made writable by anyone.  The result is the export's own; the last-error
// code stays as it was.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keys/named_key_session.h"
#include "keys/skf_file.h"
#include "keysign.h"
#include "platform/drawing/bmp_format.h"
#include "seals/seal_add_picture.h"
#include "seals/seal_container.h"
#include "seals/seal_format.h"

namespace {

constexpr int kMaxSide = 0xFFFF;
constexpr ULONG kAnyone = SECURE_ANYONE_ACCOUNT;

// The BMP file's headers and rows when it is an uncompressed 24-bit picture
// of width x height, rows bottom first, laid out as the picture record
// takes it (the rows right after the 54 bytes of headers); else empty.
std::span<const uint8_t> PictureOf(const std::vector<uint8_t>& bmp, int width, int height) {
  namespace drawing = platform::drawing;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return {};
  const auto layout = drawing::ReadBmp(bmp);
  if (!layout || layout->infoSize != drawing::kBmpInfoHeaderSize || layout->bitCount != 24 ||
      layout->bitsOffset != seal::kBmpHeadersSize || layout->width != width || layout->height != height) {
    return {};
  }
  return std::span<const uint8_t>(bmp).first(seal::kBmpHeadersSize + layout->bits.size());
}

// The stored container as the key's seal file.  An existing file is copied
// before it is deleted and put back when the new one cannot be created or
// written; one that cannot be copied is not deleted.  0, -4 (no file
// created) or -5 (not written).
int StoreOnKey(const SkfApplication& application, std::vector<BYTE>& stored) {
  const SkfFunctions& fn = application.fn();
  const std::string name = seal::kKeySealFileName;
  const auto size = static_cast<ULONG>(stored.size());
  std::optional<SkfFileCopy> old;
  ULONG rv = fn.SKF_CreateFile(application.get(), SkfText(name), size, kAnyone, kAnyone);
  if (rv == SAR_FILE_ALREADY_EXIST) {
    old = ReadSkfFile(application, name);
    if (!old || fn.SKF_DeleteFile(application.get(), SkfText(name)) != SAR_OK) return -4;
    rv = fn.SKF_CreateFile(application.get(), SkfText(name), size, kAnyone, kAnyone);
    if (rv != SAR_OK) {
      WriteSkfFile(application, name, *old);
      return -4;
    }
  } else if (rv != SAR_OK) {
    return -4;
  }
  if (fn.SKF_WriteFile(application.get(), SkfText(name), 0, stored.data(), size) == SAR_OK) return 0;
  fn.SKF_DeleteFile(application.get(), SkfText(name));
  if (old) WriteSkfFile(application, name, *old);
  return -5;
}

}  // namespace

extern "C" KEYSIGN_API int QJ_WritePic(const char* dllPath, const char* devName, const char* appName,
                                       const char* /*conName*/, const char* picB64, int width, int height) {
  return frame::GuardedOwnResult(-1, [&] {
    NamedKeySession key;
    if (!key.Open(dllPath, devName, appName, nullptr,
                  {SkfFn::SKF_CreateFile, SkfFn::SKF_DeleteFile, SkfFn::SKF_WriteFile, SkfFn::SKF_GetFileInfo,
                   SkfFn::SKF_ReadFile})) {
      return -1;
    }
    const std::vector<uint8_t> bmp = frame::FromBase64(picB64);
    if (bmp.empty()) return -2;
    const std::span<const uint8_t> picture = PictureOf(bmp, width, height);
    if (picture.empty() ||
        !AddSealPictureRecord(1, "12345678", "pxrseal", "CompName", "MakeSealName", 1, picture.data(),
                              static_cast<int>(picture.size()), static_cast<WORD>(width),
                              static_cast<WORD>(height))) {
      return -3;
    }
    std::vector<BYTE> stored;
    if (SerialiseSealContainer(stored) <= 0 || stored.empty()) return -4;
    return StoreOnKey(key.application, stored);
  });
}
