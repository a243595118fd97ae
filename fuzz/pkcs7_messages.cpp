// Any bytes as a PKCS #7 message for the software CryptoAPI's readers:
// CryptVerifyMessageSignature and CryptVerifyDetachedMessageSignature (with
// the size query first, then a buffer of exactly that size), and the
// envelope opener with the fixture's RSA key for every recipient.  What
// they give stays within the message; a content that verifies or opens is
// signed or enveloped again by our writers and reads back the same.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/rsa_fixture.h"
#include "platform/cryptoapi/crypt_msg.h"
#include "platform/openssl/pkcs7_enveloped.h"
#include "platform/openssl/pkcs7_signed.h"

namespace {

using platform::Bytes;

constexpr unsigned char kDetachedContent[] = "peer content";

// The content of an attached message through the two calls, or nothing.
std::optional<Bytes> VerifyAttached(const Bytes& message) {
  CRYPT_VERIFY_MESSAGE_PARA para{sizeof para, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, nullptr, nullptr};
  DWORD size = 0;
  PCCERT_CONTEXT signer = nullptr;
  if (!CryptVerifyMessageSignature(&para, 0, message.data(), static_cast<DWORD>(message.size()), nullptr, &size,
                                   &signer)) {
    if (signer) std::abort();
    return std::nullopt;
  }
  if (!signer || signer->cbCertEncoded > message.size() || size > message.size()) std::abort();
  CertFreeCertificateContext(signer);
  Bytes content(size);
  DWORD room = size;
  if (!CryptVerifyMessageSignature(&para, 0, message.data(), static_cast<DWORD>(message.size()), content.data(), &room,
                                   nullptr) ||
      room != size) {
    std::abort();
  }
  return content;
}

bool VerifyDetached(const Bytes& message) {
  CRYPT_VERIFY_MESSAGE_PARA para{sizeof para, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, nullptr, nullptr};
  const BYTE* pieces[] = {kDetachedContent};
  DWORD lengths[] = {sizeof kDetachedContent - 1};
  return CryptVerifyDetachedMessageSignature(&para, 0, message.data(), static_cast<DWORD>(message.size()), 1, pieces,
                                             lengths, nullptr);
}

// Signed again by the fixture's key: the same content, the fixture's certificate.
void SignAgain(const Bytes& content) {
  X509* cert = FuzzRsaCert();
  X509* const certs[] = {cert};
  auto der = platform::BuildSignedData({FuzzRsaKey(), cert, certs, platform::HashKind::Sha256, content, false});
  if (!der) std::abort();
  auto verified = platform::VerifySignedData(*der, 0, nullptr);
  if (!verified || verified->content != content || verified->signerCert != FuzzRsaCertDer()) std::abort();
}

std::optional<Bytes> Open(const Bytes& message) {
  const platform::RecipientKeyFinder anyRecipient = [](const platform::RecipientMatch&) { return FuzzRsaKey(); };
  Bytes content;
  auto opened = platform::OpenEnvelopedData(message, anyRecipient, [&](size_t bound) {
    if (bound > message.size() + 8) std::abort();
    content.resize(bound);
    return std::span<uint8_t>(content);
  });
  if (!opened || !opened->size) return std::nullopt;
  if (*opened->size > opened->bound) std::abort();
  content.resize(*opened->size);
  return content;
}

void EnvelopeAgain(const Bytes& content) {
  platform::Pkcs7Ptr p7 = platform::BuildEnvelopedData(FuzzRsaCert(), platform::kDes3CbcOid, content);
  unsigned char* der = nullptr;
  const int n = p7 ? i2d_PKCS7(p7.get(), &der) : 0;
  if (n <= 0) std::abort();
  const Bytes message(der, der + n);
  OPENSSL_free(der);
  if (Open(message) != content) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  // A copy of exactly the input, so that a read past it is seen.
  const Bytes message(data, data + size);
  if (auto content = VerifyAttached(message)) SignAgain(*content);
  VerifyDetached(message);
  if (auto content = Open(message)) EnvelopeAgain(*content);
  return 0;
}
