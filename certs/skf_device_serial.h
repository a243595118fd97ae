// The serial number of the key device that holds a certificate.
#pragma once

#include "frame/export_args.h"
#include "platform/win32/CString.h"

// Searches the first application of every present device of the key
// library for the provider name (the device table's choice) for a
// container whose signature or encryption certificate has that serial
// number (upper-case hexadecimal); the SerialNumber of the last device that
// holds one, or "".  No library for the provider leaves
// err::kInitGmLibrary, a certificate that does not decode the code of
// CertSerialFromBase64.  The library stays loaded.
CString SkfDeviceSerialForCert(CString providerName, CString serialHex, frame::LeftCode& left);
