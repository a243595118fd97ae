// The software SKF token loaded through the system's loader, in a
// $KEYSIGN_HOME of its own, with helpers for OpenSSL peer checks.
#pragma once

#include "support/bytes.h"

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/softskf/softskf_client.h"
#include "keys/skf_library.h"
#include "platform/openssl/ossl_ptr.h"
#include "support/process.h"

namespace testsupport {

using platform::PkeyPtr;

inline constexpr char kDevice[] = "SoftKey01";
inline constexpr char kApplication[] = "SignApp";
inline constexpr char kContainer[] = "Keys";
inline constexpr char kUserPin[] = "11223344";
inline constexpr char kAdminPin[] = "88776655";

// A home with one provisioned token: a device, an application with three
// user PIN tries, and an ECC container with signing and encryption pairs.
class SoftSkfToken {
 public:
  SoftSkfToken();
  ~SoftSkfToken();

  const SkfFunctions& fn() const { return lib.fn(); }
  // Connects, opens the application and the container (no PIN verified).
  void Open();
  void Close();
  // Puts a signature (sign) or encryption certificate into the container,
  // with the user PIN; throws when the token refuses it.
  void ImportCertificate(const Bytes& der, bool sign);
  // A device table of one row: this token's library under that provider.
  void WriteDeviceTable(const std::string& provider) const;

  TempDir home;
  SkfLibrary lib;
  SoftSkfExtras extra;
  DEVHANDLE dev = nullptr;
  HAPPLICATION app = nullptr;
  HCONTAINER con = nullptr;
  ECCPUBLICKEYBLOB signPub{}, encPub{};
};

// OpenSSL side.
PkeyPtr Sm2Public(const ECCPUBLICKEYBLOB& blob);
ECCPUBLICKEYBLOB BlobOf(EVP_PKEY* key);
std::string PublicPem(EVP_PKEY* key);
std::string PrivatePem(EVP_PKEY* key);
Bytes SignatureDer(const ECCSIGNATUREBLOB& blob);
ECCSIGNATUREBLOB SignatureBlob(const Bytes& der);
// The DER of the Base64 text of a 128-byte signature blob; empty when the
// text holds no such blob.
Bytes SignatureDerOfBase64(const std::string& blobB64);
// The openssl command (exit 0: verified) that checks the DER signature in
// sigFile over the message in dataFile (SM3 over Z with the default user
// ID) with the PEM public key in pubFile.
std::string OpensslSm2VerifyCommand(const std::string& pubFile, const std::string& dataFile,
                                    const std::string& sigFile);
// The GM/T 0009 ciphertext SEQUENCE (C1C3C2) of a cipher blob, and back.
Bytes CipherDer(const ECCCIPHERBLOB* blob);
std::vector<uint8_t> CipherBlob(const Bytes& der);  // 256 bytes

}  // namespace testsupport
