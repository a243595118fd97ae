// Certificate files of the tool's commands: PEM or DER.
#pragma once

#include <optional>
#include <string>

#include "tools/keysign/token_client.h"

namespace cli {

// DER of a PEM or DER certificate, nullopt when it is neither.
std::optional<Bytes> CertificateDer(const Bytes& file);

// The certificate of a file; nullopt when it does not read or holds none.
std::optional<Bytes> CertificateFile(const std::string& path);

}  // namespace cli
