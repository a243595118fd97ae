// The fields of a DER certificate by their positions, without decoding any
// of them: what a reader needs when OpenSSL refuses a certificate that other
// platforms read, or when only one field is wanted.
#pragma once

#include <optional>
#include <span>

#include "platform/openssl/der_tlv.h"

namespace platform {

struct CertificateFields {
  std::span<const BYTE> certificate;  // the certificate's own DER
  DerTlv tbs;                         // TBSCertificate
  std::optional<DerTlv> version;      // the [0] field holding the INTEGER; absent in v1
  DerTlv serial;                      // INTEGER, content octets as written
  DerTlv signature;                   // AlgorithmIdentifier
  DerTlv issuer;                      // Name
  DerTlv validity;                    // SEQUENCE of the two times
  DerTlv notBefore;                   // UTCTime or GeneralizedTime
  DerTlv notAfter;
  DerTlv subject;
  DerTlv subjectPublicKeyInfo;        // SEQUENCE of AlgorithmIdentifier and BIT STRING
  DerTlv keyAlgorithm;                // its AlgorithmIdentifier
  DerTlv publicKey;                   // its BIT STRING
  std::optional<DerTlv> issuerUniqueId;   // [1] IMPLICIT BIT STRING
  std::optional<DerTlv> subjectUniqueId;  // [2] IMPLICIT BIT STRING
  std::optional<DerTlv> extensions;       // the [3] field holding the SEQUENCE
};

// The fields of the certificate at the start of der (bytes after it are
// ignored); nullopt when the TLVs are not those of a certificate.  The
// fields' contents are not checked.
std::optional<CertificateFields> WalkCertificate(std::span<const BYTE> der);

}  // namespace platform
