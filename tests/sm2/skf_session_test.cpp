// The SKF session over the software token: the walk to the certificate's
// container, the PIN openers and cache, the close, and the handles left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "frame/last_error.h"
#include "keys/device_table.h"
#include "keys/skf_session.h"
#include "keysign.h"
#include "platform/ui/scripted.h"
#include "platform/win32/module_state.h"
#include "resources/resource.h"
#include "sm2/session/pin_prompt.h"
#include "support/cert_maker.h"
#include "support/demo_token.h"

using platform::ui::testing::ScriptedDialogs;
using testsupport::DemoToken;
using testsupport::kDemoPin;

namespace {

// Asks through the session's own function table, so a library must be loaded. The label can fill
// its array without a terminating zero, hence the bounded length.
std::string DeviceLabel(DEVHANDLE device) {
  DEVINFO info{};
  if (g_skfSession.fn().SKF_GetDevInfo(device, &info) != SAR_OK) return "";
  return std::string(info.Label, strnlen(info.Label, sizeof info.Label));
}

// A well-formed certificate that differs from the demo one, so containers holding it are passed
// over because of the comparison and not because of a parse error.
std::vector<uint8_t> OtherCertDer() {
  testsupport::CertSpec spec;
  spec.subject = {{"CN", "somebody else"}};
  return testsupport::MakeCert(spec).der;
}

// Every test shares the global g_skfSession, so each has to end with it closed. The token counts
// its open handles itself, which also shows a handle that the session has forgotten without
// closing.
class SkfSessionTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Closes whatever the test left open; it does no harm when nothing is. It must come before the
    // count, so that only handles the session lost track of are reported.
    SM2SignFinal();
    unsetenv("SOFTSKF_FAULT");
    EXPECT_EQ(token_.OpenHandles(), 0u) << "handles left open";
  }
  // Looks from both sides: the session's pointers must be null, and the token must agree that
  // nothing is open. Null pointers alone would not show a leaked handle.
  void ExpectClosed() {
    EXPECT_FALSE(g_skfSession.loaded());
    EXPECT_EQ(g_skfSession.device.get(), nullptr);
    EXPECT_EQ(g_skfSession.application.get(), nullptr);
    EXPECT_EQ(g_skfSession.container.get(), nullptr);
    EXPECT_EQ(token_.OpenHandles(), 0u);
  }

  DemoToken token_;
};

// One walk over the devices. With a decoy the certificate may lie in two places, and label tells
// which one the walk ended on.
struct WalkCase {
  const char* name;
  const char* fault;                  // SOFTSKF_FAULT during the opening
  bool decoyFirst;                    // a device "AAA" before the demo device
  std::vector<std::string> decoyApps;  // its applications
  // Needs at least one entry in decoyApps, because the test replaces the last certificate of the
  // list.
  bool decoyHoldsCert;                // its last application holds the certificate
  int result;
  int code;                           // last-error code on failure
  const char* label;                  // device label of the open session
};

// Found by GoogleTest when it prints a parameter; without it a failure would show the raw bytes of
// the struct.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class SessionWalk : public SkfSessionTest, public ::testing::WithParamInterface<WalkCase> {};

// Success must leave exactly the three handles of the way down, device, application and container.
// Failure must leave none, including those opened on the way.
TEST_P(SessionWalk, EndsOnTheCertificatesContainerOrFailsWithNothingOpen) {
  const WalkCase& c = GetParam();
  if (c.decoyFirst) {
    // One certificate for each application of the decoy, at first all of them foreign.
    std::vector<std::vector<uint8_t>> certs(c.decoyApps.size(), OtherCertDer());
    if (c.decoyHoldsCert) certs.back() = token_.signCertDer;
    token_.AddDevice("AAA", c.decoyApps, certs);
  }
  CertRecord rec = token_.SigningRecord();
  g_lastError = 0;
  // Set only after the token and the record are ready, so that the call numbers count from the
  // opening itself. An empty string means no fault.
  setenv("SOFTSKF_FAULT", c.fault, 1);
  EXPECT_EQ(SM2SignInit("", &rec), c.result);
  // Removed before the label is read and the session closed, which must work normally.
  unsetenv("SOFTSKF_FAULT");
  if (c.result == 0) {
    EXPECT_EQ(g_lastError, 0);
    ASSERT_NE(g_skfSession.container.get(), nullptr);
    EXPECT_EQ(DeviceLabel(g_skfSession.device.get()), c.label);
    EXPECT_EQ(token_.OpenHandles(), 3u);  // device, application, container
    EXPECT_EQ(SM2SignFinal(), 0);
  } else {
    EXPECT_EQ(g_lastError, c.code);
  }
  ExpectClosed();
}

// In the cases where a first call fails, the decoy does hold the certificate. Ending on the demo
// device therefore proves that the walk skipped the failing device and went on. In
// secondApplicationPassedOver the certificate lies in A2 and is still not found there: only the
// first application of a device is looked at. A failed device list has a code of its own; a walk
// that merely finds nothing gives kOpenContainer.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionWalk,
    ::testing::Values(
        WalkCase{"onlyDevice", "", false, {}, false, 0, 0, "keysign demo key"},
        WalkCase{"secondDevice", "", true, {"A1"}, false, 0, 0, "keysign demo key"},
        WalkCase{"certOnFirstDevice", "", true, {"A1"}, true, 0, 0, "AAA"},
        WalkCase{"secondApplicationPassedOver", "", true, {"A1", "A2"}, true, 0, 0, "keysign demo key"},
        WalkCase{"firstConnectFails", "SKF_ConnectDev:1", true, {"A1"}, true, 0, 0, "keysign demo key"},
        WalkCase{"firstExportFails", "SKF_ExportCertificate:1", true, {"A1"}, true, 0, 0, "keysign demo key"},
        WalkCase{"firstAppListFails", "SKF_EnumApplication:1", true, {"A1"}, true, 0, 0, "keysign demo key"},
        WalkCase{"firstContainerOpenFails", "SKF_OpenContainer:1", true, {"A1"}, true, 0, 0, "keysign demo key"},
        WalkCase{"containerListFails", "SKF_EnumContainer:1", false, {}, false, -1, err::kOpenContainer, ""},
        WalkCase{"deviceListFails", "SKF_EnumDev:1", false, {}, false, -1, err::kEnumDevice, ""},
        WalkCase{"everyConnectFails", "SKF_ConnectDev:1,SKF_ConnectDev:2", true, {"A1"}, false, -1,
                 err::kOpenContainer, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkfSessionTest, ASubjectDnChoosesTheSigningCertificate) {
  CertRecord rec{};
  std::strcpy(rec.strCertDN, "left over");
  // Part of the subject is enough to choose the certificate. The record is then output: the old
  // text in strCertDN must give way to the full DN.
  ASSERT_EQ(SM2SignInitForPIN(kDemoPin, "keysign demo user", &rec), 0);
  EXPECT_EQ(std::string(rec.strCertBase64), token_.signCertB64);
  EXPECT_EQ(std::string(rec.strCertDN), "CN=keysign demo user,O=keysign demo,C=CN");
  EXPECT_EQ(rec.certType, 2);
  g_lastError = 0;
  // The record still holds the certificate found above, and the session is still open. The failed
  // call must clear the first and close the second, since no closing export is called here.
  EXPECT_EQ(SM2SignInit("CN=nobody", &rec), -1);
  EXPECT_EQ(g_lastError, err::kCertNotFound);
  EXPECT_EQ(rec.strCertBase64[0], '\0') << "zero-filled before the choice";
  ExpectClosed();
}

TEST_F(SkfSessionTest, OpenersRefuseWhatTheyCannotOpen) {
  CertRecord empty{};
  g_lastError = 0;
  // With neither a name nor a certificate in the record there is nothing to search for.
  EXPECT_EQ(SM2SignInit("", &empty), -1);
  EXPECT_EQ(g_lastError, err::kCertNotFound);

  CertRecord unknown = token_.SigningRecord();
  std::strcpy(unknown.strCSPname, "No Such Provider");
  // The certificate is good, but the provider name leads to no library, so the failure comes
  // before any device is tried.
  EXPECT_EQ(SM2SignInit("", &unknown), -1);
  EXPECT_EQ(g_lastError, err::kInitGmLibrary);

  // No container holds the certificate: a failure, for every opener.
  CertRecord other = token_.SigningRecord();
  const std::string b64 = testsupport::Base64Of(OtherCertDer());
  // The whole field is cleared first; otherwise the end of a longer old text would remain behind
  // the new one.
  std::memset(other.strCertBase64, 0, sizeof other.strCertBase64);
  std::memcpy(other.strCertBase64, b64.data(), b64.size());
  // The plus sign turns each lambda into a plain function pointer, which gives the list a single
  // element type to loop over.
  for (auto open : {+[](CertRecord* r) { return SM2SignInit("", r); }, +[](CertRecord* r) { return SM2DecryptInit(r); },
                    +[](CertRecord* r) { return SM2SignInitForPIN(kDemoPin, "", r); }}) {
    g_lastError = 0;
    EXPECT_EQ(open(&other), -1);
    EXPECT_EQ(g_lastError, err::kOpenContainer);
    ExpectClosed();
  }
  // Closing without a session succeeds, and can be repeated.
  EXPECT_EQ(SM2SignFinal(), 0);
  EXPECT_EQ(SM2SignFinal(), 0);
}

TEST_F(SkfSessionTest, ALibraryThatDoesNotLoadIsAFailureWithACode) {
  CertRecord rec = token_.SigningRecord();
  // The record is taken first and stays valid; only the table that leads from the provider to its
  // library changes.
  token_.WriteDeviceTable("NoSuchLibrary.dll");
  g_lastError = 0;
  EXPECT_EQ(SM2SignInit("", &rec), -1);
  EXPECT_EQ(g_lastError, err::kInitGmLibrary);
  ExpectClosed();
}

// Signing, encryption and decryption share one session. The count stays at 3 after each opener,
// where a session not closed first would make it 6.
TEST_F(SkfSessionTest, AnOpenerOverAnOpenSessionClosesItFirst) {
  CertRecord rec = token_.SigningRecord();
  ASSERT_EQ(SM2SignInit("", &rec), 0);
  ASSERT_EQ(SM2SignInit("", &rec), 0);
  EXPECT_EQ(token_.OpenHandles(), 3u);
  ASSERT_EQ(SM2EncryptInit(), 0);
  EXPECT_EQ(token_.OpenHandles(), 3u);
  ASSERT_EQ(SM2DecryptInit(&rec), 0);
  EXPECT_EQ(token_.OpenHandles(), 3u);
  EXPECT_EQ(SM2DecryptFinal(), 0);
  ExpectClosed();
}

TEST_F(SkfSessionTest, TheSessionKeepsTheDecryptionNameItOpenedWith) {
  CertRecord rec = token_.SigningRecord();
  ASSERT_EQ(SM2SignInit("", &rec), 0);
  EXPECT_EQ(g_skfSession.prvKeyDecryptName, "PrvKeyDecrypt");
  // The session took its own copy when it opened, so a later change of the global doesn't reach
  // it.
  g_prvKeyDecryptName = "SomethingElse";
  EXPECT_EQ(g_skfSession.prvKeyDecryptName, "PrvKeyDecrypt");
}

// No certificate is given here, so the container is chosen by its type alone.
TEST_F(SkfSessionTest, EncryptInitTakesTheFirstEccContainer) {
  ASSERT_EQ(SM2EncryptInit(), 0);
  ULONG type = 0;
  ASSERT_EQ(g_skfSession.fn().SKF_GetContainerType(g_skfSession.container.get(), &type), SAR_OK);
  EXPECT_EQ(type, SKF_CONTAINER_ECC);
  EXPECT_EQ(SM2EncryptFinal(), 0);

  // The type of the container cannot be read, so it cannot be accepted as an ECC one, and the
  // session is closed completely.
  setenv("SOFTSKF_FAULT", "SKF_GetContainerType:1", 1);
  g_lastError = 0;
  EXPECT_EQ(SM2EncryptInit(), -1);
  EXPECT_EQ(g_lastError, err::kOpenContainer);
  ExpectClosed();

  // Containers that cannot be listed: -10101048, the library loaded until a
  // closing export, no handle open.
  setenv("SOFTSKF_FAULT", "SKF_EnumContainer:1", 1);
  g_lastError = 0;
  EXPECT_EQ(SM2EncryptInit(), -1);
  EXPECT_EQ(g_lastError, err::kOpenApplication);
  // Differs from the failure above: the handles are gone but the library stays, so only the
  // closing export below brings the session back to its initial state.
  EXPECT_TRUE(g_skfSession.loaded());
  EXPECT_EQ(g_skfSession.device.get(), nullptr);
  EXPECT_EQ(g_skfSession.application.get(), nullptr);
  EXPECT_EQ(token_.OpenHandles(), 0u);
  EXPECT_EQ(SM2EncryptFinal(), 0);
  ExpectClosed();
}

TEST_F(SkfSessionTest, OpenersSwitchTheModuleStateAndFinalsDoNot) {
  CertRecord rec = token_.SigningRecord();
  // Compared as a difference, because the counter may already have moved before this point.
  const unsigned long before = platform::ModuleStateSwitchCount();
  ASSERT_EQ(SM2SignInit("", &rec), 0);
  EXPECT_EQ(platform::ModuleStateSwitchCount(), before + 1);
  SM2SignFinal();
  EXPECT_EQ(platform::ModuleStateSwitchCount(), before + 1);
}

// The PIN openers and the cache.
TEST_F(SkfSessionTest, InitForPinVerifiesAndCachesThePin) {
  CertRecord rec = token_.SigningRecord();
  g_lastError = 0;
  // An empty PIN has its own code and is refused before the key sees it, so it costs no try: the
  // loop below still finds all of them after one correct PIN.
  EXPECT_EQ(SM2SignInitForPIN("", "", &rec), -1);
  EXPECT_EQ(g_lastError, err::kEmptyPin);

  ASSERT_EQ(SM2SignInitForPIN(kDemoPin, "", &rec), 0);
  EXPECT_EQ(g_cachedPin.str(), kDemoPin);
  // The certificate is stored with the PIN, so that a cached PIN can be matched to the certificate
  // it was entered for.
  EXPECT_EQ(g_cachedPinCert.str(), token_.signCertB64);
  EXPECT_EQ(token_.OpenHandles(), 3u);
  SM2SignFinal();
  EXPECT_EQ(g_cachedPin.str(), kDemoPin) << "the cache outlives the session";

  // demo-setup gives the user PIN 6 tries: 5 left after the first miss, and
  // -2 when the key reports none.
  for (int left = 5; left >= 0; --left) {
    g_lastError = 0;
    // A positive result is the number of tries left: 5, 4, 3, 2, 1. At the sixth miss that number
    // would be 0, which already means success, so -2 is returned instead.
    EXPECT_EQ(SM2SignInitForPIN("99999999", "", &rec), left > 0 ? left : -2);
    EXPECT_EQ(g_lastError, err::kVerifyPin);
    // The first miss already drops the good PIN cached above, and not only the session.
    EXPECT_TRUE(g_cachedPin.IsEmpty());
    EXPECT_TRUE(g_cachedPinCert.IsEmpty());
    ExpectClosed();
  }
}

TEST_F(SkfSessionTest, LoginInitUsesTheCachedPinOrAsks) {
  platform::ModuleStateGuard state;
  ScriptedDialogs dialogs;
  CertRecord rec = token_.SigningRecord();

  // Nothing cached: the dialog asks; cancelled, nothing changes in the cache.
  dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, kDemoPin).Escape();
  g_lastError = 0;
  EXPECT_EQ(SM2SignLoginInit("", &rec), -1);
  EXPECT_EQ(g_lastError, err::kVerifyPin);
  EXPECT_TRUE(g_cachedPin.IsEmpty());
  ExpectClosed();

  dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, kDemoPin).Click(IDOK);
  ASSERT_EQ(SM2SignLoginInit("", &rec), 0);
  // The cancelled dialog counts as well, hence 2.
  EXPECT_EQ(dialogs.Shown().size(), 2u);
  EXPECT_EQ(g_cachedPin.str(), kDemoPin);

  // Cached for this certificate: no dialog.
  ASSERT_EQ(SM2SignLoginInit("", &rec), 0);
  EXPECT_EQ(dialogs.Shown().size(), 2u);

  // The key no longer takes the cached PIN: dropped without a dialog.
  ULONG retries = 0;
  // Changes the PIN behind the cache's back, through the session that is still open. The casts are
  // there because the SKF function takes pointers to non-const characters.
  ASSERT_EQ(g_skfSession.fn().SKF_ChangePIN(g_skfSession.application.get(), USER_TYPE, const_cast<char*>(kDemoPin),
                                            const_cast<char*>("55667788"), &retries),
            SAR_OK);
  g_lastError = 0;
  // No answer is queued: a refused cached PIN must end the call, not lead on to the dialog.
  EXPECT_EQ(SM2SignLoginInit("", &rec), -1);
  EXPECT_EQ(g_lastError, err::kVerifyPin);
  EXPECT_EQ(dialogs.Shown().size(), 2u);
  EXPECT_TRUE(g_cachedPin.IsEmpty());
  ExpectClosed();

  // ... and the next call asks again.
  dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, "55667788").Click(IDOK);
  EXPECT_EQ(SM2SignLoginInit("", &rec), 0);
  EXPECT_EQ(dialogs.Shown().size(), 3u);
  EXPECT_EQ(g_cachedPin.str(), "55667788");
}

TEST_F(SkfSessionTest, ReverifyAsksEvenWithAPinCached) {
  platform::ModuleStateGuard state;
  ScriptedDialogs dialogs;
  CertRecord rec = token_.SigningRecord();
  g_lastError = 0;
  // Without a session it returns kNoCode, shows no dialog and leaves g_lastError alone.
  EXPECT_EQ(SM2ReverifySessionPin(g_skfSession), err::kNoCode) << "no session";
  EXPECT_EQ(g_lastError, 0);
  EXPECT_TRUE(dialogs.Shown().empty());

  // Fills the cache with the right PIN, which a login would use without asking; the dialog counted
  // below shows that reverifying does not.
  ASSERT_EQ(SM2SignInitForPIN(kDemoPin, "", &rec), 0);
  dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, kDemoPin).Click(IDOK);
  EXPECT_EQ(SM2ReverifySessionPin(g_skfSession), 0);
  EXPECT_EQ(dialogs.Shown().size(), 1u);

  dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, "00000000").Click(IDOK);
  // The code is the return value itself, not -1, and a wrong PIN costs the caller the whole
  // session.
  EXPECT_EQ(SM2ReverifySessionPin(g_skfSession), err::kVerifyPin);
  ExpectClosed();
}

TEST_F(SkfSessionTest, VerifyPinByDialogLeavesTheCallersHandlesOpen) {
  platform::ModuleStateGuard state;
  ScriptedDialogs dialogs;
  // A null application is turned away before any dialog.
  EXPECT_EQ(SM2VerifyPinByDialog(nullptr, token_.lib.module()), err::kNoCode);
  EXPECT_TRUE(dialogs.Shown().empty());

  DEVHANDLE dev = nullptr;
  HAPPLICATION app = nullptr;
  // Opened directly through the library and not through g_skfSession, so the test owns both
  // handles.
  ASSERT_EQ(token_.lib.fn().SKF_ConnectDev(const_cast<char*>(testsupport::kDemoDevice), &dev), SAR_OK);
  ASSERT_EQ(token_.lib.fn().SKF_OpenApplication(dev, const_cast<char*>("KEYSIGN"), &app), SAR_OK);
  dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, kDemoPin).Click(IDOK);
  EXPECT_EQ(SM2VerifyPinByDialog(app, token_.lib.module()), 0);
  dialogs.Next(IDD_INPUT_PIN).Escape();
  EXPECT_EQ(SM2VerifyPinByDialog(app, token_.lib.module()), err::kVerifyPin);
  // Device and application are still open after one accepted and one cancelled dialog. Unlike the
  // session's reverification, this call leaves closing to its caller.
  EXPECT_EQ(token_.OpenHandles(), 2u);
  // The application is closed before the device it belongs to; both must be gone by TearDown,
  // which expects no open handle.
  token_.lib.fn().SKF_CloseApplication(app);
  token_.lib.fn().SKF_DisConnectDev(dev);
}

}  // namespace
