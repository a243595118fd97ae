#include "platform/openssl/pkcs7_signed.h"

#include <openssl/objects.h>

#include <algorithm>
#include <climits>
#include <iterator>

#include "platform/openssl/der_helpers.h"
#include "platform/openssl/der_tlv.h"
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

// rsaEncryption, or one of the shaNWithRSAEncryption algorithms.
bool IsRsaSignatureAlgorithm(const X509_ALGOR* alg) {
  static constexpr const char* kOids[] = {"1.2.840.113549.1.1.1",  "1.2.840.113549.1.1.5",  "1.2.840.113549.1.1.14",
                                          "1.2.840.113549.1.1.11", "1.2.840.113549.1.1.12", "1.2.840.113549.1.1.13"};
  auto oid = alg ? OidText(alg->algorithm) : std::nullopt;
  return oid && std::find(std::begin(kOids), std::end(kOids), *oid) != std::end(kOids);
}

// The bytes whose digest the signer signed: the content, or the DER of the
// signed attributes after their message digest was checked.
std::optional<Bytes> SignedDigest(CMS_SignerInfo* si, HashKind hash, std::span<const uint8_t> content) {
  auto digest = DigestOf(hash, content);
  const int count = CMS_signed_get_attr_count(si);
  if (!digest || count <= 0) return digest;
  const auto* md = static_cast<const ASN1_OCTET_STRING*>(
      CMS_signed_get0_data_by_OBJ(si, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
  if (!md || static_cast<size_t>(md->length) != digest->size() ||
      !std::equal(digest->begin(), digest->end(), md->data)) {
    return std::nullopt;
  }
  // The attributes in the order received, encoded as the SET that was signed.
  X509AttributeViewPtr attrs(sk_X509_ATTRIBUTE_new_null());
  if (!attrs) return std::nullopt;
  for (int i = 0; i < count; ++i)
    if (!sk_X509_ATTRIBUTE_push(attrs.get(), CMS_signed_get_attr(si, i))) return std::nullopt;
  unsigned char* der = nullptr;
  const int len = ASN1_item_i2d(reinterpret_cast<ASN1_VALUE*>(attrs.get()), &der, ASN1_ITEM_rptr(PKCS7_ATTR_VERIFY));
  if (len <= 0) return std::nullopt;
  auto attrDigest = DigestOf(hash, {der, static_cast<size_t>(len)});
  OPENSSL_free(der);
  return attrDigest;
}

// The message certificate that the signer info names.
X509* NamedSigner(CMS_SignerInfo* si, STACK_OF(X509) * certs) {
  for (int i = 0; i < sk_X509_num(certs); ++i)
    if (CMS_SignerInfo_cert_cmp(si, sk_X509_value(certs, i)) == 0) return sk_X509_value(certs, i);
  return nullptr;
}

// The SignedData of the request around a signature value, with empty
// content octets (the content is placed between the parts).
Pkcs7Ptr Assemble(const SignRequest& request, const Bytes& sig) {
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
  if (request.detached && PKCS7_set_detached(p7.get(), 1) != 1) return nullptr;
  return p7;
}

// Where the content octets sit, as the index of each TLV among its
// siblings from the ContentInfo down: [0], SignedData, its ContentInfo,
// [0], the OCTET STRING.
constexpr size_t kContentPath[] = {1, 0, 2, 1, 0};

size_t LengthOctets(size_t n) {
  size_t k = 1;
  if (n >= 0x80)
    for (; n; n >>= 8) ++k;
  return k;
}

void AppendLength(Bytes& out, size_t n) {
  if (n < 0x80) {
    out.push_back(static_cast<uint8_t>(n));
    return;
  }
  const size_t k = LengthOctets(n) - 1;
  out.push_back(static_cast<uint8_t>(0x80 | k));
  for (size_t i = k; i-- > 0;) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
}

// The bytes before and after the content octets of n bytes, made from the
// DER of the SignedData with empty ones: the enclosing lengths grow.
std::optional<SignedDataParts> SplitAtContent(const Bytes& der, size_t n) {
  auto top = ReadTlv(der);
  if (!top || top->whole.size() != der.size()) return std::nullopt;
  std::vector<DerTlv> nest{*top};
  for (size_t index : kContentPath) {
    DerCursor cursor(nest.back().content);
    std::optional<DerTlv> child;
    for (size_t i = 0; i <= index; ++i)
      if (!(child = cursor.Next())) return std::nullopt;
    nest.push_back(*child);
  }
  if (nest.back().tag != der_tag::kOctetString || !nest.back().content.empty()) return std::nullopt;
  // Each TLV grows by as much as the one inside it.
  std::vector<size_t> lengths(nest.size());
  size_t growth = n;
  for (size_t i = nest.size(); i-- > 0;) {
    lengths[i] = nest[i].content.size() + growth;
    growth = 1 + LengthOctets(lengths[i]) + lengths[i] - nest[i].whole.size();
  }
  auto contentStart = [](const DerTlv& t) { return t.whole.data() + (t.whole.size() - t.content.size()); };
  SignedDataParts parts;
  for (size_t i = 0; i < nest.size(); ++i) {
    parts.head.push_back(nest[i].tag);
    AppendLength(parts.head, lengths[i]);
    const uint8_t* next = i + 1 < nest.size() ? nest[i + 1].whole.data() : contentStart(nest[i]);
    parts.head.insert(parts.head.end(), contentStart(nest[i]), next);
  }
  const uint8_t* after = nest.back().whole.data() + nest.back().whole.size();
  parts.tail.assign(after, der.data() + der.size());
  return parts;
}

// The parts of the request's SignedData around a signature value.
std::optional<SignedDataParts> PartsAround(const SignRequest& request, const Bytes& sig) {
  Pkcs7Ptr p7 = Assemble(request, sig);
  auto der = p7 ? Pkcs7Der(p7.get()) : std::nullopt;
  if (!der) return std::nullopt;
  if (request.detached) return SignedDataParts{std::move(*der), {}, {}};
  auto parts = SplitAtContent(*der, request.content.size());
  // libcrypto's lengths are int.
  if (!parts || parts->size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  parts->content = request.content;
  return parts;
}

}  // namespace

std::optional<SignedDataParts> BuildSignedDataParts(const SignRequest& request) {
  if (request.content.size() > kMaxMessageSize) return std::nullopt;
  auto digest = DigestOf(request.hash, request.content);
  if (!digest) return std::nullopt;
  auto sig = RsaPkcs1Sign(request.key, request.hash, *digest);
  if (!sig) return std::nullopt;
  return PartsAround(request, *sig);
}

std::optional<Bytes> BuildSignedData(const SignRequest& request) {
  auto parts = BuildSignedDataParts(request);
  if (!parts) return std::nullopt;
  Bytes der;
  der.reserve(parts->size());
  der.insert(der.end(), parts->head.begin(), parts->head.end());
  der.insert(der.end(), parts->content.begin(), parts->content.end());
  der.insert(der.end(), parts->tail.begin(), parts->tail.end());
  return der;
}

std::optional<size_t> SignedDataSize(const SignRequest& request) {
  if (request.content.size() > kMaxMessageSize || !IsRsaKey(request.key)) return std::nullopt;
  // A PKCS #1 v1.5 signature is as long as the modulus.
  auto parts = PartsAround(request, Bytes(static_cast<size_t>(EVP_PKEY_get_size(request.key))));
  if (!parts) return std::nullopt;
  return parts->size();
}

std::optional<VerifiedSignedData> VerifySignedData(std::span<const uint8_t> message, DWORD signerIndex,
                                                   const std::span<const uint8_t>* detached) {
  CmsPtr cms = message.size() <= kMaxMessageSize ? ReadContentInfo(message) : nullptr;
  if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) return std::nullopt;
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
  if (signerIndex >= static_cast<DWORD>(sk_CMS_SignerInfo_num(signers))) return std::nullopt;
  CMS_SignerInfo* si = sk_CMS_SignerInfo_value(signers, static_cast<int>(signerIndex));

  ASN1_OCTET_STRING** eContent = CMS_get0_content(cms.get());
  if (!eContent || OBJ_obj2nid(CMS_get0_eContentType(cms.get())) != NID_pkcs7_data) return std::nullopt;
  std::span<const uint8_t> content;
  if (detached) {
    content = *detached;
  } else {
    if (!*eContent) return std::nullopt;
    content = {(*eContent)->data, static_cast<size_t>((*eContent)->length)};
  }

  X509_ALGOR* digestAlg = nullptr;
  X509_ALGOR* signatureAlg = nullptr;
  CMS_SignerInfo_get0_algs(si, nullptr, nullptr, &digestAlg, &signatureAlg);
  auto oid = digestAlg ? OidText(digestAlg->algorithm) : std::nullopt;
  auto hash = oid ? HashKindOfOid(*oid) : std::nullopt;
  if (!hash || !IsRsaSignatureAlgorithm(signatureAlg)) return std::nullopt;
  X509StackPtr certs(CMS_get1_certs(cms.get()));
  X509* cert = NamedSigner(si, certs.get());
  if (!cert) return std::nullopt;
  auto digest = SignedDigest(si, *hash, content);
  if (!digest) return std::nullopt;
  const ASN1_OCTET_STRING* sig = CMS_SignerInfo_get0_signature(si);
  if (!sig || !RsaPkcs1Verify(X509_get0_pubkey(cert), *hash, *digest, {sig->data, static_cast<size_t>(sig->length)})) {
    return std::nullopt;
  }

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
