// Certificate files of the tool's commands: PEM or DER.
#pragma once

#include <optional>
#include <string>

#include "platform/openssl/ossl_ptr.h"
#include "tools/keysign/cli.h"

namespace cli {

// The certificate of DER bytes, null when they hold none.
platform::X509Ptr CertificateOfDer(const Bytes& der);

// The DER of a certificate; empty when it does not encode.
Bytes ToDer(X509* cert);

// DER of a PEM or DER certificate, nullopt when it is neither.
std::optional<Bytes> CertificateDer(const Bytes& file);

// The certificate of a file; nullopt when it does not read or holds none.
std::optional<Bytes> CertificateFile(const std::string& path);

// The same as Base64 text of the DER, as the exports take certificates.
std::optional<std::string> CertificateFileBase64(const std::string& path);

}  // namespace cli
