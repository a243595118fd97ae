// A $KEYSIGN_HOME of its own with RSA identities in the user's "MY" store,
// in the time zone Asia/Shanghai.
#pragma once

#include <optional>
#include <string>

#include "keysign.h"
#include "support/rsa_identity.h"

namespace testsupport {

class RsaStoreHome {
 public:
  RsaStoreHome();
  ~RsaStoreHome();

  // Puts the certificate with its key into the store (physical store
  // ".Default" is the one the registry provider sees).
  void Import(const RsaIdentity& id, const std::string& physical = ".Default");

  TempDir home;

 private:
  std::optional<std::string> savedTz_;
};

// A record that names the identity's certificate.
CertRecord RecordOf(const RsaIdentity& id);

std::string Base64Text(const std::string& bytes);
std::string FromBase64Text(const std::string& text);

}  // namespace testsupport
