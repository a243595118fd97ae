// An RSA key and its self-signed certificate, fixed so that the seeds made
// for them (envelopes to the certificate) open in every run.
#pragma once

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <vector>

#include "platform/openssl/ossl_ptr.h"

inline constexpr char kFuzzRsaKeyPem[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIICdgIBADANBgkqhkiG9w0BAQEFAASCAmAwggJcAgEAAoGBALhnhdEfAzvrcJ50\n"
    "QUNQq3qf1dLJIb7keGFaB6RTdqhvcK5Okd6U+JoV930vVe+x5856JrDDZPVWXpWe\n"
    "mnJFzgeED1j6+O2kv20+rS87qvjNJ3QYjhK1XYbt90rgdr3BcOnvB2JBUS/yim/F\n"
    "sYYwseasso2GgWXgrLmjqC7eRQe/AgMBAAECgYBBnRxBP46wCGMnDmiWYiLR3AOC\n"
    "H+zw9mxa/2TOtJ/46MYoT26Zy1n1wbExCuHCCwRXNKGFrdDDdvrqs+dyl6Hp8gKD\n"
    "iB+033zGb85//+Wm5Bt7mC/EqCiaOC3w2HG46Kp7zHvnPxbT/PPkz6lCuW7R4wuE\n"
    "8b0vWFYD/HeFoxsgiQJBAOAjFV45VxCL8nfIFEKgc76tEDPFk3xUlUKDn85C19T6\n"
    "MEMU84Y60Lo5NLescUVBvqB9+w+XyK2LmGiOv/v94Y0CQQDSnneClbTdlUNUrcFr\n"
    "ZMBt3QKp5G1Z48dcvJAjLgKM7WqKlm1sq2OJbOMlfYp9ALEI6E6PyaULHCoE4jCZ\n"
    "C417AkBgCmhzkXpfGrhw3wjfa8Vs5NdWd8i0s8GpWKE3TqkRF4tqkyWuVLFvumd+\n"
    "dKOsm3lFZ/YWPmG9C13pH5HgNm9ZAkEAp99+yiqg+mxaOkgz/nFTnz2lPdy//AG9\n"
    "iYESMbgeeE1TuhqkJRWGRKbxdZRWqcO/V6Yx2BGU5wIPy8yth47ZuQJALm2ttMhl\n"
    "k0SL7gEgqmc3b4rnumMmLhDsn7KyvlDyqYWt1a6q/hXZ9uJHTaMSwFlc0HuCrFas\n"
    "PP7YLIrdcF7pjw==\n"
    "-----END PRIVATE KEY-----\n"
    ;

inline constexpr char kFuzzRsaCertPem[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIICIDCCAYmgAwIBAgICWhcwDQYJKoZIhvcNAQELBQAwKjERMA8GA1UEAwwIZnV6\n"
    "eiByc2ExFTATBgNVBAoMDGtleXNpZ24gZnV6ejAgFw0yNzAxMDMyMDQ3MzdaGA8y\n"
    "MTI2MTIxMDIwNDczN1owKjERMA8GA1UEAwwIZnV6eiByc2ExFTATBgNVBAoMDGtl\n"
    "eXNpZ24gZnV6ejCBnzANBgkqhkiG9w0BAQEFAAOBjQAwgYkCgYEAuGeF0R8DO+tw\n"
    "nnRBQ1Crep/V0skhvuR4YVoHpFN2qG9wrk6R3pT4mhX3fS9V77HnznomsMNk9VZe\n"
    "lZ6ackXOB4QPWPr47aS/bT6tLzuq+M0ndBiOErVdhu33SuB2vcFw6e8HYkFRL/KK\n"
    "b8WxhjCx5qyyjYaBZeCsuaOoLt5FB78CAwEAAaNTMFEwHQYDVR0OBBYEFK1o16Vo\n"
    "I+Q2SCxAE4E29gh0szOSMB8GA1UdIwQYMBaAFK1o16VoI+Q2SCxAE4E29gh0szOS\n"
    "MA8GA1UdEwEB/wQFMAMBAf8wDQYJKoZIhvcNAQELBQADgYEAt9RVFXr+F6ULNaMf\n"
    "H+WhNTZZU9yatCgx5KnC/LWIOjFc87qvko4vDb2DqbQFcAuO9NqN8URfQP/3KOQw\n"
    "2FX4dmpAEef/wwQpJV2KLV+5DWyujFU5gEeMdXeHWSSLlxSrTuiAS4mWY1Rpp8lU\n"
    "fNUQCIKZZxAH4MVoCzHHaaMv9rI=\n"
    "-----END CERTIFICATE-----\n"
    ;

// An object read once from PEM text by the reader given.
template <typename Ptr, auto read>
const Ptr& FromPem(const char* pem) {
  static const Ptr object = [pem] {
    platform::BioPtr bio(BIO_new_mem_buf(pem, -1));
    Ptr made(read(bio.get(), nullptr, nullptr, nullptr));
    if (!made) std::abort();
    return made;
  }();
  return object;
}

inline EVP_PKEY* FuzzRsaKey() { return FromPem<platform::PkeyPtr, PEM_read_bio_PrivateKey>(kFuzzRsaKeyPem).get(); }

inline X509* FuzzRsaCert() { return FromPem<platform::X509Ptr, PEM_read_bio_X509>(kFuzzRsaCertPem).get(); }

// The certificate's DER.
inline const std::vector<unsigned char>& FuzzRsaCertDer() {
  static const std::vector<unsigned char> der = [] {
    unsigned char* p = nullptr;
    const int n = i2d_X509(FuzzRsaCert(), &p);
    if (n <= 0) std::abort();
    std::vector<unsigned char> out(p, p + n);
    OPENSSL_free(p);
    return out;
  }();
  return der;
}
