// How the GM/T 0010 envelope builders and parsers end: the enveloped data
// and the signed-and-enveloped data share the parser's outcomes; their
// builders number the same steps apart.
#pragma once

// How ParseGMEnvelopedData and ParseGMSignedAndEnvelopedData end.
enum class GmEnvelopeParse {
  kOk = 0,
  kNotMessage = -1,     // the text is not exactly one DER message
  kWrongType = -2,      // its type is another message's
  kNoContent = -3,      // the encrypted content is absent or empty
  kNoRecipient = -4,    // no recipient info
  kNoSigner = -4,       // signed: no signer info
  kBadKey = -5,         // the first recipient's key is no GM_SM2Cipher
  kNoCertificate = -6,  // signed: no carried certificate is the signer's
  kLongSerial = -7,     // a serial number of more than 1023 octets
};

// How BuildGMEnvelopedData ends.
enum class GmEnvelopeBuild {
  kOk = 0,
  kMissingArgument = -1,  // or a blob shorter than 256 bytes, an id of no family
  kNoMessage = -2,        // the message object cannot be made
  kNoRecipient = -3,      // the recipient info cannot be made
  kNoCipher = -4,         // the GM_SM2Cipher cannot be made (CipherLen above 92)
  kFailed = -5,           // a later step (a certificate that does not decode included)
};

// How BuildGMSignedAndEnvelopedData ends.
enum class GmSignedEnvelopeBuild {
  kOk = 0,
  kMissingArgument = -1,  // or a blob shorter than 256 bytes
  kUnknownDigest = -2,
  kNoRecipient = -3,  // the recipient info cannot be made
  kNoCipher = -4,     // the GM_SM2Cipher cannot be made (CipherLen above 92)
  kNoMessage = -5,    // the message object cannot be made
  kFailed = -6,       // a later step (a certificate that does not decode included)
};
