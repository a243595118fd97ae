// keysign demo-setup: a demonstration CA and one provisioned software token
// with SM2 signing and encryption certificates, and the device table that
// names it, and an RSA signing certificate in the user's "MY" store under a
// Microsoft provider name, all under $KEYSIGN_HOME.
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>

#include "platform/cryptoapi/key_containers.h"
#include "platform/cryptoapi/store_import.h"
#include "platform/os/home.h"
#include "tools/keysign/cert_file.h"
#include "tools/keysign/cli.h"
#include "tools/keysign/demo_ca.h"
#include "tools/keysign/token_provision.h"

namespace cli {
namespace {

// Stands in when --user-pin is absent, and only then does RunDemoSetup print the PIN at the end.
constexpr char kDefaultUserPin[] = "12345678";
constexpr char kDefaultAdminPin[] = "87654321";

// RunDemoSetup compares an existing devices.json with this text byte for byte. After any change
// here, even to spacing or the final newline, a table written earlier counts as foreign and needs
// --force.
const char kDeviceTable[] =
    "{\"CAlist\":[{\"CAInfo\":{\"Devlist\":[{\"strCSPname\":\"SoftSKF Cryptographic Service Provider\","
    "\"strDevNameType\":\"SoftSKF\",\"strDevname\":\"SoftSKF\","
    "\"strPrvKeyDecryptFunctionName\":\"PrvKeyDecrypt\",\"strSM2DLLname\":\"SoftSKF.dll\"}]}}]}\n";

// Reports its own failure, so callers only have to return 1.
bool Write(const std::string& path, const std::string& text, bool secret = false) {
  if (WriteWholeFile(path, Bytes(text.begin(), text.end()), secret)) return true;
  std::fprintf(stderr, "keysign demo-setup: cannot write %s\n", path.c_str());
  return false;
}

// Also the mark by which AddRsaSigner finds the entry of an earlier run; under a new name the old
// entry would stay in the store.
constexpr char kDemoRsaContainer[] = "keysign-demo-rsa";

// The RSA signing certificate and its key, in place of those of an earlier run.
bool AddRsaSigner(const std::string& caDir) {
  // The bit count is a variadic argument that OpenSSL reads as a size_t, so a plain int literal
  // would have the wrong type.
  platform::PkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{2048}));
  // A failed key generation leaves the certificate null as well, so the one check below covers
  // both.
  platform::X509Ptr cert = key ? SelfSignedRsaSigner(key.get(), "keysign demo RSA user") : nullptr;
  if (!cert) {
    std::fprintf(stderr, "keysign demo-setup: cannot make the RSA certificate\n");
    return false;
  }
  platform::store::Entry entry;
  entry.der = ToDer(cert.get());
  entry.key = platform::store::KeyProvider{platform::store::kDefaultImportProvider, kDemoRsaContainer, 1, AT_SIGNATURE};
  const bool earlierGone = platform::store::UpdateEntries([](std::vector<platform::store::Entry>& entries) {
    // Entries without a key are kept: e.key is tested before its container is read.
    std::erase_if(entries, [](const platform::store::Entry& e) { return e.key && e.key->container == kDemoRsaContainer; });
    return true;
  });
  // The import runs only once the earlier entry is gone, so repeated runs do not pile up signers
  // for the same container.
  if (!earlierGone || platform::store::ImportWithKey(entry, key.get()) != platform::store::ImportResult::kOk) {
    std::fprintf(stderr, "keysign demo-setup: cannot put the RSA certificate into the store\n");
    return false;
  }
  return Write(caDir + "/user-rsa.pem", ToPem(cert.get()));
}

}  // namespace

// Works in dependent steps: the CA, the token, key pairs made on the token, certificates issued
// for their public halves, the import of those certificates, and last the files and the store
// entry. A failing step returns 1 and leaves in place what the earlier ones made.
int RunDemoSetup(const Args& args) {
  const Command& self = CommandNamed("demo-setup");
  Options o;
  std::string why;
  if (!o.Parse(args, {"--user-pin", "--admin-pin"}, {"--force"}, why)) return UsageError(self, why);
  if (!o.positional.empty()) return UsageError(self, "unexpected argument '" + o.positional[0] + "'");
  const std::string home = platform::KeysignHome();
  const std::string caDir = home + "/demo-ca";
  const std::string tablePath = home + "/devices.json";
  auto existing = ReadWholeFile(tablePath);
  // A table identical to the built-in one passes, so a plain rerun gets beyond this point. One
  // that "keysign devices add" has extended differs and is refused without --force, before
  // anything is created.
  if (existing && std::string(existing->begin(), existing->end()) != kDeviceTable && !o.Has("--force")) {
    std::fprintf(stderr, "keysign demo-setup: %s exists (--force replaces it)\n", tablePath.c_str());
    return 1;
  }
  // The results are not checked because the directories may already exist; one that could not be
  // made shows up later as a failed Write. The home comes first since caDir lies inside it.
  mkdir(home.c_str(), 0700);
  mkdir(caDir.c_str(), 0700);

  DemoCa ca;
  if (!ca.Create("keysign demo CA")) {
    std::fprintf(stderr, "keysign demo-setup: cannot make the CA\n");
    return 1;
  }
  TokenInit init;
  init.device = kDemoDevice;
  init.serial = "KS20240000000001";
  init.label = "keysign demo key";
  init.userPin.Adopt(o.Get("--user-pin").value_or(kDefaultUserPin));
  init.adminPin.Adopt(o.Get("--admin-pin").value_or(kDefaultAdminPin));
  // One --force answers two questions: it passes the table check above and asks InitToken to
  // replace.
  init.replace = o.Has("--force");
  TokenClient token;
  if (!InitToken(token, init)) return 1;
  ULONG retries = 0;
  // Key generation in an SKF application requires a verified user PIN, so this comes before
  // GenerateKeys.
  if (SkfFailed("verifying the user PIN", token.fn().SKF_VerifyPIN(token.app, USER_TYPE, SkfText(init.userPin.str()), &retries))) {
    return 1;
  }
  ECCPUBLICKEYBLOB signPub{}, encPub{};
  if (!GenerateKeys(token, kDemoContainer, false, 0, &signPub, &encPub)) return 1;
  // Both certificates carry the same subject and differ in key and key usage, one for signing and
  // one for encryption.
  platform::X509Ptr signCert = ca.Issue(signPub, "keysign demo user", KU_DIGITAL_SIGNATURE);
  platform::X509Ptr encCert = ca.Issue(encPub, "keysign demo user", KU_KEY_ENCIPHERMENT);
  if (!signCert || !encCert) {
    std::fprintf(stderr, "keysign demo-setup: cannot issue the certificates\n");
    return 1;
  }
  // The bool tells the signing certificate (true) from the encryption one (false); each must go
  // with the public key it was issued for.
  if (!ImportCertificate(token, kDemoContainer, true, ToDer(signCert.get())) ||
      !ImportCertificate(token, kDemoContainer, false, ToDer(encCert.get()))) {
    return 1;
  }
  // The chain stops at the first failure. RunDemo takes devices.json and user-sign.pem as the
  // signs of a provisioned token, so they are written only after the token holds its certificates.
  // The CA key is the one file here written as a secret, with mode 0600.
  if (!Write(caDir + "/ca.pem", ToPem(ca.certificate())) ||
      !Write(caDir + "/ca.key", PrivateKeyPem(ca.key()), true) ||
      !Write(caDir + "/user-sign.pem", ToPem(signCert.get())) ||
      !Write(caDir + "/user-enc.pem", ToPem(encCert.get())) || !Write(tablePath, kDeviceTable) ||
      !AddRsaSigner(caDir)) {
    return 1;
  }
  std::printf("demo CA: %s/ca.pem\n", caDir.c_str());
  std::printf("token: device %s, application %s, container %s (SM2 signing and encryption certificates)\n",
              kDemoDevice, init.application.c_str(), kDemoContainer);
  if (!o.Get("--user-pin")) std::printf("user PIN: %s\n", kDefaultUserPin);
  std::printf("device table: %s\n", tablePath.c_str());
  std::printf("store: RSA signing certificate %s/user-rsa.pem, provider \"%s\", container \"%s\"\n", caDir.c_str(),
              platform::store::kDefaultImportProvider, kDemoRsaContainer);
  return 0;
}

}  // namespace cli
