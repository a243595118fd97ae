/*
 * Turns the contents of a certificate file, PEM or DER, into the DER of one certificate, and into
 * Base64 for the exports. OpenSSL gets the first try, as PEM and then as DER, and what it parses
 * is encoded again. When both attempts fail, the bytes themselves are returned, provided the
 * platform's certificate walker can read them. The path-taking functions are thin layers over that
 * decision and pass a failure on as nullopt.
 */
#include "tools/keysign/cert_file.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <cstring>

#include "frame/export_args.h"
#include "platform/openssl/cert_walk.h"

namespace cli {

platform::X509Ptr CertificateOfDer(const Bytes& der) {
  const unsigned char* p = der.data();
  return platform::X509Ptr(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

Bytes ToDer(X509* cert) {
  // The call with a null output only measures. The second writes and advances its pointer, so it
  // gets the copy p and not out's own.
  const int n = i2d_X509(cert, nullptr);
  if (n <= 0) return {};
  Bytes out(static_cast<size_t>(n));
  unsigned char* p = out.data();
  return i2d_X509(cert, &p) == n ? out : Bytes{};
}

namespace {

// The DER of the file's first PEM "CERTIFICATE" block, or the file itself.
Bytes PemOrDer(const Bytes& file) {
  platform::BioPtr bio(BIO_new_mem_buf(file.data(), static_cast<int>(file.size())));
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* data = nullptr;
  long len = 0;
  Bytes der = file;
  while (bio && PEM_read_bio(bio.get(), &name, &header, &data, &len) == 1) {
    const bool found = std::strcmp(name, "CERTIFICATE") == 0;
    if (found) der.assign(data, data + len);
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(data);
    if (found) break;
  }
  // The loop normally ends on a failed read, and the parses before it failed too; their errors
  // would otherwise stay queued for a later OpenSSL call.
  ERR_clear_error();
  return der;
}

}  // namespace

std::optional<Bytes> CertificateDer(const Bytes& file) {
  platform::BioPtr bio(BIO_new_mem_buf(file.data(), static_cast<int>(file.size())));
  platform::X509Ptr cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!cert) cert = CertificateOfDer(file);
  if (cert) {
    Bytes der = ToDer(cert.get());
    if (der.empty()) return std::nullopt;
    return der;
  }
  // One that OpenSSL refuses and the library reads (a padded serial, GBK in
  // a UTF8String): its bytes as they stand, when they are one certificate.
  Bytes der = PemOrDer(file);
  auto fields = platform::WalkCertificate(der);
  // The walked certificate must span the whole input, so bytes trailing after it make the file
  // count as none.
  if (!fields || fields->certificate.size() != der.size()) return std::nullopt;
  return der;
}

std::optional<Bytes> CertificateFile(const std::string& path) {
  auto file = ReadWholeFile(path);
  return file ? CertificateDer(*file) : std::nullopt;
}

std::optional<std::string> CertificateFileBase64(const std::string& path) {
  auto der = CertificateFile(path);
  if (!der) return std::nullopt;
  return frame::ToBase64(*der);
}

}  // namespace cli
