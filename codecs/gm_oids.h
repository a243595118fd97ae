// The object identifiers of the GM standards that keysign reads and writes,
// as dotted text (libcrypto objects are made from it and compared as it),
// and the default user ID of GM/T 0009.
#pragma once

#include <cstddef>

namespace gm {

inline constexpr char kOidSm2WithSm3[] = "1.2.156.10197.1.501";  // certificate signatures
inline constexpr char kOidSm2Sign[] = "1.2.156.10197.1.301.1";
// The key algorithms of SM2 certificates: the EC public key (with the SM2
// curve) and the SM2 key itself.
inline constexpr char kOidEcPublicKey[] = "1.2.840.10045.2.1";
inline constexpr char kOidSm2Key[] = "1.2.156.10197.1.301";
inline constexpr char kOidSm3[] = "1.2.156.10197.1.401";
// GM/T 0010 content types.
inline constexpr char kOidData[] = "1.2.156.10197.6.1.4.2.1";
inline constexpr char kOidSignedData[] = "1.2.156.10197.6.1.4.2.2";
inline constexpr char kOidEnvelopedData[] = "1.2.156.10197.6.1.4.2.3";
inline constexpr char kOidSignedEnvelopedData[] = "1.2.156.10197.6.1.4.2.4";
inline constexpr char kOidEncryptedData[] = "1.2.156.10197.6.1.4.2.5";
// SM2 encryption, the key encryption of a GM/T 0010 recipient.
inline constexpr char kOidSm2Encrypt[] = "1.2.156.10197.1.301.3";
// The block cipher families of GM/T 0010 encrypted content.
inline constexpr char kOidSm1[] = "1.2.156.10197.1.102";
inline constexpr char kOidSsf33[] = "1.2.156.10197.1.103";
inline constexpr char kOidSm4[] = "1.2.156.10197.1.104";
// The other digests a GM/T 0010 signer may declare.
inline constexpr char kOidSha1[] = "1.3.14.3.2.26";
inline constexpr char kOidSha256[] = "2.16.840.1.101.3.4.2.1";

// The user ID of the SM2 user digest Z when the signer names none; used
// without a terminator.
inline constexpr char kSm2DefaultUserId[] = "1234567812345678";
inline constexpr size_t kSm2DefaultUserIdLength = sizeof kSm2DefaultUserId - 1;

}  // namespace gm
