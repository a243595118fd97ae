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

// A context of a Base64 certificate; -10101009 when it is none.
int RecipientOf(const std::string& certB64, platform::CertContextPtr& cert);

// EnvelopedData (-10101003, -10101002, -10101021).
int Envelope(PCCERT_CONTEXT recipient, std::span<const uint8_t> content, std::vector<uint8_t>& message);
// SignedData enveloped (-10101003, -10101002, -10101023).
int SignAndEnvelope(PCCERT_CONTEXT signer, PCCERT_CONTEXT recipient, std::span<const uint8_t> content,
                    std::vector<uint8_t>& message);
// Opening with the keys of store (-10101003, -10101002, -10101022).
int OpenEnvelope(HCERTSTORE store, std::span<const uint8_t> message, std::vector<uint8_t>& content);
// Opening and verifying (-10101003, -10101002, -10101024).
int OpenSignedEnvelope(HCERTSTORE store, std::span<const uint8_t> message, std::vector<uint8_t>& content);

}  // namespace rsa
