// ParseGMEnvelopedData on any DER (as Base64 text) never crashes; what it
// reads builds, with a certificate of our own, into a message that parses
// to the same content, key, algorithm and parameter record.
#include <cstdlib>
#include <cstring>

#include "codecs/base64.h"
#include "fuzz/gm_certificate.h"
#include "sm2/gm/gm_enveloped_data.h"

namespace {

struct Parsed {
  CString serial, content, key;
  ULONG algId = 0;
  BYTE param[kGMCipherParamSize] = {};
};

GmEnvelopeParse Parse(const char* text, Parsed& p) {
  return ParseGMEnvelopedData(text, p.serial, p.content, p.key, &p.algId, p.param);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  CBase64Coder text;
  text.Encode(data, static_cast<DWORD>(size));
  Parsed first;
  if (Parse(text.EncodedText(), first) != GmEnvelopeParse::kOk || first.algId == 1) return 0;

  CBase64Coder content, key;
  content.Decode(first.content);
  key.Decode(first.key);
  if (key.DecodedLength() != 256) std::abort();
  const std::vector<unsigned char>& cert = FuzzCertificate();
  CString message;
  if (BuildGMEnvelopedData(first.algId, first.param, key.DecodedData(), 256, cert.data(), static_cast<int>(cert.size()),
                           content.DecodedData(), static_cast<int>(content.DecodedLength()),
                           message) != GmEnvelopeBuild::kOk) {
    std::abort();
  }
  Parsed again;
  if (Parse(message, again) != GmEnvelopeParse::kOk) std::abort();
  if (again.serial != kFuzzCertificateSerial || again.content != first.content || again.key != first.key ||
      again.algId != first.algId || std::memcmp(again.param, first.param, sizeof first.param) != 0) {
    std::abort();
  }
  return 0;
}
