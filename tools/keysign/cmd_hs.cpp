// keysign hs init|import: provisioning of the stand-in HaiTai keys
// (GEA20060), through the stand-in's own provisioning functions.
#include <cstdio>
#include <cstdlib>

#include "devices/hskey/hs_provision.h"
#include "frame/export_args.h"
#include "platform/win32/module.h"
#include "tools/keysign/cert_file.h"
#include "tools/keysign/cli.h"

namespace cli {
namespace {

constexpr const char* kDefaultReader = "Haitai HaiKey HID 0";

bool ParseNumber(const std::string& text, long low, long high, int& value) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 0);
  if (text.empty() || *end || v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

bool ParseSerial(const std::string& hex, std::string& serial) {
  if (hex.size() != 16) return false;
  serial.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = hex.substr(i, 2);
    long v = std::strtol(pair.c_str(), &end, 16);
    if (*end) return false;
    serial += static_cast<char>(v);
  }
  return true;
}

const BYTE* Data(const std::optional<Bytes>& bytes) { return bytes ? bytes->data() : nullptr; }
int Length(const std::optional<Bytes>& bytes) { return bytes ? static_cast<int>(bytes->size()) : 0; }

int Failed(const char* what, int code) {
  std::fprintf(stderr, "keysign hs: %s failed (device result %d)\n", what, code);
  return 1;
}

int Init(const Command& self, platform::ModuleHandle& lib, const Options& options) {
  auto init = platform::GetProc<decltype(&HSStandInInitReader)>(lib.get(), "HSStandInInitReader");
  auto given = options.Get("--pin");
  if (!given) return UsageError(self, "init needs --pin");
  SecretText pin;
  pin.Adopt(std::move(*given));
  int state = hs::kStatePresent, retries = 6;
  if (auto text = options.Get("--state"); text && !ParseNumber(*text, 0, 0xFFFF, state)) {
    return UsageError(self, "--state must be a number");
  }
  if (auto text = options.Get("--retries"); text && !ParseNumber(*text, 1, 15, retries)) {
    return UsageError(self, "--retries must be 1 to 15");
  }
  std::string serial;
  if (auto text = options.Get("--serial"); text && !ParseSerial(*text, serial)) {
    return UsageError(self, "--serial must be 16 hexadecimal digits");
  }
  const std::string reader = options.Get("--reader").value_or(kDefaultReader);
  const std::string dsn = options.Get("--dsn").value_or("");
  int rc = init(reader.c_str(), state, pin.c_str(), retries, dsn.c_str(),
                serial.empty() ? nullptr : reinterpret_cast<const BYTE*>(serial.data()));
  if (rc != hs::kOk) return Failed("init", rc);
  std::printf("reader \"%s\" ready\n", reader.c_str());
  return 0;
}

int Import(const Command& self, platform::ModuleHandle& lib, const Options& options) {
  auto importContainer =
      platform::GetProc<decltype(&HSStandInImportContainer)>(lib.get(), "HSStandInImportContainer");
  auto writeFile = platform::GetProc<decltype(&HSStandInWriteFile)>(lib.get(), "HSStandInWriteFile");
  const std::string reader = options.Get("--reader").value_or(kDefaultReader);
  const auto container = options.Get("--container"), file40Path = options.Get("--file40");
  auto given = options.Get("--pin");
  if (!container && !file40Path) return UsageError(self, "import needs --container or --file40");
  if (container && !given) return UsageError(self, "import of a container needs --pin");
  SecretText pin;
  if (given) pin.Adopt(std::move(*given));
  for (const char* part : {"--key", "--sign-cert", "--enc-cert", "--flags"}) {
    if (!container && options.Get(part)) return UsageError(self, std::string(part) + " needs --container");
  }
  std::optional<Bytes> file40, key, signCert, encCert;
  if (file40Path) {
    auto content = ReadWholeFile(*file40Path);
    if (!content || content->size() >= 40000) return UsageError(self, "--file40: no readable file below 40000 bytes");
    // The device file holds the content after its 4-byte length.
    const uint32_t n = static_cast<uint32_t>(content->size());
    file40 = Bytes{static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                   static_cast<uint8_t>(n >> 24)};
    file40->insert(file40->end(), content->begin(), content->end());
  }
  if (container) {
    int flags = hs::kContainerDecrypt;
    if (auto text = options.Get("--flags"); text && !ParseNumber(*text, 0, 0xFFFF, flags)) {
      return UsageError(self, "--flags must be a number");
    }
    if (auto path = options.Get("--key")) {
      if (!(key = ReadWholeFile(*path))) return UsageError(self, "--key: unreadable");
      key->push_back('\0');
    }
    if (auto path = options.Get("--sign-cert"); path && !(signCert = CertificateFile(*path))) {
      return UsageError(self, "--sign-cert: no certificate");
    }
    if (auto path = options.Get("--enc-cert"); path && !(encCert = CertificateFile(*path))) {
      return UsageError(self, "--enc-cert: no certificate");
    }
    HSRsaPublicKey publicKey{};
    int rc = importContainer(reader.c_str(), container->c_str(), flags, pin.c_str(),
                             key ? reinterpret_cast<const char*>(key->data()) : nullptr, Data(signCert),
                             Length(signCert), Data(encCert), Length(encCert), &publicKey);
    if (rc != hs::kOk) return Failed("import", rc);
    std::printf("container \"%s\" stored\n", container->c_str());
    if (key) {
      std::printf("public key record: %s\n", frame::ToBase64(&publicKey, sizeof publicKey).c_str());
    }
  }
  if (file40) {
    int rc = writeFile(reader.c_str(), hs::kFileSeal, Data(file40), Length(file40));
    if (rc != hs::kOk) return Failed("writing file 0x40", rc);
    std::printf("file 0x40 stored\n");
  }
  return 0;
}

}  // namespace

int RunHs(const Args& args) {
  const Command& self = CommandNamed("hs");
  Options options;
  std::string why;
  static const std::vector<std::string> valued = {"--reader",    "--pin",   "--state", "--retries",
                                                  "--dsn",       "--serial", "--container", "--flags",
                                                  "--key",       "--sign-cert", "--enc-cert", "--file40"};
  if (!options.Parse(args, valued, {}, why)) return UsageError(self, why);
  const auto& words = options.positional;
  if (words.size() != 1 || (words[0] != "init" && words[0] != "import")) {
    return UsageError(self, "expected init or import");
  }
  platform::ModuleHandle lib(LoadLibraryA("GEA20060.dll"));
  if (!lib || !GetProcAddress(lib.get(), "HSStandInInitReader")) {
    std::fprintf(stderr, "keysign hs: the stand-in GEA20060 library is not in %s\n",
                 platform::DeviceLibraryDir().c_str());
    return 1;
  }
  return words[0] == "init" ? Init(self, lib, options) : Import(self, lib, options);
}

}  // namespace cli
