/*
 * Makes and opens signed and enveloped messages on the process-wide g_skfSession. Creating signs
 * the plain data on the signer's container, closes that session, opens another through
 * SM2EncryptInit, enciphers content and signature under one content key and builds the message.
 * Opening parses, opens the recipient's session, deciphers both parts, closes the session and then
 * verifies the signature over the deciphered content. A session that was open before a successful
 * call does not outlive it.
 */
#include "sm2/envelope/signed_envelope.h"

#include <climits>

#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "frame/settings.h"
#include "keys/skf_session.h"
#include "keysign.h"
#include "sm2/envelope/content_key.h"
#include "sm2/envelope/recipient_key_blob.h"
#include "sm2/envelope/recipient_session.h"
#include "sm2/gm/gm_signature.h"
#include "sm2/gm/gm_signed_data.h"
#include "sm2/gm/gm_signed_enveloped_data.h"
#include "sm2/sign/session_sign.h"
#include "sm2/verify/verify_workers.h"

namespace {

// Closes the process-wide session when the steps that opened it end.
struct SessionCloser {
  SessionCloser() = default;
  ~SessionCloser() { g_skfSession.Close(); }
  SessionCloser(const SessionCloser&) = delete;
  SessionCloser& operator=(const SessionCloser&) = delete;
};

// The DER signature of data (never empty) on the signer's container: 0 or
// err::kFromBase64.
int SignOnSignerKey(const char* dn, CertRecord* record, std::span<const uint8_t> data, std::vector<uint8_t>& der) {
  if (SM2SignInit(dn, record) != 0) return err::kFromBase64;
  // Declared once SM2SignInit has succeeded, so every return below closes the signer's session
  // before CreateSignedEnvelope opens the next one.
  const SessionCloser closer;
  std::string signature;
  if (SM2SignToDerBase64(g_skfSession, data.data(), static_cast<ULONG>(data.size()), signature) != 0) {
    return err::kFromBase64;
  }
  der = frame::FromBase64(signature.c_str());
  return der.empty() ? err::kFromBase64 : 0;
}

bool FitsInt(size_t n) { return n <= INT_MAX; }

}  // namespace

int CreateSignedEnvelope(const char* dn, CertRecord* record, std::span<const uint8_t> data, const char* recipientB64,
                         std::string& text) {
  if (!record) return err::kParam;
  // Tested before signing, so a missing recipient is reported without using the signer's key.
  if (frame::TextEmpty(recipientB64)) return err::kFromBase64;
  std::vector<uint8_t> signature;
  if (int code = SignOnSignerKey(dn, record, data, signature)) return code;

  // A failed opening may leave the library loaded.
  const SessionCloser closer;
  if (SM2EncryptInit() != 0) return err::kFromBase64;
  if (int code = SealingSessionCode(g_skfSession)) return code;
  ECCPUBLICKEYBLOB recipient;
  if (RecipientKeyBlob(recipientB64, recipient) != 0) return err::kFromBase64;
  ContentKey key;
  if (int code = DrawContentKey(g_skfSession, key)) return code;
  std::vector<BYTE> encContent, encSignature;
  BYTE blob[SKF_ECC_CIPHER_BUFFER];
  {
    // The handle ends with this scope, before the message is built. Since closer was declared
    // earlier, even an error return releases the handle first and closes the session after it.
    SkfObject handle;
    if (int code = LoadContentKey(g_skfSession, key, handle)) return code;
    if (int code = EncipherWithKey(handle, key, data, encContent)) return code;
    // The signature is enciphered under the same loaded key as the content, so the message needs
    // to carry only one wrapped key.
    if (int code = EncipherWithKey(handle, key, signature, encSignature)) return code;
    if (int code = WrapContentKey(g_skfSession, recipient, key, blob)) return code;
  }
  const std::vector<uint8_t> signer = frame::FromBase64(frame::FieldText(record->strCertBase64).c_str());
  const std::vector<uint8_t> recipientDer = frame::FromBase64(recipientB64);
  // The builder takes int lengths, and padding can make a cipher text longer than its input, so
  // the enciphered sizes are what is tested.
  if (!FitsInt(encContent.size()) || !FitsInt(encSignature.size())) return err::kBuildGmEnvelope;
  CString message;
  // The digest named in the message has to be the one the signature was made with, because
  // OpenSignedEnvelope verifies with the digest it parses.
  if (BuildGMSignedAndEnvelopedData(encSignature.data(), static_cast<int>(encSignature.size()),
                                    Sm2DigestIsSha1() ? kGMDigestSha1 : kGMDigestSm3, frame::DataOf(signer),
                                    static_cast<int>(signer.size()), encContent.data(),
                                    static_cast<int>(encContent.size()), blob, sizeof blob,
                                    frame::DataOf(recipientDer), static_cast<int>(recipientDer.size()),
                                    message) != GmSignedEnvelopeBuild::kOk) {
    return err::kBuildGmEnvelope;
  }
  text = message.str();
  return 0;
}

int OpenSignedEnvelope(const char* message, std::vector<uint8_t>& content) {
  CString serial, encContent, keyText, certText, encSignature;
  int digestChoice = kGMDigestSm3;
  if (ParseGMSignedAndEnvelopedData(message, serial, encContent, keyText, certText, encSignature, &digestChoice) !=
      GmEnvelopeParse::kOk) {
    return err::kParseGmEnvelope;
  }
  std::vector<BYTE> signature;
  {
    CertRecord rec{};
    const int opened = OpenRecipientSession(g_skfSession, serial.str(), rec);
    // The session is closed before the signature is looked at.
    const SessionCloser closer;
    // Looked at only after closer exists, so a failed opening also closes whatever it left loaded.
    if (opened) return opened;
    PrvKeyDecrypt_Fn decrypt = nullptr;
    if (int code = OpeningSessionCode(g_skfSession, decrypt)) return code;
    ContentKey key;
    // The decoded vector is a temporary that lives until the call returns, which is long enough
    // for the span made from it; the two DecipherWithKey calls below rely on the same.
    if (int code = UnwrapContentKey(g_skfSession, decrypt, frame::FromBase64(keyText.GetString()), key)) return code;
    // Declared after closer and therefore destroyed before it: the key handle goes while the
    // session is still open.
    SkfObject handle;
    if (int code = LoadContentKey(g_skfSession, key, handle)) return code;
    if (int code = DecipherWithKey(handle, key, frame::FromBase64(encSignature.GetString()), signature)) return code;
    // content is filled here, ahead of the verification, so the caller may use it only when the
    // final code is 0.
    if (int code = DecipherWithKey(handle, key, frame::FromBase64(encContent.GetString()), content)) return code;
  }
  // Only the digests the verifier computes.
  if (digestChoice != kGMDigestSm3 && digestChoice != kGMDigestSha1) return err::kVerify;
  BYTE blob[kSm2SignatureBlobSize];
  // The deciphered signature is DER, whereas the verifier takes the fixed-size blob as Base64, so
  // it is decoded here and encoded again below. One that cannot be decoded counts as
  // err::kDecrypt, not as a failed verification.
  if (!FitsInt(signature.size()) || !FitsInt(content.size()) ||
      DecodeGMSM2Signature(signature.data(), static_cast<int>(signature.size()), blob) != 0) {
    return err::kDecrypt;
  }
  return SM2VerifyRawSignBase64(frame::ToBase64(blob, sizeof blob).c_str(), frame::DataOf(content),
                                static_cast<int>(content.size()), certText.GetString(), digestChoice);
}
