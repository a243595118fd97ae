#include "tools/keysign/cert_file.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

namespace cli {

std::optional<Bytes> CertificateDer(const Bytes& file) {
  BIO* bio = BIO_new_mem_buf(file.data(), static_cast<int>(file.size()));
  X509* cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(bio);
  if (!cert) {
    const unsigned char* p = file.data();
    cert = d2i_X509(nullptr, &p, static_cast<long>(file.size()));
  }
  if (!cert) return std::nullopt;
  unsigned char* der = nullptr;
  int n = i2d_X509(cert, &der);
  X509_free(cert);
  if (n <= 0) return std::nullopt;
  Bytes out(der, der + n);
  OPENSSL_free(der);
  return out;
}

std::optional<Bytes> CertificateFile(const std::string& path) {
  auto file = ReadWholeFile(path);
  return file ? CertificateDer(*file) : std::nullopt;
}

}  // namespace cli
