/*
 * Draws, loads, applies, wraps and unwraps one 16-byte content key through the session's key
 * library. Sealing runs SealingSessionCode, DrawContentKey, LoadContentKey, EncipherWithKey and
 * WrapContentKey; opening runs OpeningSessionCode, UnwrapContentKey, LoadContentKey and
 * DecipherWithKey. The session check comes first because the later steps use the device, the
 * container and the library's functions without testing them again. What passes between the steps
 * is held by the caller, in a ContentKey and the SkfObject of the loaded key.
 */
#include "sm2/envelope/content_key.h"

#include <openssl/crypto.h>

#include <cstring>

#include "codecs/little_endian.h"
#include "frame/error_codes.h"
#include "sm2/envelope/block_cipher.h"
#include "sm2/session/pin_prompt.h"

namespace {

constexpr ULONG kPkcs5Padding = 1;
// ulKeyFlag of the private-key decryption export.
constexpr ULONG kDecryptKeyFlag = 1;

// The cipher parameters of a content key: the key as IV, PKCS #5 padding;
// wiped when the object goes.
struct KeyParam {
  explicit KeyParam(const ContentKey& key) {
    // Zeroed whole before it is filled, so the IV bytes past the first 16 are zero rather than
    // indeterminate.
    std::memset(&param, 0, sizeof param);
    std::memcpy(param.IV, key.bytes, kContentKeySize);
    param.IVLen = kContentKeySize;
    param.PaddingType = kPkcs5Padding;
    param.FeedBitLen = 0;
  }
  // The IV is a copy of the key, so it needs the same wiping as ContentKey; a plain memset at the
  // end of an object's life could be optimized away.
  ~KeyParam() { OPENSSL_cleanse(&param, sizeof param); }
  KeyParam(const KeyParam&) = delete;
  KeyParam& operator=(const KeyParam&) = delete;

  BLOCKCIPHERPARAM param;
};

// One text through a loaded key: its own init with the key's parameters,
// then the two-call cipher.  0, initCode or runCode.
template <typename InitFn, typename RunFn>
int RunWithKey(InitFn init, RunFn run, const SkfObject& handle, const ContentKey& key, std::span<const uint8_t> in,
               std::vector<BYTE>& out, int initCode, int runCode) {
  const KeyParam p(key);
  // Each text gets its own init, so two texts under one handle, such as the content and the
  // signature in CreateSignedEnvelope, both start from the same IV instead of the second
  // continuing the first.
  if (init(handle.get(), p.param) != SAR_OK) return initCode;
  return RunBlockCipher(run, handle.get(), in, out) ? 0 : runCode;
}

}  // namespace

ContentKey::~ContentKey() { OPENSSL_cleanse(bytes, sizeof bytes); }

int SealingSessionCode(const SkfSession& session) {
  if (!session.loaded() || !session.device) return err::kOpenContainer;
  if (!session.library.Provides({SkfFn::SKF_GenRandom, SkfFn::SKF_SetSymmKey, SkfFn::SKF_EncryptInit,
                                 SkfFn::SKF_Encrypt, SkfFn::SKF_ExtECCEncrypt, SkfFn::SKF_CloseHandle})) {
    return err::kInitGmLibrary;
  }
  return 0;
}

int OpeningSessionCode(const SkfSession& session, PrvKeyDecrypt_Fn& decrypt) {
  // Unlike sealing, opening also needs the container, because UnwrapContentKey passes its handle
  // to the decryption export.
  if (!session.loaded() || !session.device || !session.container) return err::kOpenContainer;
  if (!session.library.Provides(
          {SkfFn::SKF_SetSymmKey, SkfFn::SKF_DecryptInit, SkfFn::SKF_Decrypt, SkfFn::SKF_CloseHandle})) {
    return err::kInitGmLibrary;
  }
  // The name the session was opened with: a later lookup for another
  // library does not change it.
  decrypt = session.library.Export<PrvKeyDecrypt_Fn>(session.prvKeyDecryptName.c_str());
  // decrypt is usable only after 0: this failure leaves it null, and the two returns above leave
  // it as the caller set it.
  return decrypt ? 0 : err::kNoPrvKeyDecrypt;
}

int DrawContentKey(const SkfSession& session, ContentKey& key) {
  return session.fn().SKF_GenRandom(session.device.get(), key.bytes, kContentKeySize) == SAR_OK ? 0 : err::kGenRandom;
}

int LoadContentKey(const SkfSession& session, const ContentKey& key, SkfObject& handle) {
  // Starts null so that a call that reports SAR_OK without giving a handle is caught by the test
  // below.
  HANDLE h = nullptr;
  // Only a handle the key returned is closed.
  if (session.fn().SKF_SetSymmKey(session.device.get(), const_cast<BYTE*>(key.bytes), SGD_SM1_ECB, &h) != SAR_OK ||
      !h) {
    return err::kSetSessionKey;
  }
  handle = SkfObject(session.fn(), h);
  return 0;
}

int EncipherWithKey(const SkfObject& handle, const ContentKey& key, std::span<const uint8_t> data,
                    std::vector<BYTE>& cipher) {
  return RunWithKey(handle.fn().SKF_EncryptInit, handle.fn().SKF_Encrypt, handle, key, data, cipher,
                    err::kEncryptInit, err::kEncrypt);
}

int WrapContentKey(const SkfSession& session, const ECCPUBLICKEYBLOB& recipient, const ContentKey& key,
                   BYTE blob[SKF_ECC_CIPHER_BUFFER]) {
  std::memset(blob, 0, SKF_ECC_CIPHER_BUFFER);
  ECCPUBLICKEYBLOB pub = recipient;
  // SAR_OK alone is not enough: the blob must also report a CipherLen of 16, the key's own length,
  // which is what UnwrapContentKey demands when the blob comes back.
  if (session.fn().SKF_ExtECCEncrypt(session.device.get(), &pub, const_cast<BYTE*>(key.bytes), kContentKeySize,
                                     reinterpret_cast<ECCCIPHERBLOB*>(blob)) != SAR_OK ||
      Le32(blob + offsetof(ECCCIPHERBLOB, CipherLen)) != kContentKeySize) {
    return err::kEnvelope;
  }
  return 0;
}

int UnwrapContentKey(SkfSession& session, PrvKeyDecrypt_Fn decrypt, std::span<const uint8_t> wrapped,
                     ContentKey& key) {
  // The size is tested before CipherLen is read, so Le32 stays inside wrapped. The upper bound
  // also keeps the memcpy below inside blob; a shorter accepted input leaves the rest of blob
  // zero.
  if (wrapped.size() < SKF_ECC_CIPHER_OFFSET + kContentKeySize || wrapped.size() > SKF_ECC_CIPHER_BUFFER ||
      Le32(wrapped.data() + offsetof(ECCCIPHERBLOB, CipherLen)) != kContentKeySize) {
    return err::kParam;
  }
  // The export reads a whole blob.
  BYTE blob[SKF_ECC_CIPHER_BUFFER] = {};
  std::memcpy(blob, wrapped.data(), wrapped.size());
  const auto unwrap = [&] {
    // Passed by address, with the room in key.bytes going in and the length written coming back.
    // It is set anew for each attempt, since a refused first call may have changed it.
    ULONG length = kContentKeySize;
    return decrypt(session.container.get(), kDecryptKeyFlag, blob, key.bytes, &length) == SAR_OK &&
           length == kContentKeySize;
  };
  if (unwrap()) return 0;
  // A declined or refused PIN closes the session: nothing is called then.
  if (SM2ReverifySessionPin(session) != 0 || !unwrap()) return err::kOpenEnvelope;
  return 0;
}

int DecipherWithKey(const SkfObject& handle, const ContentKey& key, std::span<const uint8_t> cipher,
                    std::vector<BYTE>& plain) {
  return RunWithKey(handle.fn().SKF_DecryptInit, handle.fn().SKF_Decrypt, handle, key, cipher, plain,
                    err::kDecryptInit, err::kDecrypt);
}
