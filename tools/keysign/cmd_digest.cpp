// keysign digest --md5|--sm3|--sha256 FILE
#include <cctype>
#include <cstdio>
#include <string>

#include "codecs/hex.h"
#include "codecs/md5.h"
#include "codecs/sha256.h"
#include "codecs/sm3.h"
#include "tools/keysign/cli.h"

namespace cli {
namespace {

// Lower case, as md5sum and sha256sum print digests.
std::string LowerHex(const BYTE* p, int n) {
  // Two digits per byte and one byte to spare; the resize then cuts to the length BytesToHex
  // returns. A 16-byte digest starts with 33 bytes and ends as 32 characters.
  std::string out(2 * static_cast<size_t>(n) + 1, '\0');
  out.resize(static_cast<size_t>(BytesToHex(out.data(), p, n)));
  // The cast to unsigned char is needed because tolower is undefined for negative values.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

int RunDigest(const Args& args) {
  const Command& self = CommandNamed("digest");
  std::string algorithm, path;
  // The algorithm and the file may come in either order, each at most once.
  for (const auto& arg : args) {
    if (arg == "--md5" || arg == "--sm3" || arg == "--sha256") {
      if (!algorithm.empty()) return UsageError(self, "choose one algorithm");
      algorithm = arg.substr(2);
    } else if (path.empty()) {
      path = arg;
    } else {
      return UsageError(self, "unexpected argument '" + arg + "'");
    }
  }
  if (algorithm.empty()) return UsageError(self, "missing --md5, --sm3 or --sha256");
  if (path.empty()) return UsageError(self, "missing FILE");
  std::string data;
  if (!ReadInput(path, data)) {
    std::fprintf(stderr, "keysign digest: cannot read '%s'\n", path.c_str());
    return 1;
  }
  // The largest int: Sha256Digest takes its length as one, and a larger size would not survive the
  // cast.
  if (data.size() > 0x7FFFFFFF) {
    std::fprintf(stderr, "keysign digest: '%s' is too large\n", path.c_str());
    return 1;
  }
  const auto* bytes = reinterpret_cast<const BYTE*>(data.data());
  const auto len = static_cast<unsigned>(data.size());
  // Holds the longest digest, 32 bytes for SM3 and SHA-256; MD5 fills only 16, and size keeps the
  // rest from being printed.
  BYTE digest[32];
  int size = 32;
  if (algorithm == "md5") {
    Md5Digest(digest, bytes, len);
    size = 16;
  } else if (algorithm == "sm3") {
    CSm3 sm3;
    sm3.Init();
    sm3.Update(bytes, len);
    sm3.Digest(digest);
  } else if (Sha256Digest(bytes, static_cast<int>(len), digest, nullptr) != 0) {
    std::fprintf(stderr, "keysign digest: SHA-256 takes no empty data\n");
    return 1;
  }
  std::printf("%s\n", LowerHex(digest, size).c_str());
  return 0;
}

}  // namespace cli
