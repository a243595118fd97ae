// The walks of the certificate-and-seal lists over a scripted key library:
// which containers are listed in the plain and the GM/T 0031 lists, device
// serials, missing functions, the seal files of a device, the Ex cache, and
// that every handle is closed again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "frame/last_error.h"
#include "keys/device_table.h"
#include "keys/skf_library.h"
#include "keys/skf_walk.h"
#include "keysign.h"
#include "seals/gm_seal_files.h"
#include "support/cert_maker.h"
#include "support/gm_seal_maker.h"
#include "support/json_peer.h"
#include "support/process.h"
#include "support/two_call.h"

namespace {

using testsupport::PythonJsonValue;
using testsupport::TwoCallText;
using testsupport::ScopedEnv;
using testsupport::WriteFile;

// Exactly 32 characters, the whole length of the serial number field in SKF's device information.
// No room is left for a terminating zero, so the reader has to stop at the field's end.
constexpr char kSerial32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
constexpr char kPicture1[] = "iVBORw0KGgoAAAANSUhEUg==";
// The Base64 of the six bytes GIF89a, which reach the tests both inside the second seal and as a
// picture file of the seal-picture library.
constexpr char kPicture2[] = "R0lGODlh";

using CountFn = ULONG (*)(const char*);
using OpenFn = ULONG (*)();

// The scripted library's counters (it stays loaded once loaded).
struct Counters {
  Counters() : module(LoadLibraryA("TestSkfList.dll")) {}
  // The count runs on for as long as the library stays loaded, across tests too, so a test has to
  // compare two readings and not look at one alone.
  ULONG Calls(const char* name) const { return platform::GetProc<CountFn>(module, "TestSkfList_Calls")(name); }
  ULONG Open() const { return platform::GetProc<OpenFn>(module, "TestSkfList_OpenHandles")(); }
  HMODULE module;
};

testsupport::MadeCert Cert(testsupport::KeyKind key, const std::string& cn, uint8_t serial) {
  testsupport::CertSpec spec;
  spec.key = key;
  spec.subject = {{"CN", cn}};
  // The two serial bytes give hex names such as 0a01, under which the seal-picture library finds a
  // picture.
  spec.serial = {0x0A, serial};
  return testsupport::MakeCert(spec);
}

class CertSealWalk : public ::testing::Test {
 protected:
  // Runs once for this suite and again for CertSealFiles, which inherits it. The teardown between
  // them frees the certificates, and the pointers are set anew here.
  static void SetUpTestSuite() {
    sm2_ = new testsupport::MadeCert(Cert(testsupport::KeyKind::Sm2, "sm2", 1));
    sm2b_ = new testsupport::MadeCert(Cert(testsupport::KeyKind::Sm2, "sm2b", 2));
    rsa_ = new testsupport::MadeCert(Cert(testsupport::KeyKind::Rsa2048, "rsa", 3));
  }
  static void TearDownTestSuite() {
    delete sm2_;
    delete sm2b_;
    delete rsa_;
  }

  void SetUp() override {
    if (!testsupport::HaveTool("python3") || !testsupport::HaveTool("openssl")) GTEST_SKIP() << "tools missing";
    g_deviceTable.clear();
    Der("sm2.der", sm2_->der);
    Der("sm2b.der", sm2b_->der);
    Der("rsa.der", rsa_->der);
    // Five bytes that are not a certificate. Their Base64 is the MAMCAQE= that the test of
    // undecodable certificates expects.
    Der("junk.der", {0x30, 0x03, 0x02, 0x01, 0x01});
    Table({"TestSkfList.dll"});
  }
  void TearDown() override { g_deviceTable.clear(); }

  void Der(const std::string& name, const std::vector<uint8_t>& der) {
    WriteFile(home_.File(name), std::string(der.begin(), der.end()));
  }
  // Writes one row for each library, in the order given, and replaces the earlier file. The rows
  // differ in the library name alone, so a test tells them apart by strDevDLLname.
  void Table(const std::vector<std::string>& libraries) {
    std::string rows;
    for (const std::string& lib : libraries) {
      rows += std::string(rows.empty() ? "" : ",") +
              "{\"strCSPname\":\"P\",\"strDevNameType\":\"\",\"strDevname\":\"D\","
              "\"strPrvKeyDecryptFunctionName\":\"PrvKeyDecrypt\",\"strSM2DLLname\":\"" +
              lib + "\"}";
    }
    WriteFile(home_.File("devices.json"), "{\"CAlist\":[{\"CAInfo\":{\"Devlist\":[" + rows + "]}}]}");
  }
  // The keys, with file names relative to the home.
  void Keys(std::string lines) {
    // With the home at /h, cert=@sm2.der becomes cert=/h/sm2.der. The search resumes at the
    // replaced spot, where an equals sign and the path now stand, so it moves on to the next mark.
    for (size_t at = 0; (at = lines.find("=@", at)) != std::string::npos;) lines.replace(at, 2, "=" + home_.path() + "/");
    WriteFile(conf_, lines);
  }

  // The order of these members matters, as they are initialised from top to bottom: conf_ needs
  // home_, the two environment settings need both, and the scripted library is loaded after the
  // environment is in place.
  testsupport::TempDir home_;
  std::string conf_ = home_.File("keys.conf");
  ScopedEnv homeEnv_{"KEYSIGN_HOME", home_.path()};
  ScopedEnv confEnv_{"LIST_SKF_CONF", conf_};
  Counters counters_;
  static testsupport::MadeCert *sm2_, *sm2b_, *rsa_;
};
testsupport::MadeCert *CertSealWalk::sm2_, *CertSealWalk::sm2b_, *CertSealWalk::rsa_;

// Reduces each record to the fields that tell where it was found, in list order, so that one
// comparison covers which containers are taken and their sequence.
constexpr char kPlaces[] =
    "[[r[k] for k in ('strDevname', 'strDevAppname', 'strDevConname', 'strCertAlg', 'CertType', 'strDevKeyID')] "
    "for r in d['CertAndSeallist']]";

TEST_F(CertSealWalk, WhichContainersEachListTakes) {
  // Each container or device that drops out does so for a reason of its own: no certificate
  // (empty, noexport), a type that cannot be read (badtype), an application that does not open
  // (A2), a device that does not connect (D3). The walk goes on after each of them.
  Keys(std::string("dev D1 serial=") + kSerial32 +
       "\n"
       "app A1\n"
       "con ecc type=2 cert=@sm2.der\n"
       "con rsa type=1 cert=@rsa.der\n"
       "con empty type=0\n"
       "con other type=0 cert=@sm2b.der\n"
       "con badtype type=fail cert=@sm2.der\n"
       "con noexport type=2\n"
       "app A2 open=fail\n"
       "con x type=2 cert=@sm2.der\n"
       "app A3\n"
       "con ecc3 type=2 cert=@sm2b.der\n"
       "dev D2 info=fail\n"
       "app B1\n"
       "con ecc type=2 cert=@sm2.der\n"
       "dev D3 connect=fail\n"
       "app C1\n"
       "con ecc type=2 cert=@sm2.der\n");
  // Ends inside an open quote, so that the container name can follow directly.
  const std::string d1 = std::string("\"D1\", \"A1\", \"");
  const std::string serial = std::string("\"2\", \"") + kSerial32 + "\"]";
  // A container of type 0 is listed as long as it has a certificate, as other shows. D2, whose
  // information cannot be read, keeps its record with an empty serial. The rsa container is
  // missing here.
  const std::string plain = "[[" + d1 + "ecc\", \"SM2\", " + serial + ", [" + d1 + "other\", \"SM2\", " + serial +
                            ", [\"D1\", \"A3\", \"ecc3\", \"SM2\", " + serial + ", [\"D2\", \"B1\", \"ecc\", \"SM2\", \"2\", \"\"]]";
  // The same records as in the plain list, with the rsa container added at its place in the walk.
  const std::string sealed = "[[" + d1 + "ecc\", \"SM2\", " + serial + ", [" + d1 + "rsa\", \"RSA\", " + serial + ", [" +
                             d1 + "other\", \"SM2\", " + serial + ", [\"D1\", \"A3\", \"ecc3\", \"SM2\", " + serial +
                             ", [\"D2\", \"B1\", \"ecc\", \"SM2\", \"2\", \"\"]]";
  const struct {
    const char* name;
    int (*list)(char*);
    std::string places;
  } cases[] = {
      {"plain", GetCertAndSeallist, plain},
      {"VUDO", GetCertAndSeallistVUDO, sealed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PythonJsonValue(TwoCallText(c.list), kPlaces), c.places);
    // The script has failing applications, containers and devices, so this also covers the handles
    // that were open when a step failed.
    EXPECT_EQ(counters_.Open(), 0u);
  }
  // Index 1 is the rsa container, the second record of the sealed list.
  EXPECT_EQ(PythonJsonValue(TwoCallText(GetCertAndSeallistVUDO), "d['CertAndSeallist'][1]['strCertBase64']"),
            rsa_->Base64());
}

TEST_F(CertSealWalk, ALibraryWithoutAFunctionOfTheWalkIsNotWalked) {
  Keys("dev D1\napp A1\ncon ecc cert=@sm2.der\n");
  // The two libraries that cannot be used come first, so the record of the third shows that the
  // walk passes over them and does not end there.
  Table({"TestSkfListNoExport.dll", "NoSuchLibrary.dll", "TestSkfList.dll"});
  for (int (*list)(char*) : {GetCertAndSeallist, GetCertAndSeallistVUDO}) {
    EXPECT_EQ(PythonJsonValue(TwoCallText(list), "[r['strDevDLLname'] for r in d['CertAndSeallist']]"),
              "[\"TestSkfList.dll\"]");
  }
  // Emptied so that the three rows read above do not carry over into the check with a single
  // library.
  g_deviceTable.clear();
  Table({"TestSkfListNoExport.dll"});
  // With no library left to walk the result is the text of an empty list, not an error.
  EXPECT_EQ(TwoCallText(GetCertAndSeallist), "{ \"CertAndSeallist\": [  ] }");
}

TEST_F(CertSealWalk, ACertificateThatDoesNotDecodeIsListedWithoutNames) {
  Keys("dev D1 serial=S1\napp A1\ncon junk cert=@junk.der\n");
  // Set to zero first, so that a value other than zero at the end can only come from the calls
  // below. The list succeeds and still leaves the decoding error behind.
  g_lastError = 0;
  EXPECT_EQ(PythonJsonValue(TwoCallText(GetCertAndSeallist),
                            "[[r[k] for k in ('strCertDN', 'strCertSN', 'strSealimage', 'strCertBase64')] for r in "
                            "d['CertAndSeallist']]"),
            "[[\"\", \"\", \"\", \"MAMCAQE=\"]]");
  EXPECT_NE(g_lastError, 0);
}

TEST_F(CertSealWalk, TheExCacheWalksOncePerSizeAndCopyPair) {
  Keys("dev D1\napp A1\ncon ecc cert=@sm2.der\n");
  // Gives the number of device connections since it was last asked and moves its mark forward. The
  // script has one device, so one connection stands for one walk.
  auto walks = [&, last = counters_.Calls("SKF_ConnectDev")]() mutable {
    const ULONG now = counters_.Calls("SKF_ConnectDev");
    return now - std::exchange(last, now);
  };
  const int size = GetCertAndSeallistEx(nullptr, 0);
  EXPECT_EQ(walks(), 1u);
  // A second size call before any copy is answered from the kept text, whatever the key.
  EXPECT_EQ(GetCertAndSeallistEx(nullptr, 1), size);
  EXPECT_EQ(walks(), 0u);
  std::string buffer(static_cast<size_t>(size), 'x');
  EXPECT_EQ(GetCertAndSeallistEx(buffer.data(), 0), size);
  EXPECT_EQ(walks(), 0u);
  EXPECT_EQ(buffer.back(), '\0');
  // The copy call let go of the text, so this size call has to walk again.
  EXPECT_EQ(GetCertAndSeallistEx(nullptr, 0), size);
  EXPECT_EQ(walks(), 1u);
  EXPECT_EQ(GetCertAndSeallistEx(buffer.data(), 0), size);
  // The plain list walks for each call.
  TwoCallText(GetCertAndSeallist);
  // Both walks belong to the size call and the copy call of the plain list. The Ex copy made just
  // before falls into the same count and adds nothing, since it used the kept text.
  EXPECT_EQ(walks(), 2u);
  EXPECT_EQ(counters_.Open(), 0u);
}

// Seal files: gzip members of a seal's Base64 text, made by gzip.
class CertSealFiles : public CertSealWalk {
 protected:
  void SetUp() override {
    CertSealWalk::SetUp();
    // GTEST_SKIP in the base class returns from the base SetUp only. Without this check the setup
    // would carry on without the tools it needs.
    if (IsSkipped()) return;
    if (!testsupport::HaveTool("gzip")) GTEST_SKIP() << "gzip missing";
    testsupport::SealConf second;
    // The same seal as the default one but for its picture, whose bytes are those of kPicture2.
    second.picture = "FORMAT:HEX,OCTETSTRING:474946383961";
    const std::string b64 = testsupport::OpensslBase64(testsupport::SealDer({}));
    // The bare Base64 text, for the case of a seal file that was never zipped.
    WriteFile(home_.File("seal1.b64"), b64);
    WriteFile(home_.File("seal1.gz"), Gzip(b64));
    const std::string seal2 = Gzip(testsupport::OpensslBase64(testsupport::SealDer(second)));
    WriteFile(home_.File("seal2.gz"), seal2);
    // Zeros bring the file to 39999 bytes, the largest size the tests see read; the next file has
    // one byte more and is passed over. The seal's own gzip data must be shorter than that, or the
    // unsigned subtraction would wrap.
    WriteFile(home_.File("seal2.padded"), seal2 + std::string(39999 - seal2.size(), '\0'));
    WriteFile(home_.File("seal2.over"), seal2 + std::string(40000 - seal2.size(), '\0'));
    WriteFile(home_.File("junk.gz"), Gzip("bm90IGEgc2VhbA=="));
  }
  // The -n option keeps name and time out of the gzip header, so equal text gives equal bytes.
  static std::string Gzip(const std::string& text) { return testsupport::Run("gzip -c -n", text).out; }
};

TEST_F(CertSealFiles, ThePicturesOfTheFirstApplicationsFilesForEveryRecordOfTheDevice) {
  const std::string one = std::string("[\"") + kPicture1 + "\"]";
  // An unreadable or passed-over file leaves no entry, so the picture of the second file can stand
  // first in the list. A file that is read but is no seal keeps an entry with an empty picture.
  const struct {
    const char* name;
    std::string files;  // of the first application
    std::string seals;  // of each record
  } cases[] = {
      {"first file only", "file QOVA_gmSeal data=@seal1.gz\n", one},
      {"both files", "file QOVA_gmSeal data=@seal1.gz\nfile QOVA_gmSeal0 data=@seal2.gz\n",
       std::string("[\"") + kPicture1 + "\", \"" + kPicture2 + "\"]"},
      {"second file unreadable", "file QOVA_gmSeal data=@seal1.gz\nfile QOVA_gmSeal0 data=@seal2.gz read=fail\n", one},
      {"first read gives no byte", "file QOVA_gmSeal data=@seal1.gz read=empty\nfile QOVA_gmSeal0 data=@seal2.gz\n",
       std::string("[\"") + kPicture2 + "\"]"},
      {"sizes 0 and 40000 passed over", "file QOVA_gmSeal data=@seal1.gz size=0\nfile QOVA_gmSeal0 data=@seal2.over\n",
       "[]"},
      {"39999 bytes read", "file QOVA_gmSeal0 data=@seal2.padded\n", std::string("[\"") + kPicture2 + "\"]"},
      {"without the gzip magic", "file QOVA_gmSeal data=@seal1.b64\n", one},
      {"not a seal", "file QOVA_gmSeal data=@junk.gz\n", "[\"\"]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second application has a seal file with the other picture. It must not appear: both
    // records, ecc and ecc2, get what the first application's files give.
    Keys("dev D1\napp A1\n" + c.files +
         "con ecc cert=@sm2.der\napp A2\nfile QOVA_gmSeal data=@seal2.gz\ncon ecc2 cert=@sm2b.der\n");
    // Read anew for each case, because the counters run on from the cases before.
    const ULONG infos = counters_.Calls("SKF_GetFileInfo");
    const ULONG connects = counters_.Calls("SKF_ConnectDev");
    EXPECT_EQ(PythonJsonValue(TwoCallText(GetCertAndSeallistVUDO),
                              "[[s['sealBase64'] for s in r['strSealimage']] for r in d['CertAndSeallist']]"),
              "[" + c.seals + ", " + c.seals + "]");
    // The size call and the copy call: each connects the device once and
    // asks for its two files once.
    EXPECT_EQ(counters_.Calls("SKF_GetFileInfo") - infos, 4u);
    EXPECT_EQ(counters_.Calls("SKF_ConnectDev") - connects, 2u);
    EXPECT_EQ(counters_.Open(), 0u);
  }
}

TEST_F(CertSealFiles, WithoutSealFilesTheLibrarysPicture) {
  std::filesystem::create_directories(home_.File("seals"));
  // The name is the serial of the sm2 certificate, 0A 01. The sm2b certificate has no picture
  // under 0a02, so its record gets an empty list and not an entry without a picture.
  WriteFile(home_.File("seals/0a01"), "GIF89a");
  Keys("dev D1\napp A1\ncon ecc cert=@sm2.der\ncon ecc2 cert=@sm2b.der\n");
  EXPECT_EQ(PythonJsonValue(TwoCallText(GetCertAndSeallistVUDO),
                            "[[(s['sealName'], s['sealBase64']) for s in r['strSealimage']] for r in "
                            "d['CertAndSeallist']]"),
            std::string("[[[\"QOVASeal0\", \"") + kPicture2 + "\"]], []]");
  // A library that cannot read files gives no seal files either.
  g_deviceTable.clear();
  // This library lists its containers like the other one; only the seal files are out of reach, so
  // the record falls back on the picture stored above.
  Table({"TestSkfListNoRead.dll"});
  Keys("dev D1\napp A1\nfile QOVA_gmSeal data=@seal2.gz\ncon ecc cert=@sm2.der\n");
  EXPECT_EQ(PythonJsonValue(TwoCallText(GetCertAndSeallistVUDO), "d['CertAndSeallist'][0]['strSealimage'][0]['sealBase64']"),
            kPicture2);
}

TEST_F(CertSealFiles, ReadGmSealFilesResults) {
  // The result follows the second file: when only the first cannot be read it is 0, when the
  // second cannot be read it is kGmSealUnreadable. The text that was read is handed over in both
  // cases, and files that do not exist are no error.
  const struct {
    const char* name;
    const char* library;
    std::string keys;
    int result;
    size_t texts;
  } cases[] = {
      {"both read", "TestSkfList.dll",
       "dev D1\napp A1\nfile QOVA_gmSeal data=@seal1.gz\nfile QOVA_gmSeal0 data=@seal2.gz\n", 0, 2},
      {"none there", "TestSkfList.dll", "dev D1\napp A1\n", 0, 0},
      {"first unreadable", "TestSkfList.dll",
       "dev D1\napp A1\nfile QOVA_gmSeal data=@seal1.gz read=fail\nfile QOVA_gmSeal0 data=@seal2.gz\n", 0, 1},
      {"second unreadable", "TestSkfList.dll",
       "dev D1\napp A1\nfile QOVA_gmSeal data=@seal1.gz\nfile QOVA_gmSeal0 data=@seal2.gz read=empty\n",
       kGmSealUnreadable, 1},
      {"first application does not open", "TestSkfList.dll",
       "dev D1\napp A1 open=fail\nfile QOVA_gmSeal data=@seal1.gz\napp A2\n", -1, 0},
      {"no applications", "TestSkfList.dll", "dev D1\n", -1, 0},
      {"no file reading", "TestSkfListNoRead.dll", "dev D1\napp A1\nfile QOVA_gmSeal data=@seal1.gz\n",
       kGmSealNoLibrary, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Keys(c.keys);
    SkfLibrary lib;
    // Loading must succeed for the library without file functions too. Their absence is reported
    // later, by ReadGmSealFiles, as kGmSealNoLibrary.
    ASSERT_EQ(lib.Load(c.library), SkfLoad::kOk);
    std::vector<std::string> devices;
    ASSERT_TRUE(ListSkfDevices(lib.fn(), devices));
    // Declared after the library and so destroyed before it, while the functions it was connected
    // with are still loaded.
    const SkfDevice device = ConnectSkfDevice(lib.fn(), "D1");
    std::vector<std::string> texts;
    // When the first application does not open, the result is -1 although A2 follows: no other
    // application is tried.
    EXPECT_EQ(ReadGmSealFiles(lib, device, texts), c.result);
    EXPECT_EQ(texts.size(), c.texts);
    if (!texts.empty()) {
      EXPECT_EQ(texts[0].back(), '\n');  // openssl's Base64 lines, unzipped whole
    }
  }
}

}  // namespace
