/*
 * Implements hash and public key handles as pointers to heap objects, which the caller ends with
 * the matching destroy function. Data goes into a running digest until the first sign or verify
 * call fixes the hash value; after that more data is refused, while further sign and verify calls
 * use the same value. Signatures are reversed between the big-endian order of PKCS #1 and the
 * little-endian order of this interface. An imported key is rebuilt as DER and handed to OpenSSL
 * to parse.
 */
#include "platform/cryptoapi/crypt_hash.h"

#include <openssl/objects.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/openssl/digest.h"
#include "platform/openssl/rsa_pkcs1.h"

namespace {

struct HashObject {
  // Borrowed: destroying the hash does not release it, and it must still be valid when
  // CryptSignHashA asks it for a key.
  HCRYPTPROV prov;
  platform::Digest digest;
  std::optional<std::vector<uint8_t>> value;  // set once the hash was finished

  // Finishes the digest on the first successful call and returns the kept result afterwards; the
  // pointer is valid as long as the object.
  const std::vector<uint8_t>* Value() {
    if (!value) value = digest.Final();
    return value ? &*value : nullptr;
  }
};

struct KeyObject {
  platform::PkeyPtr key;
};

HashObject* HashOf(HCRYPTHASH h) { return reinterpret_cast<HashObject*>(h); }

std::optional<platform::HashKind> KindOfAlgId(ALG_ID algid) {
  switch (algid) {
    case CALG_MD2:
      return platform::HashKind::Md2;
    case CALG_MD5:
      return platform::HashKind::Md5;
    case CALG_SHA1:
      return platform::HashKind::Sha1;
    default:
      return std::nullopt;
  }
}

void AppendTlv(std::vector<uint8_t>& out, uint8_t tag, const std::vector<uint8_t>& value) {
  out.push_back(tag);
  const size_t n = value.size();
  if (n < 0x80) {
    out.push_back(static_cast<uint8_t>(n));
  } else {
    // Long form: the first byte holds 0x80 plus the number of length bytes, which follow with the
    // highest first. A length of 300 gives 82 01 2C; 127 still fits the short form as 7F.
    int bytes = 0;
    for (size_t v = n; v; v >>= 8) ++bytes;
    out.push_back(static_cast<uint8_t>(0x80 | bytes));
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
  }
  out.insert(out.end(), value.begin(), value.end());
}

// DER of the SubjectPublicKeyInfo that the structure describes.
std::optional<std::vector<uint8_t>> PublicKeyInfoDer(const CERT_PUBLIC_KEY_INFO& info) {
  if (!info.Algorithm.pszObjId || (info.PublicKey.cbData && !info.PublicKey.pbData) ||
      (info.Algorithm.Parameters.cbData && !info.Algorithm.Parameters.pbData) || info.PublicKey.cUnusedBits > 7) {
    return std::nullopt;
  }
  platform::Asn1ObjPtr obj(OBJ_txt2obj(info.Algorithm.pszObjId, 1));
  const int oidLen = obj ? i2d_ASN1_OBJECT(obj.get(), nullptr) : 0;
  if (oidLen <= 0) return std::nullopt;
  std::vector<uint8_t> alg(static_cast<size_t>(oidLen));
  // i2d_ASN1_OBJECT advances the pointer it is given, so it gets a separate one to move.
  unsigned char* p = alg.data();
  i2d_ASN1_OBJECT(obj.get(), &p);
  // The parameters are DER already and go in as they are, with no tag added.
  alg.insert(alg.end(), info.Algorithm.Parameters.pbData,
             info.Algorithm.Parameters.pbData + info.Algorithm.Parameters.cbData);
  // The content of a BIT STRING starts with the count of unused bits in its last byte.
  std::vector<uint8_t> bits{static_cast<uint8_t>(info.PublicKey.cUnusedBits)};
  bits.insert(bits.end(), info.PublicKey.pbData, info.PublicKey.pbData + info.PublicKey.cbData);
  std::vector<uint8_t> body;
  AppendTlv(body, 0x30, alg);
  AppendTlv(body, 0x03, bits);
  std::vector<uint8_t> der;
  AppendTlv(der, 0x30, body);
  return der;
}

}  // namespace

BOOL CryptCreateHash(HCRYPTPROV hProv, ALG_ID algid, HCRYPTKEY hKey, DWORD dwFlags, HCRYPTHASH* phHash) {
  auto kind = KindOfAlgId(algid);
  if (!hProv || hKey || dwFlags || !phHash || !kind) return FALSE;
  *phHash = reinterpret_cast<HCRYPTHASH>(new HashObject{hProv, platform::Digest(*kind), std::nullopt});
  return TRUE;
}

BOOL CryptHashData(HCRYPTHASH hHash, const BYTE* pbData, DWORD dwDataLen, DWORD dwFlags) {
  HashObject* h = HashOf(hHash);
  if (!h || h->value || dwFlags || (!pbData && dwDataLen)) return FALSE;
  return h->digest.Update({pbData, dwDataLen}) ? TRUE : FALSE;
}

BOOL CryptSignHashA(HCRYPTHASH hHash, DWORD dwKeySpec, const char* szDescription, DWORD dwFlags, BYTE* pbSignature,
                    DWORD* pdwSigLen) {
  HashObject* h = HashOf(hHash);
  if (!h || szDescription || dwFlags || !pdwSigLen) return FALSE;
  platform::PkeyPtr key = platform::ProviderPrivateKey(h->prov, dwKeySpec);
  // Fixes the hash value even when only the size is asked for, so CryptHashData fails after a size
  // query too.
  const auto* value = h->Value();
  if (!key || !value) return FALSE;
  if (!pbSignature) {
    *pdwSigLen = static_cast<DWORD>(EVP_PKEY_get_size(key.get()));
    return TRUE;
  }
  auto sig = platform::RsaPkcs1Sign(key.get(), h->digest.kind(), *value);
  if (!sig || *pdwSigLen < sig->size()) return FALSE;
  // The lowest byte goes first: 01 02 03 is handed out as 03 02 01.
  std::reverse_copy(sig->begin(), sig->end(), pbSignature);
  *pdwSigLen = static_cast<DWORD>(sig->size());
  return TRUE;
}

BOOL CryptVerifySignatureA(HCRYPTHASH hHash, const BYTE* pbSignature, DWORD dwSigLen, HCRYPTKEY hPubKey,
                           const char* szDescription, DWORD dwFlags) {
  HashObject* h = HashOf(hHash);
  auto* k = reinterpret_cast<KeyObject*>(hPubKey);
  if (!h || !k || !pbSignature || szDescription || dwFlags) return FALSE;
  const auto* value = h->Value();
  if (!value) return FALSE;
  // Reversed in a copy because the caller's bytes are const.
  std::vector<uint8_t> sig(pbSignature, pbSignature + dwSigLen);
  std::reverse(sig.begin(), sig.end());
  return platform::RsaPkcs1Verify(k->key.get(), h->digest.kind(), *value, sig) ? TRUE : FALSE;
}

BOOL CryptDestroyHash(HCRYPTHASH hHash) {
  if (!hHash) return FALSE;
  delete HashOf(hHash);
  return TRUE;
}

BOOL CryptImportPublicKeyInfo(HCRYPTPROV hProv, DWORD dwCertEncodingType, const CERT_PUBLIC_KEY_INFO* pInfo,
                              HCRYPTKEY* phKey) {
  if (!hProv || !(dwCertEncodingType & X509_ASN_ENCODING) || !pInfo || !phKey) return FALSE;
  auto der = PublicKeyInfoDer(*pInfo);
  if (!der) return FALSE;
  const unsigned char* p = der->data();
  platform::PkeyPtr key(d2i_PUBKEY(nullptr, &p, static_cast<long>(der->size())));
  if (!platform::IsRsaKey(key.get())) return FALSE;
  *phKey = reinterpret_cast<HCRYPTKEY>(new KeyObject{std::move(key)});
  return TRUE;
}

BOOL CryptDestroyKey(HCRYPTKEY hKey) {
  if (!hKey) return FALSE;
  delete reinterpret_cast<KeyObject*>(hKey);
  return TRUE;
}
