// The certificate-and-seal list as JSON text, on one line as Json writes it.
// Texts read from certificates and keys are escaped; the library name and
// the pictures came from JSON and are written as they were read.
#pragma once

#include <string>
#include <vector>

#include "seals/cert_seal_record.h"

// { "CertAndSeallist": [ { eleven string members }, ... ] }
std::string CertSealListToJson(const std::vector<CertSealRecord>& list);
// The same with "strSealimage" an array of
// { "sealBase64": picture, "sealName": "QOVASeal<index>" }.
std::string CertSealListToJsonWithSeals(const std::vector<CertSealRecord>& list);
