// keysign demo: the main road.  Provisions the demo token when there is
// none, signs a text with SM2 on it through the session exports and checks
// the signatures with OpenSSL's SM2, then envelopes a text to the demo
// user and opens it, writes a seal picture onto the token, draws the round
// seal of the demo organisation and lists the certificates and seals.  The
// PIN comes from a file and is never shown.
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "codecs/gm_oids.h"
#include "frame/export_args.h"
#include "frame/log.h"
#include "platform/os/home.h"
#include "tools/keysign/cli.h"
#include "tools/keysign/demo_steps.h"
#include "tools/keysign/sm2_signing.h"

namespace cli {

int RunDemoSetup(const Args& args);

namespace {

constexpr char kSubject[] = "keysign demo user";  // CN of the certificate demo-setup issues
constexpr char kText[] = "keysign demo: SM2 signature on the key";

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// A PIN of 8 random digits, kept in a 0600 file.
bool NewPinFile(const std::string& path, SecretText& pin) {
  unsigned char random[8];
  if (RAND_bytes(random, sizeof random) != 1) return false;
  std::string digits;
  for (unsigned char r : random) digits += static_cast<char>('0' + r % 10);
  OPENSSL_cleanse(random, sizeof random);
  Bytes bytes(digits.begin(), digits.end());
  pin.Adopt(std::move(digits));
  const bool written = WriteWholeFile(path, bytes, true);
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return written;
}

std::string Decoded(const std::string& b64) {
  const Bytes bytes = frame::FromBase64(b64.c_str());
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

int RunDemo(const Args& args) {
  const Command& self = CommandNamed("demo");
  Options o;
  std::string why;
  if (!o.Parse(args, {"--pin-file"}, {}, why)) return UsageError(self, why);
  if (!o.positional.empty()) return UsageError(self, "unexpected argument '" + o.positional[0] + "'");
  const std::string home = platform::KeysignHome();
  const std::string pinFile = o.Get("--pin-file").value_or(home + "/demo-ca/user-pin");

  if (!Exists(home + "/devices.json") || !Exists(home + "/demo-ca/user-sign.pem")) {
    std::printf("provisioning the demo token in %s\n", home.c_str());
    SecretText pin;
    mkdir(home.c_str(), 0700);
    mkdir((home + "/demo-ca").c_str(), 0700);
    if (!NewPinFile(pinFile, pin)) {
      std::fprintf(stderr, "keysign demo: cannot write %s\n", pinFile.c_str());
      return 1;
    }
    Args setup{"--user-pin", pin.str()};
    const int rc = RunDemoSetup(setup);
    WipeText(setup[1]);
    if (rc != 0) return rc;
    std::printf("user PIN: in %s\n", pinFile.c_str());
  }

  SignRequest r;
  if (!ReadPinFile(pinFile, r.pin.emplace())) {
    std::fprintf(stderr, "keysign demo: the demo token's PIN is not in %s (--pin-file FILE)\n", pinFile.c_str());
    return 1;
  }
  // The main road: the subject's signing certificate, chosen silently.
  r.dn = kSubject;
  r.text = kText;

  std::string raw, der;
  if (SignOnKey(r, raw) != 0) return 1;
  r.der = true;
  if (SignOnKey(r, der) != 0) return 1;

  // The 128-byte blob as DER for OpenSSL, in the other signature's form.
  const std::string certB64 = frame::FieldText(r.rec.strCertBase64);
  const bool rawOk = OpensslVerifiesSm2(certB64, kText, OpensslDerOfBlob(Decoded(raw)));
  const bool derOk = OpensslVerifiesSm2(certB64, kText, Decoded(der));
  std::printf("signer: %s\n", ToTerminal(r.rec.strCertDN).c_str());
  std::printf("text: %s\n", kText);
  std::printf("SM2Sign (128-byte r||s, Base64): %s\n", raw.c_str());
  std::printf("GMSM2Sign (DER GM_SM2Signature, Base64): %s\n", der.c_str());
  std::printf("OpenSSL SM2 (SM3, ID %s) verifies SM2Sign: %s\n", gm::kSm2DefaultUserId, rawOk ? "yes" : "NO");
  std::printf("OpenSSL SM2 (SM3, ID %s) verifies GMSM2Sign: %s\n", gm::kSm2DefaultUserId, derOk ? "yes" : "NO");

  if (!rawOk || !derOk) return 1;

  // The attached message, envelopes, the seal on the key, the round seal and the list of all.
  const bool message = DemoSignedMessage(home, r);
  char cwd[4096];
  std::printf("log of GMSM2Sign and SM2AttachSign: %s/%s\n", getcwd(cwd, sizeof cwd) ? cwd : ".",
              LogFileName().c_str());
  const bool envelope = DemoEnvelope(home, *r.pin);
  const bool sealOnKey = DemoSealOnKey(home);
  const bool roundSeal = DemoRoundSeal(home, r.rec);
  const bool list = DemoCertAndSealList(home);
  return message && envelope && sealOnKey && roundSeal && list ? 0 : 1;
}

}  // namespace cli
