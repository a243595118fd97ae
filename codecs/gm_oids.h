// Object identifiers of the GM standards, as dotted text.
#pragma once

namespace gm_oid {

inline constexpr char kSm3WithSm2[] = "1.2.156.10197.1.501";  // SM2 signature over an SM3 digest

}  // namespace gm_oid
