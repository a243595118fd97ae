#include "support/demo_token.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/cert_maker.h"

namespace testsupport {
namespace {

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

std::vector<uint8_t> PemToDer(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  Check(f != nullptr, "open " + path);
  X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  Check(cert != nullptr, "certificate " + path);
  unsigned char* der = nullptr;
  const int n = i2d_X509(cert, &der);
  std::vector<uint8_t> out(der, der + n);
  OPENSSL_free(der);
  X509_free(cert);
  return out;
}

CertRecord RecordOf(int certType, const std::string& certB64) {
  CertRecord rec{};
  rec.certType = certType;
  rec.certAlg = 2;
  std::strcpy(rec.strCSPname, kDemoProvider);
  std::memcpy(rec.strCertBase64, certB64.data(), certB64.size());
  return rec;
}

}  // namespace

DemoToken::DemoToken() {
  setenv("KEYSIGN_HOME", home.path().c_str(), 1);
  unsetenv("SOFTSKF_FAULT");
  const auto setup = Run(std::string(KEYSIGN_CLI) + " demo-setup --user-pin " + kDemoPin + " 2>&1");
  Check(setup.exitCode == 0, "demo-setup: " + setup.out);
  signCertPem = home.File("demo-ca/user-sign.pem");
  publicKeyPem = home.File("user-sign.pub.pem");
  Check(Run("openssl x509 -in " + ShellQuote(signCertPem) + " -pubkey -noout > " + ShellQuote(publicKeyPem)).exitCode == 0,
        "public key");
  signCertDer = PemToDer(signCertPem);
  signCertB64 = Base64Of(signCertDer);
  encCertB64 = Base64Of(PemToDer(home.File("demo-ca/user-enc.pem")));
  rsaCertB64 = Base64Of(PemToDer(home.File("demo-ca/user-rsa.pem")));
  Check(lib.Load("SoftSKF.dll") == SkfLoad::kOk && extra.Fetch(lib), "SoftSKF.dll");
}

DemoToken::~DemoToken() { unsetenv("SOFTSKF_FAULT"); }

CertRecord DemoToken::SigningRecord() const { return RecordOf(2, signCertB64); }

CertRecord DemoToken::EncryptionRecord() const { return RecordOf(1, encCertB64); }

CertRecord DemoToken::RsaRecord() const {
  CertRecord rec{};
  rec.certType = 2;
  rec.certAlg = 1;
  std::memcpy(rec.strCertBase64, rsaCertB64.data(), rsaCertB64.size());
  return rec;
}

void DemoToken::AddDevice(const std::string& name, const std::vector<std::string>& applications,
                          const std::vector<std::vector<uint8_t>>& certDers) {
  const SkfFunctions& fn = lib.fn();
  Check(extra.SoftSKF_InitDevice(SkfText(name), SkfText("SN-" + name), SkfText(name)) == SAR_OK, "init " + name);
  DEVHANDLE dev = nullptr;
  Check(fn.SKF_ConnectDev(SkfText(name), &dev) == SAR_OK, "connect " + name);
  for (size_t i = 0; i < applications.size(); ++i) {
    HAPPLICATION app = nullptr;
    Check(extra.SKF_CreateApplication(dev, SkfText(applications[i]), SkfText("87654321"), 5, SkfText(kDemoPin), 5,
                                      SECURE_ANYONE_ACCOUNT, &app) == SAR_OK,
          "application " + applications[i]);
    ULONG retries = 0;
    std::string container = "C";
    container += std::to_string(i);
    HCONTAINER con = nullptr;
    ECCPUBLICKEYBLOB pub{};
    Check(fn.SKF_VerifyPIN(app, USER_TYPE, SkfText(kDemoPin), &retries) == SAR_OK &&
              extra.SKF_CreateContainer(app, SkfText(container), &con) == SAR_OK &&
              extra.SKF_GenECCKeyPair(con, SGD_SM2_1, &pub) == SAR_OK,
          "container");
    if (!certDers[i].empty()) {
      std::vector<uint8_t> der = certDers[i];
      Check(extra.SKF_ImportCertificate(con, TRUE, der.data(), static_cast<ULONG>(der.size())) == SAR_OK, "cert");
    }
    fn.SKF_CloseContainer(con);
    fn.SKF_CloseApplication(app);
  }
  fn.SKF_DisConnectDev(dev);
}

void DemoToken::WriteDeviceTable(const std::string& library) const {
  WriteFile(home.File("devices.json"),
            "{\"CAlist\":[{\"CAInfo\":{\"Devlist\":[{\"strCSPname\":\"" + std::string(kDemoProvider) +
                "\",\"strDevNameType\":\"SoftSKF\",\"strDevname\":\"SoftSKF\","
                "\"strPrvKeyDecryptFunctionName\":\"PrvKeyDecrypt\",\"strSM2DLLname\":\"" +
                library + "\"}]}}]}");
}

}  // namespace testsupport
