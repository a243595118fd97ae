#include "tools/keysign/demo_ca.h"

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include "keys/public_key_blob.h"

namespace cli {
namespace {

constexpr char kUserId[] = "1234567812345678";
constexpr long kValidDays = 825;

X509_NAME* Name(const std::string& commonName) {
  X509_NAME* name = X509_NAME_new();
  auto add = [&](const char* field, const std::string& value) {
    X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.c_str()), -1,
                               -1, 0);
  };
  add("C", "CN");
  add("O", "keysign demo");
  add("CN", commonName);
  return name;
}

bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  bool ok = ext && X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
  return ok;
}

// Everything but the extensions and the signature.
Certificate Skeleton(EVP_PKEY* subjectKey, const std::string& commonName, X509* issuer) {
  Certificate cert(X509_new());
  uint8_t serial[16];
  if (!cert || RAND_bytes(serial, sizeof serial) != 1) return nullptr;
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  ASN1_INTEGER* number = BN_to_ASN1_INTEGER(bn, nullptr);
  X509_NAME* subject = Name(commonName);
  bool ok = number && X509_set_version(cert.get(), 2) && X509_set_serialNumber(cert.get(), number) &&
            X509_set_subject_name(cert.get(), subject) &&
            X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : subject) &&
            X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) &&
            X509_time_adj_ex(X509_getm_notAfter(cert.get()), kValidDays, 0, nullptr) &&
            X509_set_pubkey(cert.get(), subjectKey);
  X509_NAME_free(subject);
  ASN1_INTEGER_free(number);
  BN_free(bn);
  return ok ? std::move(cert) : nullptr;
}

// SM2 with SM3 and the default user ID.
bool Sign(X509* cert, EVP_PKEY* key) {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  EVP_PKEY_CTX* pctx = nullptr;
  bool ok = md && EVP_DigestSignInit(md, &pctx, EVP_sm3(), nullptr, key) == 1 &&
            EVP_PKEY_CTX_set1_id(pctx, kUserId, 16) > 0 && X509_sign_ctx(cert, md) > 0;
  EVP_MD_CTX_free(md);
  return ok;
}

}  // namespace

bool DemoCa::Create(const std::string& commonName) {
  key_.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2"));
  if (!key_) return false;
  cert_ = Skeleton(key_.get(), commonName, nullptr);
  return cert_ && AddExtension(cert_.get(), cert_.get(), NID_basic_constraints, "critical,CA:TRUE") &&
         AddExtension(cert_.get(), cert_.get(), NID_key_usage, "critical,keyCertSign,cRLSign") &&
         AddExtension(cert_.get(), cert_.get(), NID_subject_key_identifier, "hash") &&
         Sign(cert_.get(), key_.get());
}

Certificate DemoCa::Issue(const ECCPUBLICKEYBLOB& pub, const std::string& commonName, unsigned keyUsage) const {
  Key subjectKey = sm2::PublicKeyOfBlob(pub);
  if (!subjectKey) return nullptr;
  Certificate cert = Skeleton(subjectKey.get(), commonName, cert_.get());
  const char* usage = keyUsage == KU_KEY_ENCIPHERMENT ? "critical,keyEncipherment" : "critical,digitalSignature";
  if (!cert || !AddExtension(cert.get(), cert_.get(), NID_basic_constraints, "CA:FALSE") ||
      !AddExtension(cert.get(), cert_.get(), NID_key_usage, usage) ||
      !AddExtension(cert.get(), cert_.get(), NID_subject_key_identifier, "hash") ||
      !AddExtension(cert.get(), cert_.get(), NID_authority_key_identifier, "keyid") ||
      !Sign(cert.get(), key_.get())) {
    return nullptr;
  }
  return cert;
}

Certificate SelfSignedRsaSigner(EVP_PKEY* key, const std::string& commonName) {
  Certificate cert = Skeleton(key, commonName, nullptr);
  if (!cert || !AddExtension(cert.get(), cert.get(), NID_basic_constraints, "CA:FALSE") ||
      !AddExtension(cert.get(), cert.get(), NID_key_usage, "critical,digitalSignature,nonRepudiation") ||
      !AddExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash") ||
      X509_sign(cert.get(), key, EVP_sha256()) <= 0) {
    return nullptr;
  }
  return cert;
}

namespace {

std::string TextOf(BIO* bio) {
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<size_t>(n));
  BIO_free(bio);
  return text;
}

}  // namespace

std::string ToPem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  return TextOf(bio);
}

std::string PrivateKeyPem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  return TextOf(bio);
}

Bytes ToDer(X509* cert) {
  unsigned char* der = nullptr;
  int n = i2d_X509(cert, &der);
  if (n <= 0) return {};
  Bytes out(der, der + n);
  OPENSSL_free(der);
  return out;
}

}  // namespace cli
