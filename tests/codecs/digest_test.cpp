// MD5, SM3 and SHA-256 against the published vectors and the command-line
// tools, and the export GetMD5Base64.
#include <gtest/gtest.h>

#include <openssl/rand.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "codecs/md5.h"
#include "codecs/sha256.h"
#include "codecs/sm3.h"
#include "codecs/sm3_blocks.h"
#include "frame/last_error.h"
#include "keysign.h"
#include "support/bytes.h"
#include "support/process.h"

namespace {

using testsupport::ToHex;

const BYTE* Bytes(const std::string& s) { return reinterpret_cast<const BYTE*>(s.data()); }

std::string Md5Hex(const std::string& data) {
  BYTE out[16];
  EXPECT_EQ(Md5Digest(out, Bytes(data), static_cast<unsigned>(data.size())), 0);
  return ToHex(out, 16);
}

std::string Sm3Hex(const std::string& data) {
  CSm3 sm3;
  sm3.Init();
  sm3.Update(Bytes(data), static_cast<unsigned>(data.size()));
  BYTE out[32];
  sm3.Digest(out);
  return ToHex(out, 32);
}

std::string Sha256Hex(const std::string& data) {
  BYTE out[32];
  int len = 0;
  EXPECT_EQ(Sha256Digest(Bytes(data), static_cast<int>(data.size()), out, &len), 0);
  return ToHex(out, 32);
}

// The first word a tool prints: the digest of its standard input.
std::string ToolHex(const std::string& command, const std::string& input) {
  auto r = testsupport::Run(command, input);
  EXPECT_EQ(r.exitCode, 0) << command;
  return r.out.substr(0, r.out.find_first_of(" \n"));
}

std::string Random(size_t n) {
  std::string data(n, '\0');
  if (n) RAND_bytes(reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(n));
  return data;
}

TEST(Digest, PublishedVectors) {
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
  EXPECT_EQ(Sm3Hex("abc"), "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0");
  std::string abcd16;
  for (int i = 0; i < 16; ++i) abcd16 += "abcd";
  EXPECT_EQ(Sm3Hex(abcd16), "debe9ff92275b8a138604889c18e5a4d6fdb70e5387e5765293dcba39c0c5732");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Random data around the padding boundaries, whole and in pieces, against
// md5sum, openssl dgst -sm3 and sha256sum.
TEST(Digest, AgreeWithTheToolsAcrossPaddingBoundaries) {
  for (const char* tool : {"md5sum", "sha256sum", "openssl"}) {
    if (!testsupport::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  }
  for (size_t len : {0u, 1u, 3u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u, 1000u, 4103u,
                     65536u, 100001u}) {
    SCOPED_TRACE(len);
    const std::string data = Random(len);
    const std::string md5 = ToolHex("md5sum", data);
    const std::string sm3 = ToolHex("openssl dgst -sm3 -r", data);
    EXPECT_EQ(Md5Hex(data), md5);
    EXPECT_EQ(Sm3Hex(data), sm3);
    if (len) {
      EXPECT_EQ(Sha256Hex(data), ToolHex("sha256sum", data));
    }

    for (size_t piece : {1u, 7u, 63u, 64u, 65u}) {
      CMd5 md5Parts;
      CSm3 sm3Parts;
      sm3Parts.Init();
      for (size_t at = 0; at < len; at += piece) {
        const size_t n = std::min(piece, len - at);
        md5Parts.Update(Bytes(data) + at, static_cast<unsigned>(n));
        sm3Parts.Update(Bytes(data) + at, static_cast<unsigned>(n));
      }
      BYTE out[32];
      md5Parts.Final(out);
      EXPECT_EQ(ToHex(out, 16), md5) << piece;
      sm3Parts.Digest(out);
      EXPECT_EQ(ToHex(out, 32), sm3) << piece;
      if (len > 4096) break;
    }
  }
}

TEST(Digest, Md5FinalStartsOver) {
  CMd5 md5;
  BYTE first[16], second[16];
  md5.Update(Bytes("abc"), 3);
  md5.Final(first);
  md5.Update(Bytes("abc"), 3);
  md5.Final(second);
  EXPECT_EQ(ToHex(first, 16), ToHex(second, 16));
  md5.Final(second);
  EXPECT_EQ(ToHex(second, 16), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Digest, Sm3StateIsSharedByEveryObject) {
  CSm3 first, second;
  first.Init();
  first.Update(Bytes("xyz"), 3);
  second.Init();  // restarts the digest the first object began
  second.Update(Bytes("ab"), 2);
  first.Update(Bytes("c"), 1);
  BYTE out[32];
  first.Digest(out);
  EXPECT_EQ(ToHex(out, 32), "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0");

  const uint32_t iv[8] = {0x7380166f, 0x4914b2b9, 0x172442d7, 0xda8a0600,
                          0xa96f30bc, 0x163138aa, 0xe38dee4d, 0xb0fb0e4e};
  BYTE block[64] = {'a', 'b', 'c', 0x80};
  block[63] = 24;
  uint32_t words[8];
  EXPECT_EQ(Sm3Compress(iv, block, words), 1);
  EXPECT_EQ(words[0], 0x66c7f0f4u);
  EXPECT_EQ(words[7], 0x8f4ba8e0u);
}

// Each vector compression loop and the portable one agree on random
// chaining values and blocks, one block and runs of many.
TEST(Digest, Sm3CompressionLoopsAgree) {
  const std::pair<const char*, sm3::CompressLoop> loops[] = {{"AVX2", sm3::VectorCompressLoop()},
                                                             {"AVX-512", sm3::Avx512CompressLoop()}};
  if (!loops[0].second) GTEST_SKIP() << "no AVX2 and BMI2 on this processor";
  for (const auto& [name, vector] : loops) {
    if (!vector) continue;
    for (size_t blocks : {1u, 2u, 3u, 7u, 64u, 1000u}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(blocks));
      const std::string data = Random(64 * blocks);
      uint32_t ours[8], portable[8];
      RAND_bytes(reinterpret_cast<unsigned char*>(ours), sizeof ours);
      std::memcpy(portable, ours, sizeof ours);
      vector(ours, Bytes(data), blocks);
      sm3::PortableCompressLoop()(portable, Bytes(data), blocks);
      EXPECT_EQ(ToHex(reinterpret_cast<const BYTE*>(ours), 32), ToHex(reinterpret_cast<const BYTE*>(portable), 32));
    }
  }
}

TEST(Digest, Sha256SizeQueryAndRefusals) {
  int len = 0;
  EXPECT_EQ(Sha256Digest(Bytes("abc"), 3, nullptr, &len), 0);
  EXPECT_EQ(len, 32);
  len = 7;
  BYTE out[32] = {};
  EXPECT_EQ(Sha256Digest(Bytes("abc"), 0, nullptr, &len), -1);
  EXPECT_EQ(Sha256Digest(nullptr, 3, out, &len), -1);
  EXPECT_EQ(Sha256Digest(Bytes("abc"), -1, out, &len), -1);
  EXPECT_EQ(Sha256Digest(Bytes("abc"), 3, nullptr, nullptr), -1);
  EXPECT_EQ(len, 7);
  EXPECT_EQ(Sha256Digest(Bytes("abc"), 3, out, &len), 0);
  EXPECT_EQ(len, 7);  // untouched when out is given
}

TEST(Digest, GetMD5Base64LeavesTheLastErrorAlone) {
  frame::SetLastError(-10101020);
  CString out("old");
  GetMD5Base64(nullptr, out);
  EXPECT_EQ(out.str(), "1B2M2Y8AsgTpgAmY7PhCfg==");
  GetMD5Base64("", out);
  EXPECT_EQ(out.str(), "1B2M2Y8AsgTpgAmY7PhCfg==");
  GetMD5Base64("YWJj", out);  // "abc"
  EXPECT_EQ(out.str(), "kAFQmDzST7DWlj99KOF/cg==");
  EXPECT_EQ(GetErrorCode(), -10101020);
}

}  // namespace
