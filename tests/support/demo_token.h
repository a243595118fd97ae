// The demo token of "keysign demo-setup" in a $KEYSIGN_HOME of its own: one
// software device with SM2 signing and encryption certificates issued by a
// demo CA, and the device table that names the token's library.  The
// token's library is loaded beside the session for provisioning and its
// handle count.
#pragma once

#include <string>

#include "devices/softskf/softskf_client.h"
#include "keys/skf_library.h"
#include "keysign/records.h"
#include "support/process.h"

namespace testsupport {

inline constexpr char kDemoPin[] = "11223344";
inline constexpr char kDemoDevice[] = "SoftSKF-Demo";
inline constexpr char kDemoProvider[] = "SoftSKF Cryptographic Service Provider";
inline constexpr char kDemoRsaContainer[] = "keysign-demo-rsa";

class DemoToken {
 public:
  DemoToken();
  ~DemoToken();

  // A record as the chooser fills it for the signing certificate, and for
  // the encryption certificate.
  CertRecord SigningRecord() const;
  CertRecord EncryptionRecord() const;
  // A record that names the RSA signing certificate of the user's store
  // (its key is in the store's key containers, container kDemoRsaContainer).
  CertRecord RsaRecord() const;
  // Handles open in the token library now.
  unsigned long OpenHandles() const { return extra.SoftSKF_OpenHandleCount(); }
  // A device (sorted before or after the demo device by its name) with
  // applications in order, each with one ECC container holding certDer as
  // its signing certificate (no certificate when certDer is empty).
  void AddDevice(const std::string& name, const std::vector<std::string>& applications,
                 const std::vector<std::vector<uint8_t>>& certDers);
  // Replaces the device table.
  void WriteDeviceTable(const std::string& library) const;

  TempDir home;
  std::string signCertPem;  // path
  std::string publicKeyPem;  // path
  std::vector<uint8_t> signCertDer;
  std::string signCertB64;
  std::string encCertB64;
  std::string rsaCertB64;
  SkfLibrary lib;
  SoftSkfExtras extra;
};

// A test base whose tests share one demo token: made before the first test
// of the suite in a process, removed after the last.
template <typename Base>
class SharedDemoToken : public Base {
 protected:
  static void SetUpTestSuite() { token_ = new DemoToken; }
  static void TearDownTestSuite() {
    delete token_;
    token_ = nullptr;
  }
  static DemoToken* token_;
};
template <typename Base>
DemoToken* SharedDemoToken<Base>::token_ = nullptr;

}  // namespace testsupport
