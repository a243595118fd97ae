// The vector work loops of CBase64Coder give the same bytes as the portable
// ones, on both sides up to each buffer's capacity, for text with layout
// characters, "=", bytes with bit 7 set and other bytes outside the alphabet.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "codecs/base64.h"
#include "codecs/base64_kernels.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The buffer rule: the next multiple of 4096 strictly above n, never shrunk.
size_t Grown(size_t capacity, size_t n) { return capacity >= n && capacity ? capacity : ((n >> 12) + 1) << 12; }

// Alphabet text where each byte is, one time in dirtEvery, a layout
// character, "=", a byte with bit 7 set or another byte.
std::string Text(std::mt19937& rng, size_t len, unsigned dirtEvery) {
  static const unsigned char kDirt[] = {'\t', '\n', '\r', ' ', '\a', '\b', '\v', '\f', '=', '=', 0xBD, 0xC1,
                                        0xFA, 0x80, 0xFF, '*', '-', '_', ',', ':', '@', 0, 1, 31, 127};
  std::string text(len, 'A');
  for (auto& c : text) {
    if (dirtEvery && rng() % dirtEvery == 0) {
      const unsigned pick = rng() % (sizeof kDirt + 1);
      c = static_cast<char>(pick < sizeof kDirt ? kDirt[pick] : rng() & 0xFF);
    } else {
      c = kAlphabet[rng() % 64];
    }
  }
  return text;
}

std::string Bytes(std::mt19937& rng, size_t len) {
  std::string data(len, '\0');
  for (auto& c : data) c = static_cast<char>(rng() & 0xFF);
  return data;
}

// One coder of each kind, used for a run of inputs as callers reuse them,
// with the capacities the buffer rule gives.
class Pair {
 public:
  explicit Pair(const base64::Kernels& vector) : vector_(vector), portable_(base64::PortableKernels()) {}

  void Decode(const std::string& text) {
    decodedCapacity_ = Grown(decodedCapacity_, text.size());
    encodedCapacity_ = Grown(encodedCapacity_, text.size());
    vector_.Decode(reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
    portable_.Decode(reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
    ExpectSame();
  }

  void Encode(const std::string& data) {
    decodedCapacity_ = Grown(decodedCapacity_, data.size());
    encodedCapacity_ = Grown(encodedCapacity_, 2 * data.size());
    vector_.Encode(reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
    portable_.Encode(reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
    ExpectSame();
  }

 private:
  void ExpectSame() {
    ASSERT_EQ(vector_.DecodedLength(), portable_.DecodedLength());
    ASSERT_EQ(vector_.EncodedLength(), portable_.EncodedLength());
    // Whole buffers: the data and the tail after it, zero or not.
    ASSERT_EQ(std::memcmp(vector_.DecodedData(), portable_.DecodedData(), decodedCapacity_), 0);
    ASSERT_EQ(std::memcmp(vector_.EncodedText(), portable_.EncodedText(), encodedCapacity_), 0);
  }

  CBase64Coder vector_;
  CBase64Coder portable_;
  size_t decodedCapacity_ = 0;
  size_t encodedCapacity_ = 0;
};

class Base64Kernels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!base64::Avx2Kernels()) GTEST_SKIP() << "no AVX2 on this processor";
  }
  std::mt19937 rng_{20260101};
};

TEST_F(Base64Kernels, DecodeEveryShortLengthAndAround4096) {
  std::vector<size_t> lengths;
  for (size_t len = 0; len <= 300; ++len) lengths.push_back(len);
  for (size_t len = 4000; len <= 4200; ++len) lengths.push_back(len);
  for (unsigned dirtEvery : {0u, 1000u, 97u, 31u, 5u, 1u}) {
    SCOPED_TRACE(dirtEvery);
    for (size_t len : lengths) {
      SCOPED_TRACE(len);
      Pair fresh(*base64::Avx2Kernels());
      fresh.Decode(Text(rng_, len, dirtEvery));
    }
  }
}

// Padding and dirt near the end, where the last group's rule applies.
TEST_F(Base64Kernels, DecodeDirtInTheLastBlocks) {
  for (size_t len = 28; len <= 300; ++len) {
    for (size_t back = 1; back <= 40 && back <= len; ++back) {
      SCOPED_TRACE(testing::Message() << len << " " << back);
      std::string text = Text(rng_, len, 0);
      text[len - back] = "=\n \xbd*"[rng_() % 5];
      if (back > 1 && rng_() % 2) text[len - 1] = '=';
      Pair fresh(*base64::Avx2Kernels());
      fresh.Decode(text);
    }
  }
}

// Line-wrapped text as tools write it, and text shifted by dropped
// characters off the group boundaries.
TEST_F(Base64Kernels, DecodeWrappedText) {
  for (size_t width : {64u, 76u, 63u, 5u}) {
    for (const char* brk : {"\n", "\r\n", " "}) {
      for (size_t len : {3000u, 4096u, 20000u}) {
        SCOPED_TRACE(testing::Message() << width << " " << len);
        const std::string plain = Text(rng_, len, 0);
        std::string wrapped;
        for (size_t at = 0; at < plain.size(); at += width) wrapped += plain.substr(at, width) + brk;
        Pair fresh(*base64::Avx2Kernels());
        fresh.Decode(wrapped);
      }
    }
  }
}

TEST_F(Base64Kernels, EncodeEveryShortLengthAndAround4096) {
  Pair reused(*base64::Avx2Kernels());
  for (size_t len = 0; len <= 300; ++len) {
    SCOPED_TRACE(len);
    const std::string data = Bytes(rng_, len);
    Pair fresh(*base64::Avx2Kernels());
    fresh.Encode(data);
    reused.Encode(data);
  }
  for (size_t len = 4200; len >= 4000; --len) {
    SCOPED_TRACE(len);
    reused.Encode(Bytes(rng_, len));
  }
}

// One coder for a run of texts, long and short, clean and dirty, encoding
// and decoding in turn: the tails left by a longer result are cleared.
TEST_F(Base64Kernels, ReusedCodersClearWhatTheLastResultLeft) {
  Pair reused(*base64::Avx2Kernels());
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const size_t len = rng_() % (round % 10 == 0 ? 20000 : 400);
    if (round % 3 == 0) {
      reused.Encode(Bytes(rng_, len));
    } else {
      reused.Decode(Text(rng_, len, round % 4 == 0 ? 0 : 40));
    }
  }
}

// Megabytes, as the larger certificates and envelopes are.
TEST_F(Base64Kernels, LargeInputs) {
  Pair reused(*base64::Avx2Kernels());
  for (size_t len : {size_t{4} << 20, (size_t{5} << 20) + 77}) {
    SCOPED_TRACE(len);
    reused.Encode(Bytes(rng_, len));
    reused.Decode(Text(rng_, len, 0));
    reused.Decode(Text(rng_, len, 100000));
    reused.Decode(Text(rng_, len - 3, 0));
  }
}

}  // namespace
