// SM2 verification of a raw signature blob on a key: a short session of its
// own (library, first device, first application) on the first key library
// of the device table that sees a key, beside the process-wide SkfSession,
// which it never touches.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The data and the signature text, asked for once the device digest has
// been started; 0, or the code of the failure.
using DeviceVerifyInput = std::function<int(std::vector<uint8_t>& data, std::string& signatureB64)>;

// The device digests the data (SM3 with the certificate's key and the
// default user ID, or SHA-1 by Sm2DigestIsSha1) and verifies the signature
// with the certificate's key; a refusal asks for the user PIN once and
// verifies again.  0, or the code of the failure (err::kVerify for a
// signature the key refuses); with no library that sees a key, noKeyCode.
// The current decryption function name is left as it was.
int VerifySignatureOnKey(const char* certB64, int noKeyCode, const DeviceVerifyInput& input);
