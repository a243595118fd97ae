// The candidates of certificate choice: the certificates of every key that
// the device table's key libraries see, and the "Microsoft" certificates of
// the current user's "MY" store.
#pragma once

#include <string>
#include <vector>

#include "frame/export_args.h"
#include "keysign/records.h"

// Appends the certificates of every present key of one SKF library (device,
// application, container order; per container the signature certificate
// before the encryption one), each under providerName.  0 after a walk
// (also an empty one or a library that lacks a function); -1 when the
// library does not load or lists no present device.  The library stays
// loaded for the life of the process.
int EnumSkfCerts(const std::string& providerName, const std::string& libraryFileName, std::vector<CertRecord>* out);

// Appends the certificates of "MY" whose key provider name contains
// "Microsoft", in store order; 0, or err::kOpenStore when the store does not
// open.
int EnumMyStoreCerts(std::vector<CertRecord>* out);

// EnumSkfCerts for every row of the device table, then EnumMyStoreCerts,
// whose failure is left; the number of records in out afterwards.
int EnumAllCerts(std::vector<CertRecord>* out, frame::LeftCode& left);
