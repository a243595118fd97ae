// GetMD5Base64: the MD5 digest of Base64 data, as Base64.  It never touches
// the last-error code.
#include "codecs/base64.h"
#include "codecs/md5.h"
#include "frame/export_guard.h"
#include "keysign.h"

extern "C" KEYSIGN_API void GetMD5Base64(const char* dataB64, CString& out) {
  frame::GuardedOwnResult(0, [&] {
    CBase64Coder data;
    data.Decode(dataB64);
    BYTE digest[16];
    Md5Digest(digest, data.DecodedData(), data.DecodedLength());
    CBase64Coder text;
    text.Encode(digest, sizeof digest);
    out = text.EncodedText();
    return 0;
  });
}
