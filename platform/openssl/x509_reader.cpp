/*
 * Turns DER certificates, names and bit strings into models that own their bytes. OpenSSL parses
 * first; input it refuses goes to the tolerant walk reader, except for bit strings, which have no
 * second reader. Small helpers copy algorithms, times, bits and name attributes out of OpenSSL's
 * objects, and a nullopt from a helper fails the certificate or sends the name to the walk reader.
 * Failure paths clear the thread's OpenSSL error queue where a parse or a field read fails.
 */
#include "platform/openssl/x509_reader.h"

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include <climits>
#include <cstring>
#include <ctime>

#include "platform/cryptoapi/crypt_types.h"
#include "platform/openssl/der_helpers.h"
#include "platform/openssl/der_tlv.h"
#include "platform/openssl/x509_walk_reader.h"
#include "platform/os/codepage.h"

namespace platform::detail {
namespace {

// OpenSSL leaves its reasons on the thread's error queue; a failed read here
// is an answer, not an error of anyone else.
template <typename T>
std::optional<T> Fail() {
  ERR_clear_error();
  return std::nullopt;
}

// An object parsed from the start of der; *used receives its length.
template <typename T, void (*Free)(T*)>
OsslPtr<T, Free> Parse(T* (*d2i)(T**, const unsigned char**, long), const BYTE* der, size_t len,
                       size_t* used = nullptr) {
  // The length is checked before it is narrowed to the long that d2i takes.
  if (!der || len == 0 || len > static_cast<size_t>(LONG_MAX)) return nullptr;
  const unsigned char* p = der;
  OsslPtr<T, Free> out(d2i(nullptr, &p, static_cast<long>(len)));
  if (!out) ERR_clear_error();
  // d2i moved p past the object, so the difference is the object's own length, without any bytes
  // that follow it.
  if (out && used) *used = static_cast<size_t>(p - der);
  return out;
}

// Encodes in two passes, one for the size and one for the bytes. A null item gives empty bytes,
// not a failure. The encoder advances the pointer it is given, so it gets the copy p.
template <typename T>
std::optional<Bytes> Der(const T* item, int (*encode)(const T*, unsigned char**)) {
  if (!item) return Bytes{};
  int n = encode(item, nullptr);
  if (n < 0) return std::nullopt;
  Bytes out(static_cast<size_t>(n));
  unsigned char* p = out.data();
  if (encode(item, &p) != n) return std::nullopt;
  return out;
}

Bytes StringBytes(const ASN1_STRING* s) {
  if (!s || ASN1_STRING_length(s) <= 0) return {};
  const BYTE* data = ASN1_STRING_get0_data(s);
  return Bytes(data, data + ASN1_STRING_length(s));
}

// Absent parameters leave the field empty, while an explicit NULL is kept as its two bytes 05 00,
// so the two cases stay distinct.
std::optional<AlgorithmModel> Algorithm(const X509_ALGOR* alg) {
  if (!alg) return std::nullopt;
  auto oid = OidText(alg->algorithm);
  if (!oid) return std::nullopt;
  AlgorithmModel out;
  out.oid = std::move(*oid);
  if (alg->parameter) {
    auto params = Der<ASN1_TYPE>(alg->parameter, i2d_ASN1_TYPE);
    if (!params) return std::nullopt;
    out.parameters = std::move(*params);
  }
  return out;
}

BitsModel Bits(const ASN1_BIT_STRING* bits) {
  BitsModel out;
  if (!bits) return out;
  out.bytes = StringBytes(bits);
  // The low three flag bits hold the unused count only while BITS_LEFT is set. A string with 4
  // unused bits in its last byte gives 4; an empty string keeps 0.
  if ((bits->flags & ASN1_STRING_FLAG_BITS_LEFT) && !out.bytes.empty()) {
    out.unusedBits = static_cast<DWORD>(bits->flags & 0x07);
  }
  return out;
}

std::optional<FILETIME> Time(const ASN1_TIME* t) {
  std::tm tm{};
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return std::nullopt;
  // tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 is January 2024.
  return FileTimeFromFields(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

Bytes Utf16Bytes(const std::u16string& text) {
  Bytes out(text.size() * sizeof(char16_t));
  if (!text.empty()) std::memcpy(out.data(), text.data(), out.size());
  return out;
}

// Text in UTF-8 or BMP becomes UTF-16 in host order, other known string types keep their raw
// bytes, and the rest are kept as DER. A nullopt makes ReadName start again with the walk reader.
std::optional<RdnAttrModel> Attribute(const X509_NAME_ENTRY* entry) {
  auto oid = OidText(X509_NAME_ENTRY_get_object(entry));
  const ASN1_STRING* value = X509_NAME_ENTRY_get_data(entry);
  if (!oid || !value) return std::nullopt;
  RdnAttrModel out;
  out.oid = std::move(*oid);
  const int type = ASN1_STRING_type(value);
  switch (type) {
    case V_ASN1_UTF8STRING: {
      Bytes utf8 = StringBytes(value);
      auto wide = ConvertText(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()),
                              "UTF-8", "UTF-16LE");
      if (!wide) return std::nullopt;
      std::u16string text(wide->size() / 2, u'\0');
      // The units are built from bytes, low byte first, so the result does not depend on the
      // host's byte order: 41 00 becomes 0x0041.
      for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<BYTE>((*wide)[2 * i]) |
                                        static_cast<BYTE>((*wide)[2 * i + 1]) << 8);
      }
      out.valueType = CERT_RDN_UTF8_STRING;
      out.value = Utf16Bytes(text);
      return out;
    }
    case V_ASN1_BMPSTRING: {
      Bytes be = StringBytes(value);
      // BMP text has two bytes per character, most significant first: 04 10 is 0x0410. An odd
      // length cannot be split into units and is refused.
      if (be.size() % 2) return std::nullopt;
      std::u16string text(be.size() / 2, u'\0');
      for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(be[2 * i] << 8 | be[2 * i + 1]);
      out.valueType = CERT_RDN_BMP_STRING;
      out.value = Utf16Bytes(text);
      return out;
    }
    default:
      break;
  }
  if (auto bytesType = RdnBytesType(type)) {
    out.valueType = *bytesType;
    out.value = StringBytes(value);
    return out;
  }
  // Any other type: the value's whole DER.
  Asn1TypePtr any(ASN1_TYPE_new());
  // set1 copies the value, so freeing the temporary leaves the name entry intact.
  if (!any || !ASN1_TYPE_set1(any.get(), type, value)) return std::nullopt;
  auto der = Der<ASN1_TYPE>(any.get(), i2d_ASN1_TYPE);
  if (!der) return std::nullopt;
  out.valueType = CERT_RDN_ENCODED_BLOB;
  out.value = std::move(*der);
  return out;
}

}  // namespace

std::optional<CertModel> ReadCertificate(const BYTE* der, size_t len) {
  size_t used = 0;
  auto x = Parse<X509, X509_free>(d2i_X509, der, len, &used);
  // Input that OpenSSL cannot parse gets a second chance here. Once it has parsed, a field that
  // fails below ends in nullopt without trying the walk reader.
  if (!x) return der ? ReadCertificateByWalk({der, len}) : std::nullopt;

  CertModel m;
  m.encoded.assign(der, der + used);
  CertInfoModel& info = m.info;
  const long version = X509_get_version(x.get());
  if (version < 0 || version > UINT32_MAX) return Fail<CertModel>();
  // The encoded number is kept, which is one less than the version's name: a v3 certificate gives
  // 2.
  info.version = static_cast<DWORD>(version);

  auto serial = Der<ASN1_INTEGER>(X509_get0_serialNumber(x.get()), i2d_ASN1_INTEGER);
  auto sigAlg = Algorithm(X509_get0_tbs_sigalg(x.get()));
  auto issuer = Der<X509_NAME>(X509_get_issuer_name(x.get()), i2d_X509_NAME);
  auto subject = Der<X509_NAME>(X509_get_subject_name(x.get()), i2d_X509_NAME);
  auto notBefore = Time(X509_get0_notBefore(x.get()));
  auto notAfter = Time(X509_get0_notAfter(x.get()));
  if (!serial || !sigAlg || !issuer || !subject || !notBefore || !notAfter) return Fail<CertModel>();
  auto serialContent = DerContent(*serial);
  if (!serialContent) return Fail<CertModel>();
  // Content octets 01 F4 (500) are stored as F4 01. A leading 00 that keeps the number positive is
  // not dropped; it ends up last.
  info.serial.assign(serialContent->rbegin(), serialContent->rend());
  info.signatureAlgorithm = std::move(*sigAlg);
  info.issuer = std::move(*issuer);
  info.subject = std::move(*subject);
  info.notBefore = *notBefore;
  info.notAfter = *notAfter;

  X509_ALGOR* keyAlg = nullptr;
  const unsigned char* key = nullptr;
  int keyLen = 0;
  // key and keyAlg point into the certificate and are not freed here; their contents are copied
  // while x is alive.
  if (!X509_PUBKEY_get0_param(nullptr, &key, &keyLen, &keyAlg, X509_get_X509_PUBKEY(x.get()))) {
    return Fail<CertModel>();
  }
  auto keyAlgorithm = Algorithm(keyAlg);
  if (!keyAlgorithm) return Fail<CertModel>();
  info.keyAlgorithm = std::move(*keyAlgorithm);
  if (key && keyLen > 0) info.publicKey.bytes.assign(key, key + keyLen);

  const ASN1_BIT_STRING* issuerUid = nullptr;
  const ASN1_BIT_STRING* subjectUid = nullptr;
  X509_get0_uids(x.get(), &issuerUid, &subjectUid);
  info.issuerUniqueId = Bits(issuerUid);
  info.subjectUniqueId = Bits(subjectUid);

  const STACK_OF(X509_EXTENSION)* exts = X509_get0_extensions(x.get());
  // A certificate without extensions has a null stack, whose count is -1, so the loop does not
  // run.
  for (int i = 0; i < sk_X509_EXTENSION_num(exts); ++i) {
    const X509_EXTENSION* ext = sk_X509_EXTENSION_value(exts, i);
    // The casts are there because these getters take a non-const pointer; nothing is modified.
    auto oid = OidText(X509_EXTENSION_get_object(const_cast<X509_EXTENSION*>(ext)));
    if (!oid) return Fail<CertModel>();
    info.extensions.push_back({std::move(*oid), X509_EXTENSION_get_critical(ext) > 0,
                               StringBytes(X509_EXTENSION_get_data(const_cast<X509_EXTENSION*>(ext)))});
  }
  return m;
}

// Groups OpenSSL's flat list of entries back into RDNs. An empty name gives an empty model, which
// is a success and differs from nullopt.
std::optional<NameModel> ReadName(const BYTE* der, size_t len) {
  auto name = Parse<X509_NAME, X509_NAME_free>(d2i_X509_NAME, der, len);
  if (!name) return der ? ReadNameByWalk({der, len}) : std::nullopt;
  NameModel out;
  int currentSet = -1;
  for (int i = 0; i < X509_NAME_entry_count(name.get()); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name.get(), i);
    auto attr = Attribute(entry);
    if (!attr) {
      ERR_clear_error();
      // The attributes gathered so far are dropped and the whole name is read again, so one result
      // never mixes the strict and the tolerant conversion.
      return ReadNameByWalk({der, len});
    }
    const int set = X509_NAME_ENTRY_set(entry);
    // Entries of one RDN share a set number. Sets 0, 1, 1, 2 give three RDNs, the second with two
    // attributes.
    if (out.empty() || set != currentSet) out.emplace_back();
    currentSet = set;
    out.back().push_back(std::move(*attr));
  }
  return out;
}

std::optional<BitsModel> ReadBitString(const BYTE* der, size_t len) {
  auto bits = Parse<ASN1_BIT_STRING, ASN1_BIT_STRING_free>(d2i_ASN1_BIT_STRING, der, len);
  if (!bits) return std::nullopt;
  return Bits(bits.get());
}

}  // namespace platform::detail
