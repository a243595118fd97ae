// The HaiTai device library: the call layer over the stand-in GEA20060,
// provisioned with "keysign hs", and its ciphers against the openssl tool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "codecs/base64.h"
#include "keys/hs_library.h"
#include "support/process.h"

namespace {

using testsupport::ShellQuote;

constexpr const char* kReader = "Haitai HaiKey HID 0";

testsupport::ProcessResult Sh(const std::string& command) { return testsupport::Run(command); }

std::string Keysign(const std::string& args) { return std::string(KEYSIGN_CLI) + " " + args; }

std::string Bytes(const BYTE* data, int n) { return std::string(reinterpret_cast<const char*>(data), n); }

class HsKey : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KEYSIGN_HOME", home_.path().c_str(), 1);
    const std::string key = ShellQuote(File("key.pem")), cert = ShellQuote(File("cert.der"));
    ASSERT_EQ(Sh("openssl req -utf8 -x509 -newkey rsa:2048 -nodes -keyout " + key + " -outform DER -out " + cert +
                  " -subj '/CN=张三/O=Users/emailAddress=zs@example.cn' -set_serial 0x0A1B2C -days 30"
                  " -addext 'keyUsage=digitalSignature' 2>/dev/null")
                  .exitCode,
              0);
    ASSERT_EQ(Sh("openssl x509 -inform DER -in " + cert + " -pubkey -noout > " + ShellQuote(File("pub.pem")))
                  .exitCode,
              0);
    testsupport::WriteFile(File("seal.bin"), std::string("seal\0data", 9));
    ASSERT_EQ(Sh(Keysign("hs init --pin 123456 --retries 3 --dsn HT-DSN-0042 --serial 0102030405ab0c0d")).exitCode,
              0);
    auto imported = Sh(Keysign("hs import --container rsa1 --pin 123456 --key " + key + " --sign-cert " + cert +
                                " --flags 3 --file40 " + ShellQuote(File("seal.bin"))));
    ASSERT_EQ(imported.exitCode, 0);
    const std::string marker = "public key record: ";
    const size_t at = imported.out.find(marker);
    ASSERT_NE(at, std::string::npos);
    const std::string record = imported.out.substr(at + marker.size(), imported.out.find('\n', at) - at - marker.size());
    CBase64Coder base64;
    base64.Decode(record.c_str());
    ASSERT_EQ(base64.DecodedLength(), sizeof publicKey_);
    std::memcpy(&publicKey_, base64.DecodedData(), sizeof publicKey_);
    ASSERT_EQ(Sh(Keysign("hs import --container sign-only --pin 123456 --flags 1 --sign-cert " + cert)).exitCode, 0);
    ASSERT_EQ(Sh(Keysign("hs init --reader 'Reader B' --pin 1111 --state 0x10")).exitCode, 0);
  }
  void TearDown() override {
    if (device_) hs::DisconnectDev(device_);
  }

  std::string File(const std::string& name) const { return work_.File(name); }
  void Connect() { ASSERT_EQ(hs::ConnectDev(kReader, &device_), hs::kOk); }

  testsupport::TempDir home_, work_;
  HSRsaPublicKey publicKey_{};
  HSDEVICE device_ = nullptr;
};

std::vector<std::string> Names(const char* list, int length) {
  std::vector<std::string> names;
  for (int pos = 0; pos < length && list[pos];) {
    names.emplace_back(list + pos);
    pos += static_cast<int>(names.back().size()) + 1;
  }
  return names;
}

// Every call without the library, in a process where it was never loaded.
bool AllCallsFailWithoutTheLibrary() {
  testsupport::TempDir empty;
  setenv("KEYSIGN_DEVICE_DIR", empty.path().c_str(), 1);
  int length = 0, count = 0, state = 0;
  HSDEVICE device = nullptr;
  BYTE key[8] = {}, iv[8] = {}, data[8] = {};
  return !hs::LibraryPresent() && hs::ListReaders(nullptr, &length, &count) == hs::kNoDevice &&
         hs::GetDevState(kReader, &state) == hs::kNoDevice && hs::ConnectDev(kReader, &device) == hs::kNoDevice &&
         device == nullptr && hs::DESCbc(key, 8, iv, hs::kDesEncrypt, data, 8, nullptr, &length) == hs::kNoDevice;
}

TEST(HsLibraryAbsent, EveryCallFailsAsNoDevice) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(AllCallsFailWithoutTheLibrary() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(HsKey, ReadersStatesAndConnections) {
  int length = 0, count = 0;
  ASSERT_EQ(hs::ListReaders(nullptr, &length, &count), hs::kOk);
  std::vector<char> list(length);
  int small = length - 1;
  EXPECT_EQ(hs::ListReaders(list.data(), &small, &count), hs::kBufferTooSmall);
  EXPECT_EQ(small, length);
  ASSERT_EQ(hs::ListReaders(list.data(), &length, &count), hs::kOk);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(list.back(), '\0');
  EXPECT_EQ(Names(list.data(), length), (std::vector<std::string>{kReader, "Reader B"}));

  int state = 0;
  EXPECT_EQ(hs::GetDevState(kReader, &state), hs::kOk);
  EXPECT_EQ(state, hs::kStatePresent);
  EXPECT_EQ(hs::GetDevState("Reader B", &state), hs::kOk);
  EXPECT_EQ(state, 0x10);
  HSDEVICE other = nullptr;
  EXPECT_NE(hs::ConnectDev("Reader B", &other), hs::kOk);
  EXPECT_NE(hs::ConnectDev("", &other), hs::kOk);
  EXPECT_NE(hs::ConnectDev("../hs/Reader B", &other), hs::kOk);
  EXPECT_NE(hs::GetDevState("no such reader", &state), hs::kOk);

  Connect();
  EXPECT_EQ(hs::BeginTransaction(device_), hs::kOk);
  EXPECT_NE(hs::BeginTransaction(device_), hs::kOk);
  EXPECT_EQ(hs::EndTransaction(device_), hs::kOk);
  EXPECT_NE(hs::EndTransaction(device_), hs::kOk);
  EXPECT_EQ(hs::DisconnectDev(device_), hs::kOk);
  // A handle is dead after its disconnection.
  EXPECT_NE(hs::DisconnectDev(device_), hs::kOk);
  EXPECT_NE(hs::BeginTransaction(device_), hs::kOk);
  device_ = nullptr;
}

TEST_F(HsKey, ContainersCertificatesAndTheInformationBlock) {
  Connect();
  char names[128] = {};
  int length = sizeof names, count = 0;
  ASSERT_EQ(hs::ListContainers(device_, names, &length, &count), hs::kOk);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Names(names, length), (std::vector<std::string>{"rsa1", "sign-only"}));
  int flags = 0;
  ASSERT_EQ(hs::GetContainerParam(device_, "rsa1", &flags), hs::kOk);
  EXPECT_EQ(flags & hs::kContainerDecrypt, hs::kContainerDecrypt);
  ASSERT_EQ(hs::GetContainerParam(device_, "sign-only", &flags), hs::kOk);
  EXPECT_EQ(flags & hs::kContainerDecrypt, 0);
  EXPECT_NE(hs::GetContainerParam(device_, "missing", &flags), hs::kOk);

  const std::string der = testsupport::ReadFile(File("cert.der"));
  BYTE cert[1024] = {};
  int certLen = sizeof cert;
  ASSERT_EQ(hs::ReadCert(device_, "rsa1", hs::kCertSign, cert, &certLen), hs::kOk);
  EXPECT_EQ(Bytes(cert, certLen), der);
  certLen = sizeof cert;
  EXPECT_NE(hs::ReadCert(device_, "rsa1", hs::kCertEncrypt, cert, &certLen), hs::kOk);

  std::vector<BYTE> info(hs::kInfoBlockSize, 0xEE);
  BYTE small[16];
  certLen = sizeof small;
  EXPECT_EQ(hs::GetCertInfo(device_, "rsa1", hs::kCertSign, small, &certLen, info.data()), hs::kBufferTooSmall);
  EXPECT_EQ(certLen, static_cast<int>(der.size()));
  BYTE full[2048] = {};
  certLen = sizeof full;
  ASSERT_EQ(hs::GetCertInfo(device_, "sign-only", hs::kCertSign, full, &certLen, info.data()), hs::kOk);
  EXPECT_EQ(Bytes(full, certLen), der);
  auto text = [&](int offset) { return std::string(reinterpret_cast<const char*>(info.data() + offset)); };
  EXPECT_EQ(text(hs::kInfoSerial), "0A1B2C");
  EXPECT_EQ(text(hs::kInfoSubjectCn), testsupport::Gbk("张三"));
  EXPECT_EQ(text(hs::kInfoIssuerOrg), "Users");
  EXPECT_EQ(text(hs::kInfoEmail), "zs@example.cn");
  EXPECT_EQ(text(hs::kInfoSubjectDn), testsupport::Gbk("emailAddress=zs@example.cn,O=Users,CN=张三"));
  EXPECT_EQ(text(hs::kInfoNotBefore).size(), 15u);
  EXPECT_EQ(info.back(), 0);  // the block is zero-filled around its texts
}

TEST_F(HsKey, DeviceFileDsnAndSerial) {
  Connect();
  BYTE head[4] = {};
  int length = 4;
  ASSERT_EQ(hs::ReadFile(device_, hs::kFileSeal, 0, head, &length), hs::kOk);
  ASSERT_EQ(length, 4);
  const int n = head[0] | head[1] << 8 | head[2] << 16 | head[3] << 24;
  ASSERT_EQ(n, 9);
  BYTE data[32] = {};
  length = n;
  ASSERT_EQ(hs::ReadFile(device_, hs::kFileSeal, 4, data, &length), hs::kOk);
  EXPECT_EQ(Bytes(data, length), std::string("seal\0data", 9));
  length = sizeof data;  // a read past the end reports what is there
  ASSERT_EQ(hs::ReadFile(device_, hs::kFileSeal, 10, data, &length), hs::kOk);
  EXPECT_EQ(length, 3);
  length = 4;
  EXPECT_NE(hs::ReadFile(device_, hs::kFileSeal, 14, data, &length), hs::kOk);
  EXPECT_NE(hs::ReadFile(device_, 0x41, 0, data, &length), hs::kOk);

  BYTE dsn[64] = {};
  length = 0;
  ASSERT_EQ(hs::ReadDSN(device_, dsn, &length), hs::kOk);
  ASSERT_EQ(length, 11);
  ASSERT_EQ(hs::ReadDSN(device_, dsn, &length), hs::kOk);
  EXPECT_EQ(Bytes(dsn, length), "HT-DSN-0042");
  BYTE serial[8] = {};
  ASSERT_EQ(hs::GetSerial(device_, serial), hs::kOk);
  EXPECT_EQ(Bytes(serial, 8), std::string("\x01\x02\x03\x04\x05\xab\x0c\x0d", 8));
}

TEST_F(HsKey, PinRetriesPersistAndLock) {
  Connect();
  int retries = -1;
  EXPECT_EQ(hs::VerifyUserPin(device_, "000000", &retries), hs::kPinIncorrect);
  EXPECT_EQ(retries, 2);
  ASSERT_EQ(hs::DisconnectDev(device_), hs::kOk);
  device_ = nullptr;
  Connect();  // the counter is the key's, not the connection's
  EXPECT_EQ(hs::VerifyUserPin(device_, "000000", &retries), hs::kPinIncorrect);
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(hs::VerifyUserPin(device_, "123456", &retries), hs::kOk);
  EXPECT_EQ(retries, 3);
  for (int left : {2, 1, 0}) {
    EXPECT_EQ(hs::VerifyUserPin(device_, "12345", &retries), hs::kPinIncorrect);
    EXPECT_EQ(retries, left);
  }
  EXPECT_EQ(hs::VerifyUserPin(device_, "123456", &retries), hs::kPinLocked);
  EXPECT_EQ(retries, 0);
  const std::string conf = testsupport::ReadFile(home_.path() + "/hs/" + kReader + "/reader.conf");
  EXPECT_EQ(conf.find("123456"), std::string::npos);
}

TEST_F(HsKey, RsaDecryptsWhatOpensslEncryptedOnlyAfterThePin) {
  const std::string plain = "the session key 0123456789";
  testsupport::WriteFile(File("plain"), plain);
  ASSERT_EQ(Sh("openssl pkeyutl -encrypt -pubin -inkey " + ShellQuote(File("pub.pem")) + " -in " +
                ShellQuote(File("plain")) + " -out " + ShellQuote(File("cipher")))
                .exitCode,
            0);
  const std::string cipher = testsupport::ReadFile(File("cipher"));
  ASSERT_EQ(cipher.size(), 256u);
  const auto* in = reinterpret_cast<const BYTE*>(cipher.data());
  Connect();
  BYTE out[1024] = {};
  int length = sizeof out;
  EXPECT_EQ(hs::RSADecrypt(device_, "rsa1", hs::kKeyExchange, 0, in, 256, out, &length), hs::kNotLoggedIn);
  int retries = 0;
  ASSERT_EQ(hs::VerifyUserPin(device_, "123456", &retries), hs::kOk);
  ASSERT_EQ(hs::RSADecrypt(device_, "rsa1", hs::kKeyExchange, 0, in, 256, out, &length), hs::kOk);
  EXPECT_EQ(Bytes(out, length), plain);
  std::string tampered = cipher;
  tampered[100] ^= 1;
  length = sizeof out;
  EXPECT_NE(hs::RSADecrypt(device_, "rsa1", hs::kKeyExchange, 0, reinterpret_cast<const BYTE*>(tampered.data()),
                           256, out, &length),
            hs::kOk);
  length = sizeof out;
  EXPECT_NE(hs::RSADecrypt(device_, "sign-only", hs::kKeyExchange, 0, in, 256, out, &length), hs::kOk);
}

TEST_F(HsKey, RsaEncryptSoftGivesWhatOpensslDecrypts) {
  const std::string plain = "pkcs1 v1.5 payload";
  BYTE out[1024] = {};
  int length = sizeof out;
  ASSERT_EQ(hs::RSAEncryptSoft(publicKey_, 0, reinterpret_cast<const BYTE*>(plain.data()),
                               static_cast<int>(plain.size()), out, &length),
            hs::kOk);
  ASSERT_EQ(length, 256);
  testsupport::WriteFile(File("cipher"), Bytes(out, length));
  auto r = Sh("openssl pkeyutl -decrypt -inkey " + ShellQuote(File("key.pem")) + " -in " + ShellQuote(File("cipher")));
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, plain);

  HSRsaPublicKey broken = publicKey_;
  broken.bitLen = 4096;
  length = sizeof out;
  EXPECT_NE(hs::RSAEncryptSoft(broken, 0, out, 16, out, &length), hs::kOk);
  std::memset(broken.exponent, 0, sizeof broken.exponent);
  broken.bitLen = publicKey_.bitLen;
  EXPECT_NE(hs::RSAEncryptSoft(broken, 0, out, 16, out, &length), hs::kOk);
  length = 100;  // too small for the 256-byte result
  EXPECT_EQ(hs::RSAEncryptSoft(publicKey_, 0, out, 16, out, &length), hs::kBufferTooSmall);
}

TEST_F(HsKey, ProvisioningRefusesBadRequests) {
  struct Case {
    std::string args;
    int exitCode;
  };
  const Case cases[] = {
      {"hs", 2},
      {"hs init", 2},
      {"hs init --pin 1 --retries 0", 2},
      {"hs init --pin 1 --serial 0102", 2},
      {"hs init extra --pin 1", 2},
      {"hs import --pin 123456", 2},
      {"hs import --file40 /nonexistent", 2},
      {"hs import --key x.pem --file40 x", 2},
      {"hs import --container c2 --pin 654321", 1},
      {"hs import --container ../c2 --pin 123456", 1},
      {"hs import --container c2 --pin 123456 --key " + ShellQuote(File("cert.der")), 1},
      {"hs init --reader ../outside --pin 1", 1},
      {"hs import --reader 'no such reader' --container c --pin 1", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Sh(Keysign(c.args) + " 2>/dev/null").exitCode, c.exitCode) << c.args;
  // Nothing of the refused requests reached the key.
  Connect();
  char names[128] = {};
  int length = sizeof names, count = 0;
  ASSERT_EQ(hs::ListContainers(device_, names, &length, &count), hs::kOk);
  EXPECT_EQ(count, 2);
  int retries = 0;
  EXPECT_EQ(hs::VerifyUserPin(device_, "123456", &retries), hs::kOk);
  EXPECT_EQ(retries, 3);
}

TEST(HsDes, CbcAgreesWithOpenssl) {
  struct Case {
    std::string keyHex;
    std::string data;
  };
  const Case cases[] = {
      {"0102030405060708", "0123456789abcdef"},
      {"133457799BBCDFF1", std::string(64, 'x')},
      {"FEDCBA9876543210", std::string("\0\0\0\0\0\0\0\0", 8)},
  };
  testsupport::TempDir dir;
  const BYTE iv[8] = {};
  for (const auto& c : cases) {
    BYTE key[8];
    for (int i = 0; i < 8; ++i) key[i] = static_cast<BYTE>(std::stoi(c.keyHex.substr(2 * i, 2), nullptr, 16));
    testsupport::WriteFile(dir.File("in"), c.data);
    auto peer = Sh("openssl enc -des-cbc -provider legacy -provider default -nopad -K " + c.keyHex +
                    " -iv 0000000000000000 -in " + ShellQuote(dir.File("in")));
    ASSERT_EQ(peer.exitCode, 0) << c.keyHex;
    const auto* data = reinterpret_cast<const BYTE*>(c.data.data());
    const int n = static_cast<int>(c.data.size());
    int length = 0;
    ASSERT_EQ(hs::DESCbc(key, 8, iv, hs::kDesEncrypt, data, n, nullptr, &length), hs::kOk);
    ASSERT_EQ(length, n);
    std::vector<BYTE> out(length);
    ASSERT_EQ(hs::DESCbc(key, 8, iv, hs::kDesEncrypt, data, n, out.data(), &length), hs::kOk);
    EXPECT_EQ(Bytes(out.data(), length), peer.out) << c.keyHex;
    std::vector<BYTE> back(length);
    ASSERT_EQ(hs::DESCbc(key, 8, iv, hs::kDesDecrypt, out.data(), length, back.data(), &length), hs::kOk);
    EXPECT_EQ(Bytes(back.data(), length), c.data);
  }
}

TEST(HsDes, RefusesPartBlocksWhenCipheringNotWhenSizing) {
  const BYTE key[8] = {1, 2, 3, 4, 5, 6, 7, 8}, iv[8] = {};
  BYTE data[12] = {}, out[16] = {};
  int length = 0;
  EXPECT_EQ(hs::DESCbc(key, 8, iv, hs::kDesDecrypt, data, 12, nullptr, &length), hs::kOk);
  EXPECT_EQ(length, 12);
  EXPECT_NE(hs::DESCbc(key, 8, iv, hs::kDesDecrypt, data, 12, out, &length), hs::kOk);
  length = 16;
  EXPECT_NE(hs::DESCbc(key, 7, iv, hs::kDesEncrypt, data, 8, out, &length), hs::kOk);
  EXPECT_NE(hs::DESCbc(key, 8, iv, 3, data, 8, out, &length), hs::kOk);
  length = 4;
  EXPECT_EQ(hs::DESCbc(key, 8, iv, hs::kDesEncrypt, data, 8, out, &length), hs::kBufferTooSmall);
}

}  // namespace
