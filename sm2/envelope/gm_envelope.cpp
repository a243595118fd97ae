/*
 * Seals data into a Base64 message and opens such a message, while the session key is handled here
 * only as a library handle and a wrapped blob. SealGmEnvelope has the container export a wrapped
 * key, enciphers under its handle and gives the parts to BuildGMEnvelopedData. OpenGmEnvelope goes
 * the other way: it parses, opens the session that the message's serial number points to, imports
 * the key and deciphers. Sealing takes the algorithm from g_gmSymmAlgId, opening takes it from the
 * message.
 */
#include "sm2/envelope/gm_envelope.h"

#include <climits>
#include <cstring>

#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "sm2/envelope/block_cipher.h"
#include "sm2/envelope/recipient_key_blob.h"
#include "sm2/envelope/recipient_session.h"
#include "sm2/gm/gm_cipher.h"
#include "sm2/gm/gm_enveloped_data.h"
#include "sm2/session/pin_prompt.h"

// SealGmEnvelope reads this twice, once to make the key and once to name the algorithm in the
// message. It must not change in between, or the message would name another cipher than the key's.
ULONG g_gmSymmAlgId = SGD_SM4_ECB;

namespace {

constexpr ULONG kIvLength = 16;
constexpr ULONG kPkcs5Padding = 1;

// The content cipher's parameters: a new IV from the device (ECB does not
// use it; the message carries it), PKCS #5 padding.
BLOCKCIPHERPARAM NewCipherParam(const SkfSession& session) {
  BLOCKCIPHERPARAM param;
  std::memset(&param, 0, sizeof param);
  session.fn().SKF_GenRandom(session.device.get(), param.IV, kIvLength);
  param.IVLen = kIvLength;
  param.PaddingType = kPkcs5Padding;
  param.FeedBitLen = 0;
  return param;
}

// The wrapped session key imported on the session's container; a refusal
// asks for the PIN once and tries again.
int ImportSessionKey(SkfSession& session, ULONG algId, BYTE* blob, SkfObject& key) {
  const auto import = [&] {
    HANDLE handle = nullptr;
    if (session.fn().SKF_ImportSessionKey(session.container.get(), algId, blob, kSm2CipherBlobSize, &handle) !=
            SAR_OK ||
        !handle) {
      return false;
    }
    // key is replaced only when the import succeeded, so a refused attempt leaves the caller's
    // object as it was.
    key = SkfObject(session.fn(), handle);
    return true;
  };
  if (import()) return 0;
  // A declined or refused PIN closes the session.
  if (SM2ReverifySessionPin(session) != 0 || !import()) return err::kOpenEnvelope;
  return 0;
}

}  // namespace

int ReadGmRecipient(const char* certBase64, GmRecipient& recipient) {
  if (int code = RecipientKeyBlob(certBase64, recipient.key)) return code;
  // RecipientKeyBlob hands back only the key, so the text is decoded again for the DER that goes
  // into the message. When it refuses the text, certDer is left unchanged.
  recipient.certDer = frame::FromBase64(certBase64);
  return 0;
}

int SessionContainerCode(const SkfSession& session) {
  return session.loaded() && session.container ? 0 : err::kOpenContainer;
}

int SealGmEnvelope(SkfSession& session, const GmRecipient& recipient, std::span<const uint8_t> data,
                   std::string& text) {
  if (int code = SessionContainerCode(session)) return code;
  const SkfFunctions& fn = session.fn();
  BYTE blob[kSm2CipherBlobSize] = {};
  ECCPUBLICKEYBLOB pub = recipient.key;
  HANDLE handle = nullptr;
  // Only a handle the key returned is closed.
  if (fn.SKF_ECCExportSessionKey(session.container.get(), g_gmSymmAlgId, &pub, reinterpret_cast<PECCCIPHERBLOB>(blob),
                                 &handle) != SAR_OK ||
      !handle) {
    return err::kSetSessionKey;
  }
  // Takes the handle before any further step can fail, so the error returns below need no cleanup
  // of their own.
  const SkfObject key(fn, handle);
  // The same record goes to SKF_EncryptInit and into the message, because the opener initializes
  // its cipher from the record it parses.
  BLOCKCIPHERPARAM param = NewCipherParam(session);
  if (fn.SKF_EncryptInit(key.get(), param) != SAR_OK) return err::kEncryptInit;
  std::vector<BYTE> cipher;
  if (!RunBlockCipher(fn.SKF_Encrypt, key.get(), data, cipher)) return err::kEncrypt;
  // BuildGMEnvelopedData takes its lengths as int, so a larger cipher text has to be refused
  // before the cast.
  if (cipher.size() > INT_MAX) return err::kBuildGmEnvelope;
  CString message;
  if (BuildGMEnvelopedData(g_gmSymmAlgId, reinterpret_cast<const BYTE*>(&param), blob, sizeof blob,
                           recipient.certDer.data(), static_cast<int>(recipient.certDer.size()), cipher.data(),
                           static_cast<int>(cipher.size()), message) != GmEnvelopeBuild::kOk) {
    return err::kBuildGmEnvelope;
  }
  text = message.str();
  return 0;
}

int OpenGmEnvelope(SkfSession& session, const char* message, CertRecord& rec, std::vector<uint8_t>& plain) {
  CString serial, content, keyText;
  ULONG algId = 0;
  BLOCKCIPHERPARAM param;
  std::memset(&param, 0, sizeof param);
  // param is filled from the message, so its IVLen is held to MAX_IV_LEN here, before the record
  // reaches the key library.
  if (ParseGMEnvelopedData(message, serial, content, keyText, &algId, reinterpret_cast<BYTE*>(&param)) !=
          GmEnvelopeParse::kOk ||
      param.IVLen > MAX_IV_LEN) {
    return err::kParseGmEnvelope;
  }
  if (int code = OpenRecipientSession(session, serial.str(), rec)) return code;
  std::vector<uint8_t> blob = frame::FromBase64(keyText.GetString());
  // ImportSessionKey passes the library a fixed length of kSm2CipherBlobSize whatever the vector
  // holds, so a blob of another size must stop here.
  if (blob.size() != kSm2CipherBlobSize) return err::kParseGmEnvelope;
  SkfObject key;
  if (int code = ImportSessionKey(session, algId, blob.data(), key)) return code;
  const SkfFunctions& fn = session.fn();
  if (fn.SKF_DecryptInit(key.get(), param) != SAR_OK) return err::kDecryptInit;
  if (!RunBlockCipher(fn.SKF_Decrypt, key.get(), frame::FromBase64(content.GetString()), plain)) return err::kDecrypt;
  return 0;
}
