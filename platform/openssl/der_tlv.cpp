#include "platform/openssl/der_tlv.h"

#include <openssl/asn1.h>
#include <openssl/err.h>

#include <climits>

namespace platform {
namespace {

// The next TLV of der when it has the universal tag given, constructed as
// SEQUENCEs are or primitive as the other universal types here.
std::optional<DerItem> Universal(std::span<const BYTE> der, int tag) {
  auto item = DerNext(der);
  if (!item || item->cls != V_ASN1_UNIVERSAL || item->tag != tag || item->constructed != (tag == V_ASN1_SEQUENCE)) {
    return std::nullopt;
  }
  return item;
}

}  // namespace

std::optional<DerItem> DerNext(std::span<const BYTE> der) {
  if (der.empty() || der.size() > static_cast<size_t>(LONG_MAX)) return std::nullopt;
  const unsigned char* p = der.data();
  long len = 0;
  int tag = 0;
  int cls = 0;
  const int rc = ASN1_get_object(&p, &len, &tag, &cls, static_cast<long>(der.size()));
  if ((rc & 0x80) || rc == 0x21) {  // error, or indefinite length
    ERR_clear_error();
    return std::nullopt;
  }
  DerItem item;
  item.cls = cls;
  item.tag = tag;
  item.constructed = (rc & V_ASN1_CONSTRUCTED) != 0;
  const size_t header = static_cast<size_t>(p - der.data());
  item.content = der.subspan(header, static_cast<size_t>(len));
  item.rest = der.subspan(header + static_cast<size_t>(len));
  return item;
}

std::optional<std::span<const BYTE>> DerContent(std::span<const BYTE> der) {
  auto item = DerNext(der);
  if (!item) return std::nullopt;
  return item->content;
}

std::optional<std::span<const BYTE>> CertPublicKeyBits(std::span<const BYTE> cert) {
  // Certificate: SEQUENCE { tbsCertificate, signatureAlgorithm, signatureValue }.
  auto outer = Universal(cert, V_ASN1_SEQUENCE);
  auto tbs = outer ? Universal(outer->content, V_ASN1_SEQUENCE) : std::nullopt;
  auto sigAlg = tbs ? Universal(tbs->rest, V_ASN1_SEQUENCE) : std::nullopt;
  if (!sigAlg || !Universal(sigAlg->rest, V_ASN1_BIT_STRING)) return std::nullopt;

  // tbsCertificate: [0] version (optional), serialNumber, signature, issuer,
  // validity, subject, subjectPublicKeyInfo, ...
  std::span<const BYTE> fields = tbs->content;
  auto first = DerNext(fields);
  if (!first) return std::nullopt;
  if (first->cls == V_ASN1_CONTEXT_SPECIFIC && first->tag == 0 && first->constructed) fields = first->rest;
  auto serial = Universal(fields, V_ASN1_INTEGER);
  if (!serial) return std::nullopt;
  fields = serial->rest;
  for (int i = 0; i < 4; ++i) {  // signature, issuer, validity, subject
    auto field = Universal(fields, V_ASN1_SEQUENCE);
    if (!field) return std::nullopt;
    fields = field->rest;
  }
  // SubjectPublicKeyInfo: SEQUENCE { algorithm, subjectPublicKey BIT STRING }.
  auto spki = Universal(fields, V_ASN1_SEQUENCE);
  auto algorithm = spki ? Universal(spki->content, V_ASN1_SEQUENCE) : std::nullopt;
  auto bits = algorithm ? Universal(algorithm->rest, V_ASN1_BIT_STRING) : std::nullopt;
  if (!bits || bits->content.empty()) return std::nullopt;
  return bits->content.subspan(1);
}

}  // namespace platform
