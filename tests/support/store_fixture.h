// Certificates put into the software "MY" store of the current
// $KEYSIGN_HOME, with or without their private keys.
#pragma once

#include <string>

#include "platform/cryptoapi/key_containers.h"
#include "platform/openssl/ossl_ptr.h"
#include "support/cert_maker.h"

namespace testsupport {

inline constexpr char kMicrosoftProvider[] = "Microsoft Enhanced Cryptographic Provider v1.0";

struct StoredCertSpec {
  std::string provider = kMicrosoftProvider;  // "": no key provider information
  std::string container = "Box";
  std::string physical = ".Default";
  DWORD keySpec = AT_KEYEXCHANGE;
  bool withKey = true;  // the key pair into the container too
};

platform::PkeyPtr KeyFromPem(const std::string& pem);

// Adds cert to the store as the StoredCertSpec says; throws when it cannot.
void AddStoreCert(const MadeCert& cert, const StoredCertSpec& spec = {});

}  // namespace testsupport
