// The picture of a GM/T 0031 seal.  Nothing is verified: not the signature,
// the certificates, the dates or the header.
#pragma once

#include <string>

// The Base64 text of the picture data of a seal given as Base64 text of its
// DER form (in whatever image format the seal holds); empty when it does not
// decode as a whole SESeal, trailing bytes included.
std::string SealPictureFromSESeal(const char* sealB64);
