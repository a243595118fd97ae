// Signing with SM2 on a key through the exports, shared by "keysign sm2" and
// "keysign demo", and the check of a signature with OpenSSL's SM2.
#pragma once

#include <optional>
#include <string>

#include "keysign.h"
#include "platform/os/secret_text.h"

namespace cli {

struct SignRequest {
  std::string dn;                 // "" : rec is used as filled
  CertRecord rec{};
  std::optional<SecretText> pin;  // verified when opening; else asked for by the key's prompt
  std::string text;               // signed when file is empty
  std::string file;
  bool der = false;               // GM_SM2Signature instead of the 128-byte blob
  bool message = false;           // a GM/T 0010 signed-data message instead of a signature
  bool detached = false;          // ... without the data inside
  std::string outFile;
};

// Opens the session, signs and closes it.  0 with the Base64 signature (""
// when it went to outFile); otherwise prints the library's error, returns 1.
int SignOnKey(SignRequest& request, std::string& signatureB64);

// Prints the outcome of a message check and the signer; with rc not 0,
// the library's error (returns 1).
int ReportMessageCheck(int rc, const CertRecord& signer);

// Checks a GM/T 0010 message (detached over text when detached is set), and
// prints its signer.  0, or prints the library's error and returns 1.
int VerifyMessage(const std::string& messageB64, bool detached, const std::string& text);

// The first line of a PIN file; false (with a message) when it cannot be read.
bool ReadPinFile(const std::string& path, SecretText& pin);

// OpenSSL's DER SM2 signature of a 128-byte signature blob (r and s
// right-aligned in its two halves); "" when it is no blob.
std::string OpensslDerOfBlob(const std::string& blob);

// OpenSSL's verdict on a DER SM2 signature (default user ID) of data by the
// key of a Base64 certificate.
bool OpensslVerifiesSm2(const std::string& certB64, const std::string& data, const std::string& derSignature);

}  // namespace cli
