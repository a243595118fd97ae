// The steps of keysign demo after the signatures, each printing one line
// of what it did and what an independent program confirmed.  Each returns
// false when its step failed.
#pragma once

#include <string>

#include "keysign.h"
#include "platform/os/secret_text.h"
#include "tools/keysign/sm2_signing.h"

namespace cli {

// An attached GM/T 0010 signed-data message of request's text made on the
// key and checked by the library; its DER read by openssl asn1parse.
bool DemoSignedMessage(const std::string& home, SignRequest& request);

// A text enveloped to the demo user's encryption certificate and opened
// on the demo token; the envelope's DER read by openssl asn1parse.
bool DemoEnvelope(const std::string& home, const SecretText& pin);

// The demo seal picture written onto the demo token (QJ_WritePic) and read
// back from it; the BMP file checked by file.
bool DemoSealOnKey(const std::string& home);

// The round seal of the demo organisation as a PNG file in home (MakeSeal),
// checked by file, and handed to the seal-picture library as the picture of
// the signing certificate rec.
bool DemoRoundSeal(const std::string& home, CertRecord& rec);

// The certificates and seals of the attached keys (GetCertAndSeallist),
// one line each; the JSON text read by python3.
bool DemoCertAndSealList(const std::string& home);

}  // namespace cli
