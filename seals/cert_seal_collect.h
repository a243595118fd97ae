// The records of the certificate-and-seal list that one key maker's SKF
// library gives: one walk over its devices, applications and containers,
// every handle closed and the library freed before the call returns.
#pragma once

#include <string>
#include <vector>

#include "seals/cert_seal_record.h"

// Appends a record for the signing certificate of every container that is
// not RSA, with the seal-picture library's picture in strSealimage.
void CollectCertSealRecords(const std::string& dllName, std::vector<CertSealRecord>& out);

// Appends a record for the signing certificate of every container, RSA
// included.  With readSeals, each record's seal list holds the pictures of
// the device's GM/T 0031 seal files (read once a device), or else the
// seal-picture library's picture when it answers.
void CollectCertSealRecordsWithGmSeals(const std::string& dllName, std::vector<CertSealRecord>& out, int readSeals);
