// The "&" text envelope: Base64 of the content enciphered under a content
// key, "&", Base64 of the 256-byte cipher blob of that key wrapped for the
// recipient.  The text names no algorithm and no recipient: the reader
// opens it on the session of the recipient's own container.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keys/skf_session.h"
#include "sm2/envelope/content_key.h"
#include "sm2/envelope/message_file.h"

// The characters of the wrapped key's part (Base64 of 256 bytes) ...
inline constexpr size_t kTextEnvelopeKeyChars = 4 * ((SKF_ECC_CIPHER_BUFFER + 2) / 3);
// ... and of the text of a whole file chunk, whose cipher is padded by one
// whole block: the file reader cuts its input into texts of this length.
inline constexpr size_t kTextEnvelopeBlockChars = 4 * ((gm::kMessageFileChunk + 16 + 2) / 3) + 1 + kTextEnvelopeKeyChars;

// The envelope text of data under key (loaded anew on the session's device,
// the key wrapped anew for the recipient).  0, or a code of LoadContentKey,
// EncipherWithKey or WrapContentKey.
int SealTextEnvelope(const SkfSession& session, const ECCPUBLICKEYBLOB& recipient, const ContentKey& key,
                     std::span<const uint8_t> data, std::string& text);

// The content of an envelope text opened on the session's container with
// its private-key decryption export.  0; err::kParam when the text has no
// "&" or begins with one (the key part is all that follows the first), or
// a code of UnwrapContentKey, LoadContentKey or DecipherWithKey.
int OpenTextEnvelope(SkfSession& session, PrvKeyDecrypt_Fn decrypt, std::string_view text,
                     std::vector<uint8_t>& plain);
