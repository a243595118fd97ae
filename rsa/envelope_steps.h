// The message steps of the envelope exports, text and chunked forms alike,
// with their codes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/cryptoapi/crypt_cert.h"
#include "rsa/my_store.h"

namespace rsa {

// A context of a Base64 certificate; err::kFromBase64 when it is none.
int RecipientOf(const std::string& certB64, platform::CertContextPtr& cert);

// EnvelopedData (err::kBufferLength, err::kNoMemory, err::kEnvelope).
int Envelope(PCCERT_CONTEXT recipient, std::span<const uint8_t> content, std::vector<uint8_t>& message);
// SignedData enveloped (err::kBufferLength, err::kNoMemory, err::kSignAndEncrypt).
int SignAndEnvelope(PCCERT_CONTEXT signer, PCCERT_CONTEXT recipient, std::span<const uint8_t> content,
                    std::vector<uint8_t>& message);
// Opening with the keys of store (err::kBufferLength, err::kNoMemory, err::kOpenEnvelope).
int OpenEnvelope(HCERTSTORE store, std::span<const uint8_t> message, std::vector<uint8_t>& content);
// Opening and verifying (err::kBufferLength, err::kNoMemory, err::kVerifySignedEnvelope).
int OpenSignedEnvelope(HCERTSTORE store, std::span<const uint8_t> message, std::vector<uint8_t>& content);

}  // namespace rsa
