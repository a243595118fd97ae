#include "devices/hskey/hs_crypto.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/openssl/legacy_lib_ctx.h"
#include "platform/openssl/ossl_ptr.h"
#include "platform/os/codepage.h"

namespace hsstub {
namespace {

using platform::BioPtr;
using platform::BnPtr;
using platform::CipherCtxPtr;
using platform::CipherPtr;
using platform::ParamBldPtr;
using platform::ParamPtr;
using platform::PkeyCtxPtr;
using platform::PkeyPtr;
using platform::X509Ptr;

constexpr int kPinIterations = 20000;
constexpr size_t kSaltSize = 16;
constexpr size_t kHashSize = 32;

OSSL_LIB_CTX* Ctx() {
  static platform::LegacyLibCtx context;
  return context.get();
}

std::string Hex(const unsigned char* data, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

std::optional<std::string> Pbkdf2(const std::string& pin, const unsigned char* salt, size_t saltSize,
                                  int iterations) {
  unsigned char hash[kHashSize];
  const EVP_MD* sha256 = EVP_sha256();
  if (PKCS5_PBKDF2_HMAC(pin.data(), static_cast<int>(pin.size()), salt, static_cast<int>(saltSize), iterations,
                        sha256, sizeof hash, hash) != 1) {
    return std::nullopt;
  }
  return Hex(hash, sizeof hash);
}

bool FromHex(const std::string& hex, std::vector<unsigned char>& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    if (std::sscanf(hex.c_str() + i, "%2x", &value) != 1) return false;
    out.push_back(static_cast<unsigned char>(value));
  }
  return true;
}

PkeyPtr ReadPrivateKey(const std::string& pem, const std::string& pass) {
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return nullptr;
  return PkeyPtr(PEM_read_bio_PrivateKey_ex(bio.get(), nullptr, nullptr, const_cast<char*>(pass.c_str()), Ctx(),
                                            nullptr));
}

bool ToField(const BIGNUM* bn, uint8_t (&field)[256]) {
  return bn && BN_bn2binpad(bn, field, sizeof field) == static_cast<int>(sizeof field);
}

// A text of the certificate, cut to the field, in the ANSI code page.
void PutText(BYTE* info, int offset, std::string text) {
  if (auto ansi = platform::Utf8ToAnsi(text)) text = *ansi;
  std::memcpy(info + offset, text.data(), std::min<size_t>(text.size(), hs::kInfoFieldSize - 1));
}

std::string NameText(const X509_NAME* name) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0) return "";
  char* data = nullptr;
  long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(n));
}

std::string Attribute(const X509_NAME* name, int nid) {
  int at = X509_NAME_get_index_by_NID(name, nid, -1);
  if (at < 0) return "";
  unsigned char* utf8 = nullptr;
  int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
  if (n < 0) return "";
  std::string text(reinterpret_cast<char*>(utf8), static_cast<size_t>(n));
  OPENSSL_free(utf8);
  return text;
}

std::string TimeText(const ASN1_TIME* time) {
  std::tm tm{};
  if (!time || ASN1_TIME_to_tm(time, &tm) != 1) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

X509Ptr DecodeCertificate(const Bytes& der) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  X509Ptr cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
  if (!cert || p != reinterpret_cast<const unsigned char*>(der.data()) + der.size()) return nullptr;
  return cert;
}

}  // namespace

std::optional<std::string> PinHashText(const std::string& pin) {
  unsigned char salt[kSaltSize];
  if (RAND_bytes_ex(Ctx(), salt, sizeof salt, 0) != 1) return std::nullopt;
  auto hash = Pbkdf2(pin, salt, sizeof salt, kPinIterations);
  if (!hash) return std::nullopt;
  return "pbkdf2-sha256:" + std::to_string(kPinIterations) + ":" + Hex(salt, sizeof salt) + ":" + *hash;
}

bool PinMatches(const std::string& pin, const std::string& hashText) {
  char salt[65] = {}, hash[65] = {};
  int iterations = 0;
  if (std::sscanf(hashText.c_str(), "pbkdf2-sha256:%d:%64[0-9a-f]:%64[0-9a-f]", &iterations, salt, hash) != 3 ||
      iterations < 1) {
    return false;
  }
  std::vector<unsigned char> saltBytes;
  if (!FromHex(salt, saltBytes)) return false;
  auto computed = Pbkdf2(pin, saltBytes.data(), saltBytes.size(), iterations);
  return computed && computed->size() == std::strlen(hash) &&
         CRYPTO_memcmp(computed->data(), hash, computed->size()) == 0;
}

std::optional<Bytes> DesCbc(const BYTE key[8], const BYTE iv[8], bool encrypt, const Bytes& data) {
  if (data.size() % 8) return std::nullopt;
  CipherPtr cipher(EVP_CIPHER_fetch(Ctx(), "DES-CBC", nullptr));
  CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
  if (!cipher || !ctx || EVP_CipherInit_ex2(ctx.get(), cipher.get(), key, iv, encrypt ? 1 : 0, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
    return std::nullopt;
  }
  Bytes out(data.size() + 8, '\0');
  int n = 0, tail = 0;
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), dst, &n, reinterpret_cast<const unsigned char*>(data.data()),
                       static_cast<int>(data.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), dst + n, &tail) != 1) {
    return std::nullopt;
  }
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

namespace {

// One RSA operation with PKCS #1 v1.5 padding.
std::optional<Bytes> Pkcs1(EVP_PKEY* key, bool encrypt, const Bytes& input) {
  auto init = encrypt ? EVP_PKEY_encrypt_init : EVP_PKEY_decrypt_init;
  auto run = encrypt ? EVP_PKEY_encrypt : EVP_PKEY_decrypt;
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(Ctx(), key, nullptr));
  size_t n = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(input.data());
  if (!ctx || init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
      run(ctx.get(), nullptr, &n, in, input.size()) != 1) {
    return std::nullopt;
  }
  Bytes out(n, '\0');
  if (run(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n, in, input.size()) != 1) return std::nullopt;
  out.resize(n);
  return out;
}

}  // namespace

std::optional<Bytes> RsaDecrypt(const std::string& keyPem, const std::string& pin, const Bytes& cipher) {
  PkeyPtr key = ReadPrivateKey(keyPem, pin);
  if (!key) return std::nullopt;
  return Pkcs1(key.get(), false, cipher);
}

std::optional<Bytes> RsaEncrypt(const HSRsaPublicKey& key, const Bytes& data) {
  if (key.bitLen < 512 || key.bitLen > 2048) return std::nullopt;
  const int modulusBytes = static_cast<int>((key.bitLen + 7) / 8);
  BnPtr n(BN_bin2bn(key.modulus + sizeof key.modulus - modulusBytes, modulusBytes, nullptr));
  BnPtr e(BN_bin2bn(key.exponent, sizeof key.exponent, nullptr));
  if (!n || !e || BN_num_bits(n.get()) != static_cast<int>(key.bitLen) || BN_is_zero(e.get())) return std::nullopt;
  ParamBldPtr bld(OSSL_PARAM_BLD_new());
  if (!bld || OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
      OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1) {
    return std::nullopt;
  }
  ParamPtr params(OSSL_PARAM_BLD_to_param(bld.get()));
  PkeyCtxPtr fromData(EVP_PKEY_CTX_new_from_name(Ctx(), "RSA", nullptr));
  EVP_PKEY* raw = nullptr;
  if (!params || !fromData || EVP_PKEY_fromdata_init(fromData.get()) != 1 ||
      EVP_PKEY_fromdata(fromData.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
    return std::nullopt;
  }
  PkeyPtr pkey(raw);
  return Pkcs1(pkey.get(), true, data);
}

std::optional<ImportedKey> ImportRsaKey(const std::string& pem, const std::string& pin) {
  PkeyPtr key = ReadPrivateKey(pem, "");
  if (!key || !EVP_PKEY_is_a(key.get(), "RSA") || EVP_PKEY_get_bits(key.get()) > 2048) return std::nullopt;
  ImportedKey imported{};
  BIGNUM* n = nullptr;
  BIGNUM* e = nullptr;
  EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_N, &n);
  EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_E, &e);
  BnPtr nOwned(n), eOwned(e);
  if (!ToField(n, imported.publicKey.modulus) || !ToField(e, imported.publicKey.exponent)) return std::nullopt;
  imported.publicKey.bitLen = static_cast<uint32_t>(BN_num_bits(n));

  BioPtr out(BIO_new(BIO_s_mem()));
  if (!out || PEM_write_bio_PKCS8PrivateKey(out.get(), key.get(), EVP_aes_256_cbc(), nullptr, 0, nullptr,
                                            const_cast<char*>(pin.c_str())) != 1) {
    return std::nullopt;
  }
  char* data = nullptr;
  long size = BIO_get_mem_data(out.get(), &data);
  imported.pem.assign(data, static_cast<size_t>(size));
  return imported;
}

bool IsCertificate(const Bytes& der) { return DecodeCertificate(der) != nullptr; }

bool FillCertInfo(const Bytes& der, BYTE* info) {
  X509Ptr cert = DecodeCertificate(der);
  if (!cert) return false;
  std::memset(info, 0, hs::kInfoBlockSize);
  const X509_NAME* subject = X509_get_subject_name(cert.get());
  const X509_NAME* issuer = X509_get_issuer_name(cert.get());
  PutText(info, hs::kInfoSubjectDn, NameText(subject));
  PutText(info, hs::kInfoIssuerDn, NameText(issuer));
  PutText(info, hs::kInfoNotBefore, TimeText(X509_get0_notBefore(cert.get())));
  PutText(info, hs::kInfoNotAfter, TimeText(X509_get0_notAfter(cert.get())));
  PutText(info, hs::kInfoSubjectCn, Attribute(subject, NID_commonName));
  PutText(info, hs::kInfoSubjectOrg, Attribute(subject, NID_organizationName));
  PutText(info, hs::kInfoIssuerOrg, Attribute(issuer, NID_organizationName));
  PutText(info, hs::kInfoIssuerCn, Attribute(issuer, NID_commonName));
  PutText(info, hs::kInfoEmail, Attribute(subject, NID_pkcs9_emailAddress));
  BnPtr serial(ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert.get()), nullptr));
  char* hex = serial ? BN_bn2hex(serial.get()) : nullptr;
  if (hex) PutText(info, hs::kInfoSerial, hex);
  OPENSSL_free(hex);
  return true;
}

std::optional<Bytes> RandomBytes(int n) {
  Bytes out(static_cast<size_t>(n), '\0');
  if (RAND_bytes_ex(Ctx(), reinterpret_cast<unsigned char*>(out.data()), out.size(), 0) != 1) return std::nullopt;
  return out;
}

}  // namespace hsstub
