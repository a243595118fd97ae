/*
 * Decodes the Base64 text to DER, parses it as an SESeal and encodes the picture bytes as Base64
 * again.
 */
#include "seals/gm_seal_picture.h"

#include "codecs/base64.h"
#include "seals/gm_seal_asn1.h"

std::string SealPictureFromSESeal(const char* sealB64) {
  CBase64Coder coder;
  coder.Decode(sealB64 ? sealB64 : "");
  const unsigned char* p = coder.DecodedData();
  const long len = static_cast<long>(coder.DecodedLength());
  SESealPtr seal(d2i_SESeal(nullptr, &p, len));
  // The decoder has moved p, so 298 bytes used out of 300 give an empty result.
  if (!seal || p != coder.DecodedData() + len) return {};
  const ASN1_OCTET_STRING* data = seal->esealInfo->pictrue->data;
  CBase64Coder picture;
  picture.Encode(ASN1_STRING_get0_data(data), static_cast<DWORD>(ASN1_STRING_length(data)));
  return std::string(picture.EncodedText(), picture.EncodedLength());
}
