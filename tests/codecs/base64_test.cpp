// CBase64Coder and BytesToHex.
#include <gtest/gtest.h>

#include <openssl/rand.h>

#include <cstring>
#include <string>

#include "codecs/base64.h"
#include "codecs/hex.h"
#include "support/process.h"

namespace {

std::string Bytes(const CBase64Coder& coder) {
  return std::string(reinterpret_cast<const char*>(coder.DecodedData()), coder.DecodedLength());
}

std::string Hex(const std::string& bytes) {
  std::string out(2 * bytes.size() + 1, '\0');
  BytesToHex(out.data(), reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(2 * bytes.size());
  return out;
}

std::string Encode(const std::string& bytes) {
  CBase64Coder coder;
  coder.Encode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  EXPECT_EQ(std::strlen(coder.EncodedText()), coder.EncodedLength());
  return std::string(coder.EncodedText(), coder.EncodedLength());
}

TEST(Base64, EncodeTable) {
  const std::pair<std::string, std::string> cases[] = {
      {"ABC", "QUJD"}, {"AB", "QUI="}, {"A", "QQ=="}, {"", ""}, {"ABCD", "QUJDRA=="},
      {std::string("\x00\xff\x10", 3), "AP8Q"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Encode(in), out) << in;
}

// Decoded bytes as hexadecimal, for the lenient rules of the decoder.
TEST(Base64, LenientDecodeTable) {
  const std::pair<std::string, std::string> cases[] = {
      {"QUJD", "414243"},
      {"QUI=", "4142"},
      {"QQ==", "41"},
      {"", ""},
      {" QUJD ", "414243"},
      {"QU\tJD", "414243"},
      {"QUJD\r\nRA==", "41424344"},
      {"\a\b\t\n\v\f\r QQ==", "41"},
      {"QUI", "41423E"},
      {"QQ", "410FBE"},
      {"Q", "43EFBE"},
      {"QUJDRA", "414243440FBE"},
      {"QU*D", "414F83"},
      {"QQ==QUJD", "410FFF414243"},
      {"====", "FF"},
      {"\xd1\xd5\xca\xc4", "414243"},  // bit 7 set over Q U J D
  };
  for (const auto& [in, hex] : cases) {
    CBase64Coder coder;
    coder.Decode(in.c_str());
    EXPECT_EQ(Hex(Bytes(coder)), hex) << in;
  }
}

TEST(Base64, NullTextKeepsTheCoderAndReuseResets) {
  CBase64Coder coder;
  coder.Decode("QUJDRA==");
  coder.Decode(static_cast<const char*>(nullptr));
  EXPECT_EQ(Bytes(coder), "ABCD");
  coder.Decode("QQ==");
  EXPECT_EQ(Bytes(coder), "A");
  EXPECT_EQ(coder.DecodedData()[1], 0);  // zero-filled tail
  EXPECT_STREQ(coder.EncodedText(), "QQ==");

  CBase64Coder fresh;
  EXPECT_STREQ(fresh.EncodedText(), "");
  EXPECT_EQ(fresh.DecodedLength(), 0u);
}

// A coder's own result as its next input.
TEST(Base64, OwnResultAsInput) {
  CBase64Coder coder;
  const std::string data(100, 'x');
  coder.Encode(reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
  const std::string once(coder.EncodedText(), coder.EncodedLength());
  coder.Encode(reinterpret_cast<const BYTE*>(coder.EncodedText()), coder.EncodedLength());
  EXPECT_EQ(Bytes(coder), once);
  coder.Decode(coder.EncodedText());
  EXPECT_EQ(Bytes(coder), once);
  coder.Decode(coder.DecodedData(), coder.DecodedLength());
  EXPECT_EQ(Bytes(coder), data);
}

// Round trips against the base64 tool, around the 4096-byte buffer steps.
TEST(Base64, AgreesWithTheBase64Tool) {
  if (!testsupport::HaveTool("base64")) GTEST_SKIP() << "base64 tool missing";
  for (size_t len : {1u, 2u, 3u, 1364u, 1365u, 2047u, 2048u, 2049u, 3071u, 3072u, 3073u, 4095u, 4096u,
                     4097u, 8191u, 8192u, 12289u, 65537u}) {
    SCOPED_TRACE(len);
    std::string data(len, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(len));
    const std::string ours = Encode(data);
    auto tool = testsupport::Run("base64 -w0", data);
    ASSERT_EQ(tool.exitCode, 0);
    EXPECT_EQ(ours, tool.out);

    auto wrapped = testsupport::Run("base64 -w76", data);  // line breaks are dropped
    CBase64Coder coder;
    coder.Decode(reinterpret_cast<const BYTE*>(wrapped.out.data()), static_cast<DWORD>(wrapped.out.size()));
    EXPECT_EQ(Bytes(coder), data);
    EXPECT_EQ(testsupport::Run("base64 -d", ours).out, data);
  }
}

TEST(Hex, UpperCaseInPlaceAndEmpty) {
  char out[7];
  const BYTE in[] = {0x00, 0x1F, 0xA0};
  EXPECT_EQ(BytesToHex(out, in, 3), 6);
  EXPECT_STREQ(out, "001FA0");

  char inPlace[7] = {0x00, 0x1F, static_cast<char>(0xA0), 'x', 'x', 'x', 'x'};
  EXPECT_EQ(BytesToHex(inPlace, reinterpret_cast<const BYTE*>(inPlace), 3), 6);
  EXPECT_STREQ(inPlace, "001FA0");

  char empty[2] = {'x', 'y'};
  EXPECT_EQ(BytesToHex(empty, in, 0), 0);
  EXPECT_EQ(empty[0], '\0');
  empty[0] = 'x';
  EXPECT_EQ(BytesToHex(empty, in, -5), 0);
  EXPECT_EQ(empty[0], '\0');
}

}  // namespace
