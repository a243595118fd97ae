// Owners for the libcrypto objects of the SM2 code.
#pragma once

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include "platform/openssl/ossl_ptr.h"

namespace sm2 {

using platform::OsslPtr;

using BnPtr = OsslPtr<BIGNUM, BN_free>;
using BnCtxPtr = OsslPtr<BN_CTX, BN_CTX_free>;
using EcGroupPtr = OsslPtr<EC_GROUP, EC_GROUP_free>;
using EcPointPtr = OsslPtr<EC_POINT, EC_POINT_free>;
using X509Ptr = OsslPtr<X509, X509_free>;
using AlgorPtr = OsslPtr<X509_ALGOR, X509_ALGOR_free>;
using SignerInfoPtr = OsslPtr<PKCS7_SIGNER_INFO, PKCS7_SIGNER_INFO_free>;

}  // namespace sm2
