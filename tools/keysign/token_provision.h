// Provisioning steps of the software token, shared by "keysign token" and
// "keysign demo-setup".  Each prints what failed and returns false.
#pragma once

#include <string>

#include "tools/keysign/token_client.h"

namespace cli {

struct TokenInit {
  std::string device, serial, label, application = kDefaultApplication;
  SecretText adminPin, userPin;
  ULONG retries = 6;
  ULONG createFileRights = SECURE_ANYONE_ACCOUNT;
  bool replace = false;  // remove a device of the same name first
};

bool InitToken(TokenClient& token, const TokenInit& init);

// A new container with an SM2 signing and encryption pair (ECC) or an RSA
// signing pair, on an application opened with the user PIN.
bool GenerateKeys(TokenClient& token, const std::string& container, bool rsa, ULONG bits,
                  ECCPUBLICKEYBLOB* signPub, ECCPUBLICKEYBLOB* encPub);

// Stores a certificate (DER) as the signing or encryption certificate.
bool ImportCertificate(TokenClient& token, const std::string& container, bool sign, const Bytes& der);

}  // namespace cli
