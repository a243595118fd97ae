#include "platform/openssl/pkcs7_signed.h"

#include <openssl/objects.h>

#include <climits>

#include "platform/openssl/der_helpers.h"
#include "platform/openssl/rsa_pkcs1.h"

namespace platform {
namespace {

bool SetAlgorithm(X509_ALGOR* alg, ASN1_OBJECT* obj) {
  if (!obj) return false;
  if (X509_ALGOR_set0(alg, obj, V_ASN1_NULL, nullptr) != 1) {
    ASN1_OBJECT_free(obj);
    return false;
  }
  return true;
}

// A signer info with issuer and serial of cert, the digest algorithm and the
// signature value.
bool FillSignerInfo(PKCS7_SIGNER_INFO* si, X509* cert, HashKind hash, const Bytes& sig) {
  auto* ias = si->issuer_and_serial;
  ASN1_INTEGER* serial = ASN1_INTEGER_dup(X509_get0_serialNumber(cert));
  if (!serial) return false;
  ASN1_INTEGER_free(ias->serial);
  ias->serial = serial;
  return ASN1_INTEGER_set(si->version, 1) == 1 && X509_NAME_set(&ias->issuer, X509_get_issuer_name(cert)) == 1 &&
         SetAlgorithm(si->digest_alg, OBJ_txt2obj(HashOid(hash), 1)) &&
         SetAlgorithm(si->digest_enc_alg, OBJ_nid2obj(NID_rsaEncryption)) &&
         ASN1_STRING_set(si->enc_digest, sig.data(), static_cast<int>(sig.size())) == 1;
}

// The bytes whose digest the signer signed: the content, or the DER of the
// authenticated attributes after their message digest was checked.
std::optional<Bytes> SignedDigest(PKCS7_SIGNER_INFO* si, HashKind hash, std::span<const uint8_t> content) {
  auto digest = DigestOf(hash, content);
  if (!digest || sk_X509_ATTRIBUTE_num(si->auth_attr) <= 0) return digest;
  ASN1_OCTET_STRING* md = PKCS7_digest_from_attributes(si->auth_attr);
  if (!md || static_cast<size_t>(md->length) != digest->size() ||
      !std::equal(digest->begin(), digest->end(), md->data)) {
    return std::nullopt;
  }
  unsigned char* der = nullptr;
  const int len = ASN1_item_i2d(reinterpret_cast<ASN1_VALUE*>(si->auth_attr), &der, ASN1_ITEM_rptr(PKCS7_ATTR_VERIFY));
  if (len <= 0) return std::nullopt;
  auto attrDigest = DigestOf(hash, {der, static_cast<size_t>(len)});
  OPENSSL_free(der);
  return attrDigest;
}

// The SignedData of the request around a signature value.  With
// placeholder, untouched zero pages of the content's length stand in for
// its octets: enough for encoding lengths.
Pkcs7Ptr Assemble(const SignRequest& request, const Bytes& sig, bool placeholder) {
  Pkcs7Ptr p7(PKCS7_new());
  if (!p7 || PKCS7_set_type(p7.get(), NID_pkcs7_signed) != 1 || PKCS7_content_new(p7.get(), NID_pkcs7_data) != 1) {
    return nullptr;
  }
  for (X509* cert : request.messageCerts)
    if (PKCS7_add_certificate(p7.get(), cert) != 1) return nullptr;
  PKCS7_SIGNER_INFO* si = PKCS7_SIGNER_INFO_new();
  if (!si) return nullptr;
  if (!FillSignerInfo(si, request.cert, request.hash, sig) || PKCS7_add_signer(p7.get(), si) != 1) {
    PKCS7_SIGNER_INFO_free(si);
    return nullptr;
  }
  if (request.detached) return PKCS7_set_detached(p7.get(), 1) == 1 ? std::move(p7) : nullptr;
  ASN1_OCTET_STRING* data = p7->d.sign->contents->d.data;
  const int n = static_cast<int>(request.content.size());
  if (!placeholder) return ASN1_OCTET_STRING_set(data, request.content.data(), n) == 1 ? std::move(p7) : nullptr;
  auto* zeros = static_cast<uint8_t*>(OPENSSL_zalloc(request.content.size() + 1));
  if (!zeros) return nullptr;
  ASN1_STRING_set0(data, zeros, n);
  return p7;
}

}  // namespace

std::optional<Bytes> BuildSignedData(const SignRequest& request) {
  if (request.content.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  auto digest = DigestOf(request.hash, request.content);
  if (!digest) return std::nullopt;
  auto sig = RsaPkcs1Sign(request.key, request.hash, *digest);
  if (!sig) return std::nullopt;
  Pkcs7Ptr p7 = Assemble(request, *sig, false);
  if (!p7) return std::nullopt;
  return Pkcs7Der(p7.get());
}

std::optional<size_t> SignedDataSize(const SignRequest& request) {
  if (request.content.size() > static_cast<size_t>(INT_MAX) || !IsRsaKey(request.key)) return std::nullopt;
  // A PKCS #1 v1.5 signature is as long as the modulus.
  Pkcs7Ptr p7 = Assemble(request, Bytes(static_cast<size_t>(EVP_PKEY_get_size(request.key))), true);
  const int len = p7 ? i2d_PKCS7(p7.get(), nullptr) : 0;
  if (len <= 0) return std::nullopt;
  return static_cast<size_t>(len);
}

std::optional<VerifiedSignedData> VerifySignedData(std::span<const uint8_t> message, DWORD signerIndex,
                                                   const std::span<const uint8_t>* detached) {
  if (message.empty() || message.size() > static_cast<size_t>(LONG_MAX)) return std::nullopt;
  const unsigned char* p = message.data();
  Pkcs7Ptr p7(d2i_PKCS7(nullptr, &p, static_cast<long>(message.size())));
  if (!p7 || !PKCS7_type_is_signed(p7.get()) || !p7->d.sign) return std::nullopt;
  PKCS7_SIGNED* sd = p7->d.sign;
  STACK_OF(PKCS7_SIGNER_INFO)* signers = sd->signer_info;
  if (signerIndex >= static_cast<DWORD>(sk_PKCS7_SIGNER_INFO_num(signers))) return std::nullopt;
  PKCS7_SIGNER_INFO* si = sk_PKCS7_SIGNER_INFO_value(signers, static_cast<int>(signerIndex));

  std::span<const uint8_t> content;
  if (detached) {
    content = *detached;
  } else {
    if (!sd->contents || !PKCS7_type_is_data(sd->contents) || !sd->contents->d.data) return std::nullopt;
    const ASN1_OCTET_STRING* data = sd->contents->d.data;
    content = {data->data, static_cast<size_t>(data->length)};
  }

  auto oid = OidText(si->digest_alg->algorithm);
  auto hash = oid ? HashKindOfOid(*oid) : std::nullopt;
  if (!hash) return std::nullopt;
  X509* cert = X509_find_by_issuer_and_serial(sd->cert, si->issuer_and_serial->issuer, si->issuer_and_serial->serial);
  if (!cert) return std::nullopt;
  auto digest = SignedDigest(si, *hash, content);
  if (!digest) return std::nullopt;
  EVP_PKEY* key = X509_get0_pubkey(cert);
  const ASN1_OCTET_STRING* sig = si->enc_digest;
  if (!RsaPkcs1Verify(key, *hash, *digest, {sig->data, static_cast<size_t>(sig->length)})) return std::nullopt;

  VerifiedSignedData out;
  if (!detached) out.content.assign(content.begin(), content.end());
  const int len = i2d_X509(cert, nullptr);
  if (len <= 0) return std::nullopt;
  out.signerCert.resize(static_cast<size_t>(len));
  unsigned char* q = out.signerCert.data();
  i2d_X509(cert, &q);
  return out;
}

}  // namespace platform
