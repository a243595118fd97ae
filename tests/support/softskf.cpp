#include "support/softskf.h"

#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "frame/export_args.h"
#include "keys/public_key_blob.h"
#include "support/sm2_keys.h"

namespace testsupport {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

std::string BioText(BIO* bio) {
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<size_t>(n));
  BIO_free(bio);
  return text;
}

Bytes IntegerDer(const uint8_t* value32) {
  BIGNUM* bn = BN_bin2bn(value32, 32, nullptr);
  ASN1_INTEGER* integer = BN_to_ASN1_INTEGER(bn, nullptr);
  unsigned char* der = nullptr;
  int n = i2d_ASN1_INTEGER(integer, &der);
  Bytes out(der, der + n);
  OPENSSL_free(der);
  ASN1_INTEGER_free(integer);
  BN_free(bn);
  return out;
}

Bytes OctetsDer(const uint8_t* value, size_t length) {
  ASN1_OCTET_STRING* octets = ASN1_OCTET_STRING_new();
  ASN1_OCTET_STRING_set(octets, value, static_cast<int>(length));
  unsigned char* der = nullptr;
  int n = i2d_ASN1_OCTET_STRING(octets, &der);
  Bytes out(der, der + n);
  OPENSSL_free(der);
  ASN1_OCTET_STRING_free(octets);
  return out;
}

// A SEQUENCE around content shorter than 256 bytes.
Bytes SequenceDer(const Bytes& body) {
  Bytes out{0x30};
  if (body.size() >= 128) out.push_back(0x81);
  out.push_back(static_cast<uint8_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace

SoftSkfToken::SoftSkfToken() {
  setenv("KEYSIGN_HOME", home.path().c_str(), 1);
  unsetenv("SOFTSKF_FAULT");
  Check(lib.Load("SoftSKF.dll") == SkfLoad::kOk, "SoftSKF.dll does not load");
  Check(extra.Fetch(lib), "token extras missing");
  Check(extra.SoftSKF_InitDevice(SkfText(kDevice), SkfText("SN-0001"), SkfText("test key")) == SAR_OK, "init");
  Check(fn().SKF_ConnectDev(SkfText(kDevice), &dev) == SAR_OK, "connect");
  Check(extra.SKF_CreateApplication(dev, SkfText(kApplication), SkfText(kAdminPin), 5, SkfText(kUserPin), 3,
                                    SECURE_ANYONE_ACCOUNT, &app) == SAR_OK,
        "create application");
  ULONG retries = 0;
  Check(fn().SKF_VerifyPIN(app, USER_TYPE, SkfText(kUserPin), &retries) == SAR_OK, "pin");
  Check(extra.SKF_CreateContainer(app, SkfText(kContainer), &con) == SAR_OK, "container");
  Check(extra.SKF_GenECCKeyPair(con, SGD_SM2_1, &signPub) == SAR_OK, "sign pair");
  Check(extra.SoftSKF_GenECCEncryptionKeyPair(con, &encPub) == SAR_OK, "enc pair");
  Close();
}

SoftSkfToken::~SoftSkfToken() {
  Close();
  unsetenv("SOFTSKF_FAULT");
}

void SoftSkfToken::Open() {
  Close();
  Check(fn().SKF_ConnectDev(SkfText(kDevice), &dev) == SAR_OK, "connect");
  Check(fn().SKF_OpenApplication(dev, SkfText(kApplication), &app) == SAR_OK, "open application");
  Check(fn().SKF_OpenContainer(app, SkfText(kContainer), &con) == SAR_OK, "open container");
}

void SoftSkfToken::Close() {
  if (con) fn().SKF_CloseContainer(con);
  if (app) fn().SKF_CloseApplication(app);
  if (dev) fn().SKF_DisConnectDev(dev);
  con = app = dev = nullptr;
}

void SoftSkfToken::ImportCertificate(const Bytes& der, bool sign) {
  Open();
  ULONG retries = 0;
  Check(fn().SKF_VerifyPIN(app, USER_TYPE, SkfText(kUserPin), &retries) == SAR_OK, "pin");
  Bytes copy = der;
  Check(extra.SKF_ImportCertificate(con, sign ? TRUE : FALSE, copy.data(), static_cast<ULONG>(copy.size())) == SAR_OK,
        "import certificate");
  Close();
}

void SoftSkfToken::WriteDeviceTable(const std::string& provider) const {
  WriteFile(home.File("devices.json"),
            "{\"CAlist\":[{\"CAInfo\":{\"Devlist\":[{\"strCSPname\":\"" + provider +
                "\",\"strDevNameType\":\"\",\"strDevname\":\"d\",\"strPrvKeyDecryptFunctionName\":"
                "\"PrvKeyDecrypt\",\"strSM2DLLname\":\"SoftSKF.dll\"}]}}]}");
}

PkeyPtr Sm2Public(const ECCPUBLICKEYBLOB& blob) {
  PkeyPtr key = PublicKeyOfBlob(blob);
  Check(key != nullptr, "public key");
  return key;
}

ECCPUBLICKEYBLOB BlobOf(EVP_PKEY* key) {
  uint8_t point[65];
  size_t n = 0;
  Check(EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &n) && n == 65,
        "public point");
  ECCPUBLICKEYBLOB blob{};
  blob.BitLen = 256;
  std::memcpy(blob.XCoordinate + 32, point + 1, 32);
  std::memcpy(blob.YCoordinate + 32, point + 33, 32);
  return blob;
}

std::string PublicPem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  Check(PEM_write_bio_PUBKEY(bio, key) == 1, "pem");
  return BioText(bio);
}

std::string PrivatePem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  Check(PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "pem");
  return BioText(bio);
}

Bytes SignatureDer(const ECCSIGNATUREBLOB& blob) {
  Bytes body = IntegerDer(blob.r + 32);
  const Bytes s = IntegerDer(blob.s + 32);
  body.insert(body.end(), s.begin(), s.end());
  return SequenceDer(body);
}

Bytes SignatureDerOfBase64(const std::string& blobB64) {
  const Bytes blob = frame::FromBase64(blobB64.c_str());
  ECCSIGNATUREBLOB signature;
  if (blob.size() != sizeof signature) return {};
  std::memcpy(&signature, blob.data(), sizeof signature);
  return SignatureDer(signature);
}

std::string OpensslSm2VerifyCommand(const std::string& pubFile, const std::string& dataFile,
                                    const std::string& sigFile) {
  return "openssl pkeyutl -verify -rawin -digest sm3 -pkeyopt distid:" + std::string(kSm2DefaultId) +
         " -pubin -inkey " + ShellQuote(pubFile) + " -in " + ShellQuote(dataFile) + " -sigfile " +
         ShellQuote(sigFile);
}

ECCSIGNATUREBLOB SignatureBlob(const Bytes& der) {
  const unsigned char* p = der.data();
  ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(der.size()));
  Check(sig != nullptr, "signature DER");
  ECCSIGNATUREBLOB blob{};
  BN_bn2binpad(ECDSA_SIG_get0_r(sig), blob.r + 32, 32);
  BN_bn2binpad(ECDSA_SIG_get0_s(sig), blob.s + 32, 32);
  ECDSA_SIG_free(sig);
  return blob;
}

Bytes CipherDer(const ECCCIPHERBLOB* blob) {
  Bytes body = IntegerDer(blob->XCoordinate + 32);
  for (const Bytes& part : {IntegerDer(blob->YCoordinate + 32), OctetsDer(blob->HASH, 32),
                            OctetsDer(blob->Cipher, blob->CipherLen)}) {
    body.insert(body.end(), part.begin(), part.end());
  }
  return SequenceDer(body);
}

std::vector<uint8_t> CipherBlob(const Bytes& der) {
  std::vector<uint8_t> blob(SKF_ECC_CIPHER_BUFFER, 0);
  auto* out = reinterpret_cast<ECCCIPHERBLOB*>(blob.data());
  const unsigned char* p = der.data();
  long length = 0;
  int tag = 0, cls = 0;
  Check(ASN1_get_object(&p, &length, &tag, &cls, static_cast<long>(der.size())) == V_ASN1_CONSTRUCTED &&
            tag == V_ASN1_SEQUENCE,
        "cipher SEQUENCE");
  const unsigned char* end = p + length;
  for (uint8_t* field : {out->XCoordinate + 32, out->YCoordinate + 32}) {
    ASN1_INTEGER* integer = d2i_ASN1_INTEGER(nullptr, &p, end - p);
    Check(integer != nullptr, "cipher INTEGER");
    BIGNUM* bn = ASN1_INTEGER_to_BN(integer, nullptr);
    BN_bn2binpad(bn, field, 32);
    BN_free(bn);
    ASN1_INTEGER_free(integer);
  }
  ASN1_OCTET_STRING* hash = d2i_ASN1_OCTET_STRING(nullptr, &p, end - p);
  ASN1_OCTET_STRING* cipher = d2i_ASN1_OCTET_STRING(nullptr, &p, end - p);
  Check(hash && cipher && ASN1_STRING_length(hash) == 32 && ASN1_STRING_length(cipher) <= 92, "cipher octets");
  std::memcpy(out->HASH, ASN1_STRING_get0_data(hash), 32);
  out->CipherLen = static_cast<ULONG>(ASN1_STRING_length(cipher));
  std::memcpy(out->Cipher, ASN1_STRING_get0_data(cipher), out->CipherLen);
  ASN1_OCTET_STRING_free(hash);
  ASN1_OCTET_STRING_free(cipher);
  return blob;
}

}  // namespace testsupport
