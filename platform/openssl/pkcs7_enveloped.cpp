#include "platform/openssl/pkcs7_enveloped.h"

#include <openssl/objects.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/openssl/der_helpers.h"
#include "platform/openssl/legacy_lib_ctx.h"
#include "platform/openssl/rsa_pkcs1.h"

namespace platform {
namespace {

// A library context that has the legacy provider (DES) beside the default.
OSSL_LIB_CTX* CipherLibrary() {
  static const LegacyLibCtx library;
  return library.get();
}

// DES-CBC or triple-DES-CBC by its OID.
CipherPtr FetchCipher(std::string_view oid) {
  if (!CipherLibrary()) return nullptr;
  const char* name = oid == kDesCbcOid ? "DES-CBC" : oid == kDes3CbcOid ? "DES-EDE3-CBC" : nullptr;
  return CipherPtr(name ? EVP_CIPHER_fetch(CipherLibrary(), name, nullptr) : nullptr);
}

size_t PaddedSize(const EVP_CIPHER* cipher, size_t n) {
  const size_t block = static_cast<size_t>(EVP_CIPHER_get_block_size(cipher));
  return (n / block + 1) * block;
}

// CBC encryption with PKCS #5 padding into out, which has room for the
// padded size; the number of bytes written.
std::optional<size_t> Encrypt(const EVP_CIPHER* cipher, const Bytes& key, const uint8_t* iv,
                              std::span<const std::span<const uint8_t>> in, uint8_t* out) {
  CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex2(ctx.get(), cipher, key.data(), iv, 1, nullptr) != 1) return std::nullopt;
  size_t written = 0;
  for (std::span<const uint8_t> piece : in) {
    int n = 0;
    if (piece.size() > static_cast<size_t>(INT_MAX) - 16 ||
        EVP_CipherUpdate(ctx.get(), out + written, &n, piece.data(), static_cast<int>(piece.size())) != 1) {
      return std::nullopt;
    }
    written += static_cast<size_t>(n);
  }
  int tail = 0;
  if (EVP_CipherFinal_ex(ctx.get(), out + written, &tail) != 1) return std::nullopt;
  return written + static_cast<size_t>(tail);
}

// The content key wrapped for an RSA key with PKCS #1 v1.5 padding.
std::optional<Bytes> WrapKey(EVP_PKEY* key, std::span<const uint8_t> contentKey) {
  if (!IsRsaKey(key)) return std::nullopt;
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new(key, nullptr));
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1) {
    return std::nullopt;
  }
  size_t len = 0;
  if (EVP_PKEY_encrypt(ctx.get(), nullptr, &len, contentKey.data(), contentKey.size()) != 1) return std::nullopt;
  Bytes out(len);
  if (EVP_PKEY_encrypt(ctx.get(), out.data(), &len, contentKey.data(), contentKey.size()) != 1) return std::nullopt;
  out.resize(len);
  return out;
}

// The content of an envelope whose content key is known, decrypted into out;
// the number of bytes.
std::optional<size_t> DecryptContent(CMS_ContentInfo* cms, std::span<uint8_t> out) {
  BioPtr chain(CMS_dataInit(cms, nullptr));
  if (!chain) return std::nullopt;
  size_t n = 0;
  while (n < out.size()) {
    const int r = BIO_read(chain.get(), out.data() + n, static_cast<int>(std::min<size_t>(out.size() - n, INT_MAX)));
    if (r <= 0) break;
    n += static_cast<size_t>(r);
  }
  // The cipher at the top of the chain tells whether the padding was sound.
  if (BIO_get_cipher_status(chain.get()) != 1) return std::nullopt;
  return n;
}

// An octet string that takes over n bytes of OPENSSL_malloc memory.
Asn1OctetPtr OwningOctetString(uint8_t* data, size_t n) {
  Asn1OctetPtr s(ASN1_OCTET_STRING_new());
  if (!s) {
    OPENSSL_free(data);
    return nullptr;
  }
  ASN1_STRING_set0(s.get(), data, static_cast<int>(n));
  return s;
}

bool SetContentAlgorithm(X509_ALGOR* alg, std::string_view oid, const Bytes& iv) {
  ASN1_OBJECT* obj = OBJ_txt2obj(std::string(oid).c_str(), 1);
  ASN1_OCTET_STRING* ivString = ASN1_OCTET_STRING_new();
  if (obj && ivString && ASN1_OCTET_STRING_set(ivString, iv.data(), static_cast<int>(iv.size())) == 1 &&
      X509_ALGOR_set0(alg, obj, V_ASN1_OCTET_STRING, ivString) == 1) {
    return true;
  }
  ASN1_OBJECT_free(obj);
  ASN1_OCTET_STRING_free(ivString);
  return false;
}

// The EnvelopedData of one recipient from its parts.
Pkcs7Ptr Assemble(X509* recipient, std::string_view cipherOid, const Bytes& iv, const Bytes& wrappedKey,
                  Asn1OctetPtr encrypted) {
  Pkcs7Ptr p7(PKCS7_new());
  if (!encrypted || !p7 || PKCS7_set_type(p7.get(), NID_pkcs7_enveloped) != 1) return nullptr;
  PKCS7_RECIP_INFO* ri = PKCS7_RECIP_INFO_new();
  if (!ri) return nullptr;
  if (PKCS7_RECIP_INFO_set(ri, recipient) != 1 ||
      ASN1_STRING_set(ri->enc_key, wrappedKey.data(), static_cast<int>(wrappedKey.size())) != 1 ||
      PKCS7_add_recipient_info(p7.get(), ri) != 1) {
    PKCS7_RECIP_INFO_free(ri);
    return nullptr;
  }
  PKCS7_ENC_CONTENT* ec = p7->d.enveloped->enc_data;
  ec->enc_data = encrypted.release();
  if (!SetContentAlgorithm(ec->algorithm, cipherOid, iv)) return nullptr;
  return p7;
}

}  // namespace

bool IsEnvelopeCipher(std::string_view oid) { return oid == kDesCbcOid || oid == kDes3CbcOid; }

Pkcs7Ptr BuildEnvelopedData(X509* recipient, std::string_view cipherOid, std::span<const uint8_t> content) {
  return BuildEnvelopedData(recipient, cipherOid, std::span<const std::span<const uint8_t>>(&content, 1));
}

Pkcs7Ptr BuildEnvelopedData(X509* recipient, std::string_view cipherOid,
                            std::span<const std::span<const uint8_t>> pieces) {
  size_t size = 0;
  for (std::span<const uint8_t> piece : pieces) {
    if (piece.size() > static_cast<size_t>(INT_MAX) - 16 - size) return nullptr;
    size += piece.size();
  }
  CipherPtr cipher = FetchCipher(cipherOid);
  if (!cipher || !IsRsaKey(X509_get0_pubkey(recipient))) return nullptr;
  CipherCtxPtr keyCtx(EVP_CIPHER_CTX_new());
  Bytes key(static_cast<size_t>(EVP_CIPHER_get_key_length(cipher.get())));
  Bytes iv(static_cast<size_t>(EVP_CIPHER_get_iv_length(cipher.get())));
  if (!keyCtx || EVP_CipherInit_ex2(keyCtx.get(), cipher.get(), nullptr, nullptr, 1, nullptr) != 1 ||
      EVP_CIPHER_CTX_rand_key(keyCtx.get(), key.data()) != 1 || RAND_bytes(iv.data(), static_cast<int>(iv.size())) != 1) {
    return nullptr;
  }
  auto* buffer = static_cast<uint8_t*>(OPENSSL_malloc(PaddedSize(cipher.get(), size)));
  if (!buffer) return nullptr;
  auto n = Encrypt(cipher.get(), key, iv.data(), pieces, buffer);
  Asn1OctetPtr encrypted = OwningOctetString(buffer, n.value_or(0));
  auto wrappedKey = n ? WrapKey(X509_get0_pubkey(recipient), key) : std::nullopt;
  OPENSSL_cleanse(key.data(), key.size());
  if (!wrappedKey) return nullptr;
  return Assemble(recipient, cipherOid, iv, *wrappedKey, std::move(encrypted));
}

std::optional<size_t> EnvelopedDataSize(X509* recipient, std::string_view cipherOid, size_t contentLength) {
  CipherPtr cipher = FetchCipher(cipherOid);
  EVP_PKEY* key = X509_get0_pubkey(recipient);
  if (!cipher || !IsRsaKey(key) || contentLength > static_cast<size_t>(INT_MAX) - 16) return std::nullopt;
  // Untouched zero pages stand in for the ciphertext: only lengths are encoded.
  const size_t n = PaddedSize(cipher.get(), contentLength);
  Pkcs7Ptr p7 = Assemble(recipient, cipherOid, Bytes(static_cast<size_t>(EVP_CIPHER_get_iv_length(cipher.get()))),
                         Bytes(static_cast<size_t>(EVP_PKEY_get_size(key))),
                         OwningOctetString(static_cast<uint8_t*>(OPENSSL_zalloc(n)), n));
  const int len = p7 ? i2d_PKCS7(p7.get(), nullptr) : 0;
  if (len <= 0) return std::nullopt;
  return static_cast<size_t>(len);
}

std::optional<OpenedEnvelope> OpenEnvelopedData(std::span<const uint8_t> message, const RecipientKeyFinder& findKey,
                                                const ContentRoom& room) {
  if (!CipherLibrary()) return std::nullopt;
  CmsPtr cms = ReadContentInfo(message, CipherLibrary());
  if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_enveloped) return std::nullopt;
  ASN1_OCTET_STRING** encrypted = CMS_get0_content(cms.get());
  if (!encrypted || !*encrypted) return std::nullopt;
  // CBC with padding: the content is shorter than its ciphertext.
  const size_t bound = static_cast<size_t>((*encrypted)->length);

  STACK_OF(CMS_RecipientInfo)* recipients = CMS_get0_RecipientInfos(cms.get());
  for (int i = 0; i < sk_CMS_RecipientInfo_num(recipients); ++i) {
    CMS_RecipientInfo* ri = sk_CMS_RecipientInfo_value(recipients, i);
    if (CMS_RecipientInfo_type(ri) != CMS_RECIPINFO_TRANS) continue;
    EVP_PKEY* key = findKey([ri](X509* cert) { return CMS_RecipientInfo_ktri_cert_cmp(ri, cert) == 0; });
    if (!key) continue;
    if (!IsRsaKey(key) || EVP_PKEY_up_ref(key) != 1) return std::nullopt;
    if (CMS_RecipientInfo_set0_pkey(ri, key) != 1) {
      EVP_PKEY_free(key);
      return std::nullopt;
    }
    if (CMS_RecipientInfo_decrypt(cms.get(), ri) != 1) return std::nullopt;
    OpenedEnvelope opened{bound, std::nullopt};
    const std::span<uint8_t> out = room(bound);
    if (out.size() < bound) return opened;
    opened.size = DecryptContent(cms.get(), out);
    if (!opened.size) return std::nullopt;
    return opened;
  }
  return std::nullopt;
}

}  // namespace platform
