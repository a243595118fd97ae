// Base64 of 1 MiB: CBase64Coder against OpenSSL's EVP_EncodeBlock and
// EVP_DecodeBlock in the same run.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

#include "bench/peer_compare.h"
#include "codecs/base64.h"

namespace {

constexpr size_t kSize = 1 << 20;

std::vector<BYTE> RandomBytes() {
  std::vector<BYTE> d(kSize);
  RAND_bytes(d.data(), static_cast<int>(d.size()));
  return d;
}

void BM_Base64Encode(benchmark::State& state) {
  const auto input = RandomBytes();
  std::vector<BYTE> peerOut(4 * ((kSize + 2) / 3) + 1);
  CBase64Coder coder;
  bench::CompareWithPeer(
      state, kSize,
      [&] {
        coder.Encode(input.data(), static_cast<DWORD>(kSize));
        benchmark::DoNotOptimize(coder.EncodedText());
      },
      [&] { benchmark::DoNotOptimize(EVP_EncodeBlock(peerOut.data(), input.data(), static_cast<int>(kSize))); });
}

void BM_Base64Decode(benchmark::State& state) {
  const auto input = RandomBytes();
  std::vector<BYTE> text(4 * ((kSize + 2) / 3) + 1);
  text.resize(static_cast<size_t>(EVP_EncodeBlock(text.data(), input.data(), static_cast<int>(kSize))));
  std::vector<BYTE> peerOut(kSize + 3);
  CBase64Coder coder;
  bench::CompareWithPeer(
      state, kSize,
      [&] {
        coder.Decode(text.data(), static_cast<DWORD>(text.size()));
        benchmark::DoNotOptimize(coder.DecodedData());
      },
      [&] {
        benchmark::DoNotOptimize(EVP_DecodeBlock(peerOut.data(), text.data(), static_cast<int>(text.size())));
      });
}

}  // namespace

BENCHMARK(BM_Base64Encode);
BENCHMARK(BM_Base64Decode);
