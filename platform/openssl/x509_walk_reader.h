// Certificates and names read by walking their DER, for those that OpenSSL
// refuses and other platforms read: the serial's content octets as written,
// names kept as DER, attribute texts decoded leniently ('?' for each byte or
// unit that does not decode).  Private to platform/.
#pragma once

#include <optional>
#include <span>

#include "platform/openssl/x509_reader.h"

namespace platform::detail {

std::optional<CertModel> ReadCertificateByWalk(std::span<const BYTE> der);
std::optional<NameModel> ReadNameByWalk(std::span<const BYTE> der);

// The CERT_RDN_ type of a name attribute kept as its bytes, by its universal
// tag number; nullopt for the UTF-8 and BMP strings and for other types.
std::optional<DWORD> RdnBytesType(int tagNumber);

}  // namespace platform::detail
