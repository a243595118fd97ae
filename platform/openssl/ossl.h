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

#include "platform/openssl/ossl_ptr.h"

namespace platform {

using BioPtr = OsslPtr<BIO, BIO_free_all>;
using PkeyPtr = OsslPtr<EVP_PKEY, EVP_PKEY_free>;
using PkeyCtxPtr = OsslPtr<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using MdCtxPtr = OsslPtr<EVP_MD_CTX, EVP_MD_CTX_free>;
using CipherPtr = OsslPtr<EVP_CIPHER, EVP_CIPHER_free>;
using X509Ptr = OsslPtr<X509, X509_free>;
using Pkcs7Ptr = OsslPtr<PKCS7, PKCS7_free>;
using Asn1ObjPtr = OsslPtr<ASN1_OBJECT, ASN1_OBJECT_free>;

// Dotted text of an OID; nullopt when it cannot be written.
std::optional<std::string> OidText(const ASN1_OBJECT* obj);

// DER of a PKCS #7 ContentInfo.
std::optional<std::vector<uint8_t>> Pkcs7Der(PKCS7* p7);

}  // namespace platform
