// Digests, SM2 signatures and encryption, session keys and the block
// cipher.  The token has no SM1: the SM1 ids are served with SM4.
#include <openssl/evp.h>

#include <cstring>

#include "devices/softskf/token.h"

using namespace softskf;

namespace {

// Computes digests, signs, verifies and encrypts with SM2, and runs a one-shot block cipher.
// Running state lives in objects behind handles: a HashObject holds a digest context, a
// SymmetricKey holds key, IV, padding and state. A cipher pass needs an init call, which sets the
// direction, and then one data call, which returns the key to idle on success. Session keys arrive
// freshly made, unwrapped with a container's encryption key, or as raw bytes, and all three routes
// end in NewSessionKey. Handles for digests and session keys are released by SKF_CloseHandle.
constexpr ULONG kMaxEccPlain = SKF_ECC_CIPHER_BUFFER - SKF_ECC_CIPHER_OFFSET;
constexpr ULONG kSessionKeyLength = 16;
// The largest padded input still fits an int: (0x7FFFFFEF / 16 + 1) * 16 = 0x7FFFFFF0.
constexpr ULONG kMaxCipherInput = 0x7FFFFFEF;  // INT_MAX less a padding block

// Has three outcomes: false for ECB, true for CBC, and no value for an id that is not served.
// Callers that write !CbcForAlgorithm(id) test for the missing value, so an ECB id, which holds
// false, still passes.
std::optional<bool> CbcForAlgorithm(ULONG algId) {
  switch (algId) {
    case SGD_SM1_ECB:
    case SGD_SMS4_ECB:
      return false;
    case SGD_SM1_CBC:
    case SGD_SMS4_CBC:
      return true;
    default:
      return std::nullopt;
  }
}

// Copies exactly 16 bytes from key, whatever the source, so callers must have that many. The
// object has its own copy, and the handle is written only on success.
ULONG NewSessionKey(const uint8_t* key, ULONG algId, HANDLE* phKey) {
  auto cbc = CbcForAlgorithm(algId);
  if (!cbc) return SAR_NOTSUPPORTYETERR;
  if (!phKey) return SAR_INVALIDPARAMERR;
  auto object = std::make_shared<SymmetricKey>();
  object->algId = algId;
  object->cbc = *cbc;
  object->key.assign(key, key + kSessionKeyLength);
  *phKey = AddObject(object);
  return SAR_OK;
}

ULONG StartCipher(HANDLE hKey, const BLOCKCIPHERPARAM& param, SymmetricKey::State state) {
  auto key = Find<SymmetricKey>(hKey);
  if (!key) return SAR_INVALIDHANDLEERR;
  // Padding is 0 for none or 1 for padded. A CBC key needs an IV of exactly 16 bytes; for ECB a
  // length up to MAX_IV_LEN is accepted and the IV is not used.
  if (param.PaddingType > 1 || param.IVLen > MAX_IV_LEN || (key->cbc && param.IVLen != 16)) {
    return SAR_INVALIDPARAMERR;
  }
  // For ECB the range is empty, so the key holds no IV.
  key->iv.assign(param.IV, param.IV + (key->cbc ? 16 : 0));
  key->padding = param.PaddingType == 1;
  // Reached only with accepted parameters, so a refused init leaves the earlier setup in force.
  // Starting again simply overwrites it, and one key can switch direction this way.
  key->state = state;
  return SAR_OK;
}

// One whole encryption or decryption with a started key.
ULONG RunCipher(HANDLE hKey, SymmetricKey::State state, const BYTE* in, ULONG inLen, BYTE* out, ULONG* outLen) {
  auto key = Find<SymmetricKey>(hKey);
  if (!key) return SAR_INVALIDHANDLEERR;
  // An idle key, or one started for the other direction, stops here, so each pass needs its own
  // matching init.
  if (key->state != state) return SAR_NOTINITIALIZEERR;
  if (!outLen || (!in && inLen)) return SAR_INVALIDPARAMERR;
  const bool encrypt = state == SymmetricKey::State::kEncrypt;
  // OpenSSL takes an int count, and the padded size must fit a ULONG.
  if (inLen > kMaxCipherInput || ((!key->padding || !encrypt) && inLen % 16)) return SAR_INDATALENERR;
  // A size query leaves the state alone, so the real call can follow without a new init. Padded
  // encryption always adds 1 to 16 bytes: 20 bytes give (20 / 16 + 1) * 16 = 32, and 16 bytes also
  // give 32. For padded decryption the answer is an upper bound, since the padding is not yet
  // known.
  if (!out) {
    *outLen = encrypt && key->padding ? (inLen / 16 + 1) * 16 : inLen;
    return SAR_OK;
  }
  std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // The spare block takes the padding: 32 input bytes can give 48 output bytes.
  Bytes result(inLen + 16);
  int n = 0, tail = 0;
  if (!ctx || !EVP_CipherInit_ex(ctx.get(), key->cbc ? EVP_sm4_cbc() : EVP_sm4_ecb(), nullptr, key->key.data(),
                                 key->cbc ? key->iv.data() : nullptr, encrypt ? 1 : 0) ||
      !EVP_CIPHER_CTX_set_padding(ctx.get(), key->padding ? 1 : 0) ||
      !EVP_CipherUpdate(ctx.get(), result.data(), &n, in, static_cast<int>(inLen))) {
    return SAR_FAIL;
  }
  // Input length was checked above, so a failure while decrypting points to bad padding and gets
  // its own code.
  if (!EVP_CipherFinal_ex(ctx.get(), result.data() + n, &tail)) return encrypt ? SAR_FAIL : SAR_DECRYPTPADERR;
  // The whole result is ready before the caller's buffer is written, so input and output may be
  // the same memory.
  ULONG rv = CopyOut(result.data(), static_cast<size_t>(n + tail), out, outLen);
  OPENSSL_cleanse(result.data(), result.size());
  // A failed copy, such as one into too small a buffer, keeps the key started, so the caller can
  // repeat the call without a new init.
  if (rv == SAR_OK) key->state = SymmetricKey::State::kIdle;
  return rv;
}

// The encryption private key of a container, after the user PIN.
ULONG EncryptionKey(HCONTAINER hContainer, EVP_PKEY*& key) {
  auto container = Find<Container>(hContainer);
  if (!container) return SAR_INVALIDHANDLEERR;
  if (ContainerType(*container) != SKF_CONTAINER_ECC) return SAR_KEYINFOTYPEERR;
  return PrivateKey(*container, false, key);
}

// Decrypts a cipher blob held in `available` bytes.
ULONG DecryptBlob(EVP_PKEY* key, const BYTE* blob, size_t available, std::optional<Secret>& plain) {
  ULONG cipherLen;
  // Copied out because a caller's byte buffer need not be aligned for a ULONG.
  std::memcpy(&cipherLen, blob + offsetof(ECCCIPHERBLOB, CipherLen), sizeof cipherLen);
  // The limit is what a full cipher buffer leaves after the fixed part. Testing it before the sum
  // keeps SKF_ECC_CIPHER_OFFSET + cipherLen from wrapping round.
  if (cipherLen == 0 || cipherLen > kMaxEccPlain || SKF_ECC_CIPHER_OFFSET + cipherLen > available) {
    return SAR_INDATALENERR;
  }
  plain = Sm2Decrypt(key, reinterpret_cast<const ECCCIPHERBLOB*>(blob), cipherLen);
  return plain ? SAR_OK : SAR_INDATAERR;
}

// A null blob, coordinates that BlobXY refuses and a key that cannot be built all give the same
// parameter error.
ULONG ExternalPublicKey(const ECCPUBLICKEYBLOB* blob, PkeyPtr& key) {
  if (!blob) return SAR_INVALIDPARAMERR;
  auto xy = BlobXY(*blob);
  if (!xy) return SAR_INVALIDPARAMERR;
  key = Sm2FromPublic(*xy);
  return key ? SAR_OK : SAR_INVALIDPARAMERR;
}

// No size comes with out: it must have room for the fixed part plus length cipher bytes, at most
// SKF_ECC_CIPHER_BUFFER in all.
ULONG EncryptForBlob(const ECCPUBLICKEYBLOB* pub, const BYTE* data, ULONG length, PECCCIPHERBLOB out) {
  PkeyPtr key;
  ULONG rv = ExternalPublicKey(pub, key);
  if (rv != SAR_OK) return rv;
  if (!out || !data) return SAR_INVALIDPARAMERR;
  if (length == 0 || length > kMaxEccPlain) return SAR_INDATALENERR;
  return Sm2Encrypt(key.get(), data, length, out) ? SAR_OK : SAR_FAIL;
}

}  // namespace

SOFTSKF_EXPORT ULONG SKF_DigestInit(DEVHANDLE hDev, ULONG ulAlgID, ECCPUBLICKEYBLOB* pPubKey, unsigned char* pucID,
                                    ULONG ulIDLen, HANDLE* phHash) {
  return RunExport("SKF_DigestInit", [&]() -> ULONG {
    if (!Find<Device>(hDev)) return SAR_INVALIDHANDLEERR;
    if (!phHash) return SAR_INVALIDPARAMERR;
    const EVP_MD* md = ulAlgID == SGD_SM3 ? EVP_sm3() : ulAlgID == SGD_SHA1 ? EVP_sha1()
                                                      : ulAlgID == SGD_SHA256 ? EVP_sha256() : nullptr;
    if (!md) return SAR_NOTSUPPORTYETERR;
    auto hash = std::make_shared<HashObject>();
    hash->ctx.reset(EVP_MD_CTX_new());
    if (!hash->ctx || !EVP_DigestInit_ex(hash->ctx.get(), md, nullptr)) return SAR_HASHERR;
    hash->size = static_cast<size_t>(EVP_MD_get_size(md));
    // An SM2 signature covers a digest that begins with Z, a hash over the signer's id and public
    // key. Feeding Z in first makes the final digest ready for SKF_ECCSignData. Without a public
    // key, or with SHA-1 or SHA-256, the digest is over the data alone.
    if (ulAlgID == SGD_SM3 && pPubKey) {
      auto xy = BlobXY(*pPubKey);
      if (!xy || (!pucID && ulIDLen)) return SAR_INVALIDPARAMERR;
      Bytes z = Sm2Z(*xy, pucID, ulIDLen);
      if (z.empty() || !EVP_DigestUpdate(hash->ctx.get(), z.data(), z.size())) return SAR_HASHERR;
    }
    *phHash = AddObject(hash);
    return SAR_OK;
  });
}

SOFTSKF_EXPORT ULONG SKF_Digest(HANDLE hHash, BYTE* pbData, ULONG ulDataLen, BYTE* pbHashData, ULONG* pulHashLen) {
  return RunExport("SKF_Digest", [&]() -> ULONG {
    auto hash = Find<HashObject>(hHash);
    if (!hash) return SAR_INVALIDHANDLEERR;
    if (!hash->ctx) return SAR_NOTINITIALIZEERR;  // used for one digest only
    if (!pulHashLen || (!pbData && ulDataLen)) return SAR_INVALIDPARAMERR;
    if (!pbHashData) return CopyOut(nullptr, hash->size, nullptr, pulHashLen);
    // Tested before the data is hashed. If the update ran first, a retry with a larger buffer
    // would hash the same data twice.
    if (*pulHashLen < hash->size) {
      *pulHashLen = static_cast<ULONG>(hash->size);
      return SAR_BUFFER_TOO_SMALL;
    }
    unsigned n = 0;
    if ((ulDataLen && !EVP_DigestUpdate(hash->ctx.get(), pbData, ulDataLen)) ||
        !EVP_DigestFinal_ex(hash->ctx.get(), pbHashData, &n)) {
      return SAR_HASHERR;
    }
    // The empty context marks the object as used, while its handle stays valid until it is closed.
    hash->ctx.reset();
    *pulHashLen = n;
    return SAR_OK;
  });
}

SOFTSKF_EXPORT ULONG SKF_ECCSignData(HCONTAINER hContainer, BYTE* pbData, ULONG ulDataLen,
                                     PECCSIGNATUREBLOB pSignature) {
  return RunExport("SKF_ECCSignData", [&]() -> ULONG {
    auto container = Find<Container>(hContainer);
    if (!container) return SAR_INVALIDHANDLEERR;
    if (!pbData || !pSignature) return SAR_INVALIDPARAMERR;
    // The input is a digest, not a message: 32 bytes for SM3 or SHA-256, 20 for SHA-1.
    if (ulDataLen != 32 && ulDataLen != 20) return SAR_INDATALENERR;
    if (ContainerType(*container) != SKF_CONTAINER_ECC) return SAR_KEYINFOTYPEERR;
    EVP_PKEY* key = nullptr;
    ULONG rv = PrivateKey(*container, true, key);
    if (rv != SAR_OK) return rv;
    return Sm2SignDigest(key, pbData, ulDataLen, *pSignature) ? SAR_OK : SAR_FAIL;
  });
}

SOFTSKF_EXPORT ULONG SKF_ExtECCVerify(DEVHANDLE hDev, ECCPUBLICKEYBLOB* pECCPubKeyBlob, BYTE* pbData,
                                      ULONG ulDataLen, PECCSIGNATUREBLOB pSignature) {
  return RunExport("SKF_ExtECCVerify", [&]() -> ULONG {
    if (!Find<Device>(hDev)) return SAR_INVALIDHANDLEERR;
    PkeyPtr key;
    ULONG rv = ExternalPublicKey(pECCPubKeyBlob, key);
    if (rv != SAR_OK) return rv;
    if (!pbData || !pSignature) return SAR_INVALIDPARAMERR;
    if (ulDataLen != 32 && ulDataLen != 20) return SAR_INDATALENERR;
    // A signature that does not match returns SAR_FAIL, while an unusable public key has already
    // returned a parameter error.
    return Sm2VerifyDigest(key.get(), pbData, ulDataLen, *pSignature) ? SAR_OK : SAR_FAIL;
  });
}

SOFTSKF_EXPORT ULONG SKF_ExtECCEncrypt(DEVHANDLE hDev, ECCPUBLICKEYBLOB* pECCPubKeyBlob, BYTE* pbPlainText,
                                       ULONG ulPlainTextLen, PECCCIPHERBLOB pCipherText) {
  return RunExport("SKF_ExtECCEncrypt", [&]() -> ULONG {
    if (!Find<Device>(hDev)) return SAR_INVALIDHANDLEERR;
    return EncryptForBlob(pECCPubKeyBlob, pbPlainText, ulPlainTextLen, pCipherText);
  });
}

SOFTSKF_EXPORT ULONG SKF_ECCExportSessionKey(HCONTAINER hContainer, ULONG ulAlgId, ECCPUBLICKEYBLOB* pPubKey,
                                             PECCCIPHERBLOB pData, HANDLE* phSessionKey) {
  return RunExport("SKF_ECCExportSessionKey", [&]() -> ULONG {
    // The container only has to exist: the session key is wrapped for pPubKey, not for a key of
    // this container.
    if (!Find<Container>(hContainer)) return SAR_INVALIDHANDLEERR;
    // Tested before wrapping, so an unserved id leaves pData unwritten.
    if (!CbcForAlgorithm(ulAlgId)) return SAR_NOTSUPPORTYETERR;
    Secret key(RandomBytes(kSessionKeyLength));
    if (key.empty()) return SAR_GENRANDERR;
    ULONG rv = EncryptForBlob(pPubKey, key.bytes().data(), kSessionKeyLength, pData);
    if (rv != SAR_OK) return rv;
    return NewSessionKey(key.bytes().data(), ulAlgId, phSessionKey);
  });
}

SOFTSKF_EXPORT ULONG SKF_ImportSessionKey(HCONTAINER hContainer, ULONG ulAlgId, BYTE* pbWrapedData, ULONG ulWrapedLen,
                                          HANDLE* phKey) {
  return RunExport("SKF_ImportSessionKey", [&]() -> ULONG {
    EVP_PKEY* key = nullptr;
    ULONG rv = EncryptionKey(hContainer, key);
    if (rv != SAR_OK) return rv;
    if (!CbcForAlgorithm(ulAlgId)) return SAR_NOTSUPPORTYETERR;
    // DecryptBlob reads the length field without a check of its own, so the fixed part must be
    // present here.
    if (!pbWrapedData || ulWrapedLen < SKF_ECC_CIPHER_OFFSET) return SAR_INVALIDPARAMERR;
    std::optional<Secret> plain;
    rv = DecryptBlob(key, pbWrapedData, ulWrapedLen, plain);
    if (rv != SAR_OK) return rv;
    // NewSessionKey copies 16 bytes without knowing the source's size, so a shorter plain text
    // would be read past its end.
    if (plain->bytes().size() != kSessionKeyLength) return SAR_INDATALENERR;
    return NewSessionKey(plain->bytes().data(), ulAlgId, phKey);
  });
}

SOFTSKF_EXPORT ULONG PrvKeyDecrypt(HCONTAINER hContainer, ULONG ulKeyFlag, BYTE* pbCipherBlob, BYTE* pbPlain,
                                   ULONG* pulPlainLen) {
  return RunExport("PrvKeyDecrypt", [&]() -> ULONG {
    EVP_PKEY* key = nullptr;
    ULONG rv = EncryptionKey(hContainer, key);
    if (rv != SAR_OK) return rv;
    if (ulKeyFlag != 1 || !pbCipherBlob || !pulPlainLen) return SAR_INVALIDPARAMERR;
    // The blob comes without a length: its callers hold it in 256 bytes.
    std::optional<Secret> plain;
    rv = DecryptBlob(key, pbCipherBlob, SKF_ECC_CIPHER_BUFFER, plain);
    if (rv != SAR_OK) return rv;
    return CopyOut(plain->bytes().data(), plain->bytes().size(), pbPlain, pulPlainLen);
  });
}

SOFTSKF_EXPORT ULONG SKF_SetSymmKey(DEVHANDLE hDev, BYTE* pbKey, ULONG ulAlgID, HANDLE* phKey) {
  return RunExport("SKF_SetSymmKey", [&]() -> ULONG {
    if (!Find<Device>(hDev)) return SAR_INVALIDHANDLEERR;
    // No length comes with the key, so the caller must supply 16 readable bytes.
    if (!pbKey) return SAR_INVALIDPARAMERR;
    return NewSessionKey(pbKey, ulAlgID, phKey);
  });
}

SOFTSKF_EXPORT ULONG SKF_EncryptInit(HANDLE hKey, BLOCKCIPHERPARAM EncryptParam) {
  return RunExport("SKF_EncryptInit", [&] { return StartCipher(hKey, EncryptParam, SymmetricKey::State::kEncrypt); });
}

SOFTSKF_EXPORT ULONG SKF_Encrypt(HANDLE hKey, BYTE* pbData, ULONG ulDataLen, BYTE* pbEncryptedData,
                                 ULONG* pulEncryptedLen) {
  return RunExport("SKF_Encrypt", [&] {
    return RunCipher(hKey, SymmetricKey::State::kEncrypt, pbData, ulDataLen, pbEncryptedData, pulEncryptedLen);
  });
}

SOFTSKF_EXPORT ULONG SKF_DecryptInit(HANDLE hKey, BLOCKCIPHERPARAM DecryptParam) {
  return RunExport("SKF_DecryptInit", [&] { return StartCipher(hKey, DecryptParam, SymmetricKey::State::kDecrypt); });
}

SOFTSKF_EXPORT ULONG SKF_Decrypt(HANDLE hKey, BYTE* pbEncryptedData, ULONG ulEncryptedLen, BYTE* pbData,
                                 ULONG* pulDataLen) {
  return RunExport("SKF_Decrypt", [&] {
    return RunCipher(hKey, SymmetricKey::State::kDecrypt, pbEncryptedData, ulEncryptedLen, pbData, pulDataLen);
  });
}

SOFTSKF_EXPORT ULONG SKF_CloseHandle(HANDLE hHandle) {
  return RunExport("SKF_CloseHandle", [&] {
    auto object = FindObject(hHandle);
    // Devices, applications and containers fail both casts and are not closed here. An unknown
    // handle gives a null object, which also fails them.
    bool closable = std::dynamic_pointer_cast<HashObject>(object) || std::dynamic_pointer_cast<SymmetricKey>(object);
    return closable && RemoveObject(hHandle) ? SAR_OK : SAR_INVALIDHANDLEERR;
  });
}
