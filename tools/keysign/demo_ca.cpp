/*
 * Makes the demo's certificates with OpenSSL: an SM2 authority, the certificates it issues for
 * public keys held on a token, and a separate self-signed RSA signer. Each one starts in Skeleton,
 * which fills the common fields, then gains its extensions, and is signed last because the
 * signature covers all that came before. DemoCa keeps the key and certificate made by Create, and
 * Issue relies on both, so Create must have returned true first. The PEM helpers turn results into
 * text and give an empty string on failure.
 */
#include "tools/keysign/demo_ca.h"

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include "codecs/gm_oids.h"
#include "keys/public_key_blob.h"

namespace cli {
namespace {

constexpr long kValidDays = 825;

platform::X509NamePtr Name(const std::string& commonName) {
  platform::X509NamePtr name(X509_NAME_new());
  // The -1, -1, 0 arguments mean take the length from the zero terminator, append at the end, and
  // start a new name component, so the subject reads C, O, CN in call order.
  auto add = [&](const char* field, const std::string& value) {
    X509_NAME_add_entry_by_txt(name.get(), field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.c_str()),
                               -1, -1, 0);
  };
  add("C", "CN");
  add("O", kDemoOrganisation);
  add("CN", commonName);
  return name;
}

// The context carries both certificates because "hash" is computed from the subject's key and
// "keyid" is copied from the issuer. For a self-signed certificate the same pointer is passed
// twice.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  platform::X509ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  return ext && X509_add_ext(cert, ext.get(), -1);
}

// Everything but the extensions and the signature.
platform::X509Ptr Skeleton(EVP_PKEY* subjectKey, const std::string& commonName, X509* issuer) {
  platform::X509Ptr cert(X509_new());
  uint8_t serial[16];
  if (!cert || RAND_bytes(serial, sizeof serial) != 1) return nullptr;
  // Clears the top bit, so 0xF3 becomes 0x73 and the DER integer needs no extra leading zero byte
  // to stay positive.
  serial[0] &= 0x7F;
  platform::BnPtr bn(BN_bin2bn(serial, sizeof serial, nullptr));
  platform::Asn1IntegerPtr number(bn ? BN_to_ASN1_INTEGER(bn.get(), nullptr) : nullptr);
  platform::X509NamePtr subject = Name(commonName);
  // Version 2 is how X.509 encodes v3, which extensions require. Validity starts an hour back, so
  // a slightly slow clock still accepts a new certificate, and ends kValidDays from now. Without
  // an issuer the subject also serves as issuer name.
  const bool ok = number && subject && X509_set_version(cert.get(), 2) &&
                  X509_set_serialNumber(cert.get(), number.get()) && X509_set_subject_name(cert.get(), subject.get()) &&
                  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : subject.get()) &&
                  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) &&
                  X509_time_adj_ex(X509_getm_notAfter(cert.get()), kValidDays, 0, nullptr) &&
                  X509_set_pubkey(cert.get(), subjectKey);
  return ok ? std::move(cert) : nullptr;
}

// SM2 with SM3 and the default user ID.
bool Sign(X509* cert, EVP_PKEY* key) {
  platform::MdCtxPtr md(EVP_MD_CTX_new());
  EVP_PKEY_CTX* pctx = nullptr;
  // The user ID enters the SM2 digest, so it has to be set before X509_sign_ctx. pctx belongs to
  // md and is not freed here.
  return md && EVP_DigestSignInit(md.get(), &pctx, EVP_sm3(), nullptr, key) == 1 &&
         EVP_PKEY_CTX_set1_id(pctx, gm::kSm2DefaultUserId, gm::kSm2DefaultUserIdLength) > 0 &&
         X509_sign_ctx(cert, md.get()) > 0;
}

}  // namespace

bool DemoCa::Create(const std::string& commonName) {
  key_.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2"));
  if (!key_) return false;
  cert_ = Skeleton(key_.get(), commonName, nullptr);
  // The subject key identifier is needed later: Issue's "keyid" copies it from this certificate.
  return cert_ && AddExtension(cert_.get(), cert_.get(), NID_basic_constraints, "critical,CA:TRUE") &&
         AddExtension(cert_.get(), cert_.get(), NID_key_usage, "critical,keyCertSign,cRLSign") &&
         AddExtension(cert_.get(), cert_.get(), NID_subject_key_identifier, "hash") &&
         Sign(cert_.get(), key_.get());
}

platform::X509Ptr DemoCa::Issue(const ECCPUBLICKEYBLOB& pub, const std::string& commonName, unsigned keyUsage) const {
  platform::PkeyPtr subjectKey = PublicKeyOfBlob(pub);
  if (!subjectKey) return nullptr;
  platform::X509Ptr cert = Skeleton(subjectKey.get(), commonName, cert_.get());
  // Any value other than KU_KEY_ENCIPHERMENT yields a signing certificate.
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

platform::X509Ptr SelfSignedRsaSigner(EVP_PKEY* key, const std::string& commonName) {
  platform::X509Ptr cert = Skeleton(key, commonName, nullptr);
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
  const long n = bio ? BIO_get_mem_data(bio, &data) : 0;
  return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

}  // namespace

std::string ToPem(X509* cert) {
  platform::BioPtr bio(BIO_new(BIO_s_mem()));
  if (bio) PEM_write_bio_X509(bio.get(), cert);
  return TextOf(bio.get());
}

// No cipher or passphrase is given, so the returned text is the private key in the clear and the
// caller decides how it is kept.
std::string PrivateKeyPem(EVP_PKEY* key) {
  platform::BioPtr bio(BIO_new(BIO_s_mem()));
  if (bio) PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  return TextOf(bio.get());
}

}  // namespace cli
