#include "support/sm2_keys.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <stdexcept>

namespace testsupport {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("OpenSSL failed: ") + what);
}

using platform::MdCtxPtr;

MdCtxPtr DigestContext(EVP_PKEY* key, bool sign, const std::string& id = kSm2DefaultId) {
  MdCtxPtr ctx(EVP_MD_CTX_new());
  EVP_PKEY_CTX* pctx = nullptr;
  Check(ctx != nullptr, "EVP_MD_CTX_new");
  int ok = sign ? EVP_DigestSignInit(ctx.get(), &pctx, EVP_sm3(), nullptr, key)
                : EVP_DigestVerifyInit(ctx.get(), &pctx, EVP_sm3(), nullptr, key);
  Check(ok == 1, "DigestInit");
  Check(EVP_PKEY_CTX_set1_id(pctx, id.data(), id.size()) == 1, "set1_id");
  return ctx;
}

template <typename T>
Bytes Der(const T* item, int (*i2d)(const T*, unsigned char**)) {
  unsigned char* der = nullptr;
  int len = i2d(item, &der);
  Check(len > 0, "i2d");
  Bytes out(der, der + len);
  OPENSSL_free(der);
  return out;
}

Bytes PointBytes(EVP_PKEY* key) {
  Bytes point(65);
  size_t len = 0;
  Check(EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size(), &len) == 1 &&
            len == 65,
        "public key");
  return point;
}

}  // namespace

Sm2TestKey::Sm2TestKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2")) {
  Check(key_ != nullptr, "SM2 keygen");
  certDer_ = SelfSignedCertDer(key_.get());
}

Sm2TestKey::Sm2TestKey(const Bytes& privateScalar) {
  // ECPrivateKey { version 1, privateKey, [0] the SM2 curve }; OpenSSL
  // derives the public point.
  Check(privateScalar.size() == 32, "private scalar");
  Bytes der = {0x30, 0x31, 0x02, 0x01, 0x01, 0x04, 0x20};
  der.insert(der.end(), privateScalar.begin(), privateScalar.end());
  der.insert(der.end(), {0xA0, 0x0A, 0x06, 0x08, 0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x01, 0x82, 0x2D});
  const unsigned char* p = der.data();
  key_.reset(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size())));
  Check(key_ != nullptr, "d2i_AutoPrivateKey");
  certDer_ = SelfSignedCertDer(key_.get());
}

Bytes Sm2TestKey::EncryptDer(const Bytes& plain) const {
  platform::OsslPtr<EVP_PKEY_CTX, EVP_PKEY_CTX_free> ctx(EVP_PKEY_CTX_new(key_.get(), nullptr));
  size_t n = 0;
  Check(ctx && EVP_PKEY_encrypt_init(ctx.get()) == 1 &&
            EVP_PKEY_encrypt(ctx.get(), nullptr, &n, plain.data(), plain.size()) == 1,
        "SM2 encrypt size");
  Bytes der(n);
  Check(EVP_PKEY_encrypt(ctx.get(), der.data(), &n, plain.data(), plain.size()) == 1, "SM2 encrypt");
  der.resize(n);
  return der;
}

std::string Sm2TestKey::PrivateKeyPem() const {
  platform::BioPtr bio(BIO_new(BIO_s_mem()));
  Check(bio && PEM_write_bio_PrivateKey(bio.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1, "PEM");
  char* text = nullptr;
  long len = BIO_get_mem_data(bio.get(), &text);
  return std::string(text, static_cast<size_t>(len));
}

Bytes Sm2TestKey::X() const {
  Bytes p = PointBytes(key_.get());
  return Bytes(p.begin() + 1, p.begin() + 33);
}

Bytes Sm2TestKey::Y() const {
  Bytes p = PointBytes(key_.get());
  return Bytes(p.begin() + 33, p.end());
}

Bytes Sm2TestKey::SignDer(const Bytes& message, const std::string& id) const {
  MdCtxPtr ctx = DigestContext(key_.get(), true, id);
  size_t len = 0;
  Check(EVP_DigestSign(ctx.get(), nullptr, &len, message.data(), message.size()) == 1, "sign size");
  Bytes sig(len);
  Check(EVP_DigestSign(ctx.get(), sig.data(), &len, message.data(), message.size()) == 1, "sign");
  sig.resize(len);
  return sig;
}

Bytes Sm2TestKey::SignBlob(const Bytes& message) const { return DerToBlobByOpenssl(SignDer(message)); }

bool Sm2TestKey::VerifyDer(const Bytes& message, const Bytes& der) const {
  MdCtxPtr ctx = DigestContext(key_.get(), false);
  return EVP_DigestVerify(ctx.get(), der.data(), der.size(), message.data(), message.size()) == 1;
}

Bytes SelfSignedCertDer(EVP_PKEY* key) {
  platform::X509Ptr cert(X509_new());
  Check(cert != nullptr, "X509_new");
  X509_set_version(cert.get(), X509_VERSION_3);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 0x1234567);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400L * 365);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("keysign test"), -1,
                             -1, 0);
  X509_set_issuer_name(cert.get(), name);
  Check(X509_set_pubkey(cert.get(), key) == 1, "X509_set_pubkey");
  const EVP_MD* md = EVP_PKEY_is_a(key, "SM2") ? EVP_sm3() : EVP_sha256();
  Check(X509_sign(cert.get(), key, md) > 0, "X509_sign");
  return Der(cert.get(), i2d_X509);
}

PkeyPtr NewRsaKey(int bits) {
  PkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits)));
  Check(key != nullptr, "RSA keygen");
  return key;
}

Bytes BlobToDerByOpenssl(const Bytes& blob) {
  platform::EcdsaSigPtr sig(ECDSA_SIG_new());
  BIGNUM* r = BN_bin2bn(blob.data() + 32, 32, nullptr);
  BIGNUM* s = BN_bin2bn(blob.data() + 96, 32, nullptr);
  Check(sig && r && s && ECDSA_SIG_set0(sig.get(), r, s) == 1, "ECDSA_SIG_set0");
  return Der(sig.get(), i2d_ECDSA_SIG);
}

Bytes DerToBlobByOpenssl(const Bytes& der) {
  const unsigned char* p = der.data();
  platform::EcdsaSigPtr sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(der.size())));
  Check(sig != nullptr, "d2i_ECDSA_SIG");
  Bytes blob(128, 0);
  Check(BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), blob.data() + 32, 32) == 32 &&
            BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), blob.data() + 96, 32) == 32,
        "bn2binpad");
  return blob;
}

Bytes RandomBytes(size_t n) {
  Bytes out(n);
  if (n) Check(RAND_bytes(out.data(), static_cast<int>(n)) == 1, "RAND_bytes");
  return out;
}

std::string SqueezeSpaces(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  }
  return out;
}

}  // namespace testsupport
