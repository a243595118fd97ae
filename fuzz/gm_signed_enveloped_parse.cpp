// ParseGMSignedAndEnvelopedData on any DER (as Base64 text) never crashes;
// what it reads builds, with a recipient certificate of our own, into a
// message that parses to the same content, key, signer certificate and
// encrypted signature.
#include <cstdlib>

#include "codecs/base64.h"
#include "fuzz/gm_certificate.h"
#include "sm2/gm/gm_signed_data.h"
#include "sm2/gm/gm_signed_enveloped_data.h"

namespace {

struct Parsed {
  CString serial, content, key, cert, signature;
};

GmEnvelopeParse Parse(const char* text, Parsed& p) {
  return ParseGMSignedAndEnvelopedData(text, p.serial, p.content, p.key, p.cert, p.signature);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  CBase64Coder text;
  text.Encode(data, static_cast<DWORD>(size));
  Parsed first;
  if (Parse(text.EncodedText(), first) != GmEnvelopeParse::kOk) return 0;

  CBase64Coder content, key, signer, signature;
  content.Decode(first.content);
  key.Decode(first.key);
  signer.Decode(first.cert);
  signature.Decode(first.signature);
  if (key.DecodedLength() != 256) std::abort();
  // An empty encrypted digest reads, but the builder wants one.
  if (signature.DecodedLength() == 0) return 0;
  const std::vector<unsigned char>& recipient = FuzzCertificate();
  CString message;
  if (BuildGMSignedAndEnvelopedData(signature.DecodedData(), static_cast<int>(signature.DecodedLength()), kGMDigestSm3,
                                    signer.DecodedData(), static_cast<int>(signer.DecodedLength()),
                                    content.DecodedData(), static_cast<int>(content.DecodedLength()), key.DecodedData(),
                                    256, recipient.data(), static_cast<int>(recipient.size()),
                                    message) != GmSignedEnvelopeBuild::kOk) {
    std::abort();
  }
  Parsed again;
  if (Parse(message, again) != GmEnvelopeParse::kOk) std::abort();
  if (again.serial != kFuzzCertificateSerial || again.content != first.content || again.key != first.key ||
      again.cert != first.cert || again.signature != first.signature) {
    std::abort();
  }
  return 0;
}
