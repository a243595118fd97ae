// Object identifiers of the GM/T 0010 messages (codecs/gm_oids.h), made
// from dotted text and compared as dotted text.
#pragma once

#include "codecs/gm_oids.h"
#include "platform/openssl/ossl_ptr.h"

namespace gm {

// A new object for a dotted identifier (null when it cannot be made).
platform::Asn1ObjPtr MakeObject(const char* dotted);

// Replaces *slot with a new object for a dotted identifier; false (and
// *slot kept) when it cannot be made.
bool SetObject(ASN1_OBJECT** slot, const char* dotted);

// True when obj is present and its dotted text is exactly dotted.
bool ObjectIs(const ASN1_OBJECT* obj, const char* dotted);

}  // namespace gm
