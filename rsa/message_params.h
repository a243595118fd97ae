// The parameters of the message functions as the RSA exports fill them.
#pragma once

#include <cstdint>

#include "platform/cryptoapi/crypt_msg.h"
#include "platform/openssl/pkcs7_signed.h"

namespace rsa {

inline constexpr DWORD kMsgEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

// The largest files that the whole-file forms hand to the message
// functions: content to sign, and the Base64 text of a message.
inline constexpr uint64_t kMaxContentFile = platform::kMaxMessageSize;
inline constexpr uint64_t kMaxMessageTextFile = (platform::kMaxMessageSize + 2) / 3 * 4;

// Signing by signer with the hash of the settings, the signer's
// certificate the only one in the message, no attributes.
class SignPara {
 public:
  explicit SignPara(PCCERT_CONTEXT signer);
  CRYPT_SIGN_MESSAGE_PARA* get() { return &para_; }

 private:
  PCCERT_CONTEXT certs_[1];
  CRYPT_SIGN_MESSAGE_PARA para_{};
};

// Enveloping with the cipher of the settings for one recipient.
class EncryptPara {
 public:
  explicit EncryptPara(PCCERT_CONTEXT recipient);
  CRYPT_ENCRYPT_MESSAGE_PARA* get() { return &para_; }
  PCCERT_CONTEXT* recipients() { return recipients_; }

 private:
  PCCERT_CONTEXT recipients_[1];
  CRYPT_ENCRYPT_MESSAGE_PARA para_{};
};

// The signer's certificate from the message, signer 0.
CRYPT_VERIFY_MESSAGE_PARA VerifyPara();

// Decryption with the keys of one store.
class DecryptPara {
 public:
  explicit DecryptPara(HCERTSTORE store);
  CRYPT_DECRYPT_MESSAGE_PARA* get() { return &para_; }

 private:
  HCERTSTORE stores_[1];
  CRYPT_DECRYPT_MESSAGE_PARA para_{};
};

}  // namespace rsa
