// SM2Encrypt and SM2Decrypt on the SkfSession: SM2 encryption for a
// certificate's key by the session's device, decryption by the session
// container's key through the library's private-key decryption export.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "codecs/little_endian.h"
#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keys/skf_session.h"
#include "keysign.h"
#include "platform/win32/module_state.h"
#include "sm2/envelope/recipient_key_blob.h"
#include "sm2/gm/gm_cipher.h"
#include "sm2/session/pin_prompt.h"

namespace {

// The plain bytes whose cipher fits the 256-byte blob.
constexpr size_t kMaxPlainBytes = kSm2CipherMaxLength;
// ulKeyFlag of the private-key decryption export.
constexpr ULONG kDecryptKeyFlag = 1;

uint32_t CipherLenOf(const BYTE* blob) { return Le32(blob + offsetof(ECCCIPHERBLOB, CipherLen)); }

// The 256-byte cipher blob of data for the certificate's key: 0, or
// err::kEnvelope (also without a device), err::kFromBase64, err::kParam for
// more than the blob holds (the library is not called then).
int Sm2Encrypt(const SkfSession& session, const char* dataB64, const char* certB64, std::vector<BYTE>& cipher) {
  if (!session.loaded() || !session.device) return err::kEnvelope;
  ECCPUBLICKEYBLOB recipient;
  if (int code = RecipientKeyBlob(certB64, recipient)) return code;
  const std::vector<uint8_t> data = frame::FromBase64(dataB64);
  if (data.size() > kMaxPlainBytes) return err::kParam;
  cipher.assign(SKF_ECC_CIPHER_BUFFER, 0);
  if (session.fn().SKF_ExtECCEncrypt(session.device.get(), &recipient, const_cast<BYTE*>(frame::DataOf(data)),
                                     static_cast<ULONG>(data.size()),
                                     reinterpret_cast<ECCCIPHERBLOB*>(cipher.data())) != SAR_OK ||
      CipherLenOf(cipher.data()) > kMaxPlainBytes) {
    return err::kEnvelope;
  }
  return 0;
}

// The cipher blob of a text, held in at least 256 bytes as the libraries
// read it; empty when the text is shorter than the blob it describes.
std::vector<BYTE> CipherBlobOf(const char* cipherB64) {
  const std::vector<uint8_t> text = frame::FromBase64(cipherB64);
  if (text.size() < SKF_ECC_CIPHER_OFFSET || text.size() - SKF_ECC_CIPHER_OFFSET < CipherLenOf(text.data())) {
    return {};
  }
  std::vector<BYTE> blob(std::max<size_t>(text.size(), SKF_ECC_CIPHER_BUFFER), 0);
  std::memcpy(blob.data(), text.data(), text.size());
  return blob;
}

// The plain bytes of a cipher blob by the session container's key, after
// the PIN dialog; each failing call asks for the PIN once more and is tried
// once again.  0, or err::kOpenEnvelope (also without a container),
// err::kNoPrvKeyDecrypt, err::kParam for a text shorter than its blob,
// err::kBufferLength when the PIN step before the first attempt fails or
// the length cannot be had.
int Sm2Decrypt(SkfSession& session, const char* cipherB64, std::vector<BYTE>& plain) {
  if (!session.loaded() || !session.container) return err::kOpenEnvelope;
  // The name as the session's opening chose it: a later lookup for another
  // library does not change it.
  const auto decrypt = session.library.Export<PrvKeyDecrypt_Fn>(session.prvKeyDecryptName.c_str());
  if (!decrypt) return err::kNoPrvKeyDecrypt;
  std::vector<BYTE> blob = CipherBlobOf(cipherB64);
  if (blob.empty()) return err::kParam;
  if (SM2ReverifySessionPin(session) != 0) return err::kBufferLength;

  // A failed call, the PIN asked for again and the call once more; the
  // session is closed when the PIN step fails, so nothing is called then.
  const auto run = [&](BYTE* out, ULONG& length, ULONG start) {
    length = start;
    if (decrypt(session.container.get(), kDecryptKeyFlag, blob.data(), out, &length) == SAR_OK) return true;
    if (SM2ReverifySessionPin(session) != 0) return false;
    length = start;
    return decrypt(session.container.get(), kDecryptKeyFlag, blob.data(), out, &length) == SAR_OK;
  };
  ULONG needed = 0;
  if (!run(nullptr, needed, 0)) return err::kBufferLength;
  plain.assign(std::max<ULONG>(needed, 1), 0);
  ULONG written = 0;
  if (!run(plain.data(), written, needed) || written > needed) return err::kOpenEnvelope;
  plain.resize(written);
  return 0;
}

}  // namespace

extern "C" KEYSIGN_API void SM2Encrypt(const char* dataB64, const char* certB64, CString& out) {
  frame::GuardedExport([&] {
    platform::ModuleStateGuard state;
    std::vector<BYTE> cipher;
    if (int code = Sm2Encrypt(g_skfSession, dataB64, certB64, cipher)) return frame::StoreCode(code);
    out = frame::ToBase64(cipher.data(), cipher.size());
  });
}

extern "C" KEYSIGN_API void SM2Decrypt(const char* cipherB64, CString& out) {
  frame::GuardedExport([&] {
    platform::ModuleStateGuard state;
    std::vector<BYTE> plain;
    if (int code = Sm2Decrypt(g_skfSession, cipherB64, plain)) return frame::StoreCode(code);
    out = frame::ToBase64(plain.data(), plain.size());
  });
}
