#include "devices/softskf/crypto.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/kdf.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <cstring>

namespace softskf {
namespace {

using platform::BnPtr;
using platform::CipherCtxPtr;
using platform::EcdsaSigPtr;
using platform::EcGroupPtr;
using platform::KdfCtxPtr;
using platform::KdfPtr;
using platform::MdCtxPtr;
using platform::ParamBldPtr;
using platform::ParamPtr;
using platform::PkeyCtxPtr;

PkeyCtxPtr CtxFor(EVP_PKEY* key) { return PkeyCtxPtr(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr)); }

// The signature provider takes 32-byte digests only (it refuses SHA-1 as
// SM2's digest).  e is the digest read as a number, so a shorter digest is
// the same e with zero bytes in front.
struct Digest32 {
  uint8_t bytes[32] = {};
  bool ok;
  Digest32(const uint8_t* e, size_t length) : ok(length == 32 || length == 20) {
    if (ok) std::memcpy(bytes + sizeof bytes - length, e, length);
  }
};

// Minimal DER for the SM2 ciphertext SEQUENCE { INTEGER x, INTEGER y,
// OCTET STRING hash, OCTET STRING cipher }.
void PutLength(Bytes& out, size_t n) {
  if (n < 0x80) {
    out.push_back(static_cast<uint8_t>(n));
    return;
  }
  Bytes digits;
  for (; n; n >>= 8) digits.insert(digits.begin(), static_cast<uint8_t>(n));
  out.push_back(static_cast<uint8_t>(0x80 | digits.size()));
  out.insert(out.end(), digits.begin(), digits.end());
}

void PutTlv(Bytes& out, uint8_t tag, const uint8_t* value, size_t n) {
  out.push_back(tag);
  PutLength(out, n);
  out.insert(out.end(), value, value + n);
}

void PutUnsigned(Bytes& out, const uint8_t* value, size_t n) {
  while (n > 1 && value[0] == 0) ++value, --n;
  Bytes v;
  if (value[0] & 0x80) v.push_back(0);
  v.insert(v.end(), value, value + n);
  PutTlv(out, 0x02, v.data(), v.size());
}

struct DerReader {
  const uint8_t* p;
  const uint8_t* end;
  // Reads one element of the given tag; false on anything else.
  bool Next(uint8_t tag, const uint8_t*& value, size_t& n) {
    if (end - p < 2 || *p++ != tag) return false;
    size_t len = *p++;
    if (len & 0x80) {
      size_t count = len & 0x7F;
      if (count == 0 || count > 4 || static_cast<size_t>(end - p) < count) return false;
      len = 0;
      while (count--) len = len << 8 | *p++;
    }
    if (static_cast<size_t>(end - p) < len) return false;
    value = p;
    n = len;
    p += len;
    return true;
  }
};

// An unsigned INTEGER value into a 32-byte right-aligned field.
bool IntegerTo32(const uint8_t* value, size_t n, uint8_t* field) {
  while (n > 0 && value[0] == 0) ++value, --n;
  if (n > 32) return false;
  std::memset(field, 0, 32 - n);
  std::memcpy(field + 32 - n, value, n);
  return true;
}

bool HighHalfZero(const uint8_t* field64) {
  for (int i = 0; i < 32; ++i)
    if (field64[i]) return false;
  return true;
}

}  // namespace

Secret& Secret::operator=(Secret&& other) noexcept {
  if (this != &other) {
    OPENSSL_cleanse(bytes_.data(), bytes_.size());
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

Secret::~Secret() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

bool RandomBytes(uint8_t* out, size_t length) {
  return length <= INT32_MAX && RAND_bytes(out, static_cast<int>(length)) == 1;
}

Bytes RandomBytes(size_t length) {
  Bytes out(length);
  if (!RandomBytes(out.data(), length)) out.clear();
  return out;
}

PkeyPtr GenerateSm2() { return PkeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2")); }

namespace {

PkeyPtr Sm2FromParams(const Bytes& xy, const Bytes* d) {
  if (xy.size() != 64 || (d && d->size() != 32)) return nullptr;
  Bytes point{0x04};
  point.insert(point.end(), xy.begin(), xy.end());
  ParamBldPtr bld(OSSL_PARAM_BLD_new());
  BnPtr priv(d ? BN_bin2bn(d->data(), 32, nullptr) : nullptr);
  if (!bld || (d && !priv) ||
      !OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, SN_sm2, 0) ||
      !OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()) ||
      (priv && !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_PRIV_KEY, priv.get()))) {
    return nullptr;
  }
  ParamPtr params(OSSL_PARAM_BLD_to_param(bld.get()));
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "SM2", nullptr));
  EVP_PKEY* key = nullptr;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
      EVP_PKEY_fromdata(ctx.get(), &key, d ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params.get()) <= 0) {
    return nullptr;
  }
  return PkeyPtr(key);
}

}  // namespace

PkeyPtr Sm2FromPublic(const Bytes& xy) { return Sm2FromParams(xy, nullptr); }

PkeyPtr Sm2FromPrivate(const Bytes& d, const Bytes& xy) { return Sm2FromParams(xy, &d); }

Bytes Sm2PublicXY(EVP_PKEY* key) {
  uint8_t point[65];
  size_t n = 0;
  if (!EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &n) || n != 65 ||
      point[0] != 0x04) {
    return {};
  }
  return Bytes(point + 1, point + 65);
}

Secret Sm2PrivateScalar(EVP_PKEY* key) {
  BIGNUM* raw = nullptr;
  if (!EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_PRIV_KEY, &raw)) return Secret();
  BnPtr d(raw);
  Bytes out(32);
  if (BN_bn2binpad(d.get(), out.data(), 32) != 32) return Secret();
  return Secret(std::move(out));
}

ECCPUBLICKEYBLOB PublicBlob(const Bytes& xy) {
  ECCPUBLICKEYBLOB blob{};
  blob.BitLen = 256;
  std::memcpy(blob.XCoordinate + 32, xy.data(), 32);
  std::memcpy(blob.YCoordinate + 32, xy.data() + 32, 32);
  return blob;
}

std::optional<Bytes> BlobXY(const ECCPUBLICKEYBLOB& blob) {
  if (blob.BitLen != 256 || !HighHalfZero(blob.XCoordinate) || !HighHalfZero(blob.YCoordinate)) return std::nullopt;
  Bytes xy(blob.XCoordinate + 32, blob.XCoordinate + 64);
  xy.insert(xy.end(), blob.YCoordinate + 32, blob.YCoordinate + 64);
  return xy;
}

PkeyPtr GenerateRsa(unsigned bits) { return PkeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{bits})); }

Secret RsaPrivateDer(EVP_PKEY* key) {
  int n = i2d_PrivateKey(key, nullptr);
  if (n <= 0) return Secret();
  Bytes out(static_cast<size_t>(n));
  uint8_t* p = out.data();
  if (i2d_PrivateKey(key, &p) != n) return Secret();
  return Secret(std::move(out));
}

PkeyPtr RsaFromPrivateDer(const Bytes& der) {
  const uint8_t* p = der.data();
  return PkeyPtr(d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(der.size())));
}

std::optional<RSAPUBLICKEYBLOB> RsaPublicBlob(EVP_PKEY* key) {
  BIGNUM *n = nullptr, *e = nullptr;
  EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n);
  EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e);
  BnPtr modulus(n), exponent(e);
  if (!n || !e || BN_num_bytes(n) > MAX_RSA_MODULUS_LEN || BN_num_bytes(e) > MAX_RSA_EXPONENT_LEN) {
    return std::nullopt;
  }
  RSAPUBLICKEYBLOB blob{};
  blob.AlgID = SGD_RSA;
  blob.BitLen = static_cast<ULONG>(BN_num_bits(n));
  BN_bn2binpad(n, blob.Modulus, MAX_RSA_MODULUS_LEN);
  BN_bn2binpad(e, blob.PublicExponent, MAX_RSA_EXPONENT_LEN);
  return blob;
}

bool Sm2SignDigest(EVP_PKEY* key, const uint8_t* e, size_t length, ECCSIGNATUREBLOB& out) {
  PkeyCtxPtr ctx = CtxFor(key);
  uint8_t der[80];
  size_t n = sizeof der;
  const Digest32 digest(e, length);
  if (!ctx || !digest.ok || EVP_PKEY_sign_init(ctx.get()) <= 0 ||
      EVP_PKEY_sign(ctx.get(), der, &n, digest.bytes, sizeof digest.bytes) <= 0) {
    return false;
  }
  const uint8_t* p = der;
  EcdsaSigPtr sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(n)));
  if (!sig) return false;
  out = ECCSIGNATUREBLOB{};
  return BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), out.r + 32, 32) == 32 &&
         BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), out.s + 32, 32) == 32;
}

bool Sm2VerifyDigest(EVP_PKEY* key, const uint8_t* e, size_t length, const ECCSIGNATUREBLOB& blob) {
  if (!HighHalfZero(blob.r) || !HighHalfZero(blob.s)) return false;
  EcdsaSigPtr sig(ECDSA_SIG_new());
  BIGNUM* r = BN_bin2bn(blob.r + 32, 32, nullptr);
  BIGNUM* s = BN_bin2bn(blob.s + 32, 32, nullptr);
  if (!sig || !r || !s || !ECDSA_SIG_set0(sig.get(), r, s)) {
    BN_free(r);
    BN_free(s);
    return false;
  }
  uint8_t der[80];
  uint8_t* p = der;
  int n = i2d_ECDSA_SIG(sig.get(), &p);
  PkeyCtxPtr ctx = CtxFor(key);
  const Digest32 digest(e, length);
  return n > 0 && ctx && digest.ok && EVP_PKEY_verify_init(ctx.get()) > 0 &&
         EVP_PKEY_verify(ctx.get(), der, static_cast<size_t>(n), digest.bytes, sizeof digest.bytes) == 1;
}

bool Sm2Encrypt(EVP_PKEY* key, const uint8_t* data, size_t length, ECCCIPHERBLOB* out) {
  PkeyCtxPtr ctx = CtxFor(key);
  size_t n = 0;
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 || EVP_PKEY_encrypt(ctx.get(), nullptr, &n, data, length) <= 0) {
    return false;
  }
  Bytes der(n);
  if (EVP_PKEY_encrypt(ctx.get(), der.data(), &n, data, length) <= 0) return false;
  der.resize(n);
  return CipherBlobOfDer(der, length, out) && out->CipherLen == length;
}

bool CipherBlobOfDer(const Bytes& der, size_t room, ECCCIPHERBLOB* out) {
  DerReader outer{der.data(), der.data() + der.size()};
  const uint8_t *body, *x, *y, *hash, *cipher;
  size_t bodyLen, xLen, yLen, hashLen, cipherLen;
  if (!outer.Next(0x30, body, bodyLen)) return false;
  DerReader in{body, body + bodyLen};
  if (!in.Next(0x02, x, xLen) || !in.Next(0x02, y, yLen) || !in.Next(0x04, hash, hashLen) ||
      !in.Next(0x04, cipher, cipherLen) || hashLen != 32 || cipherLen > room) {
    return false;
  }
  std::memset(out, 0, SKF_ECC_CIPHER_OFFSET);
  if (!IntegerTo32(x, xLen, out->XCoordinate + 32) || !IntegerTo32(y, yLen, out->YCoordinate + 32)) return false;
  std::memcpy(out->HASH, hash, 32);
  out->CipherLen = static_cast<ULONG>(cipherLen);
  std::memcpy(out->Cipher, cipher, cipherLen);
  return true;
}

Bytes CipherDerOfBlob(const ECCCIPHERBLOB* blob, size_t cipherLen) {
  Bytes body;
  PutUnsigned(body, blob->XCoordinate + 32, 32);
  PutUnsigned(body, blob->YCoordinate + 32, 32);
  PutTlv(body, 0x04, blob->HASH, 32);
  PutTlv(body, 0x04, blob->Cipher, cipherLen);
  Bytes der;
  PutTlv(der, 0x30, body.data(), body.size());
  return der;
}

std::optional<Secret> Sm2Decrypt(EVP_PKEY* key, const ECCCIPHERBLOB* blob, size_t cipherLen) {
  if (!HighHalfZero(blob->XCoordinate) || !HighHalfZero(blob->YCoordinate) || cipherLen == 0) return std::nullopt;
  const Bytes der = CipherDerOfBlob(blob, cipherLen);
  PkeyCtxPtr ctx = CtxFor(key);
  size_t n = 0;
  if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 ||
      EVP_PKEY_decrypt(ctx.get(), nullptr, &n, der.data(), der.size()) <= 0) {
    return std::nullopt;
  }
  Bytes plain(n);
  if (EVP_PKEY_decrypt(ctx.get(), plain.data(), &n, der.data(), der.size()) <= 0) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  plain.resize(n);
  return Secret(std::move(plain));
}

namespace {

// a || b || xG || yG of the SM2 curve, 128 bytes.
Bytes CurveTerms() {
  EcGroupPtr group(EC_GROUP_new_by_curve_name(NID_sm2));
  BnPtr p(BN_new()), a(BN_new()), b(BN_new()), x(BN_new()), y(BN_new());
  Bytes out(128);
  if (!group || !p || !a || !b || !x || !y || !EC_GROUP_get_curve(group.get(), p.get(), a.get(), b.get(), nullptr) ||
      !EC_POINT_get_affine_coordinates(group.get(), EC_GROUP_get0_generator(group.get()), x.get(), y.get(),
                                       nullptr)) {
    return {};
  }
  BN_bn2binpad(a.get(), out.data(), 32);
  BN_bn2binpad(b.get(), out.data() + 32, 32);
  BN_bn2binpad(x.get(), out.data() + 64, 32);
  BN_bn2binpad(y.get(), out.data() + 96, 32);
  return out;
}

}  // namespace

Bytes Sm2Z(const Bytes& xy, const uint8_t* id, size_t idLength) {
  // Never destroyed: the token may be called while the process exits.
  static const Bytes& terms = *new Bytes(CurveTerms());
  if (terms.empty() || xy.size() != 64 || idLength > 8191) return {};
  const uint16_t bits = static_cast<uint16_t>(idLength * 8);
  const uint8_t entl[2] = {static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
  MdCtxPtr md(EVP_MD_CTX_new());
  Bytes z(32);
  unsigned n = 0;
  if (!md || !EVP_DigestInit_ex(md.get(), EVP_sm3(), nullptr) || !EVP_DigestUpdate(md.get(), entl, 2) ||
      (idLength && !EVP_DigestUpdate(md.get(), id, idLength)) ||
      !EVP_DigestUpdate(md.get(), terms.data(), terms.size()) || !EVP_DigestUpdate(md.get(), xy.data(), 64) ||
      !EVP_DigestFinal_ex(md.get(), z.data(), &n)) {
    return {};
  }
  return z;
}

// scrypt's cost: N = 2^15, r = 8, p = 1 take 32 MiB and about 0.12 s a guess
// on a current core, what an attacker pays for each offline guess too.
constexpr uint64_t kScryptN = uint64_t{1} << 15;
constexpr uint32_t kScryptR = 8;
constexpr uint32_t kScryptP = 1;
constexpr uint64_t kScryptMaxMemory = uint64_t{64} << 20;

Secret DerivePinKeys(std::string_view pin, const Bytes& salt) {
  KdfPtr kdf(EVP_KDF_fetch(nullptr, "SCRYPT", nullptr));
  KdfCtxPtr ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
  if (!ctx || salt.empty()) return Secret();
  uint64_t n = kScryptN, maxMemory = kScryptMaxMemory;
  uint32_t r = kScryptR, p = kScryptP;
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<char*>(pin.data()), pin.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<uint8_t*>(salt.data()), salt.size()),
      OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_SCRYPT_N, &n),
      OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_R, &r),
      OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_P, &p),
      OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_SCRYPT_MAXMEM, &maxMemory),
      OSSL_PARAM_construct_end()};
  Bytes out(64);
  if (EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1) {
    OPENSSL_cleanse(out.data(), out.size());
    return Secret();
  }
  return Secret(std::move(out));
}

Bytes Mac(const Bytes& key, const std::string& text) {
  Bytes out(32);
  size_t n = 0;
  if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(),
                 reinterpret_cast<const uint8_t*>(text.data()), text.size(), out.data(), out.size(), &n) ||
      n != out.size()) {
    return {};
  }
  return out;
}

namespace {
constexpr size_t kNonce = 12, kTag = 16;
}

Bytes Seal(const Bytes& key, const Bytes& plain, const std::string& context) {
  CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
  Bytes out = RandomBytes(kNonce);
  if (key.size() != 32 || out.size() != kNonce || !ctx) return {};
  out.resize(kNonce + plain.size() + kTag);
  int n = 0, tail = 0;
  if (!EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), out.data()) ||
      !EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const uint8_t*>(context.data()),
                         static_cast<int>(context.size())) ||
      !EVP_EncryptUpdate(ctx.get(), out.data() + kNonce, &n, plain.data(), static_cast<int>(plain.size())) ||
      !EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonce + n, &tail) ||
      !EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, out.data() + kNonce + plain.size())) {
    return {};
  }
  return out;
}

std::optional<Secret> Unseal(const Bytes& key, const Bytes& sealed, const std::string& context) {
  CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
  if (key.size() != 32 || sealed.size() < kNonce + kTag || !ctx) return std::nullopt;
  const size_t length = sealed.size() - kNonce - kTag;
  Bytes plain(length);
  Bytes tag(sealed.end() - kTag, sealed.end());
  int n = 0, tail = 0;
  bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const uint8_t*>(context.data()),
                              static_cast<int>(context.size())) &&
            EVP_DecryptUpdate(ctx.get(), plain.data(), &n, sealed.data() + kNonce, static_cast<int>(length)) &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) &&
            EVP_DecryptFinal_ex(ctx.get(), plain.data() + n, &tail) > 0;
  if (!ok) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  return Secret(std::move(plain));
}

}  // namespace softskf
