#include "sm2/envelope/text_envelope.h"

#include "frame/error_codes.h"
#include "frame/export_args.h"

static_assert(kTextEnvelopeKeyChars == 344);

int SealTextEnvelope(const SkfSession& session, const ECCPUBLICKEYBLOB& recipient, const ContentKey& key,
                     std::span<const uint8_t> data, std::string& text) {
  std::vector<BYTE> cipher;
  {
    SkfObject handle;
    if (int code = LoadContentKey(session, key, handle)) return code;
    if (int code = EncipherWithKey(handle, key, data, cipher)) return code;
  }
  BYTE blob[SKF_ECC_CIPHER_BUFFER];
  if (int code = WrapContentKey(session, recipient, key, blob)) return code;
  text = frame::ToBase64(cipher.data(), cipher.size());
  text += '&';
  text += frame::ToBase64(blob, sizeof blob);
  return 0;
}

int OpenTextEnvelope(SkfSession& session, PrvKeyDecrypt_Fn decrypt, std::string_view text,
                     std::vector<uint8_t>& plain) {
  const size_t amp = text.find('&');
  if (amp == std::string_view::npos || amp == 0) return err::kParam;
  const auto bytesOf = [](std::string_view part) {
    return frame::FromBase64({reinterpret_cast<const uint8_t*>(part.data()), part.size()});
  };
  ContentKey key;
  if (int code = UnwrapContentKey(session, decrypt, bytesOf(text.substr(amp + 1)), key)) return code;
  SkfObject handle;
  if (int code = LoadContentKey(session, key, handle)) return code;
  return DecipherWithKey(handle, key, bytesOf(text.substr(0, amp)), plain);
}
