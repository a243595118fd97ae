// Any bytes as a PKCS #12 file for the store import, with the password
// "fuzz": what ReadPkcs12 reads is a certificate that parses and a key;
// put into a new PKCS #12 file of the same password, they read back the
// same.
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <vector>

#include "platform/cryptoapi/store_import.h"

namespace {

constexpr char kPassword[] = "fuzz";

std::vector<uint8_t> Again(const platform::store::Pkcs12Contents& contents) {
  const unsigned char* p = contents.certDer.data();
  platform::X509Ptr cert(d2i_X509(nullptr, &p, static_cast<long>(contents.certDer.size())));
  if (!cert || p != contents.certDer.data() + contents.certDer.size()) std::abort();
  // One iteration each: the round trip is about the reading, not the cost.
  PKCS12* p12 = PKCS12_create(kPassword, nullptr, contents.key.get(), cert.get(), nullptr, 0, 0, 1, 1, 0);
  if (!p12) return {};
  unsigned char* der = nullptr;
  const int n = i2d_PKCS12(p12, &der);
  PKCS12_free(p12);
  if (n <= 0) std::abort();
  std::vector<uint8_t> out(der, der + n);
  OPENSSL_free(der);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  platform::store::Pkcs12Contents first;
  if (platform::store::ReadPkcs12(bytes, kPassword, first) != platform::store::Pkcs12Result::kOk) return 0;
  if (!first.key || first.certDer.empty()) std::abort();
  const std::vector<uint8_t> made = Again(first);
  // A key that OpenSSL reads but cannot write again (an unusual type) ends here.
  if (made.empty()) return 0;
  platform::store::Pkcs12Contents second;
  if (platform::store::ReadPkcs12(made, kPassword, second) != platform::store::Pkcs12Result::kOk ||
      second.certDer != first.certDer || EVP_PKEY_eq(second.key.get(), first.key.get()) != 1) {
    std::abort();
  }
  return 0;
}
