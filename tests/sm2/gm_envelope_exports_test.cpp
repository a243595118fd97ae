// GMSM2EncryptEnvelop and GMSM2DecryptEnvelop on the demo token: OpenSSL
// opens what the token enveloped, the token opens what Python and OpenSSL
// enveloped, and every failure ends with its code, its handles closed and
// the caller's string as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "frame/last_error.h"
#include "keys/device_table.h"
#include "keys/skf_session.h"
#include "keysign.h"
#include "resources/resource.h"
#include "support/cert_maker.h"
#include "support/gm_envelope_token.h"
#include "support/gm_messages.h"
#include "support/sm2_keys.h"

namespace {

using testsupport::Bin;
using testsupport::Bytes;
using testsupport::Text;

// The 44-byte parameter record as the envelopes carry it.
Bytes ParamRecord(const Bytes& iv, uint32_t ivLen) {
  Bytes record(44, 0);
  std::copy(iv.begin(), iv.end(), record.begin());
  std::memcpy(record.data() + 32, &ivLen, 4);
  record[36] = 1;  // PKCS #5 padding
  return record;
}

class GMEnvelopeExports : public testsupport::GMEnvelopeTokenTest {
 protected:
  // What gm_envelope_peer.py take-apart reads of a message.
  struct Parts {
    std::string serial, algorithm, param;
    Bytes cipher, content;
  };
  Parts TakeApart(const std::string& messageB64) {
    testsupport::WriteFile(dir_.File("taken.der"), Text(testsupport::FromBase64(messageB64)));
    const std::string script = std::string(KEYSIGN_SOURCE_DIR) + "/tests/sm2/gm_envelope_peer.py";
    auto r = testsupport::Run("python3 " + testsupport::ShellQuote(script) + " take-apart " +
                              testsupport::ShellQuote(dir_.File("taken.der")) + " " +
                              testsupport::ShellQuote(dir_.File("cipher.der")) + " " +
                              testsupport::ShellQuote(dir_.File("content.bin")));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    Parts parts;
    std::istringstream lines(r.out);
    std::getline(lines, parts.serial);
    std::getline(lines, parts.algorithm);
    std::getline(lines, parts.param);
    parts.cipher = Bin(testsupport::ReadFile(dir_.File("cipher.der")));
    parts.content = Bin(testsupport::ReadFile(dir_.File("content.bin")));
    return parts;
  }

  // OpenSSL alone opens an envelope for the peer recipient: its key
  // unwrapped by `openssl pkeyutl`, the content deciphered by `openssl enc`.
  Bytes PeerOpens(const std::string& messageB64) {
    const Parts parts = TakeApart(messageB64);
    EXPECT_EQ(parts.serial, "0080112233");
    EXPECT_EQ(parts.algorithm, "1.2.156.10197.1.104") << "SM4";
    EXPECT_EQ(parts.param.size(), 88u);
    EXPECT_EQ(parts.param.substr(32), std::string(32, '0') + "100000000100000000000000") << "IV, IVLen 16, padding 1";
    const Bytes key = PeerUnwrap(parts.cipher);
    EXPECT_EQ(key.size(), 16u);
    return PeerSm4("ecb", key, {}, parts.content, true);
  }

  // An envelope for the token's recipient made by Python and OpenSSL: a
  // random key wrapped by `openssl pkeyutl`, the content enciphered by
  // `openssl enc`, the parameter record given.
  std::string PeerEnvelope(const Bytes& plain, const Bytes& param) {
    const Bytes key = testsupport::RandomBytes(16);
    testsupport::WriteFile(dir_.File("token-enc.pem"), testsupport::ReadFile(token_.home.File("demo-ca/user-enc.pem")));
    const Bytes wrapped = Bin(
        Openssl("pkeyutl -encrypt -certin -inkey " + testsupport::ShellQuote(dir_.File("token-enc.pem")), Text(key)));
    const Bytes content = PeerSm4("ecb", key, {}, plain, false);
    std::vector<std::string> printed;
    const Bytes message =
        PeerMessage("enveloped", {testsupport::FromBase64(TokenRecipient()), wrapped, content, param}, printed);
    return testsupport::Base64(message);
  }

  // GMSM2DecryptEnvelop into a string that held "keep".
  CString Decrypt(const std::string& messageB64) {
    CString out = "keep";
    GMSM2DecryptEnvelop(messageB64.c_str(), out);
    return out;
  }
};

TEST_F(GMEnvelopeExports, OpensslOpensWhatTheKeyEnvelopedAsTextAndAsFile) {
  const std::string plain = "GM/T 0010 on a key, 国密数字信封";
  const std::string text = Envelop(plain, recipient_.Base64());
  EXPECT_EQ(Text(PeerOpens(text)), plain);
  EXPECT_NE(Envelop(plain, recipient_.Base64()), text) << "a new session key and IV each time";

  // The file form, in a process where the text form ran already and where
  // it did not: SM4 either way.  Without an output file the text goes after
  // what the string held.
  testsupport::WriteFile(dir_.File("plain"), plain);
  CString out = "x";
  GMSM2EncryptEnvelopEx(dir_.File("plain").c_str(), recipient_.Base64().c_str(), "", out);
  EXPECT_EQ(g_lastError, 0);
  ASSERT_EQ(out.str().substr(0, 1), "x");
  EXPECT_EQ(Text(PeerOpens(out.str().substr(1))), plain);
  EXPECT_EQ(token_.OpenHandles(), 3u) << "the session alone, every key handle closed";
}

TEST_F(GMEnvelopeExports, TheKeyOpensWhatPythonAndOpensslEnveloped) {
  const std::string plain = "made by hand, 手工";
  const std::string message = PeerEnvelope(Bin(plain), ParamRecord(testsupport::RandomBytes(16), 16));
  AnswerPin();
  g_lastError = err::kSign;
  EXPECT_EQ(Decrypt(message).str(), plain);
  EXPECT_EQ(g_lastError, err::kSign) << "the text form leaves the code as it was";
  EXPECT_EQ(dialogs_->Shown().size(), 1u) << "the PIN, asked when the key refused the first import";
  EXPECT_EQ(token_.OpenHandles(), 3u) << "the session stays open for SM2DecryptFinal";

  // A parameter record whose IV length exceeds its 32 bytes does not reach
  // the key.
  SM2DecryptFinal();
  g_lastError = 0;
  EXPECT_EQ(Decrypt(PeerEnvelope(Bin(plain), ParamRecord({}, 33))).str(), "keep");
  EXPECT_EQ(g_lastError, err::kParseGmEnvelope);
  EXPECT_EQ(token_.OpenHandles(), 0u);
  EXPECT_EQ(dialogs_->Shown().size(), 1u);
}

TEST_F(GMEnvelopeExports, RoundTripsOnTheToken) {
  for (const std::string& plain :
       {std::string(), std::string("a"), testsupport::Gbk("数字信封"), std::string(1000, 'z') + "\x01\xff"}) {
    SCOPED_TRACE(plain.size());
    const std::string message = Envelop(plain, TokenRecipient());
    SM2EncryptFinal();
    AnswerPin();
    EXPECT_EQ(Decrypt(message).str(), plain);
  }
  // The content as text ends at its first zero byte.
  testsupport::WriteFile(dir_.File("zero"), std::string("ab\0cd", 5));
  CString texts;
  GMSM2EncryptEnvelopEx(dir_.File("zero").c_str(), TokenRecipient().c_str(), "", texts);
  ASSERT_EQ(g_lastError, 0);
  EXPECT_EQ(Decrypt(texts.str()).str(), "ab") << "the session and its PIN are kept";
}

using testsupport::OpenFault;
using testsupport::SealFault;

class EncryptFaults : public GMEnvelopeExports, public ::testing::WithParamInterface<SealFault> {};

TEST_P(EncryptFaults, EndWithTheirCodeAndNothingLeftOpen) {
  ExpectSealFault(GetParam(), GMSM2EncryptEnvelop);
}

INSTANTIATE_TEST_SUITE_P(Cases, EncryptFaults,
                         ::testing::Values(SealFault{"sessionKey", "SKF_ECCExportSessionKey:1", err::kSetSessionKey},
                                           SealFault{"encryptInit", "SKF_EncryptInit:1", err::kEncryptInit},
                                           SealFault{"encryptLength", "SKF_Encrypt:1", err::kEncrypt},
                                           SealFault{"encryptData", "SKF_Encrypt:2", err::kEncrypt}),
                         testsupport::FaultName<SealFault>);

TEST_F(GMEnvelopeExports, EncryptingRefusesNoContainerAndKeysThatAreNoSm2Point) {
  // No session: neither form calls the key.
  testsupport::WriteFile(dir_.File("plain"), "x");
  CString out = "keep";
  GMSM2EncryptEnvelop("content", TokenRecipient().c_str(), out);
  EXPECT_EQ(g_lastError, err::kOpenContainer);
  GMSM2EncryptEnvelopEx(dir_.File("plain").c_str(), TokenRecipient().c_str(), "", out);
  EXPECT_EQ(g_lastError, err::kOpenContainer);
  EXPECT_EQ(out.str(), "keep");

  // An RSA certificate would give an envelope nobody can open.
  testsupport::CertSpec rsa;
  rsa.key = testsupport::KeyKind::Rsa2048;
  rsa.subject = {{"CN", "RSA recipient"}};
  const std::string rsaCert = testsupport::MakeCert(rsa).Base64();
  ASSERT_EQ(SM2EncryptInit(), 0);
  for (const std::string& cert : {rsaCert, std::string("not a certificate"), std::string()}) {
    g_lastError = 0;
    GMSM2EncryptEnvelop("content", cert.c_str(), out);
    EXPECT_EQ(g_lastError, err::kFromBase64);
    g_lastError = 0;
    GMSM2EncryptEnvelopEx(dir_.File("plain").c_str(), cert.c_str(), dir_.File("out").c_str(), out);
    EXPECT_EQ(g_lastError, err::kFromBase64);
    EXPECT_FALSE(std::filesystem::exists(dir_.File("out"))) << "refused before any file opens";
  }
  EXPECT_EQ(out.str(), "keep");
}

class DecryptFaults : public GMEnvelopeExports, public ::testing::WithParamInterface<OpenFault> {};

TEST_P(DecryptFaults, EndWithTheirCodeAndNoKeyHandleOpen) {
  const std::string message = Envelop("content", TokenRecipient());
  SM2EncryptFinal();
  ExpectOpenFault(GetParam(), GMSM2DecryptEnvelop, message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecryptFaults,
    ::testing::Values(OpenFault{"pinCancelled", "", nullptr, err::kOpenEnvelope, false},
                      OpenFault{"pinRefused", "", "00000000", err::kOpenEnvelope, false},
                      OpenFault{"importAfterPin", "SKF_ImportSessionKey:2", testsupport::kDemoPin,
                                   err::kOpenEnvelope, true},
                      OpenFault{"decryptInit", "SKF_DecryptInit:1", testsupport::kDemoPin, err::kDecryptInit, true},
                      OpenFault{"decryptLength", "SKF_Decrypt:1", testsupport::kDemoPin, err::kDecrypt, true},
                      OpenFault{"decryptData", "SKF_Decrypt:2", testsupport::kDemoPin, err::kDecrypt, true}),
    testsupport::FaultName<OpenFault>);

TEST_F(GMEnvelopeExports, ARecipientThatCannotBeHadEndsWithACode) {
  const std::string forToken = Envelop("content", TokenRecipient());
  const std::string forPeer = Envelop("content", recipient_.Base64());
  SM2EncryptFinal();
  const std::string table = token_.home.File("devices.json");
  const auto Row = [](const std::string& library) {
    return "{\"strCSPname\":\"" + std::string(testsupport::kDemoProvider) +
           "\",\"strDevNameType\":\"SoftSKF\",\"strDevname\":\"SoftSKF\","
           "\"strPrvKeyDecryptFunctionName\":\"PrvKeyDecrypt\",\"strSM2DLLname\":\"" +
           library + "\"}";
  };
  const struct {
    const char* what;
    std::string message;
    std::string devices;  // the device table's rows
    int code;
  } cases[] = {
      {"not an envelope", "QUJDRA==", Row("SoftSKF.dll"), err::kParseGmEnvelope},
      {"a serial that no certificate has", forPeer, Row("SoftSKF.dll"), err::kCertNotFound},
      {"no candidate at all", forToken, Row("NoSuchLibrary.dll"), err::kCertNotFound},
      // The chooser finds the certificate through the second row; the
      // session's library is the first row's.
      {"a key library that does not load", forToken, Row("NoSuchLibrary.dll") + "," + Row("SoftSKF.dll"),
       err::kInitGmLibrary},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::WriteFile(table, "{\"CAlist\":[{\"CAInfo\":{\"Devlist\":[" + c.devices + "]}}]}");
    g_deviceTable.clear();
    g_lastError = 0;
    EXPECT_EQ(Decrypt(c.message).str(), "keep");
    EXPECT_EQ(g_lastError, c.code);
    EXPECT_EQ(token_.OpenHandles(), 0u);
  }
  EXPECT_TRUE(dialogs_->Shown().empty());
  token_.WriteDeviceTable("SoftSKF.dll");
  g_deviceTable.clear();
}

TEST_F(GMEnvelopeExports, DecryptingClosesAnotherSessionAndKeepsItsOwn) {
  const std::string message = Envelop("content", TokenRecipient());
  SM2EncryptFinal();
  // A session on another device's container.
  token_.AddDevice("AAA", {"APP"}, {token_.signCertDer});
  CertRecord other = token_.SigningRecord();
  ASSERT_EQ(SM2SignInit("", &other), 0);
  ASSERT_EQ(token_.OpenHandles(), 3u);

  AnswerPin();
  EXPECT_EQ(Decrypt(message).str(), "content");
  EXPECT_EQ(token_.OpenHandles(), 3u) << "the other session closed";
  EXPECT_EQ(Decrypt(message).str(), "content");
  EXPECT_EQ(dialogs_->Shown().size(), 1u) << "the second opening keeps the session and its PIN";

  // A session opened with the PIN on the recipient's container asks nothing.
  SM2DecryptFinal();
  CertRecord recipient = token_.EncryptionRecord();
  ASSERT_EQ(SM2SignInitForPIN(testsupport::kDemoPin, "", &recipient), 0);
  EXPECT_EQ(Decrypt(message).str(), "content");
  EXPECT_EQ(dialogs_->Shown().size(), 1u);
}

}  // namespace
