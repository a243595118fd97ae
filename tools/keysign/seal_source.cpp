#include "tools/keysign/seal_source.h"

#include "keysign.h"

namespace cli {
namespace {

// A key's seal is below 40,000 bytes.
constexpr int kSealRoom = 40000;

// The two calls of a loader: the size, then the bytes.  The loaders copy
// without a capacity and read the key again, so the second call gets room
// for any seal, in case another process changed it in between.
template <typename Load>
bool TwoCalls(Load load, Bytes& seal) {
  int len = 0;
  if (load(nullptr, &len) != 0 || len < 0 || len >= kSealRoom) return false;
  seal.assign(kSealRoom, 0);
  int again = 0;
  if (load(seal.data(), &again) != 0 || again != len) return false;
  seal.resize(static_cast<size_t>(len));
  return true;
}

}  // namespace

bool ReadSealSource(const Options& o, Bytes& seal, std::string& from, std::string& why, int& code) {
  const auto dev = o.Get("--dev"), cert = o.Get("--cert"), in = o.Get("--in");
  const bool present = o.Has("--present");
  code = 2;
  if ((dev ? 1 : 0) + (cert ? 1 : 0) + (in ? 1 : 0) + (present ? 1 : 0) != 1) {
    why = "name one of --dev DEVICE, --cert SERIAL, --present or --in FILE";
    return false;
  }
  code = 1;
  bool read = false;
  if (in) {
    from = *in;
    auto bytes = ReadWholeFile(*in);
    read = bytes.has_value();
    if (read) seal = std::move(*bytes);
  } else if (dev) {
    from = "device " + *dev;
    const std::string name = FromTerminal(*dev);
    read = TwoCalls([&](BYTE* b, int* n) { return LoadSealFromKeyByDevName(name.c_str(), b, n, 0); }, seal);
  } else if (cert) {
    from = "the key of certificate " + *cert;
    read = TwoCalls([&](BYTE* b, int* n) { return LoadSealFromKey(cert->c_str(), b, n, 0); }, seal);
  } else {
    from = "the first present key";
    read = TwoCalls([](BYTE* b, int* n) { return LoadSealFromKeyEx(b, n, 0); }, seal);
  }
  if (!read) why = "no seal read from " + from;
  return read;
}

Bytes SealBmpFile(const Bytes& seal, int& result) {
  const int sealLen = static_cast<int>(seal.size());
  int bitsLen = 0, infoLen = 0, headerLen = 0;
  result = GetBmpFromSealData(seal.data(), sealLen, nullptr, &bitsLen, nullptr, &infoLen, nullptr, &headerLen);
  if (result != 0) return {};
  Bytes file(static_cast<size_t>(headerLen) + infoLen + bitsLen, 0);
  BYTE* info = file.data() + headerLen;
  result = GetBmpFromSealData(seal.data(), sealLen, info + infoLen, &bitsLen, info, &infoLen, file.data(), &headerLen);
  return result == 0 ? file : Bytes{};
}

}  // namespace cli
