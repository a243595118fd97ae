// The outside seal-picture library QOVA_GMSEAL_DLL.dll: the seal picture
// that belongs to a certificate, asked by its serial number.
#pragma once

#include <optional>
#include <string>

#include "platform/win32/CString.h"

// ReadSealPicBase64FromKeyByCertSN (serial, reply): 0 when the reply holds
// JSON text with the string member "picdata".
using ReadSealPicBase64FromKeyByCertSNFn = int (*)(const char* certSN, CString* reply);

// The library loaded and freed again for one question.  nullopt when it
// does not load, lacks the function, or answers other than 0; otherwise
// the text of "picdata" with its escapes as written, "" when the reply is
// not an object with that string member.
std::optional<std::string> SealPictureFromLibrary(const std::string& certSN);

// The text of "picdata" of a reply, escapes as written; "" when the reply is
// not an object with that string member.
std::string PicdataOfReply(const CString& reply);
