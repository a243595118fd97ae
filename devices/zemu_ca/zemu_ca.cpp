// A certificate authority's certificate library: ZEMU_GetCert hands out the
// user's signing (type 2) or encryption (type 1) certificate as Base64 text,
// read from $KEYSIGN_HOME/ca/<library name>/sign.cer or enc.cer (DER, or
// Base64 with or without PEM armour; default home ~/.keysign).
#include <dlfcn.h>
#include <openssl/evp.h>

#include <cstring>
#include <string>

#include "platform/os/file_bytes.h"
#include "platform/os/home.h"

namespace {

constexpr size_t kBufferBytes = 2048;  // what callers give, NUL included

// The library's file name without its folder and ".so".
std::string OwnName() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OwnName), &info) == 0 || !info.dli_fname) return std::string();
  std::string name = info.dli_fname;
  name = name.substr(name.rfind('/') + 1);
  if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) name.resize(name.size() - 3);
  return name;
}

std::string ToBase64(const std::string& der) {
  std::string out(4 * ((der.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(der.data()), static_cast<int>(der.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// Base64 text without PEM armour lines and layout characters.
std::string Base64Text(const std::string& text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    if (line.rfind("-----", 0) != 0) {
      for (char c : line) {
        if (c != '\r' && c != ' ' && c != '\t') out += c;
      }
    }
    pos = end + 1;
  }
  return out;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ZEMU_GetCert(int type, char* buf, int* len) {
  if (!buf || !len || (type != 1 && type != 2)) return -1;
  auto bytes =
      platform::ReadFileBytes(platform::KeysignHome() + "/ca/" + OwnName() + (type == 2 ? "/sign.cer" : "/enc.cer"));
  if (!bytes) return -1;
  const std::string file(bytes->begin(), bytes->end());
  // DER starts with a SEQUENCE tag and a long-form length; Base64 text never does.
  const bool der = file.size() > 2 && static_cast<unsigned char>(file[0]) == 0x30 &&
                   static_cast<unsigned char>(file[1]) >= 0x80;
  if (der && 4 * ((file.size() + 2) / 3) >= kBufferBytes) return -1;
  const std::string answer = der ? ToBase64(file) : Base64Text(file);
  if (answer.size() >= kBufferBytes) return -1;  // would not fit with its NUL
  std::memcpy(buf, answer.c_str(), answer.size() + 1);
  *len = static_cast<int>(answer.size());
  return 0;
}
