// What the certificate view shows of a certificate, as UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::gtk {

struct CertSummary {
  std::string subjectName;  // the subject's CN, or the whole name without one
  std::string issuerName;   // the same of the issuer
  std::string subject;      // "C = CN, O = ..., CN = ..."
  std::string issuer;
  std::string serial;       // upper-case hexadecimal, bytes apart
  std::string validFrom;    // local time, "2023年5月8日 00:00:00"
  std::string validTo;
  std::string keyUsage;     // "数字签名, 不可否认 (c0)", or "" without the extension
  std::string signatureAlgorithm;  // its name, or the dotted OID
  std::string sha1;         // lower-case hexadecimal, bytes apart
};

// nullopt when the bytes are not one DER certificate.
std::optional<CertSummary> SummarizeCertificate(const uint8_t* der, size_t size);

}  // namespace platform::gtk
