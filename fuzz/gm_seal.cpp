// Any bytes as the DER of a GM/T 0031 seal: decoding stays inside the input
// and frees all it made; a seal that decodes is encoded again with the same
// templates and gives the same picture; SealPictureFromSESeal gives that
// picture for a whole seal only.
#include <openssl/asn1.h>
#include <openssl/crypto.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "codecs/base64.h"
#include "seals/gm_seal_asn1.h"
#include "seals/gm_seal_picture.h"

namespace {

std::string Base64(const unsigned char* data, size_t n) {
  CBase64Coder coder;
  coder.Encode(data, static_cast<DWORD>(n));
  return std::string(coder.EncodedText(), coder.EncodedLength());
}

std::string PictureB64(const SESeal* seal) {
  const ASN1_OCTET_STRING* data = seal->esealInfo->pictrue->data;
  return Base64(ASN1_STRING_get0_data(data), static_cast<size_t>(ASN1_STRING_length(data)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const unsigned char* p = data;
  SESealPtr seal(d2i_SESeal(nullptr, &p, static_cast<long>(size)));
  const std::string picture = SealPictureFromSESeal(Base64(data, size).c_str());
  if (!seal) {
    if (!picture.empty()) std::abort();
    return 0;
  }
  if (p < data || p > data + size) std::abort();
  const std::string expected = PictureB64(seal.get());
  if (picture != (p == data + size ? expected : std::string())) std::abort();

  unsigned char* der = nullptr;
  const int n = ASN1_item_i2d(reinterpret_cast<ASN1_VALUE*>(seal.get()), &der, ASN1_ITEM_rptr(SESeal));
  if (n <= 0) std::abort();
  const unsigned char* q = der;
  SESealPtr again(d2i_SESeal(nullptr, &q, n));
  if (!again || q != der + n || PictureB64(again.get()) != expected) std::abort();
  if (SealPictureFromSESeal(Base64(der, static_cast<size_t>(n)).c_str()) != expected) std::abort();
  OPENSSL_free(der);
  return 0;
}
