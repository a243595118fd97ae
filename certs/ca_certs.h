// Certificates from the other certificate authorities' libraries.
#pragma once

#include <vector>

#include "keysign/records.h"

// Appends one record per certificate that the libraries of g_caDllTable
// give, in row order, the signing certificate before the encryption one.
// Libraries stay loaded; nothing is reported.
void ZEmuCA_GetCertList(std::vector<CertRecord>* out);
