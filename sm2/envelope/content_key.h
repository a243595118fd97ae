// The content-key scheme of the "&" text envelope and of the signed and
// enveloped messages: a random 16-byte key drawn on the session's device,
// loaded there as an SM1 key in ECB mode (the same bytes serve as its IV),
// the content enciphered with it, the key wrapped for the recipient's SM2
// public key; opened by the session container's private-key decryption
// export and deciphered on the device.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "keys/skf_session.h"

inline constexpr size_t kContentKeySize = 16;

// The key bytes, wiped when the object goes.
struct ContentKey {
  ContentKey() = default;
  ~ContentKey();
  ContentKey(const ContentKey&) = delete;
  ContentKey& operator=(const ContentKey&) = delete;

  BYTE bytes[kContentKeySize] = {};
};

// 0 when the session can make envelopes: a device (else
// err::kOpenContainer) of a library that exports every function the
// sealing steps call (else err::kInitGmLibrary).
int SealingSessionCode(const SkfSession& session);

// 0 with decrypt set when the session can open envelopes: a device and a
// container (else err::kOpenContainer), the deciphering functions (else
// err::kInitGmLibrary) and the private-key decryption export of the name
// the session was opened with (else err::kNoPrvKeyDecrypt).
int OpeningSessionCode(const SkfSession& session, PrvKeyDecrypt_Fn& decrypt);

// A new random key from the session's device: 0 or err::kGenRandom.
int DrawContentKey(const SkfSession& session, ContentKey& key);

// The key loaded on the session's device as an SM1 ECB key: 0 with handle
// set, or err::kSetSessionKey.
int LoadContentKey(const SkfSession& session, const ContentKey& key, SkfObject& handle);

// One text enciphered under a loaded key (its own SKF_EncryptInit), padded
// by the key: 0, err::kEncryptInit or err::kEncrypt.
int EncipherWithKey(const SkfObject& handle, const ContentKey& key, std::span<const uint8_t> data,
                    std::vector<BYTE>& cipher);

// The key wrapped for a recipient by the session's device into a zeroed
// 256-byte cipher blob: 0 or err::kEnvelope.
int WrapContentKey(const SkfSession& session, const ECCPUBLICKEYBLOB& recipient, const ContentKey& key,
                   BYTE blob[SKF_ECC_CIPHER_BUFFER]);

// The key of a wrapped-key blob, unwrapped by the session container's
// private-key decryption export; a refusal asks for the PIN once and tries
// again.  The blob must hold the 16-byte cipher of a key (CipherLen 16,
// every cipher byte present, at most 256 bytes), else err::kParam before
// the key library sees it.  0, err::kParam or err::kOpenEnvelope.
int UnwrapContentKey(SkfSession& session, PrvKeyDecrypt_Fn decrypt, std::span<const uint8_t> wrapped,
                     ContentKey& key);

// One text deciphered under a loaded key (its own SKF_DecryptInit): 0,
// err::kDecryptInit or err::kDecrypt.
int DecipherWithKey(const SkfObject& handle, const ContentKey& key, std::span<const uint8_t> cipher,
                    std::vector<BYTE>& plain);
