// keysign token init|gen|import-cert|list|write-file|read-file: the
// software token's devices, keys, certificates and files.
#include <openssl/x509.h>

#include <cstdio>
#include <cstring>

#include "tools/keysign/cert_file.h"
#include "tools/keysign/cli.h"
#include "tools/keysign/token_provision.h"

namespace cli {
namespace {

// Returns the exit code, so that a caller can report and leave in one statement. Failures after a
// token has been opened give 1 instead.
int Usage(const std::string& why) {
  std::fprintf(stderr, "keysign token: %s\nusage:\n", why.c_str());
  PrintUsage(stderr, CommandNamed("token").usage);
  return 2;
}

std::string App(const Options& o) { return o.Get("--app").value_or(kDefaultApplication); }

// A missing option means anyone. An unknown word gives no value, and the caller then names its own
// option in the message, as init and write-file spell it differently.
std::optional<ULONG> Rights(const std::optional<std::string>& text) {
  if (!text || *text == "anyone") return SECURE_ANYONE_ACCOUNT;
  if (*text == "user") return SECURE_USER_ACCOUNT;
  return std::nullopt;
}

std::string Subject(const Bytes& der) {
  platform::X509Ptr cert = CertificateOfDer(der);
  if (!cert) return "(unreadable)";
  // X509_NAME_oneline cuts a longer name to fit and always ends it with a zero byte, so the buffer
  // can be returned as a string.
  char text[512];
  X509_NAME_oneline(X509_get_subject_name(cert.get()), text, sizeof text);
  return text;
}

int Init(const Options& o) {
  if (o.positional.size() != 1) return Usage("init takes one DEVICE");
  TokenInit init;
  init.device = o.positional[0];
  init.application = App(o);
  // Device A1 without further options gets the serial KSA1 and the label A1.
  init.serial = o.Get("--serial").value_or("KS" + init.device);
  init.label = o.Get("--label").value_or(init.device);
  long long retries = 6;
  // Without the option ParseInt is not reached and the default of 6 stays. The limits are tested
  // on the wide type, so the cast below cannot change the value.
  if (auto text = o.Get("--retries"); text && (!ParseInt(*text, retries) || retries < 1 || retries > 15)) {
    return Usage("--retries takes 1 to 15");
  }
  init.retries = static_cast<ULONG>(retries);
  auto rights = Rights(o.Get("--file-rights"));
  if (!rights) return Usage("--file-rights takes anyone or user");
  init.createFileRights = *rights;
  init.replace = o.Has("--force");
  // The PINs come after the option checks, so a mistyped option ends the command before a PIN is
  // needed.
  PinFrom(o, "--user-pin", "user PIN", init.userPin);
  PinFrom(o, "--admin-pin", "administrator PIN", init.adminPin);
  TokenClient token;
  if (!InitToken(token, init)) return 1;
  std::printf("device %s: application %s, %u PIN tries\n", init.device.c_str(), init.application.c_str(),
              init.retries);
  return 0;
}

int Gen(const Options& o) {
  if (o.positional.size() != 2) return Usage("gen takes DEVICE CONTAINER");
  const std::string type = o.Get("--type").value_or("sm2");
  if (type != "sm2" && type != "rsa") return Usage("--type takes sm2 or rsa");
  long long bits = 2048;
  // Checked for both key types, though the size belongs to RSA: --type sm2 with --bits 512 is
  // refused as well.
  if (auto text = o.Get("--bits"); text && (!ParseInt(*text, bits) || (bits != 1024 && bits != 2048))) {
    return Usage("--bits takes 1024 or 2048");
  }
  SecretText pin;
  PinFrom(o, "--pin", "user PIN", pin);
  TokenClient token;
  // The container can only be made in an opened application, so device, application and PIN have
  // to be right before GenerateKeys runs.
  if (!token.Open(o.positional[0], App(o), &pin)) return 1;
  if (!GenerateKeys(token, o.positional[1], type == "rsa", static_cast<ULONG>(bits), nullptr, nullptr)) return 1;
  std::printf("container %s: %s keys\n", o.positional[1].c_str(),
              type == "rsa" ? "RSA signing" : "SM2 signing and encryption");
  return 0;
}

int ImportCert(const Options& o) {
  if (o.positional.size() != 3) return Usage("import-cert takes DEVICE CONTAINER FILE");
  // Equal flags mean both or neither. After this test --sign alone decides, and its absence stands
  // for --enc.
  if (o.Has("--sign") == o.Has("--enc")) return Usage("import-cert takes one of --sign and --enc");
  auto file = ReadWholeFile(o.positional[2]);
  if (!file) return Usage("cannot read " + o.positional[2]);
  // The file is turned into DER before the PIN is taken and the token opened, so a file without a
  // certificate never touches the device.
  auto der = CertificateDer(*file);
  if (!der) return Usage(o.positional[2] + " holds no certificate");
  SecretText pin;
  PinFrom(o, "--pin", "user PIN", pin);
  TokenClient token;
  if (!token.Open(o.positional[0], App(o), &pin)) return 1;
  return ImportCertificate(token, o.positional[1], o.Has("--sign"), *der) ? 0 : 1;
}

void ListContainer(TokenClient& token, const std::string& name) {
  HCONTAINER con = nullptr;
  // A container that does not open is left out of the listing, and the rest goes on.
  if (token.fn().SKF_OpenContainer(token.app, SkfText(name), &con) != SAR_OK) return;
  ULONG type = 0;
  token.fn().SKF_GetContainerType(con, &type);
  std::printf("    container %s: %s\n", name.c_str(),
              type == SKF_CONTAINER_ECC ? "SM2" : type == SKF_CONTAINER_RSA ? "RSA" : "empty");
  // A container has one place for a signing and one for an encryption certificate, and either may
  // be empty.
  for (BOOL sign : {TRUE, FALSE}) {
    ULONG length = 0;
    // The first call, with no buffer, only asks for the length and the second fills the buffer. An
    // empty place already fails the first call and is passed over; continue stays inside this
    // loop, so the container is still closed below.
    if (token.fn().SKF_ExportCertificate(con, sign, nullptr, &length) != SAR_OK) continue;
    Bytes der(length);
    if (token.fn().SKF_ExportCertificate(con, sign, der.data(), &length) != SAR_OK) continue;
    std::printf("      %s certificate %s\n", sign ? "signing" : "encryption", Subject(der).c_str());
  }
  token.fn().SKF_CloseContainer(con);
}

// Walks devices, applications, then containers and files without giving a PIN. It uses Load and
// connects by itself, because Open is for one named application.
int List(const Options& o) {
  if (o.positional.size() > 1) return Usage("list takes at most one DEVICE");
  TokenClient token;
  if (!token.Load()) return 1;
  auto devices = SkfList([&](LPSTR b, ULONG* n) { return token.fn().SKF_EnumDev(TRUE, b, n); });
  for (const auto& device : devices) {
    if (!o.positional.empty() && device != o.positional[0]) continue;
    // The handle is kept in the client, where ListContainer and Close find it. Each device has to
    // be closed before the next one is connected, or its handle would be overwritten.
    if (token.fn().SKF_ConnectDev(SkfText(device), &token.dev) != SAR_OK) continue;
    DEVINFO info{};
    token.fn().SKF_GetDevInfo(token.dev, &info);
    // The serial is a fixed field of 32 characters that need not end in a zero byte, so the
    // precision stops the print at its end.
    std::printf("device %s (serial %.32s)\n", device.c_str(), info.SerialNumber);
    auto apps = SkfList([&](LPSTR b, ULONG* n) { return token.fn().SKF_EnumApplication(token.dev, b, n); });
    for (const auto& app : apps) {
      if (token.fn().SKF_OpenApplication(token.dev, SkfText(app), &token.app) != SAR_OK) continue;
      ULONG max = 0, left = 0;
      // Reading the counter is no PIN attempt and uses up no try. A count of 0 left is shown as
      // locked.
      const ULONG rv = token.extra().SKF_GetPINInfo(token.app, USER_TYPE, &max, &left, nullptr);
      if (rv == SAR_OK) {
        std::printf("  application %s: user PIN: %u of %u tries left%s\n", app.c_str(), left, max,
                    left ? "" : " (locked)");
      } else {
        std::printf("  application %s: user PIN: record unreadable (SKF error 0x%08X)\n", app.c_str(), rv);
      }
      // Reached even when the PIN record could not be read, as the containers and files are listed
      // without it.
      auto containers =
          SkfList([&](LPSTR b, ULONG* n) { return token.fn().SKF_EnumContainer(token.app, b, n); });
      for (const auto& container : containers) ListContainer(token, container);
      auto files = SkfList([&](LPSTR b, ULONG* n) { return token.extra().SKF_EnumFiles(token.app, b, n); });
      for (const auto& file : files) {
        FILEATTRIBUTE attr{};
        token.fn().SKF_GetFileInfo(token.app, SkfText(file), &attr);
        std::printf("    file %s: %u bytes\n", file.c_str(), attr.FileSize);
      }
      token.fn().SKF_CloseApplication(token.app);
      // The application was closed by hand just above; clearing the handle leaves no stale value
      // behind for token.Close or the next round.
      token.app = nullptr;
    }
    token.Close();
  }
  return 0;
}

// Opens the application, with the user PIN when --pin is given.
bool OpenForFiles(TokenClient& token, const Options& o) {
  auto given = o.Get("--pin");
  SecretText pin;
  // Moves the PIN into the SecretText instead of making another copy of it.
  if (given) pin.Adopt(std::move(*given));
  // A null PIN opens the application without a login, which is enough for files whose rights are
  // set to anyone.
  return token.Open(o.positional[0], App(o), given ? &pin : nullptr);
}

int WriteFileCmd(const Options& o) {
  if (o.positional.size() != 3) return Usage("write-file takes DEVICE NAME FILE");
  // Read in full before the token is opened, so an unreadable input cannot cost the token its old
  // file of that name.
  auto data = ReadWholeFile(o.positional[2]);
  if (!data) return Usage("cannot read " + o.positional[2]);
  auto rights = Rights(o.Get("--rights"));
  if (!rights) return Usage("--rights takes anyone or user");
  TokenClient token;
  if (!OpenForFiles(token, o)) return 1;
  const std::string& name = o.positional[1];
  // The size is fixed when the file is created. The two last arguments are the read and the write
  // rights, and both get the same value.
  ULONG rv = token.fn().SKF_CreateFile(token.app, SkfText(name), static_cast<ULONG>(data->size()), *rights, *rights);
  // An existing file keeps its old size and rights, so it is deleted and created anew instead of
  // being overwritten. The old content is gone from then on, even if a later step fails.
  if (rv == SAR_FILE_ALREADY_EXIST) {
    rv = token.fn().SKF_DeleteFile(token.app, SkfText(name));
    if (rv == SAR_OK) {
      rv = token.fn().SKF_CreateFile(token.app, SkfText(name), static_cast<ULONG>(data->size()), *rights, *rights);
    }
  }
  // Reports whichever call set rv last: the first creation, the deletion or the second creation.
  if (SkfFailed("creating file " + name, rv)) return 1;
  // SkfFailed is true on an error, which becomes exit code 1, and false becomes 0.
  return SkfFailed("writing file " + name, token.fn().SKF_WriteFile(token.app, SkfText(name), 0, data->data(),
                                                                   static_cast<ULONG>(data->size())));
}

int ReadFileCmd(const Options& o) {
  if (o.positional.size() != 2 && o.positional.size() != 3) return Usage("read-file takes DEVICE NAME [OUTFILE]");
  TokenClient token;
  if (!OpenForFiles(token, o)) return 1;
  const std::string& name = o.positional[1];
  FILEATTRIBUTE attr{};
  if (SkfFailed("reading file " + name, token.fn().SKF_GetFileInfo(token.app, SkfText(name), &attr))) return 1;
  Bytes data(attr.FileSize);
  // Goes in as the room in the buffer and comes back as the number of bytes read; the resize below
  // trims data to that count.
  ULONG n = attr.FileSize;
  if (SkfFailed("reading file " + name,
                token.fn().SKF_ReadFile(token.app, SkfText(name), 0, attr.FileSize, data.data(), &n))) {
    return 1;
  }
  data.resize(n);
  if (o.positional.size() == 3) {
    if (WriteWholeFile(o.positional[2], data)) return 0;
    std::fprintf(stderr, "keysign: cannot write %s\n", o.positional[2].c_str());
    return 1;
  }
  // The bytes go out raw with no message around them, so the output can be piped. A short write
  // gives exit code 1, and an empty file counts as success.
  return std::fwrite(data.data(), 1, data.size(), stdout) == data.size() ? 0 : 1;
}

}  // namespace

int RunToken(const Args& args) {
  if (args.empty()) return Usage("missing subcommand");
  const std::string sub = args[0];
  Options o;
  std::string why;
  // One option list covers all sub-commands, so an option that the chosen one does not look at is
  // accepted without effect, such as --bits with list.
  if (!o.Parse(Args(args.begin() + 1, args.end()),
               {"--app", "--serial", "--label", "--user-pin", "--admin-pin", "--retries", "--file-rights", "--type",
                "--bits", "--pin", "--rights"},
               {"--force", "--sign", "--enc"}, why)) {
    return Usage(why);
  }
  if (sub == "init") return Init(o);
  if (sub == "gen") return Gen(o);
  if (sub == "import-cert") return ImportCert(o);
  if (sub == "list") return List(o);
  if (sub == "write-file") return WriteFileCmd(o);
  if (sub == "read-file") return ReadFileCmd(o);
  return Usage("unknown subcommand '" + sub + "'");
}

}  // namespace cli
