// One certificate of the certificate-and-seal list, with its place on a key
// and its seal pictures.
#pragma once

#include <string>
#include <vector>

struct CertSealRecord {
  std::string strDevDLLname;  // the device table's text, escapes as written
  std::string strDevname;
  std::string strDevAppname;
  std::string strDevConname;
  std::string strCertDN;
  std::string strCertSN;   // lower-case hexadecimal
  std::string strCertAlg;  // "SM2" or "RSA"
  std::string CertType;    // always "2"
  std::string strDevKeyID;  // the device serial, or ""
  std::string strCertBase64;
  std::string strSealimage;  // the seal-picture library's "picdata", escapes as written
  // The pictures of the GM/T 0031 list (escapes as written when a picture
  // came from the seal-picture library; Base64 needs none).
  std::vector<std::string> seals;
};
