// The software "MY" store and the key-container providers: PKCS #12 import
// of files made by openssl, enumeration and find, physical stores, key
// provider information, container acquisition and the files on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cryptoapi/cert_store.h"
#include "platform/cryptoapi/crypt_provider.h"
#include "platform/cryptoapi/store_file.h"
#include "platform/os/percent_text.h"
#include "platform/win32/win_error.h"
#include "support/cert_maker.h"
#include "support/process.h"
#include "support/store_fixture.h"

namespace {

using testsupport::AddStoreCert;
using testsupport::CertSpec;
using testsupport::KeyKind;
using testsupport::MadeCert;
using testsupport::ShellQuote;
using testsupport::StoredCertSpec;

MadeCert RsaCert(const std::string& cn, uint8_t serial) {
  CertSpec spec;
  spec.key = KeyKind::Rsa2048;
  spec.subject = {{"CN", cn}};
  spec.serial = {serial};
  return testsupport::MakeCert(spec);
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class SoftStore : public ::testing::Test {
 protected:
  void SetUp() override { setenv("KEYSIGN_HOME", home.path().c_str(), 1); }

  static HCERTSTORE Open(const char* provider = CERT_STORE_PROV_SYSTEM_REGISTRY_W, const char16_t* name = u"MY",
                         DWORD flags = CERT_SYSTEM_STORE_CURRENT_USER) {
    return CertOpenStore(provider, 0, 0, flags, name);
  }

  // The DER of every certificate the store enumerates.
  static std::vector<std::vector<uint8_t>> Listed(HCERTSTORE store) {
    std::vector<std::vector<uint8_t>> out;
    for (PCCERT_CONTEXT c = CertEnumCertificatesInStore(store, nullptr); c; c = CertEnumCertificatesInStore(store, c)) {
      out.emplace_back(c->pbCertEncoded, c->pbCertEncoded + c->cbCertEncoded);
    }
    return out;
  }

  std::string Cli(const std::string& args) {
    return "KEYSIGN_HOME=" + ShellQuote(home.path()) + " " + KEYSIGN_CLI + " " + args;
  }

  testsupport::TempDir home;
};

TEST_F(SoftStore, ImportsAPkcs12OfOpensslWithItsKeyIntoA0600Container) {
  const MadeCert cert = RsaCert("Alice", 0x21);
  testsupport::TempDir work;
  testsupport::WriteFile(work.File("c.pem"), cert.Pem());
  testsupport::WriteFile(work.File("k.pem"), cert.keyPem);
  testsupport::WriteFile(work.File("pw"), "s3cret\n");
  testsupport::WriteFile(work.File("bad"), "wrong\n");
  ASSERT_EQ(testsupport::Run("openssl pkcs12 -export -in " + work.File("c.pem") + " -inkey " + work.File("k.pem") +
                " -passout pass:s3cret -out " + work.File("a.p12"))
                .exitCode,
            0);

  EXPECT_EQ(testsupport::Run(Cli("store import " + work.File("a.p12") + " --password-file " + work.File("bad"))).exitCode, 1);
  ASSERT_EQ(testsupport::Run(Cli("store import " + work.File("a.p12") + " --password-file " + work.File("pw") +
                    " --provider 'Microsoft Base Cryptographic Provider v1.0' --container Box1"))
                .exitCode,
            0);

  platform::CertStorePtr store(Open());
  ASSERT_TRUE(store);
  PCCERT_CONTEXT c = CertEnumCertificatesInStore(store.get(), nullptr);
  ASSERT_NE(c, nullptr);
  platform::CertContextPtr held(CertDuplicateCertificateContext(c));
  EXPECT_EQ(std::vector<uint8_t>(c->pbCertEncoded, c->pbCertEncoded + c->cbCertEncoded), cert.der);
  EXPECT_EQ(CertEnumCertificatesInStore(store.get(), c), nullptr) << "one certificate: the wrong password added none";
  EXPECT_EQ(platform::GetLastError(), CRYPT_E_NOT_FOUND);

  DWORD size = 0;
  ASSERT_TRUE(CertGetCertificateContextProperty(held.get(), CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size));
  std::vector<std::max_align_t> buffer(size / sizeof(std::max_align_t) + 1);
  ASSERT_TRUE(CertGetCertificateContextProperty(held.get(), CERT_KEY_PROV_INFO_PROP_ID, buffer.data(), &size));
  const auto* info = reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(buffer.data());
  EXPECT_EQ(std::u16string(info->pwszProvName), u"Microsoft Base Cryptographic Provider v1.0");
  EXPECT_EQ(std::u16string(info->pwszContainerName), u"Box1");
  EXPECT_EQ(info->dwKeySpec, AT_KEYEXCHANGE);
  EXPECT_EQ(info->dwProvType, PROV_RSA_FULL);

  HCRYPTPROV prov = 0;
  DWORD keySpec = 0;
  BOOL callerFree = FALSE;
  ASSERT_TRUE(CryptAcquireCertificatePrivateKey(held.get(), 0, nullptr, &prov, &keySpec, &callerFree));
  EXPECT_EQ(keySpec, AT_KEYEXCHANGE);
  EXPECT_TRUE(callerFree);
  EXPECT_TRUE(platform::ProviderPrivateKey(prov, AT_KEYEXCHANGE));
  EXPECT_FALSE(platform::ProviderPrivateKey(prov, AT_SIGNATURE));
  EXPECT_EQ(platform::GetLastError(), NTE_NO_KEY);
  CryptReleaseContext(prov, 0);

  // The key file is plain PKCS #8 that openssl reads, and it is the certificate's key.
  const std::string container = platform::keys::ContainerDir("Microsoft Base Cryptographic Provider v1.0", "Box1");
  const std::string keyFile = container + "/exchange.pk8";
  const auto keyPub = testsupport::Run("openssl pkey -inform DER -in " + keyFile + " -pubout");
  const auto certPub = testsupport::Run("openssl x509 -in " + work.File("c.pem") + " -pubkey -noout");
  ASSERT_EQ(keyPub.exitCode, 0);
  EXPECT_EQ(keyPub.out, certPub.out);
  EXPECT_EQ(ModeOf(keyFile), 0600u);
  EXPECT_EQ(ModeOf(container), 0700u);
  EXPECT_EQ(ModeOf(home.File("keys")), 0700u);
  EXPECT_EQ(ModeOf(platform::store::StoreFilePath()), 0600u);

  const auto listed = testsupport::Run(Cli("store list"));
  EXPECT_NE(listed.out.find("1. CN=Alice"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("container \"Box1\", exchange key"), std::string::npos) << listed.out;
  EXPECT_EQ(testsupport::Run(Cli("store remove 2")).exitCode, 1);
  EXPECT_EQ(testsupport::Run(Cli("store remove 1")).exitCode, 0);
  platform::CertStorePtr after(Open());
  EXPECT_TRUE(Listed(after.get()).empty());
}

TEST_F(SoftStore, EnumeratesInTheOrderOfImportAndReplacesAReimportInPlace) {
  const MadeCert a = RsaCert("A", 1), b = RsaCert("B", 2), c = RsaCert("C", 3);
  AddStoreCert(a, {.container = "a"});
  AddStoreCert(b, {.container = "b"});
  AddStoreCert(c, {.container = "c"});
  AddStoreCert(a, {.container = "a2"});
  platform::CertStorePtr store(Open());
  EXPECT_EQ(Listed(store.get()), (std::vector<std::vector<uint8_t>>{a.der, b.der, c.der}));
  // The reimport's key provider information is the one that stays.
  PCCERT_CONTEXT first = CertEnumCertificatesInStore(store.get(), nullptr);
  HCRYPTPROV prov = 0;
  ASSERT_TRUE(CryptAcquireCertificatePrivateKey(first, 0, nullptr, &prov, nullptr, nullptr));
  EXPECT_EQ(platform::ProviderContainerName(prov), "a2");
  CryptReleaseContext(prov, 0);
  CertFreeCertificateContext(first);
}

TEST_F(SoftStore, FindsByPublicKeyFromThePreviousMatchOn) {
  const MadeCert a = RsaCert("A", 1), b = RsaCert("B", 2);
  // A second certificate of B's key, made by openssl.
  testsupport::TempDir work;
  testsupport::WriteFile(work.File("b.key"), b.keyPem);
  const auto made = testsupport::Run("openssl req -new -x509 -key " + work.File("b.key") +
                                     " -subj /CN=B-again -days 2 -outform DER -out " + work.File("twin.der"));
  ASSERT_EQ(made.exitCode, 0);
  MadeCert twin;
  const std::string twinDer = testsupport::ReadFile(work.File("twin.der"));
  twin.der.assign(twinDer.begin(), twinDer.end());
  AddStoreCert(a, {.withKey = false});
  AddStoreCert(b, {.withKey = false});
  AddStoreCert(twin, {.withKey = false});

  platform::CertContextPtr bCtx(CertCreateCertificateContext(X509_ASN_ENCODING, b.der.data(), b.der.size()));
  const CERT_PUBLIC_KEY_INFO* key = &bCtx->pCertInfo->SubjectPublicKeyInfo;
  platform::CertStorePtr store(Open());
  auto der = [](PCCERT_CONTEXT c) { return std::vector<uint8_t>(c->pbCertEncoded, c->pbCertEncoded + c->cbCertEncoded); };
  PCCERT_CONTEXT found = CertFindCertificateInStore(store.get(), X509_ASN_ENCODING, 0, CERT_FIND_PUBLIC_KEY, key, nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(der(found), b.der);
  found = CertFindCertificateInStore(store.get(), X509_ASN_ENCODING, 0, CERT_FIND_PUBLIC_KEY, key, found);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(der(found), twin.der);
  found = CertFindCertificateInStore(store.get(), X509_ASN_ENCODING, 0, CERT_FIND_PUBLIC_KEY, key, found);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(platform::GetLastError(), CRYPT_E_NOT_FOUND);
  EXPECT_EQ(CertFindCertificateInStore(store.get(), 0, 0, 0x00070000, key, nullptr), nullptr);
  EXPECT_EQ(platform::GetLastError(), E_INVALIDARG);
}

TEST_F(SoftStore, OnlyTheSystemProviderSeesOtherPhysicalStores) {
  const MadeCert a = RsaCert("A", 1), b = RsaCert("B", 2);
  AddStoreCert(a, {.physical = ".SmartCard", .withKey = false});
  AddStoreCert(b, {.withKey = false});
  platform::CertStorePtr registry(Open(CERT_STORE_PROV_SYSTEM_REGISTRY_W));
  platform::CertStorePtr system(Open(CERT_STORE_PROV_SYSTEM_W, u"my"));
  EXPECT_EQ(Listed(registry.get()), (std::vector<std::vector<uint8_t>>{b.der}));
  EXPECT_EQ(Listed(system.get()), (std::vector<std::vector<uint8_t>>{a.der, b.der}));
}

TEST_F(SoftStore, OpensMyOfTheCurrentUserOnly) {
  for (const char16_t* name : {u"MY", u"my", u"My", u"mY"}) {
    platform::CertStorePtr store(Open(CERT_STORE_PROV_SYSTEM_REGISTRY_W, name));
    EXPECT_TRUE(store) << "an empty store opens";
  }
  EXPECT_EQ(Open(CERT_STORE_PROV_SYSTEM_REGISTRY_W, u"CA"), nullptr);
  EXPECT_EQ(platform::GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Open(CERT_STORE_PROV_SYSTEM_REGISTRY_W, u"MYX"), nullptr);
  EXPECT_EQ(Open(CERT_STORE_PROV_SYSTEM_REGISTRY_W, u"MY", 0x00020000), nullptr);
  EXPECT_EQ(Open(reinterpret_cast<const char*>(uintptr_t{2})), nullptr);
  EXPECT_EQ(platform::GetLastError(), E_INVALIDARG);
}

TEST_F(SoftStore, AStoreFileThatDoesNotReadNeitherOpensNorIsOverwritten) {
  AddStoreCert(RsaCert("A", 1), {.withKey = false});
  const std::string good = testsupport::ReadFile(platform::store::StoreFilePath());
  for (const std::string& bad : {good + "cert=@@@@\n", good + "cert=AAAA colour=blue\n", "keysign-store 9\n" + good,
                                 good.substr(0, good.size() / 2) + "%G\n"}) {
    testsupport::WriteFile(platform::store::StoreFilePath(), bad);
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(platform::GetLastError(), ERROR_FILE_CORRUPT);
    EXPECT_ANY_THROW(AddStoreCert(RsaCert("B", 2), {.withKey = false}));
    EXPECT_EQ(testsupport::ReadFile(platform::store::StoreFilePath()), bad);
  }
}

TEST_F(SoftStore, NamedContainersAreCreatedOpenedAndDeletedAsAsked) {
  HCRYPTPROV prov = 0;
  EXPECT_FALSE(CryptAcquireContextA(&prov, "MyKeyContainer", nullptr, PROV_RSA_FULL, 0));
  EXPECT_EQ(platform::GetLastError(), NTE_BAD_KEYSET);
  ASSERT_TRUE(CryptAcquireContextA(&prov, "MyKeyContainer", nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET));
  EXPECT_EQ(platform::ProviderName(prov), platform::kDefaultRsaProvider);
  EXPECT_FALSE(platform::ProviderPrivateKey(prov, AT_SIGNATURE)) << "a new container holds no key";
  CryptReleaseContext(prov, 0);
  const std::string dir = platform::keys::ContainerDir(platform::kDefaultRsaProvider, "MyKeyContainer");
  EXPECT_EQ(ModeOf(dir), 0700u);

  EXPECT_FALSE(CryptAcquireContextA(&prov, "MyKeyContainer", nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET));
  EXPECT_EQ(platform::GetLastError(), NTE_EXISTS);
  ASSERT_TRUE(CryptAcquireContextA(&prov, "MyKeyContainer", nullptr, PROV_RSA_FULL, 0));
  CryptReleaseContext(prov, 0);
  // Containers belong to their provider.
  EXPECT_FALSE(CryptAcquireContextA(&prov, "MyKeyContainer", "Other Provider", PROV_RSA_FULL, 0));

  ASSERT_TRUE(CryptAcquireContextA(&prov, "MyKeyContainer", nullptr, PROV_RSA_FULL, CRYPT_DELETEKEYSET));
  EXPECT_EQ(ModeOf(dir), 0u);
  EXPECT_FALSE(CryptAcquireContextA(&prov, "MyKeyContainer", nullptr, PROV_RSA_FULL, 0));
  EXPECT_EQ(platform::GetLastError(), NTE_BAD_KEYSET);

  // The default container and verify contexts open without a container on disk.
  ASSERT_TRUE(CryptAcquireContextA(&prov, nullptr, nullptr, PROV_RSA_FULL, 0));
  CryptReleaseContext(prov, 0);
  ASSERT_TRUE(CryptAcquireContextA(&prov, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
  EXPECT_FALSE(platform::ProviderPrivateKey(prov, AT_KEYEXCHANGE));
  CryptReleaseContext(prov, 0);
  EXPECT_FALSE(CryptAcquireContextA(&prov, "Box", nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
  EXPECT_EQ(platform::GetLastError(), NTE_BAD_FLAGS);
  EXPECT_FALSE(CryptAcquireContextA(&prov, "Box", nullptr, PROV_RSA_FULL, CRYPT_MACHINE_KEYSET));
  EXPECT_FALSE(CryptAcquireContextA(&prov, "Box", nullptr, 0, CRYPT_NEWKEYSET));
  EXPECT_EQ(platform::GetLastError(), NTE_BAD_PROV_TYPE);
}

TEST_F(SoftStore, ContainerNamesWithPathCharactersStayInsideTheKeysFolder) {
  HCRYPTPROV prov = 0;
  ASSERT_TRUE(CryptAcquireContextA(&prov, "../../escape", "a/b", PROV_RSA_FULL, CRYPT_NEWKEYSET));
  CryptReleaseContext(prov, 0);
  EXPECT_EQ(ModeOf(home.File("keys/a%2Fb/%2E%2E%2F%2E%2E%2Fescape")), 0700u);
  EXPECT_EQ(platform::PercentDecode("a%2Fb"), "a/b");
  EXPECT_EQ(platform::PercentDecode("a%2"), std::nullopt);
}

TEST_F(SoftStore, PrivateKeyAcquisitionNamesWhatIsMissing) {
  const MadeCert a = RsaCert("A", 1), b = RsaCert("B", 2);
  struct Case {
    const char* what;
    StoredCertSpec spec;
    DWORD error;
  };
  // B's key sits in container "shared" first, so A's entry that names it finds another key.
  AddStoreCert(b, {.container = "shared"});
  const Case cases[] = {
      {"no key provider information", {.provider = "", .withKey = false}, CRYPT_E_NO_KEY_PROPERTY},
      {"no such container", {.container = "nowhere", .withKey = false}, NTE_BAD_KEYSET},
      {"another certificate's key", {.container = "shared", .withKey = false}, NTE_BAD_PUBLIC_KEY},
      {"no key of that spec", {.container = "shared", .keySpec = AT_SIGNATURE, .withKey = false}, NTE_NO_KEY},
  };
  for (const Case& c : cases) {
    platform::store::SaveEntries({});
    AddStoreCert(a, c.spec);
    platform::CertStorePtr store(Open());
    PCCERT_CONTEXT cert = CertEnumCertificatesInStore(store.get(), nullptr);
    ASSERT_NE(cert, nullptr) << c.what;
    HCRYPTPROV prov = 0;
    EXPECT_FALSE(CryptAcquireCertificatePrivateKey(cert, 0, nullptr, &prov, nullptr, nullptr)) << c.what;
    EXPECT_EQ(platform::GetLastError(), c.error) << c.what;
    CertFreeCertificateContext(cert);
  }
}

}  // namespace
