// Object identifiers of the GM/T 0010 messages, made from dotted text and
// compared as dotted text.
#pragma once

#include "platform/openssl/ossl_ptr.h"

namespace gm {

inline constexpr char kOidData[] = "1.2.156.10197.6.1.4.2.1";
inline constexpr char kOidSignedData[] = "1.2.156.10197.6.1.4.2.2";
inline constexpr char kOidSm3[] = "1.2.156.10197.1.401";
inline constexpr char kOidSm2Sign[] = "1.2.156.10197.1.301.1";
inline constexpr char kOidSha1[] = "1.3.14.3.2.26";
inline constexpr char kOidSha256[] = "2.16.840.1.101.3.4.2.1";

// A new object for a dotted identifier (null when it cannot be made).
platform::Asn1ObjPtr MakeObject(const char* dotted);

// True when obj is present and its dotted text is exactly dotted.
bool ObjectIs(const ASN1_OBJECT* obj, const char* dotted);

}  // namespace gm
