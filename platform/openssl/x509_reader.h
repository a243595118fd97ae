// Reading of DER certificates, names and bit strings with OpenSSL into plain
// models, which the CryptoAPI layer lays out in its own structures.  Private
// to platform/.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/time.h"
#include "platform/win32/types.h"

namespace platform::detail {

using Bytes = std::vector<BYTE>;

struct AlgorithmModel {
  std::string oid;
  Bytes parameters;  // DER; empty when absent
};

struct BitsModel {
  Bytes bytes;
  DWORD unusedBits = 0;
};

struct ExtensionModel {
  std::string oid;
  bool critical = false;
  Bytes value;
};

struct CertInfoModel {
  DWORD version = 0;
  Bytes serial;  // DER content octets of the serial INTEGER, least significant byte first
  AlgorithmModel signatureAlgorithm;
  Bytes issuer;  // DER of the Name
  FILETIME notBefore{};
  FILETIME notAfter{};
  Bytes subject;
  AlgorithmModel keyAlgorithm;
  BitsModel publicKey;
  BitsModel issuerUniqueId;
  BitsModel subjectUniqueId;
  std::vector<ExtensionModel> extensions;
};

struct CertModel {
  Bytes encoded;  // the certificate's own DER (input bytes after it are ignored)
  CertInfoModel info;
};

struct RdnAttrModel {
  std::string oid;
  DWORD valueType = 0;  // CERT_RDN_...
  Bytes value;          // UTF-16 in host order for BMP and UTF-8 strings
};
using RdnModel = std::vector<RdnAttrModel>;
using NameModel = std::vector<RdnModel>;

std::optional<CertModel> ReadCertificate(const BYTE* der, size_t len);
std::optional<NameModel> ReadName(const BYTE* der, size_t len);
std::optional<BitsModel> ReadBitString(const BYTE* der, size_t len);

}  // namespace platform::detail
