/*
 * Reads certificates and names by stepping through their DER elements, for input OpenSSL's own
 * parsers refuse, and fills the same models as the main reader. WalkCertificate splits a
 * certificate into fields, and one helper per field type decodes each, with OpenSSL used just for
 * single OIDs and times. Structural errors give nullopt, while badly encoded characters in UTF-8
 * and BMP names become '?', so such a name can still be shown. Names are read separately from
 * certificates, whose issuer and subject stay as DER.
 */
#include "platform/openssl/x509_walk_reader.h"

#include <openssl/asn1.h>
#include <openssl/err.h>

#include <cstring>
#include <ctime>
#include <string>

#include "platform/cryptoapi/crypt_types.h"
#include "platform/openssl/cert_walk.h"
#include "platform/openssl/der_helpers.h"

namespace platform::detail {
namespace {

using namespace der_tag;
constexpr char16_t kReplacement = u'?';

// d2i needs the element with its header, so the whole TLV is passed, not its content.
std::optional<std::string> OidOf(const DerTlv& tlv) {
  if (tlv.tag != kOid) return std::nullopt;
  const unsigned char* p = tlv.whole.data();
  Asn1ObjPtr obj(d2i_ASN1_OBJECT(nullptr, &p, static_cast<long>(tlv.whole.size())));
  if (!obj) {
    ERR_clear_error();
    return std::nullopt;
  }
  return OidText(obj.get());
}

// The OID that starts a SEQUENCE's content, read from in.
std::optional<std::string> FirstOid(DerCursor& in) {
  auto oidTlv = in.Next();
  return oidTlv ? OidOf(*oidTlv) : std::nullopt;
}

std::optional<AlgorithmModel> AlgorithmOf(const DerTlv& seq) {
  auto oidTlv = ReadTlv(seq.content);
  auto oid = oidTlv ? OidOf(*oidTlv) : std::nullopt;
  if (!oid) return std::nullopt;
  // Everything after the OID is kept undecoded, header included. With 13 bytes of content and an
  // 11-byte OID element, the 2 bytes left might be 05 00; with nothing left the parameters are
  // empty.
  const auto params = seq.content.subspan(oidTlv->whole.size());
  return AlgorithmModel{std::move(*oid), Bytes(params.begin(), params.end())};
}

std::optional<FILETIME> TimeOf(const DerTlv& tlv) {
  const unsigned char* p = tlv.whole.data();
  Asn1TimePtr t(d2i_ASN1_TIME(nullptr, &p, static_cast<long>(tlv.whole.size())));
  std::tm tm{};
  // d2i_ASN1_TIME takes both UTCTime and GeneralizedTime, so the tag needs no test of its own.
  if (!t || ASN1_TIME_to_tm(t.get(), &tm) != 1) {
    ERR_clear_error();
    return std::nullopt;
  }
  return FileTimeFromFields(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// A BIT STRING's content: the count of unused bits, then the bytes.  The
// unused bits read as zero, as OpenSSL reads them.
std::optional<BitsModel> BitsOf(std::span<const BYTE> content) {
  // The count byte must be there and be at most 7, which also keeps the mask below within one
  // byte.
  if (content.empty() || content[0] > 7) return std::nullopt;
  BitsModel out;
  out.bytes.assign(content.begin() + 1, content.end());
  if (!out.bytes.empty()) {
    out.unusedBits = content[0];
    // Content 04 FF gives the byte F0 with 4 unused bits. When no bytes follow the count, the
    // count is dropped and stays 0.
    out.bytes.back() &= static_cast<BYTE>(0xFF << content[0]);
  }
  return out;
}

// The field is an outer tag around an INTEGER: content 02 01 02 gives 2. An absent field means the
// default, 0. Negative numbers and those over four octets are refused, so the shifts below cannot
// overflow a DWORD.
std::optional<DWORD> VersionOf(const std::optional<DerTlv>& field) {
  if (!field) return 0;
  auto integer = ReadTlv(field->content);
  if (!integer || integer->tag != kInteger || integer->content.empty() || integer->content.size() > 4 ||
      (integer->content[0] & 0x80)) {
    return std::nullopt;
  }
  DWORD version = 0;
  for (BYTE b : integer->content) version = version << 8 | b;
  return version;
}

// Expects an OID, an optional BOOLEAN and an OCTET STRING, in that order with nothing after them.
// A missing BOOLEAN means not critical, and any nonzero octet counts as true, not just the FF that
// DER requires.
std::optional<ExtensionModel> ExtensionOf(const DerTlv& seq) {
  if (seq.tag != kSequence) return std::nullopt;
  DerCursor in(seq.content);
  auto oid = FirstOid(in);
  if (!oid) return std::nullopt;
  bool critical = false;
  if (auto flag = in.NextIf(kBoolean)) {
    if (flag->content.size() != 1) return std::nullopt;
    critical = flag->content[0] != 0;
  }
  auto value = in.NextIf(kOctetString);
  if (!value || !in.AtEnd()) return std::nullopt;
  return ExtensionModel{std::move(*oid), critical, Bytes(value->content.begin(), value->content.end())};
}

std::optional<std::vector<ExtensionModel>> ExtensionsOf(const std::optional<DerTlv>& field) {
  std::vector<ExtensionModel> out;
  // No extensions is a valid, empty list; nullopt is kept for a malformed one, and a single bad
  // extension refuses them all.
  if (!field) return out;
  auto seq = ReadTlv(field->content);
  if (!seq || seq->tag != kSequence) return std::nullopt;
  DerCursor in(seq->content);
  while (!in.AtEnd()) {
    auto tlv = in.Next();
    auto ext = tlv ? ExtensionOf(*tlv) : std::nullopt;
    if (!ext) return std::nullopt;
    out.push_back(std::move(*ext));
  }
  return out;
}

// Needs a code point up to 0x10FFFF that is no surrogate, which LenientUtf8 checks first. U+1F600
// leaves 0xF600 after the subtraction and becomes D83D DE00.
void PushUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// UTF-8 whose every byte that starts no well-formed sequence becomes '?'.
std::u16string LenientUtf8(std::span<const BYTE> s) {
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    const BYTE b = s[i];
    size_t extra = 0;
    char32_t c = 0;
    // The smallest code point that needs a sequence of this length. It rejects overlong forms: C0
    // AF would decode to 0x2F, below 0x80, and comes out as two '?'.
    char32_t least = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, c = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07, least = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // The sequence must fit in the input before its later bytes are read; a cut-off E2 82 at the
    // end gives '?' for each byte.
    bool ok = i + extra < s.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      ok = (s[i + k] & 0xC0) == 0x80;
      c = c << 6 | (s[i + k] & 0x3F);
    }
    ok = ok && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    if (!ok) {
      out.push_back(kReplacement);
      // Only the first byte is given up, so a good character right after it survives: C3 41
      // becomes "?A".
      ++i;
      continue;
    }
    PushUtf16(out, c);
    i += extra + 1;
  }
  return out;
}

// Big-endian UTF-16 whose lone surrogates and odd last byte become '?'.
std::u16string LenientBmp(std::span<const BYTE> s) {
  std::u16string out;
  const size_t units = s.size() / 2;
  auto unit = [&](size_t k) { return static_cast<char16_t>(s[2 * k] << 8 | s[2 * k + 1]); };
  for (size_t k = 0; k < units; ++k) {
    const char16_t u = unit(k);
    // A high surrogate is kept only with a low one right after it, and the k + 1 test comes first
    // so that unit never reads past the end. D8 3D 00 41 becomes "?A".
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
      out.push_back(u);
      out.push_back(unit(++k));
    } else {
      out.push_back(u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
    }
  }
  if (s.size() % 2) out.push_back(kReplacement);
  return out;
}

Bytes HostOrder(const std::u16string& text) {
  Bytes out(text.size() * sizeof(char16_t));
  if (!text.empty()) std::memcpy(out.data(), text.data(), out.size());
  return out;
}

// Takes exactly one OID and one value. Text is converted leniently, so bad characters do not fail
// the attribute.
std::optional<RdnAttrModel> AttributeOf(const DerTlv& seq) {
  if (seq.tag != kSequence) return std::nullopt;
  DerCursor in(seq.content);
  auto oid = FirstOid(in);
  auto value = in.Next();
  if (!oid || !value || !in.AtEnd()) return std::nullopt;
  RdnAttrModel out;
  out.oid = std::move(*oid);
  if (value->tag == kUtf8String) {
    out.valueType = CERT_RDN_UTF8_STRING;
    out.value = HostOrder(LenientUtf8(value->content));
  } else if (value->tag == kBmpString) {
    out.valueType = CERT_RDN_BMP_STRING;
    out.value = HostOrder(LenientBmp(value->content));
  } else if (auto type = RdnBytesType(value->tag)) {
    out.valueType = *type;
    out.value.assign(value->content.begin(), value->content.end());
  } else {
    out.valueType = CERT_RDN_ENCODED_BLOB;
    // The header is kept as well, since the value type no longer tells which ASN.1 type this was.
    out.value.assign(value->whole.begin(), value->whole.end());
  }
  return out;
}

}  // namespace

// Used by both readers: OpenSSL's type constants for these strings equal their universal tag
// numbers, so a tag read by the walk works too. UTF-8 and BMP are not in the table because both
// callers convert them beforehand.
std::optional<DWORD> RdnBytesType(int tagNumber) {
  static constexpr struct {
    int asn1;
    DWORD rdn;
  } kTypes[] = {
      {V_ASN1_OCTET_STRING, CERT_RDN_OCTET_STRING},
      {V_ASN1_NUMERICSTRING, CERT_RDN_NUMERIC_STRING},
      {V_ASN1_PRINTABLESTRING, CERT_RDN_PRINTABLE_STRING},
      {V_ASN1_T61STRING, CERT_RDN_TELETEX_STRING},
      {V_ASN1_VIDEOTEXSTRING, CERT_RDN_VIDEOTEX_STRING},
      {V_ASN1_IA5STRING, CERT_RDN_IA5_STRING},
      {V_ASN1_GRAPHICSTRING, CERT_RDN_GRAPHIC_STRING},
      {V_ASN1_VISIBLESTRING, CERT_RDN_VISIBLE_STRING},
      {V_ASN1_GENERALSTRING, CERT_RDN_GENERAL_STRING},
      {V_ASN1_UNIVERSALSTRING, CERT_RDN_UNIVERSAL_STRING},
  };
  for (const auto& t : kTypes) {
    if (t.asn1 == tagNumber) return t.rdn;
  }
  return std::nullopt;
}

std::optional<NameModel> ReadNameByWalk(std::span<const BYTE> der) {
  auto name = ReadTlv(der);
  if (!name || name->tag != kSequence) return std::nullopt;
  NameModel out;
  DerCursor rdns(name->content);
  while (!rdns.AtEnd()) {
    auto set = rdns.NextIf(kSet);
    if (!set) return std::nullopt;
    RdnModel rdn;
    DerCursor attrs(set->content);
    while (!attrs.AtEnd()) {
      auto tlv = attrs.Next();
      auto attr = tlv ? AttributeOf(*tlv) : std::nullopt;
      if (!attr) return std::nullopt;
      rdn.push_back(std::move(*attr));
    }
    // An empty SET adds no RDN, so each RDN in the result has at least one attribute.
    if (!rdn.empty()) out.push_back(std::move(rdn));
  }
  return out;
}

std::optional<CertModel> ReadCertificateByWalk(std::span<const BYTE> der) {
  auto f = WalkCertificate(der);
  if (!f || f->serial.content.empty()) return std::nullopt;
  auto version = VersionOf(f->version);
  auto sigAlg = AlgorithmOf(f->signature);
  auto notBefore = TimeOf(f->notBefore);
  auto notAfter = TimeOf(f->notAfter);
  auto keyAlg = AlgorithmOf(f->keyAlgorithm);
  auto key = BitsOf(f->publicKey.content);
  // An absent identifier becomes an empty model inside a filled optional, so the test below fails
  // only on one that is present and malformed.
  auto issuerUid = f->issuerUniqueId ? BitsOf(f->issuerUniqueId->content) : std::optional(BitsModel{});
  auto subjectUid = f->subjectUniqueId ? BitsOf(f->subjectUniqueId->content) : std::optional(BitsModel{});
  auto extensions = ExtensionsOf(f->extensions);
  if (!version || !sigAlg || !notBefore || !notAfter || !keyAlg || !key || !issuerUid || !subjectUid ||
      !extensions) {
    return std::nullopt;
  }
  CertModel m;
  m.encoded.assign(f->certificate.begin(), f->certificate.end());
  CertInfoModel& info = m.info;
  info.version = *version;
  // Reversed to least significant byte first, as ReadCertificate stores it, so serials from either
  // reader compare equal.
  info.serial.assign(f->serial.content.rbegin(), f->serial.content.rend());
  info.signatureAlgorithm = std::move(*sigAlg);
  // Issuer and subject are copied as they stand in the input, header included, without being
  // decoded; a bad name does not fail the certificate here.
  info.issuer.assign(f->issuer.whole.begin(), f->issuer.whole.end());
  info.notBefore = *notBefore;
  info.notAfter = *notAfter;
  info.subject.assign(f->subject.whole.begin(), f->subject.whole.end());
  info.keyAlgorithm = std::move(*keyAlg);
  // The unused count is set to 0 because ReadCertificate leaves it at 0 as well.
  info.publicKey = {std::move(key->bytes), 0};
  info.issuerUniqueId = std::move(*issuerUid);
  info.subjectUniqueId = std::move(*subjectUid);
  info.extensions = std::move(*extensions);
  return m;
}

}  // namespace platform::detail
