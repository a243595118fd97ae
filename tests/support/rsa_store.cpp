#include "support/rsa_store.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "frame/export_args.h"
#include "platform/cryptoapi/store_import.h"
#include "support/store_fixture.h"

namespace testsupport {

RsaStoreHome::RsaStoreHome() {
  if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  setenv("KEYSIGN_HOME", home.path().c_str(), 1);
  SetAlgorithm("SHA1RSA", "DES3CBC");
}

RsaStoreHome::~RsaStoreHome() {
  SetAlgorithm("SHA1RSA", "DES3CBC");
  unsetenv("KEYSIGN_HOME");
  if (savedTz_) {
    setenv("TZ", savedTz_->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

void RsaStoreHome::Import(const RsaIdentity& id, const std::string& physical) {
  StoredCertSpec spec;
  spec.container = platform::store::NewContainerName();
  spec.physical = physical;
  AddStoreCert(id.made, spec);
}

CertRecord RecordOf(const RsaIdentity& id) {
  CertRecord rec{};
  const std::string b64 = id.made.Base64();
  std::memcpy(rec.strCertBase64, b64.c_str(), b64.size() + 1);
  return rec;
}

std::string Base64Text(const std::string& bytes) { return frame::ToBase64(frame::BytesOf(bytes)); }

std::string FromBase64Text(const std::string& text) {
  auto bytes = frame::FromBase64(frame::BytesOf(text));
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace testsupport
