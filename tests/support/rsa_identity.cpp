#include "support/rsa_identity.h"

#include <openssl/pem.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace testsupport {

RsaIdentity::RsaIdentity(const std::string& cn, std::vector<uint8_t> serial, bool withKeyId) {
  CertSpec spec;
  spec.key = KeyKind::Rsa2048;
  spec.subject = {{"CN", cn}};
  spec.serial = std::move(serial);
  spec.extensions = {{"2.5.29.15", KeyUsageValue(0xC0), true}};
  if (withKeyId) {
    std::vector<uint8_t> keyId = {0x04, SHA_DIGEST_LENGTH};
    keyId.resize(2 + SHA_DIGEST_LENGTH);
    SHA1(reinterpret_cast<const unsigned char*>(cn.data()), cn.size(), keyId.data() + 2);
    spec.extensions.push_back({"2.5.29.14", keyId});
  }
  made = MakeCert(spec);
  platform::BioPtr bio(BIO_new_mem_buf(made.keyPem.data(), static_cast<int>(made.keyPem.size())));
  key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  const unsigned char* p = made.der.data();
  cert.reset(d2i_X509(nullptr, &p, static_cast<long>(made.der.size())));
  if (!key || !cert) throw std::runtime_error("rsa identity");
  certPem = dir.File("cert.pem");
  keyPem = dir.File("key.pem");
  WriteFile(certPem, made.Pem());
  WriteFile(keyPem, made.keyPem);
}

std::string OpensslOk(const std::string& commandLine, const std::string& input) {
  ProcessResult r = Run(commandLine, input);
  if (r.exitCode != 0) throw std::runtime_error("failed: " + commandLine);
  return r.out;
}

}  // namespace testsupport
