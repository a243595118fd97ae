// Certificate enumeration and choice over the software token and the
// software store: candidate order, store filtering, the match criteria and
// the chooser's results with the selection dialog answered by a script.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "certs/cert_choice.h"
#include "certs/cert_enum.h"
#include "certs/cert_record.h"
#include "devices/softskf/softskf_client.h"
#include "frame/export_args.h"
#include "frame/last_error.h"
#include "keys/device_table.h"
#include "keys/skf_library.h"
#include "keysign.h"
#include "platform/cryptoapi/store_file.h"
#include "platform/ui/scripted.h"
#include "resources/resource.h"
#include "support/cert_maker.h"
#include "support/der_build.h"
#include "support/hand_cert.h"
#include "support/process.h"
#include "support/store_fixture.h"

namespace {

using testsupport::AddStoreCert;
using testsupport::CertSpec;
using testsupport::Gbk;
using testsupport::KeyKind;
using testsupport::MadeCert;
using testsupport::StoredCertSpec;
using testsupport::StringKind;
using platform::ui::testing::ScriptedDialogs;

// The user PIN that AddDevice both sets on the new application and logs in with.
constexpr char kPin[] = "11223344";

// Makes a certificate with the given key, subject and serial. A negative keyUsage leaves the
// extension out altogether, which the chooser treats as fit for any usage; a value such as 0x80
// becomes the usage byte of a critical extension.
MadeCert Cert(KeyKind key, std::vector<testsupport::NameAttr> subject, std::vector<uint8_t> serial, int keyUsage = -1) {
  CertSpec spec;
  spec.key = key;
  spec.subject = std::move(subject);
  spec.serial = std::move(serial);
  if (keyUsage >= 0) spec.extensions = {{"2.5.29.15", testsupport::KeyUsageValue(static_cast<uint8_t>(keyUsage)), true}};
  return testsupport::MakeCert(spec);
}

// Devices of the software token, each with one ECC container holding a
// signature and an encryption certificate.
class Token {
 public:
  // Throws because gtest's ASSERT macros cannot be used in a constructor; the exception fails the
  // test that wanted the token.
  Token() {
    if (lib_.Load("SoftSKF.dll") != SkfLoad::kOk || !extra_.Fetch(lib_)) throw std::runtime_error("SoftSKF");
  }

  // Builds one device from nothing. The order is fixed by the handles: the device must exist
  // before it is connected, the application is created on the device, the user logs in, and only
  // then are the container and its key pair made. The name addresses the device; the serial is
  // what later shows up in strDevKeyID.
  void AddDevice(const std::string& name, const std::string& serial, const MadeCert& sign, const MadeCert& enc) {
    const SkfFunctions& fn = lib_.fn();
    DEVHANDLE dev = nullptr;
    HAPPLICATION app = nullptr;
    HCONTAINER con = nullptr;
    ECCPUBLICKEYBLOB pub{};
    ULONG retries = 0;
    // Names the failing step in the exception, since a bare return code would not tell which of
    // the calls refused.
    auto ok = [](ULONG rv, const char* what) {
      if (rv != SAR_OK) throw std::runtime_error(what);
    };
    ok(extra_.SoftSKF_InitDevice(SkfText(name), SkfText(serial), SkfText("test")), "device");
    ok(fn.SKF_ConnectDev(SkfText(name), &dev), "connect");
    ok(extra_.SKF_CreateApplication(dev, SkfText("APP"), SkfText("88776655"), 5, SkfText(kPin), 3,
                                    SECURE_ANYONE_ACCOUNT, &app),
       "application");
    ok(fn.SKF_VerifyPIN(app, USER_TYPE, SkfText(kPin), &retries), "pin");
    ok(extra_.SKF_CreateContainer(app, SkfText("C1"), &con), "container");
    ok(extra_.SKF_GenECCKeyPair(con, SGD_SM2_1, &pub), "key pair");
    // TRUE stores the signature certificate, FALSE the encryption one. Their keys come from Cert,
    // not from the pair generated above, so these containers serve for listing and choosing rather
    // than for signing.
    ok(extra_.SKF_ImportCertificate(con, TRUE, const_cast<BYTE*>(sign.der.data()), static_cast<ULONG>(sign.der.size())),
       "sign cert");
    ok(extra_.SKF_ImportCertificate(con, FALSE, const_cast<BYTE*>(enc.der.data()), static_cast<ULONG>(enc.der.size())),
       "enc cert");
    // Closed from the innermost handle outwards.
    fn.SKF_CloseContainer(con);
    fn.SKF_CloseApplication(app);
    fn.SKF_DisConnectDev(dev);
  }

 private:
  // Declared before extra_, whose functions are fetched from this library; members are destroyed
  // in reverse order, so the library goes last.
  SkfLibrary lib_;
  SoftSkfExtras extra_;
};

// Builds device table JSON with one row for each pair of provider name and DLL, in the order
// given. The strings go in unescaped, so they must hold no quotes or backslashes.
std::string TableOf(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::string devlist;
  for (const auto& [provider, dll] : rows) {
    if (!devlist.empty()) devlist += ",";
    devlist += "{\"strCSPname\":\"" + provider + "\",\"strDevNameType\":\"Soft\",\"strDevname\":\"Soft\","
               "\"strPrvKeyDecryptFunctionName\":\"PrvKeyDecrypt\",\"strSM2DLLname\":\"" + dll + "\"}";
  }
  return "{\"CAlist\":[{\"CAInfo\":{\"Devlist\":[" + devlist + "]}}]}";
}

std::string Serial(const CertRecord& rec) { return frame::FieldText(rec.strCertSN); }

// Gives each test a fresh home directory, an empty device table and choose type 0. The table and
// the choose type are process-wide, so without the reset one test's values would reach the next.
// Tests add devices and store certificates after SetUp, once KEYSIGN_HOME points to the new
// directory.
class Choice : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KEYSIGN_HOME", home.path().c_str(), 1);
    g_deviceTable.clear();
    g_certChooseType = 0;
  }
  void TearDown() override { g_deviceTable.clear(); }

  testsupport::TempDir home;
};

// Both table rows name the same library, so its two devices are listed once for each row: 2 rows x
// 2 devices x 2 certificates give 8 records. Of the five store certificates only serials 31 and 34
// pass the provider filter, which makes 10.
TEST_F(Choice, CandidatesComeRowByRowDeviceByDeviceThenTheMicrosoftStoreCertificates) {
  Token token;
  token.AddDevice("Dev1", "SN-ONE", Cert(KeyKind::Sm2, {{"CN", "d1s"}}, {0x11}, 0x80),
                  Cert(KeyKind::Sm2, {{"CN", "d1e"}}, {0x12}, 0x30));
  token.AddDevice("Dev2", "SN-TWO", Cert(KeyKind::Sm2, {{"CN", "d2s"}}, {0x21}, 0x80),
                  Cert(KeyKind::Sm2, {{"CN", "d2e"}}, {0x22}, 0x30));
  ASSERT_EQ(ParseDeviceTableJson(TableOf({{"Prov A", "SoftSKF.dll"}, {"Prov B", "SoftSKF.dll"}})), 2);
  // Store filtering: a case-sensitive "Microsoft" anywhere in the provider name.
  AddStoreCert(Cert(KeyKind::Rsa2048, {{"CN", "m1"}}, {0x31}, 0xC0), {.provider = "XMicrosoftY", .container = "m1"});
  AddStoreCert(Cert(KeyKind::Rsa2048, {{"CN", "lower"}}, {0x32}), {.provider = "microsoft lower", .container = "l"});
  AddStoreCert(Cert(KeyKind::Rsa2048, {{"CN", "none"}}, {0x33}), {.provider = ""});
  // No provider is given, so the fixture's default applies, testsupport::kMicrosoftProvider, and
  // the certificate is kept.
  AddStoreCert(Cert(KeyKind::Sm2, {{"CN", "m2"}}, {0x34}, 0x38), {.container = "m2"});
  AddStoreCert(Cert(KeyKind::Rsa2048, {{"CN", "other"}}, {0x35}), {.provider = "Other CSP", .container = "o"});

  std::vector<CertRecord> list;
  frame::LeftCode left;
  // The returned count covers keys and store together and equals the list's size.
  EXPECT_EQ(EnumAllCerts(&list, left), 10);
  EXPECT_EQ(left.code(), 0);
  struct Want {
    const char* serial;
    int type, alg;
    const char* provider;
    const char* device;
  };
  // Type 2 is signature and 1 encryption; algorithm 1 is RSA and 2 SM2. Within a device the
  // signature certificate comes first. Serial 34 has usage 0x38, which holds the encipherment bits
  // 0x30 and no signature bit, hence type 1. Store records carry no device serial.
  const Want want[] = {
      {"11", 2, 2, "Prov A", "SN-ONE"}, {"12", 1, 2, "Prov A", "SN-ONE"}, {"21", 2, 2, "Prov A", "SN-TWO"},
      {"22", 1, 2, "Prov A", "SN-TWO"}, {"11", 2, 2, "Prov B", "SN-ONE"}, {"12", 1, 2, "Prov B", "SN-ONE"},
      {"21", 2, 2, "Prov B", "SN-TWO"}, {"22", 1, 2, "Prov B", "SN-TWO"}, {"31", 2, 1, "XMicrosoftY", ""},
      {"34", 1, 2, testsupport::kMicrosoftProvider, ""},
  };
  ASSERT_EQ(list.size(), std::size(want));
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Serial(list[i]), want[i].serial);
    EXPECT_EQ(list[i].certType, want[i].type);
    EXPECT_EQ(list[i].certAlg, want[i].alg);
    EXPECT_EQ(frame::FieldText(list[i].strCSPname), want[i].provider);
    EXPECT_EQ(frame::FieldText(list[i].strDevKeyID), want[i].device);
    EXPECT_NE(list[i].strCertBase64[0], '\0');
    EXPECT_NE(list[i].strValidFrom[0], '\0');
  }
  EXPECT_EQ(frame::FieldText(list[0].strCertDN), "CN=d1s");
}

// One source failing must not hide the others: the store file is unreadable and one table row
// names a library that does not exist, yet the key's two certificates are still listed and can be
// chosen.
TEST_F(Choice, AStoreThatDoesNotOpenLeavesItsCodeAndTheKeysStillCount) {
  Token token;
  token.AddDevice("Dev1", "SN-ONE", Cert(KeyKind::Sm2, {{"CN", "s"}}, {0x11}, 0x80),
                  Cert(KeyKind::Sm2, {{"CN", "e"}}, {0x12}, 0x30));
  // Parsing counts both rows; the missing library shows only when its certificates are enumerated.
  ASSERT_EQ(ParseDeviceTableJson(TableOf({{"Prov A", "SoftSKF.dll"}, {"Gone", "NoSuchLibrary.dll"}})), 2);
  AddStoreCert(Cert(KeyKind::Rsa2048, {{"CN", "m"}}, {0x31}), {.container = "m"});
  // Written after AddStoreCert, so it replaces a valid store with one that cannot be parsed.
  testsupport::WriteFile(platform::store::StoreFilePath(), "not a store\n");
  g_lastError = 0;
  std::vector<CertRecord> list;
  // The two direct calls show each source's own failure code and append nothing, so the list is
  // still empty for the full enumeration.
  EXPECT_EQ(EnumMyStoreCerts(&list), err::kOpenStore);
  EXPECT_EQ(EnumSkfCerts("x", "NoSuchLibrary.dll", &list), -1);
  frame::LeftCode left;
  EXPECT_EQ(EnumAllCerts(&list, left), 2);
  // Only the store's code is left behind; the missing library leaves none here.
  EXPECT_EQ(left.code(), err::kOpenStore);
  SetCertChooseType(1);
  CertRecord rec{};
  // Of the two certificates only serial 11 is for signing, so choose type 1 takes it without a
  // dialog.
  EXPECT_EQ(SetCertEx("SC", "", "", "", "", "", "", &rec), 0);
  EXPECT_EQ(Serial(rec), "11");
  EXPECT_EQ(g_lastError, err::kOpenStore) << "success stores no 0";
}

// Token: SM2 signature and encryption certificates of 张三; store: an RSA
// signature certificate with an e-mail, one without key usage (matches every
// usage), and one of another provider (never a candidate).
class Criteria : public Choice {
 protected:
  // The base SetUp must run first, as it sets the home directory and clears the table filled here.
  // The candidates then come in the order 0A1B, 0A1C, 7FAB, 31; the expected lists in the tests
  // rely on it.
  void SetUp() override {
    Choice::SetUp();
    Token token;
    const std::vector<testsupport::NameAttr> zhang = {{"O", "Org"}, {"CN", "张三"}};
    token.AddDevice("Dev1", "SN-ONE", Cert(KeyKind::Sm2, zhang, {0x0A, 0x1B}, 0x80),
                    Cert(KeyKind::Sm2, zhang, {0x0A, 0x1C}, 0x30));
    ASSERT_EQ(ParseDeviceTableJson(TableOf({{"SoftSKF CSP", "SoftSKF.dll"}})), 1);
    AddStoreCert(Cert(KeyKind::Rsa2048, {{"CN", "Rsa User"}, {"1.2.840.113549.1.9.1", "r@x.cn", StringKind::Ia5}},
                      {0x7F, 0xAB}, 0xC0),
                 {.container = "rs"});
    noUsage_ = Cert(KeyKind::Rsa2048, {{"CN", "No Usage"}}, {0x31});
    AddStoreCert(noUsage_, {.container = "rn"});
    AddStoreCert(Cert(KeyKind::Rsa2048, {{"CN", "Other"}}, {0x35}), {.provider = "Other CSP", .container = "o"});
  }
  // Kept as a member because a test passes its Base64 text as a criterion.
  MadeCert noUsage_;
};

// Runs with choose type 1, where the number of matches decides the outcome: exactly one is
// returned silently, several open the dialog, none fails without a dialog. The dialog is cancelled
// and its row count compared, so even cases that return no record show how many candidates
// matched.
TEST_F(Criteria, EachCriterionKeepsExactlyTheCandidatesItNames) {
  struct Case {
    const char *type, *dn, *sn, *email, *issuer, *alg;
    std::string cert;
    std::vector<std::string> serials;  // the matches, in order
  };
  // Names are compared in GBK, the record's encoding. The whole DN in the record's order or the
  // common name alone matches; the same parts in another order do not.
  const std::string zhangDn = Gbk("CN=张三,O=Org"), zhangCn = Gbk("张三"), reordered = Gbk("O=Org,CN=张三");
  // SC and VS keep signature certificates, EC and DC encryption ones, and serial 31, having no key
  // usage, passes both. An unknown type or algorithm such as "sc" or "rsa" filters nothing.
  // Serials ignore case but must be complete: "7fab" matches, "7FA" does not. Common name and
  // e-mail are case-sensitive. The issuer does not filter, so "CN=Nobody" still gives 7FAB.
  const Case cases[] = {
      {"SC", "", "", "", "", "", "", {"0A1B", "7FAB", "31"}},
      {"VS", "", "", "", "", "", "", {"0A1B", "7FAB", "31"}},
      {"EC", "", "", "", "", "", "", {"0A1C", "31"}},
      {"DC", "", "", "", "", "", "", {"0A1C", "31"}},
      {"sc", "", "", "", "", "", "", {"0A1B", "0A1C", "7FAB", "31"}},
      {"", "", "", "", "", "SM2", "", {"0A1B", "0A1C"}},
      {"", "", "", "", "", "RSA", "", {"7FAB", "31"}},
      {"", "", "", "", "", "rsa", "", {"0A1B", "0A1C", "7FAB", "31"}},
      {"SC", zhangDn.c_str(), "", "", "", "", "", {"0A1B"}},
      {"", zhangCn.c_str(), "", "", "", "", "", {"0A1B", "0A1C"}},
      {"", reordered.c_str(), "", "", "", "", "", {}},
      {"", "rsa user", "", "", "", "", "", {}},
      {"", "Rsa User", "", "", "", "", "", {"7FAB"}},
      {"", "", "7fab", "", "", "", "", {"7FAB"}},
      {"", "", "7FA", "", "", "", "", {}},
      {"", "", "", "r@x.cn", "", "", "", {"7FAB"}},
      {"", "", "", "R@x.cn", "", "", "", {}},
      {"", "", "7FAB", "", "CN=Nobody", "", "", {"7FAB"}},
      {"", "", "", "", "", "", noUsage_.Base64(), {"31"}},
      {"", "Other", "", "", "", "", "", {}},
  };
  SetCertChooseType(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "|" + c.dn + "|" + c.sn + "|" + c.email + "|" + c.alg);
    ScriptedDialogs dialogs;
    size_t listed = 0;
    // Queued for every case, though only those with several matches reach it.
    dialogs.Next(IDD_SELECT_CERT)
        .Check([&](const platform::ui::ModalRun& run) { listed = run.Control(IDC_CERT_LIST)->rows.size(); })
        .Escape();
    g_lastError = 0;
    CertRecord rec{};
    // The certificate text goes before the algorithm here, the reverse of their order in Case.
    const int result = SetCertEx(c.type, c.dn, c.sn, c.email, c.issuer, c.cert.c_str(), c.alg, &rec);
    if (c.serials.size() == 1) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(Serial(rec), c.serials[0]);
      EXPECT_TRUE(dialogs.Shown().empty());
    } else {
      EXPECT_EQ(result, -1);
      // No match and a cancelled dialog both return -1; only the stored code tells them apart.
      EXPECT_EQ(g_lastError, c.serials.empty() ? err::kCertNotFound : err::kChooseCert);
      EXPECT_EQ(dialogs.Shown().size(), c.serials.empty() ? 0u : 1u);
      EXPECT_EQ(listed, c.serials.size());
    }
  }
  // SetCert has no algorithm criterion.
  CertRecord rec{};
  EXPECT_EQ(SetCert("SC", "Rsa User", "", "", "", "", &rec), 0);
  EXPECT_EQ(Serial(rec), "7FAB");
}

// Choose type 0 shows the dialog even for a single match, type 1 only when there are several. No
// match fails without a dialog under either type.
TEST_F(Criteria, TheChooserAnswersByChooseTypeMatchesAndTheDialog) {
  enum class Answer { kNone, kOkOnLastRow, kCancel };
  struct Case {
    int chooseType;
    const char* type;  // with sn, picks 0, 1 or 2 matches
    const char* sn;
    Answer answer;
    int result, code;
    bool dialog;
    const char* chosen;  // serial of the record written, "" for none
  };
  // The code -7 is the value set before the call, so seeing it again means that success stored
  // nothing. "7FAB" gives one match; "EC" gives two, 0A1C and 31, of which the last row is 31.
  const Case cases[] = {
      {0, "SC", "FFFF", Answer::kNone, -1, err::kCertNotFound, false, ""},
      {1, "SC", "FFFF", Answer::kNone, -1, err::kCertNotFound, false, ""},
      {1, "", "7FAB", Answer::kNone, 0, -7, false, "7FAB"},
      {0, "", "7FAB", Answer::kOkOnLastRow, 0, -7, true, "7FAB"},
      {0, "", "7FAB", Answer::kCancel, -1, err::kChooseCert, true, ""},
      {0, "EC", "", Answer::kOkOnLastRow, 0, -7, true, "31"},
      {0, "EC", "", Answer::kCancel, -1, err::kChooseCert, true, ""},
      {1, "EC", "", Answer::kOkOnLastRow, 0, -7, true, "31"},
      {1, "EC", "", Answer::kCancel, -1, err::kChooseCert, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.chooseType) + " " + c.type + " " + c.sn);
    ASSERT_EQ(SetCertChooseType(c.chooseType), 0);
    ScriptedDialogs dialogs;
    // Nothing is queued where no dialog is expected.
    if (c.answer != Answer::kNone) {
      auto& script = dialogs.Next(IDD_SELECT_CERT);
      if (c.answer == Answer::kCancel) {
        script.Escape();
      } else {
        // Rows count from 0: the EC list has two rows, so its last is 1; the serial case has one
        // row.
        script.DoubleClickRow(IDC_CERT_LIST, std::strcmp(c.type, "EC") == 0 ? 1 : 0);
      }
    }
    g_lastError = -7;
    CertRecord rec;
    // A non-zero fill and a copy of it reveal any byte written by a call that fails.
    std::memset(&rec, 0xEE, sizeof rec);
    const CertRecord before = rec;
    EXPECT_EQ(SetCertEx(c.type, "", c.sn, "", "", "", "", &rec), c.result);
    EXPECT_EQ(g_lastError, c.code);
    EXPECT_EQ(!dialogs.Shown().empty(), c.dialog);
    if (*c.chosen) {
      EXPECT_EQ(Serial(rec), c.chosen);
      // Both serials chosen in these cases, 7FAB and 31, come from the store and not from the
      // token.
      EXPECT_EQ(frame::FieldText(rec.strCSPname), testsupport::kMicrosoftProvider);
    } else {
      EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0) << "the record is written only on success";
    }
  }
  EXPECT_EQ(g_certChooseType, 1);
  // A value out of range is refused and the type set by the last case stays in force.
  EXPECT_EQ(SetCertChooseType(2), -1);
  EXPECT_EQ(g_lastError, err::kParam);
  EXPECT_EQ(g_certChooseType, 1);
}

// The home is empty and the table has no rows, so there is nothing to filter. That gives
// kNoCandidate and leaves the last error alone, unlike candidates that all fail the criteria,
// which give -1 and err::kCertNotFound.
TEST_F(Choice, NoCandidateAtAllIsMinus102AndTheInternalCallersStoreCertNotFound) {
  ScriptedDialogs dialogs;
  g_lastError = -7;
  CertRecord rec{};
  EXPECT_EQ(SetCertEx("SC", "", "", "", "", "", "SM2", &rec), kNoCandidate);
  EXPECT_EQ(SetCert("SC", "", "", "", "", "", &rec), kNoCandidate);
  EXPECT_EQ(g_lastError, -7);
  EXPECT_TRUE(dialogs.Shown().empty());

  g_certChooseType = 0;
  // This caller passes kNoCandidate on as it is; SM2SignInit and DetachSign below turn it into a
  // stored err::kCertNotFound.
  EXPECT_EQ(ChooseCertForCall("SC", "someone", "", "SM2", &rec), kNoCandidate);
  EXPECT_EQ(g_certChooseType, 0) << "the choose type is put back";
  // The internal callers fail for want of a certificate.
  EXPECT_EQ(SM2SignInit("someone", &rec), -1);
  EXPECT_EQ(g_lastError, err::kCertNotFound);
  // Set again so that the code checked below can only come from DetachSign, whose result is read
  // through the last error.
  g_lastError = -7;
  CString out;
  DetachSign("someone", "data", &rec, out);
  EXPECT_EQ(g_lastError, err::kCertNotFound);
}

// Certificates of non-conforming authorities (OpenSSL refuses them) are
// candidates like any other, chosen by their serial as written and by name.
TEST_F(Choice, CertificatesOpensslRefusesAreChosenBySerialAndName) {
  const testsupport::Sm2TestKey key;
  using testsupport::Tlv;
  // The serial starts with a zero byte that strict DER would not allow; it must appear in full as
  // 00010203.
  const testsupport::Bytes padded = testsupport::HandBuiltCert(
      key, {0x00, 0x01, 0x02, 0x03}, testsupport::NameDer({{"2.5.4.3", Tlv(0x0C, testsupport::BytesOf("张三"))}}));
  const testsupport::Bytes gbk =
      testsupport::HandBuiltCert(key, {0x3C}, testsupport::NameDer({{"2.5.4.3", Tlv(0x0C, {'A', 0xD5, 0xC5, 'B'})}}));
  Token token;
  // AddDevice reads only the DER, so the second member can stay empty. The padded certificate goes
  // in as the signature one, the other as the encryption one.
  token.AddDevice("Dev1", "SN-ONE", MadeCert{padded, ""}, MadeCert{gbk, ""});
  ASSERT_EQ(ParseDeviceTableJson(TableOf({{"SoftSKF CSP", "SoftSKF.dll"}})), 1);
  SetCertChooseType(1);
  struct Case {
    std::string dn;
    const char* sn;
    const char* chosen;
  } cases[] = {{"", "00010203", "00010203"}, {"", "3c", "3C"}, {Gbk("张三"), "", "00010203"}, {"A??B", "", "3C"}};
  // The type is left empty so that both certificates are candidates and the name or serial alone
  // must single one out. The serial given as "3c" also shows that case is ignored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dn + "|" + c.sn);
    ScriptedDialogs dialogs;
    CertRecord rec{};
    EXPECT_EQ(SetCertEx("", c.dn.c_str(), c.sn, "", "", "", "", &rec), 0);
    EXPECT_EQ(Serial(rec), c.chosen);
    EXPECT_TRUE(dialogs.Shown().empty());
  }
}

// The fixture leaves the choose type at 0, under which even a single match would open the dialog.
// That none appears shows the call choosing with another type, and the last check shows the old
// one restored.
TEST_F(Criteria, InternalCallersChooseASingleMatchSilentlyAndPutTheChooseTypeBack) {
  ScriptedDialogs dialogs;
  CertRecord rec{};
  // A null algorithm and the empty one below both mean that the algorithm does not matter.
  EXPECT_EQ(ChooseCertForCall("SC", "", "7FAB", nullptr, &rec), 0);
  EXPECT_EQ(Serial(rec), "7FAB");
  EXPECT_EQ(ChooseCertForCall("EC", "", "0a1c", "", &rec), 0);
  EXPECT_EQ(Serial(rec), "0A1C");
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(g_certChooseType, 0);
}

TEST_F(Criteria, TheCliListsAndChoosesWhatTheChooserSees) {
  // The tool reads the device table from the device-information library.
  testsupport::WriteFile(home.File("devices.json"), TableOf({{"SoftSKF CSP", "SoftSKF.dll"}}));
  // The tool runs as a process of its own, so the table parsed in SetUp does not reach it; it
  // finds the home directory through the environment and the table in the file just written.
  const std::string cli = "KEYSIGN_HOME=" + testsupport::ShellQuote(home.path()) + " " + KEYSIGN_CLI;
  const auto listed = testsupport::Run(cli + " certs --type EC");
  EXPECT_EQ(listed.exitCode, 0);
  // Both encryption candidates are listed, serial 31 because it has no key usage, while the
  // signature certificate 7FAB must be absent.
  EXPECT_NE(listed.out.find("serial: 0A1C, encryption, SM2"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("serial: 31, any usage, RSA"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("7FAB"), std::string::npos) << listed.out;
  const auto chosen = testsupport::Run(cli + " choose --silent --sn 7fab");
  EXPECT_EQ(chosen.exitCode, 0);
  // A signature certificate with an RSA key, found by a lower-case serial.
  EXPECT_NE(chosen.out.find("certType 2, certAlg 1"), std::string::npos) << chosen.out;
  EXPECT_NE(chosen.out.find("e-mail: r@x.cn"), std::string::npos) << chosen.out;
  // No match ends in exit code 1; the error text is folded into the captured output.
  EXPECT_EQ(testsupport::Run(cli + " choose --silent --sn FFFF 2>&1").exitCode, 1);
}

}  // namespace
