#include "rsa/envelope_steps.h"

#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "rsa/message_params.h"
#include "rsa/two_call.h"

namespace rsa {

int RecipientOf(const std::string& certB64, platform::CertContextPtr& cert) {
  const auto der = frame::FromBase64(frame::BytesOf(certB64));
  cert.reset(CertCreateCertificateContext(kMsgEncoding, der.data(), static_cast<DWORD>(der.size())));
  return cert ? 0 : err::kFromBase64;
}

int Envelope(PCCERT_CONTEXT recipient, std::span<const uint8_t> content, std::vector<uint8_t>& message) {
  EncryptPara para(recipient);
  return CallTwice(
      [&](BYTE* out, DWORD* size) {
        return CryptEncryptMessage(para.get(), 1, para.recipients(), content.data(), static_cast<DWORD>(content.size()),
                                   out, size);
      },
      err::kEnvelope, message);
}

int SignAndEnvelope(PCCERT_CONTEXT signer, PCCERT_CONTEXT recipient, std::span<const uint8_t> content,
                    std::vector<uint8_t>& message) {
  SignPara sign(signer);
  EncryptPara encrypt(recipient);
  return CallTwice(
      [&](BYTE* out, DWORD* size) {
        return CryptSignAndEncryptMessage(sign.get(), encrypt.get(), 1, encrypt.recipients(), content.data(),
                                          static_cast<DWORD>(content.size()), out, size);
      },
      err::kSignAndEncrypt, message);
}

int OpenEnvelope(HCERTSTORE store, std::span<const uint8_t> message, std::vector<uint8_t>& content) {
  DecryptPara para(store);
  return CallTwice(
      [&](BYTE* out, DWORD* size) {
        return CryptDecryptMessage(para.get(), message.data(), static_cast<DWORD>(message.size()), out, size, nullptr);
      },
      err::kOpenEnvelope, content);
}

int OpenSignedEnvelope(HCERTSTORE store, std::span<const uint8_t> message, std::vector<uint8_t>& content) {
  DecryptPara decrypt(store);
  CRYPT_VERIFY_MESSAGE_PARA verify = VerifyPara();
  return CallTwice(
      [&](BYTE* out, DWORD* size) {
        return CryptDecryptAndVerifyMessageSignature(decrypt.get(), &verify, 0, message.data(),
                                                     static_cast<DWORD>(message.size()), out, size, nullptr, nullptr);
      },
      err::kVerifySignedEnvelope, content);
}

}  // namespace rsa
