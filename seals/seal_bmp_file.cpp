/*
 * Turns seal data into the Base64 text of a BMP file, and writes such text into a folder beside
 * the host executable. Both report failure as an empty string.
 */
#include "seals/seal_bmp_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "frame/export_args.h"
#include "keysign.h"
#include "platform/os/codepage.h"
#include "platform/os/file_bytes.h"
#include "platform/win32/module.h"
#include "platform/win32/module_state.h"
#include "seals/seal_file_name.h"

std::string SealDataToBmpBase64(std::span<const BYTE> seal) {
  platform::ModuleStateGuard state;
  const int sealLen = static_cast<int>(std::min<size_t>(seal.size(), INT_MAX));
  int bitsLen = 0, infoLen = 0, headerLen = 0;
  // With null buffers this call only obtains the three lengths; the second call fills the parts.
  if (GetBmpFromSealData(seal.data(), sealLen, nullptr, &bitsLen, nullptr, &infoLen, nullptr, &headerLen) != 0) {
    return "";
  }
  // One buffer holds the parts in file order, so header, info and bits are offsets into it and no
  // joining is needed.
  std::vector<BYTE> file(static_cast<size_t>(headerLen) + infoLen + bitsLen, 0);
  BYTE* header = file.data();
  BYTE* info = header + headerLen;
  BYTE* bits = info + infoLen;
  if (GetBmpFromSealData(seal.data(), sealLen, bits, &bitsLen, info, &infoLen, header, &headerLen) != 0) return "";
  return frame::ToBase64(file);
}

std::string WriteTempSealBmp(const std::string& bmpB64, const std::string& baseName) {
  const auto exe = platform::HostExecutablePath();
  const size_t slash = exe ? exe->rfind('/') : std::string::npos;
  if (slash == std::string::npos) return "";
  const auto units = platform::AnsiToUtf16(baseName);
  const auto name = units ? SealFileBaseName(*units) : std::nullopt;
  if (!name) return "";
  const std::string folder = exe->substr(0, slash) + "/" + kSealBmpFolder;
  // Mask 0 accepts an existing entry of any kind, and mkdir runs only when there is none.
  if (!PathExistsWithAttributes(folder.c_str(), 0) && mkdir(folder.c_str(), 0777) != 0) return "";
  const std::string path = folder + "/" + *name + ".bmp";
  const std::vector<uint8_t> bytes = frame::FromBase64(frame::BytesOf(bmpB64));
  if (!platform::WriteFileBytes(path, bytes.data(), bytes.size(), 0666)) return "";
  return path;
}

// Returns 1 when the path exists and shares at least one bit with the mask. Whatever is not a
// directory counts as normal; a null path or failed stat gives 0.
int PathExistsWithAttributes(const char* path, DWORD attributeMask) {
  struct stat st {};
  if (!path || stat(path, &st) != 0) return 0;
  const DWORD attributes = S_ISDIR(st.st_mode) ? kFileAttributeDirectory : kFileAttributeNormal;
  return attributeMask == 0 || (attributes & attributeMask) != 0 ? 1 : 0;
}
