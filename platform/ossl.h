// OpenSSL objects of the platform layer: owning pointers, OID text, DER.
#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

template <typename T, void (*Free)(T*)>
struct OsslFree {
  void operator()(T* p) const { Free(p); }
};

using BioPtr = std::unique_ptr<BIO, OsslFree<BIO, BIO_free_all>>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, OsslFree<EVP_PKEY, EVP_PKEY_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, OsslFree<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, OsslFree<EVP_MD_CTX, EVP_MD_CTX_free>>;
using CipherPtr = std::unique_ptr<EVP_CIPHER, OsslFree<EVP_CIPHER, EVP_CIPHER_free>>;
using X509Ptr = std::unique_ptr<X509, OsslFree<X509, X509_free>>;
using Pkcs7Ptr = std::unique_ptr<PKCS7, OsslFree<PKCS7, PKCS7_free>>;
using Asn1ObjPtr = std::unique_ptr<ASN1_OBJECT, OsslFree<ASN1_OBJECT, ASN1_OBJECT_free>>;

// Dotted text of an OID; nullopt when it cannot be written.
std::optional<std::string> OidText(const ASN1_OBJECT* obj);

// DER of a PKCS #7 ContentInfo.
std::optional<std::vector<uint8_t>> Pkcs7Der(PKCS7* p7);

}  // namespace platform
