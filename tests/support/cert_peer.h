// The openssl tool's view of a DER certificate file, in this system's forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The subject or issuer ("subject", "issuer") as this system's DN text:
// RDNs last first, the first attribute of each, with this system's prefixes.
std::string PeerDnText(const std::string& derFile, const char* which, bool issuer);

// A validity bound ("startdate", "enddate") in Asia/Shanghai time, written
// by the date tool in dateFormat (a "+..." format of date(1)).
std::string PeerLocalTime(const std::string& derFile, const char* which, const std::string& dateFormat);

// One line that the openssl tool prints for the certificate with the
// options given ("-serial", "-email", "-ext nsComment", ...), without its
// line break; the whole output when it has several lines.
std::string PeerX509(const std::string& derFile, const std::string& options);

// The serial of a DER certificate as this system writes it, from the tool's
// "-serial": lower-case hexadecimal of the INTEGER's content octets, with
// the 00 that the tool leaves out ahead of a first byte from 0x80 up.
std::string PeerSerialHex(const std::vector<uint8_t>& der);

}  // namespace testsupport
