// Stand-in for the seal-picture library QOVA_GMSEAL_DLL.dll:
// ReadSealPicBase64FromKeyByCertSN answers for a certificate serial (hex
// digits) from $KEYSIGN_HOME/seals/: the file named by the serial holds the
// picture, answered as { "picdata": Base64 } with '/' written as "\/" (as
// some JSON writers do); a file <serial>.json holds the whole reply as it
// stands.  0 on success, -1 when neither file is there.
#include <openssl/evp.h>

#include <cctype>
#include <cstring>
#include <string>

#include "keysign/CString.h"
#include "platform/os/file_bytes.h"
#include "platform/os/home.h"

namespace {

constexpr size_t kMaxSerial = 128;

bool IsSerial(const char* text) {
  const size_t n = text ? strnlen(text, kMaxSerial + 1) : 0;
  if (n == 0 || n > kMaxSerial) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

std::string PictureReply(const std::vector<uint8_t>& picture) {
  std::string b64(4 * ((picture.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()), picture.data(),
                                static_cast<int>(picture.size()));
  b64.resize(n > 0 ? static_cast<size_t>(n) : 0);
  std::string reply = "{\"picdata\":\"";
  for (char c : b64) {
    if (c == '/') reply += '\\';
    reply += c;
  }
  return reply + "\"}";
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ReadSealPicBase64FromKeyByCertSN(const char* certSN,
                                                                                      CString* reply) {
  if (!reply || !IsSerial(certSN)) return -1;
  try {
    const std::string base = platform::KeysignHome() + "/seals/" + certSN;
    if (auto text = platform::ReadFileBytes(base + ".json")) {
      *reply = std::string(text->begin(), text->end());
      return 0;
    }
    if (auto picture = platform::ReadFileBytes(base)) {
      *reply = PictureReply(*picture);
      return 0;
    }
  } catch (...) {
  }
  return -1;
}
