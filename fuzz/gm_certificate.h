// A self-signed SM2 certificate made once, for the GM/T 0010 targets that
// build messages again from what they parsed.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <vector>

inline const std::vector<unsigned char>& FuzzCertificate() {
  static const std::vector<unsigned char> der = [] {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2");
    X509* cert = X509_new();
    if (!key || !cert) std::abort();
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("fuzz"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 0x8123);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    if (X509_sign(cert, key, EVP_sm3()) <= 0) std::abort();
    unsigned char* p = nullptr;
    const int n = i2d_X509(cert, &p);
    if (n <= 0) std::abort();
    std::vector<unsigned char> out(p, p + n);
    OPENSSL_free(p);
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
  }();
  return der;
}

// The serial text that the parsers give for it.
inline constexpr char kFuzzCertificateSerial[] = "008123";
