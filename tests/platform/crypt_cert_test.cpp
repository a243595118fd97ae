// Certificate contexts, their properties, and the decoding of names and
// certificates, against OpenSSL's view of the same certificate.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "certs/cert_fields.h"
#include "platform/cryptoapi/crypt_cert.h"
#include "platform/cryptoapi/crypt_decode.h"
#include "support/cert_maker.h"
#include "support/process.h"

namespace {

using testsupport::CertSpec;
using testsupport::KeyKind;
using testsupport::MadeCert;
using testsupport::StringKind;

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

class CryptCert : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CertSpec spec;
    spec.subject = {{"C", "CN", StringKind::Printable},
                    {"O", "单位"},
                    {"OU", "Unit", StringKind::Utf8, true},
                    {"CN", "李四", StringKind::Bmp}};
    spec.serial = {0x80, 0x01, 0x02};
    spec.extensions = {{"2.5.29.15", testsupport::KeyUsageValue(0xC0), true},
                       {"1.2.3.4", testsupport::Utf8StringValue("v"), false}};
    made_ = new MadeCert(testsupport::MakeCert(spec));
  }
  static void TearDownTestSuite() { delete made_; }

  static platform::CertContextPtr Context() {
    return platform::CertContextPtr(
        CertCreateCertificateContext(kEncoding, made_->der.data(), static_cast<DWORD>(made_->der.size())));
  }
  static std::vector<std::max_align_t> Decode(LPCSTR type, const BYTE* data, DWORD len) {
    DWORD size = 0;
    EXPECT_TRUE(CryptDecodeObjectEx(kEncoding, type, data, len, CRYPT_DECODE_NOCOPY_FLAG, nullptr, nullptr, &size));
    std::vector<std::max_align_t> buf(size / sizeof(std::max_align_t) + 1);
    EXPECT_TRUE(CryptDecodeObjectEx(kEncoding, type, data, len, 0, nullptr, buf.data(), &size));
    return buf;
  }

  static inline MadeCert* made_ = nullptr;
};

std::u16string Wide(const CERT_RDN_ATTR& a) {
  return std::u16string(reinterpret_cast<const char16_t*>(a.Value.pbData), a.Value.cbData / 2);
}

TEST_F(CryptCert, ContextHoldsTheCertificateAndItsInfo) {
  auto cert = Context();
  ASSERT_TRUE(cert);
  ASSERT_EQ(cert->cbCertEncoded, made_->der.size());
  EXPECT_EQ(std::memcmp(cert->pbCertEncoded, made_->der.data(), made_->der.size()), 0);
  EXPECT_EQ(cert->hCertStore, nullptr);
  const CERT_INFO* info = cert->pCertInfo;
  EXPECT_EQ(info->dwVersion, 2u);
  ASSERT_EQ(info->SerialNumber.cbData, 4u);  // 00 80 01 02, least significant first
  EXPECT_EQ(std::vector<BYTE>(info->SerialNumber.pbData, info->SerialNumber.pbData + 4),
            (std::vector<BYTE>{0x02, 0x01, 0x80, 0x00}));
  EXPECT_STREQ(info->SignatureAlgorithm.pszObjId, "1.2.156.10197.1.501");
  EXPECT_EQ(info->SignatureAlgorithm.Parameters.cbData, 0u);
  EXPECT_STREQ(info->SubjectPublicKeyInfo.Algorithm.pszObjId, "1.2.840.10045.2.1");
  const std::vector<BYTE> sm2Curve = {0x06, 0x08, 0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x01, 0x82, 0x2D};
  const CRYPT_OBJID_BLOB& curve = info->SubjectPublicKeyInfo.Algorithm.Parameters;
  EXPECT_EQ(std::vector<BYTE>(curve.pbData, curve.pbData + curve.cbData), sm2Curve);

  // The public key bits are the end of the DER SubjectPublicKeyInfo that openssl prints.
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.File("c.der"), std::string(made_->der.begin(), made_->der.end()));
  auto spki = testsupport::Run("openssl x509 -inform DER -in " + testsupport::ShellQuote(dir.File("c.der")) +
                               " -noout -pubkey | openssl pkey -pubin -outform DER");
  ASSERT_EQ(spki.exitCode, 0);
  const CRYPT_BIT_BLOB& key = info->SubjectPublicKeyInfo.PublicKey;
  ASSERT_EQ(key.cbData, 65u);
  EXPECT_EQ(key.pbData[0], 0x04);
  EXPECT_EQ(spki.out.substr(spki.out.size() - 65), std::string(key.pbData, key.pbData + 65));

  SYSTEMTIME from{};
  ASSERT_TRUE(FileTimeToSystemTime(&info->NotBefore, &from));
  EXPECT_EQ(from.wYear, 2023);
  EXPECT_EQ(from.wMonth, 5);
  EXPECT_EQ(from.wDay, 7);
  EXPECT_EQ(from.wHour, 16);
  ASSERT_EQ(info->cExtension, 2u);
  EXPECT_STREQ(info->rgExtension[0].pszObjId, "2.5.29.15");
  EXPECT_TRUE(info->rgExtension[0].fCritical);
  EXPECT_FALSE(info->rgExtension[1].fCritical);
  EXPECT_EQ(CertFindExtension("1.2.3.4", info->cExtension, info->rgExtension), &info->rgExtension[1]);
  EXPECT_EQ(CertFindExtension("1.2.3", info->cExtension, info->rgExtension), nullptr);
}

TEST_F(CryptCert, BytesAfterTheCertificateAreIgnoredAndOthersRefused) {
  std::vector<BYTE> padded = made_->der;
  padded.insert(padded.end(), {0, 0, 0, 0x30});
  platform::CertContextPtr cert(CertCreateCertificateContext(kEncoding, padded.data(), static_cast<DWORD>(padded.size())));
  ASSERT_TRUE(cert);
  EXPECT_EQ(cert->cbCertEncoded, made_->der.size());

  std::vector<BYTE> cut(made_->der.begin(), made_->der.end() - 1);
  EXPECT_EQ(CertCreateCertificateContext(kEncoding, cut.data(), static_cast<DWORD>(cut.size())), nullptr);
  EXPECT_EQ(CertCreateCertificateContext(kEncoding, nullptr, 0), nullptr);
  EXPECT_EQ(CertCreateCertificateContext(PKCS_7_ASN_ENCODING, made_->der.data(), static_cast<DWORD>(made_->der.size())),
            nullptr);
}

TEST_F(CryptCert, DuplicatesShareOneContext) {
  PCCERT_CONTEXT first = CertCreateCertificateContext(kEncoding, made_->der.data(), static_cast<DWORD>(made_->der.size()));
  ASSERT_NE(first, nullptr);
  PCCERT_CONTEXT second = CertDuplicateCertificateContext(first);
  EXPECT_EQ(second, first);
  EXPECT_TRUE(CertFreeCertificateContext(first));
  EXPECT_EQ(second->pCertInfo->dwVersion, 2u);  // still alive
  EXPECT_TRUE(CertFreeCertificateContext(second));
  EXPECT_TRUE(CertFreeCertificateContext(nullptr));
}

TEST_F(CryptCert, NamesDecodeToRdnsWithTypesAndWideValues) {
  auto cert = Context();
  ASSERT_TRUE(cert);
  auto buf = Decode(X509_NAME, cert->pCertInfo->Subject.pbData, cert->pCertInfo->Subject.cbData);
  const auto* name = reinterpret_cast<const CERT_NAME_INFO*>(buf.data());
  ASSERT_EQ(name->cRDN, 3u);
  EXPECT_EQ(name->rgRDN[0].cRDNAttr, 1u);
  EXPECT_STREQ(name->rgRDN[0].rgRDNAttr[0].pszObjId, "2.5.4.6");
  EXPECT_EQ(name->rgRDN[0].rgRDNAttr[0].dwValueType, CERT_RDN_PRINTABLE_STRING);
  EXPECT_STREQ(reinterpret_cast<const char*>(name->rgRDN[0].rgRDNAttr[0].Value.pbData), "CN");
  // O and OU in one RDN, in DER order (a SET OF sorts by encoding: the
  // shorter OU=Unit comes first).
  ASSERT_EQ(name->rgRDN[1].cRDNAttr, 2u);
  EXPECT_STREQ(name->rgRDN[1].rgRDNAttr[0].pszObjId, "2.5.4.11");
  EXPECT_EQ(Wide(name->rgRDN[1].rgRDNAttr[0]), u"Unit");
  EXPECT_STREQ(name->rgRDN[1].rgRDNAttr[1].pszObjId, "2.5.4.10");
  EXPECT_EQ(name->rgRDN[1].rgRDNAttr[1].dwValueType, CERT_RDN_UTF8_STRING);
  EXPECT_EQ(Wide(name->rgRDN[1].rgRDNAttr[1]), u"单位");
  const CERT_RDN_ATTR& cn = name->rgRDN[2].rgRDNAttr[0];
  EXPECT_EQ(cn.dwValueType, CERT_RDN_BMP_STRING);
  EXPECT_EQ(Wide(cn), u"李四");
  EXPECT_EQ(reinterpret_cast<const char16_t*>(cn.Value.pbData)[2], u'\0');  // terminated
}

TEST_F(CryptCert, DecodingGivesItsSizeFirstAndRefusesSmallBuffers) {
  auto cert = Context();
  ASSERT_TRUE(cert);
  const BYTE* der = made_->der.data();
  const DWORD len = static_cast<DWORD>(made_->der.size());
  DWORD size = 0;
  ASSERT_TRUE(CryptDecodeObjectEx(kEncoding, X509_CERT_TO_BE_SIGNED, der, len, 0, nullptr, nullptr, &size));
  ASSERT_GT(size, sizeof(CERT_INFO));
  std::vector<std::max_align_t> buf(size / sizeof(std::max_align_t) + 1);
  DWORD small = size - 1;
  EXPECT_FALSE(CryptDecodeObjectEx(kEncoding, X509_CERT_TO_BE_SIGNED, der, len, 0, nullptr, buf.data(), &small));
  EXPECT_EQ(small, size);
  DWORD exact = size;
  ASSERT_TRUE(CryptDecodeObjectEx(kEncoding, X509_CERT_TO_BE_SIGNED, der, len, 0, nullptr, buf.data(), &exact));
  const auto* info = reinterpret_cast<const CERT_INFO*>(buf.data());
  EXPECT_EQ(info->SerialNumber.cbData, cert->pCertInfo->SerialNumber.cbData);
  EXPECT_STREQ(info->rgExtension[1].pszObjId, "1.2.3.4");
  // Every pointer lies inside the buffer.
  const BYTE* begin = reinterpret_cast<const BYTE*>(buf.data());
  for (const void* p : {static_cast<const void*>(info->SerialNumber.pbData), static_cast<const void*>(info->rgExtension),
                        static_cast<const void*>(info->rgExtension[1].Value.pbData)}) {
    EXPECT_TRUE(p >= begin && p < begin + size);
  }

  const std::vector<BYTE> keyUsage = {0x03, 0x02, 0x05, 0xE0};
  auto bits = Decode(X509_KEY_USAGE, keyUsage.data(), 4);
  const auto* blob = reinterpret_cast<const CRYPT_BIT_BLOB*>(bits.data());
  EXPECT_EQ(blob->cbData, 1u);
  EXPECT_EQ(blob->pbData[0], 0xE0);
  EXPECT_EQ(blob->cUnusedBits, 5u);

  DWORD none = 0;
  const BYTE junk[] = {0x30, 0x03, 0x02, 0x01};
  EXPECT_FALSE(CryptDecodeObjectEx(kEncoding, X509_NAME, junk, sizeof junk, 0, nullptr, nullptr, &none));
  EXPECT_FALSE(CryptDecodeObjectEx(kEncoding, reinterpret_cast<LPCSTR>(99), der, len, 0, nullptr, nullptr, &none));
}

CRYPT_KEY_PROV_INFO ProvInfo(const char16_t* container, const char16_t* provider) {
  CRYPT_KEY_PROV_INFO info{};
  info.pwszContainerName = const_cast<WCHAR*>(container);
  info.pwszProvName = const_cast<WCHAR*>(provider);
  info.dwProvType = 1;
  info.dwKeySpec = 2;
  return info;
}

TEST_F(CryptCert, KeyProviderPropertyGivesTheProviderName) {
  auto cert = Context();
  ASSERT_TRUE(cert);
  EXPECT_EQ(CspNameOfCert(cert.get()).str(), "");

  BYTE param[] = {1, 2, 3};
  CRYPT_KEY_PROV_PARAM p{7, param, 3, 0};
  CRYPT_KEY_PROV_INFO info = ProvInfo(u"container-1", u"Microsoft Enhanced Cryptographic Provider v1.0");
  info.cProvParam = 1;
  info.rgProvParam = &p;
  ASSERT_TRUE(CertSetCertificateContextProperty(cert.get(), CERT_KEY_PROV_INFO_PROP_ID, 0, &info));
  EXPECT_EQ(CspNameOfCert(cert.get()).str(), "Microsoft Enhanced Cryptographic Provider v1.0");

  DWORD size = 0;
  ASSERT_TRUE(CertGetCertificateContextProperty(cert.get(), CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size));
  std::vector<std::max_align_t> buf(size / sizeof(std::max_align_t) + 1);
  ASSERT_TRUE(CertGetCertificateContextProperty(cert.get(), CERT_KEY_PROV_INFO_PROP_ID, buf.data(), &size));
  const auto* got = reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(buf.data());
  EXPECT_EQ(std::u16string(got->pwszContainerName), u"container-1");
  EXPECT_EQ(got->dwProvType, 1u);
  EXPECT_EQ(got->dwKeySpec, 2u);
  ASSERT_EQ(got->cProvParam, 1u);
  EXPECT_EQ(got->rgProvParam[0].dwParam, 7u);
  EXPECT_EQ(got->rgProvParam[0].pbData[2], 3);

  info = ProvInfo(nullptr, u"国密密码服务");
  ASSERT_TRUE(CertSetCertificateContextProperty(cert.get(), CERT_KEY_PROV_INFO_PROP_ID, 0, &info));
  EXPECT_EQ(CspNameOfCert(cert.get()).str(), testsupport::Gbk("国密密码服务"));

  // A name longer than 259 bytes in GBK is cut after a whole character.
  std::u16string longName = u"A";
  for (int i = 0; i < 200; ++i) longName += u"密";
  info = ProvInfo(nullptr, longName.c_str());
  ASSERT_TRUE(CertSetCertificateContextProperty(cert.get(), CERT_KEY_PROV_INFO_PROP_ID, 0, &info));
  std::string expected = "A";
  for (int i = 0; i < 129; ++i) expected += testsupport::Gbk("密");
  EXPECT_EQ(CspNameOfCert(cert.get()).str(), expected);

  ASSERT_TRUE(CertSetCertificateContextProperty(cert.get(), CERT_KEY_PROV_INFO_PROP_ID, 0, nullptr));
  EXPECT_EQ(CspNameOfCert(cert.get()).str(), "");
}

TEST_F(CryptCert, OtherPropertiesHoldBytes) {
  auto cert = Context();
  ASSERT_TRUE(cert);
  BYTE data[] = {'a', 'b', 'c'};
  CRYPT_DATA_BLOB blob{3, data};
  ASSERT_TRUE(CertSetCertificateContextProperty(cert.get(), 1000, 0, &blob));
  DWORD size = 0;
  ASSERT_TRUE(CertGetCertificateContextProperty(cert.get(), 1000, nullptr, &size));
  EXPECT_EQ(size, 3u);
  BYTE out[3] = {};
  DWORD tooSmall = 2;
  EXPECT_FALSE(CertGetCertificateContextProperty(cert.get(), 1000, out, &tooSmall));
  EXPECT_EQ(tooSmall, 3u);
  ASSERT_TRUE(CertGetCertificateContextProperty(cert.get(), 1000, out, &size));
  EXPECT_EQ(std::string(out, out + 3), "abc");
  EXPECT_FALSE(CertGetCertificateContextProperty(cert.get(), 1001, nullptr, &size));
  ASSERT_TRUE(CertSetCertificateContextProperty(cert.get(), 1000, 0, nullptr));
  EXPECT_FALSE(CertGetCertificateContextProperty(cert.get(), 1000, nullptr, &size));
}

}  // namespace
