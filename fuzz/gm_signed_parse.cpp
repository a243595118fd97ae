// ParseGMSignedData on any DER (as Base64 text), attached and detached,
// never crashes; an attached message it reads builds again from its parts
// into one that parses to the same certificate, content, signature and
// digest choice.  The detached reading gives the same parts, no content.
#include <cstdlib>

#include "codecs/base64.h"
#include "sm2/gm/gm_signed_data.h"

namespace {

struct Parsed {
  CString cert, content, signature;
  int digest = 0;
};

GmParse Parse(const char* text, BYTE detached, Parsed& p) {
  return ParseGMSignedData(text, detached, p.cert, p.content, p.signature, &p.digest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  CBase64Coder text;
  text.Encode(data, static_cast<DWORD>(size));
  Parsed attached, detached;
  const GmParse first = Parse(text.EncodedText(), 0, attached);
  const GmParse apart = Parse(text.EncodedText(), 1, detached);
  if (apart == GmParse::kOk) {
    if (!detached.content.IsEmpty()) std::abort();
    if (first == GmParse::kOk && (detached.cert != attached.cert || detached.signature != attached.signature ||
                                  detached.digest != attached.digest)) {
      std::abort();
    }
  }
  if (first != GmParse::kOk) return 0;
  if (apart != GmParse::kOk) std::abort();

  CBase64Coder content, cert, signature;
  content.Decode(attached.content);
  cert.Decode(attached.cert);
  signature.Decode(attached.signature);
  if (signature.DecodedLength() != 128 || content.DecodedLength() > size || cert.DecodedLength() > size) std::abort();
  // The builder wants some content and a digest it names.
  if (content.DecodedLength() == 0 || attached.digest == kGMDigestOther) return 0;
  CString message;
  if (BuildGMSignedData(content.DecodedData(), static_cast<int>(content.DecodedLength()), 0, attached.digest,
                        cert.DecodedData(), static_cast<int>(cert.DecodedLength()), signature.DecodedData(),
                        static_cast<int>(signature.DecodedLength()), message) != GmBuild::kOk) {
    std::abort();
  }
  Parsed again;
  if (Parse(message, 0, again) != GmParse::kOk || again.cert != attached.cert || again.content != attached.content ||
      again.signature != attached.signature || again.digest != attached.digest) {
    std::abort();
  }
  return 0;
}
