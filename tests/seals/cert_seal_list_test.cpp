// The certificate-and-seal list exports over the software token, the
// stand-in seal-picture library and GM/T 0031 seal files on the token,
// read back by python's json and checked against openssl.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "keys/device_table.h"
#include "keysign.h"
#include "support/cert_maker.h"
#include "support/cert_peer.h"
#include "support/demo_token.h"
#include "support/gm_seal_maker.h"
#include "support/json_peer.h"
#include "support/process.h"
#include "support/two_call.h"

namespace {

using testsupport::PeerSerialHex;
using testsupport::PythonJsonValue;
using testsupport::TwoCallText;
using testsupport::ShellQuote;

constexpr char kExtra[] = "SoftSKF-Extra";  // listed after the demo device
const std::string kEmptyList = "{ \"CertAndSeallist\": [  ] }";

// Gives the Ex function the one-argument shape of the other list functions, so that TwoCallText
// and the loops over function pointers can take it; the key is fixed at 0.
int ListEx(char* out) { return GetCertAndSeallistEx(out, 0); }

// The subject text that GetCertInfo gives for a record of the certificate.
std::string SubjectOf(const std::string& certB64) {
  // The record starts zeroed because the copy below brings no terminator: the zero after the
  // Base64 text is one left from here. The text must therefore be shorter than the field.
  CertRecord rec{};
  std::memcpy(rec.strCertBase64, certB64.data(), certB64.size());
  CString out;
  GetCertInfo(0, "", &rec, out);
  return out.str();
}

testsupport::MadeCert Cert(const std::string& cn, std::vector<uint8_t> serial) {
  testsupport::CertSpec spec;
  // The organisation holds a quote and a backslash, which JSON must escape. An unescaped one would
  // break python's parse or change the strCertDN compared below.
  spec.subject = {{"C", "CN", testsupport::StringKind::Printable}, {"O", "Q\"V\\A"}, {"CN", cn}};
  spec.serial = std::move(serial);
  return testsupport::MakeCert(spec);
}

class CertSealList : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTool("python3") || !testsupport::HaveTool("openssl")) GTEST_SKIP() << "tools missing";
    // The table is global and outlives the fixture, so it is emptied on both sides of a test; rows
    // from one token's home must not serve the next.
    g_deviceTable.clear();
    // The certificates are dealt out in order, one container to each application: first_ lands in
    // AppA as C0 and second_ in AppB as C1.
    token_.AddDevice(kExtra, {"AppA", "AppB"}, {first_.der, second_.der});
  }
  void TearDown() override { g_deviceTable.clear(); }

  // A picture for the seal-picture library under a certificate's serial.
  void Picture(const std::vector<uint8_t>& der, const std::string& bytes) {
    std::filesystem::create_directories(token_.home.File("seals"));
    // The file name is the serial in hex exactly as PeerSerialHex prints it, leading zeros
    // included, for example seals/008f0102 for first_.
    testsupport::WriteFile(token_.home.File("seals/" + PeerSerialHex(der)), bytes);
  }

  void WriteTokenFile(const std::string& name, const std::string& bytes) {
    const std::string path = token_.home.File("file.bin");
    testsupport::WriteFile(path, bytes);
    // The tool's error output is joined to its output so that the assertion below can show why a
    // write failed. That assertion leaves only this helper, not the test that called it.
    const auto r = testsupport::Run(std::string(KEYSIGN_CLI) + " token write-file " + kExtra + " " + name + " " + ShellQuote(path) +
                       " --app AppA --rights anyone --pin " + testsupport::kDemoPin + " 2>&1");
    ASSERT_EQ(r.exitCode, 0) << r.out;
  }

  testsupport::DemoToken token_;
  // The serial's first byte has its top bit set, so DER puts a zero byte before it to keep the
  // number positive: 8F 01 02 is listed as 008f0102.
  testsupport::MadeCert first_ = Cert("\xe5\x85\xac\xe7\xab\xa0\xe7\x94\xa8\xe6\x88\xb7", {0x8F, 0x01, 0x02});
  testsupport::MadeCert second_ = Cert("second", {0x0A, 0x02});
};

// A python expression that is spliced into longer ones; it picks the records of kExtra and leaves
// out those of the demo device.
constexpr char kExtraRecords[] = "[r for r in d['CertAndSeallist'] if r['strDevname'] == 'SoftSKF-Extra']";

TEST_F(CertSealList, SigningCertificatesOfEveryContainerWithTheirPictures) {
  Picture(first_.der, "\xfb\xff\xbf\x89PNG");  // Base64 "+/+/iVBORw==", '/' escaped by the library
  const std::string text = TwoCallText(GetCertAndSeallist);
  // Checked on the raw text, because python's parser turns the escaped slash back into a plain one
  // and would hide the difference.
  EXPECT_NE(text.find("\"strSealimage\": \"+\\/+\\/iVBORw==\""), std::string::npos) << text;
  EXPECT_EQ(PythonJsonValue(text, std::string("[[r[k] for k in ('strDevAppname', 'strDevConname', 'strCertSN', "
                                              "'strDevKeyID', 'strCertAlg', 'CertType', 'strSealimage', "
                                              "'strDevDLLname')] for r in ") +
                                      kExtraRecords + "]"),
            "[[\"AppA\", \"C0\", \"" + PeerSerialHex(first_.der) +
                "\", \"SN-SoftSKF-Extra\", \"SM2\", \"2\", \"+/+/iVBORw==\", \"SoftSKF.dll\"], "
                "[\"AppB\", \"C1\", \"0a02\", \"SN-SoftSKF-Extra\", \"SM2\", \"2\", \"\", \"SoftSKF.dll\"]]");
  EXPECT_EQ(PeerSerialHex(first_.der), "008f0102");
  EXPECT_EQ(PythonJsonValue(text, std::string(kExtraRecords) + "[0]['strCertDN']"), SubjectOf(first_.Base64()));
  EXPECT_EQ(PythonJsonValue(text, std::string(kExtraRecords) + "[0]['strCertBase64']"), first_.Base64());
  // The demo device: its signing certificate alone.
  EXPECT_EQ(PythonJsonValue(text, "[r['strCertBase64'] for r in d['CertAndSeallist'] if r['strDevname'] != "
                                  "'SoftSKF-Extra']"),
            "[\"" + token_.signCertB64 + "\"]");
  EXPECT_EQ(TwoCallText(ListEx), text);
}

TEST_F(CertSealList, GmSealFilesOfTheDeviceBeforeTheLibrarysPicture) {
  if (!testsupport::HaveTool("gzip")) GTEST_SKIP() << "gzip missing";
  // Both files go into AppA only, yet the records of AppA and AppB are expected to carry them:
  // seal files count for the whole device.
  WriteTokenFile("QOVA_gmSeal", testsupport::Run("gzip -c -n", testsupport::OpensslBase64(testsupport::SealDer({}))).out);
  // This text is no seal. It still takes its place in the list, as QOVASeal1 with an empty
  // picture.
  WriteTokenFile("QOVA_gmSeal0", testsupport::Run("gzip -c -n", "bm90IGEgc2VhbA==").out);
  // A picture for first_ that must not show up, since its device has seal files. The demo device
  // has none, so its record takes the picture written on the next line.
  Picture(first_.der, "unused");
  Picture(token_.signCertDer, "\x89PNG");
  const std::string text = TwoCallText(GetCertAndSeallistVUDO);
  const std::string seals = "[[s['sealName'], s['sealBase64']] for s in r['strSealimage']]";
  EXPECT_EQ(PythonJsonValue(text, "[" + seals + " for r in d['CertAndSeallist']]"),
            "[[[\"QOVASeal0\", \"iVBORw==\"]], "
            "[[\"QOVASeal0\", \"iVBORw0KGgoAAAANSUhEUg==\"], [\"QOVASeal1\", \"\"]], "
            "[[\"QOVASeal0\", \"iVBORw0KGgoAAAANSUhEUg==\"], [\"QOVASeal1\", \"\"]]]")
      << text;
}

TEST_F(CertSealList, TheExCacheHoldsTheTextFromTheSizeCallToTheCopyCall) {
  const std::string before = TwoCallText(GetCertAndSeallist);
  const int size = GetCertAndSeallistEx(nullptr, 0);
  // The size counts the terminating zero, which the length of the text does not.
  ASSERT_EQ(size, static_cast<int>(before.size()) + 1);
  // A device that arrives between the two calls would make the text longer than the buffer the
  // caller sized. The copy must still give the old text, at the old size.
  token_.AddDevice("SoftSKF-More", {"App"}, {second_.der});
  EXPECT_EQ(GetCertAndSeallistEx(nullptr, 7), size);  // the keys are not looked at
  std::string buffer(static_cast<size_t>(size), 'x');
  EXPECT_EQ(GetCertAndSeallistEx(buffer.data(), 0), size);
  EXPECT_EQ(buffer, before + '\0');
  const std::string after = TwoCallText(GetCertAndSeallist);
  EXPECT_GT(after.size(), before.size());
  // The copy call above used up the kept text, so this size call builds a new one and sees the
  // added device.
  EXPECT_EQ(GetCertAndSeallistEx(nullptr, 0), static_cast<int>(after.size()) + 1);
  std::string again(after.size() + 1, 'x');
  EXPECT_EQ(GetCertAndSeallistEx(again.data(), 0), static_cast<int>(after.size()) + 1);
}

TEST_F(CertSealList, WithoutDeviceTableNoTextWithAnEmptyOneAnEmptyList) {
  // A missing table is an error for the size call and the copy call alike, and the caller's buffer
  // keeps its bytes.
  std::filesystem::remove(token_.home.File("devices.json"));
  char untouched[4] = "abc";
  for (int (*list)(char*) : {GetCertAndSeallist, GetCertAndSeallistVUDO, ListEx}) {
    EXPECT_EQ(list(nullptr), -1);
    EXPECT_EQ(list(untouched), -1);
    EXPECT_STREQ(untouched, "abc");
  }
  // Now the table can be read but its library does not load. That is an empty list, not -1, and it
  // needs no clearing of g_deviceTable after the failed calls.
  token_.WriteDeviceTable("NoSuchLibrary.dll");
  for (int (*list)(char*) : {GetCertAndSeallist, GetCertAndSeallistVUDO, ListEx}) {
    EXPECT_EQ(TwoCallText(list), kEmptyList);
  }
  EXPECT_EQ(PythonJsonValue(kEmptyList), "{\"CertAndSeallist\": []}");
}

}  // namespace
