/*
 * Turns one DER certificate into display strings. SummarizeCertificate parses the bytes, then
 * fills the summary field by field through the helpers above it. A helper that cannot produce its
 * text gives an empty string or a fallback, so one unreadable field does not cost the rest of the
 * summary.
 */
#include "platform/gtk/cert_summary.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <memory>

#include "platform/openssl/ossl_ptr.h"

namespace platform::gtk {
namespace {

std::string NameText(const X509_NAME* name) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  // Without ESC_MSB, bytes above 127 are not escaped, so Chinese names come out as readable UTF-8.
  if (!bio || X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB) < 0) return {};
  char* data = nullptr;
  // data points into the bio's own buffer and has to be copied before the bio is freed.
  const long n = BIO_get_mem_data(bio.get(), &data);
  return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

std::string CommonNameOr(const X509_NAME* name, const std::string& whole) {
  // Searching from -1 finds the first CN in the name; the whole name stands in when there is none
  // or it cannot be converted.
  const int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
  if (at < 0) return whole;
  unsigned char* utf8 = nullptr;
  const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
  if (n < 0) return whole;
  std::string text(reinterpret_cast<char*>(utf8), static_cast<size_t>(n));
  OPENSSL_free(utf8);
  return text;
}

// Two digits a byte with a space between: the bytes 0A FF give "0A FF" in upper case and "0a ff"
// in lower.
std::string Hex(const unsigned char* bytes, size_t size, bool upper) {
  static const char kUpper[] = "0123456789ABCDEF";
  static const char kLower[] = "0123456789abcdef";
  const char* digits = upper ? kUpper : kLower;
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    if (i) text += ' ';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0xF];
  }
  return text;
}

std::string LocalTime(const ASN1_TIME* time) {
  std::tm utc{};
  if (!time || ASN1_TIME_to_tm(time, &utc) != 1) return {};
  // The certificate's time is UTC, so timegm reads it as such and localtime_r moves it to the
  // local zone: 16:00 on 7 May becomes 00:00 on 8 May at UTC+8.
  const time_t seconds = timegm(&utc);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%d年%d月%d日 %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string KeyUsageText(X509* cert) {
  // Without the extension OpenSSL reports a usage with every bit set, so its presence has to be
  // tested first.
  if (!(X509_get_extension_flags(cert) & EXFLAG_KUSAGE)) return {};
  const uint32_t usage = X509_get_key_usage(cert);
  static const struct {
    uint32_t bit;
    const char* name;
  } kNames[] = {
      {KU_DIGITAL_SIGNATURE, "数字签名"}, {KU_NON_REPUDIATION, "不可否认"}, {KU_KEY_ENCIPHERMENT, "密钥加密"},
      {KU_DATA_ENCIPHERMENT, "数据加密"}, {KU_KEY_AGREEMENT, "密钥协商"},   {KU_KEY_CERT_SIGN, "证书签名"},
      {KU_CRL_SIGN, "CRL 签名"},          {KU_ENCIPHER_ONLY, "仅加密"},     {KU_DECIPHER_ONLY, "仅解密"},
  };
  std::string text;
  for (const auto& entry : kNames) {
    if (!(usage & entry.bit)) continue;
    if (!text.empty()) text += ", ";
    text += entry.name;
  }
  // The bits as the extension holds them: first byte, then the second one.
  char bits[16];
  // Decipher-only is the one usage kept in the second byte. Digital signature (0x80) with
  // non-repudiation (0x40) prints " (c0)"; key agreement (0x08) with decipher-only (0x8000) prints
  // " (08 80)".
  if (usage & KU_DECIPHER_ONLY) {
    std::snprintf(bits, sizeof bits, " (%02x %02x)", usage & 0xFF, (usage >> 8) & 0xFF);
  } else {
    std::snprintf(bits, sizeof bits, " (%02x)", usage & 0xFF);
  }
  return text + bits;
}

std::string AlgorithmName(const X509* cert) {
  const X509_ALGOR* algorithm = nullptr;
  X509_get0_signature(nullptr, &algorithm, cert);
  const ASN1_OBJECT* oid = nullptr;
  if (algorithm) X509_ALGOR_get0(&oid, nullptr, nullptr, algorithm);
  if (!oid) return {};
  char text[128];
  const int nid = OBJ_obj2nid(oid);
  // An identifier OpenSSL has no entry for is written as dotted numbers. The algorithm and its
  // identifier belong to the certificate and are not freed here.
  const int n = nid != NID_undef ? std::snprintf(text, sizeof text, "%s", OBJ_nid2ln(nid))
                                 : OBJ_obj2txt(text, sizeof text, oid, 1);
  return n > 0 ? std::string(text) : std::string();
}

}  // namespace

std::optional<CertSummary> SummarizeCertificate(const uint8_t* der, size_t size) {
  if (!der || size == 0 || size > static_cast<size_t>(LONG_MAX)) return std::nullopt;
  const unsigned char* p = der;
  X509Ptr cert(d2i_X509(nullptr, &p, static_cast<long>(size)));
  // d2i_X509 moves p past what it read, so bytes left over after the certificate make the input
  // invalid.
  if (!cert || p != der + size) return std::nullopt;

  CertSummary summary;
  summary.subject = NameText(X509_get_subject_name(cert.get()));
  summary.issuer = NameText(X509_get_issuer_name(cert.get()));
  summary.subjectName = CommonNameOr(X509_get_subject_name(cert.get()), summary.subject);
  summary.issuerName = CommonNameOr(X509_get_issuer_name(cert.get()), summary.issuer);
  const ASN1_INTEGER* serial = X509_get0_serialNumber(cert.get());
  // These are the bytes of the number's magnitude; OpenSSL keeps a sign apart from them.
  summary.serial = Hex(ASN1_STRING_get0_data(serial), static_cast<size_t>(ASN1_STRING_length(serial)), true);
  summary.validFrom = LocalTime(X509_get0_notBefore(cert.get()));
  summary.validTo = LocalTime(X509_get0_notAfter(cert.get()));
  summary.keyUsage = KeyUsageText(cert.get());
  summary.signatureAlgorithm = AlgorithmName(cert.get());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The digest covers the whole DER certificate; if it fails, sha1 stays empty and the rest is
  // still returned.
  if (X509_digest(cert.get(), EVP_sha1(), digest, &length) == 1) summary.sha1 = Hex(digest, length, false);
  return summary;
}

}  // namespace platform::gtk
