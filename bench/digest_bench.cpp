// MD5 and SM3 over 16 MiB: CMd5 and CSm3 against OpenSSL's EVP md5 and sm3
// in the same run (peer/ours above 1: ours is faster).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

#include "bench/peer_compare.h"
#include "codecs/md5.h"
#include "codecs/sm3.h"

namespace {

constexpr size_t kSize = 16 << 20;

std::vector<BYTE> RandomBytes() {
  std::vector<BYTE> d(kSize);
  RAND_bytes(d.data(), static_cast<int>(d.size()));
  return d;
}

void PeerDigest(const std::vector<BYTE>& input, const EVP_MD* md) {
  BYTE out[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  EVP_Digest(input.data(), input.size(), out, &n, md, nullptr);
  benchmark::DoNotOptimize(out);
}

void BM_Md5(benchmark::State& state) {
  const auto input = RandomBytes();
  bench::CompareWithPeer(
      state, kSize,
      [&] {
        BYTE out[16];
        Md5Digest(out, input.data(), static_cast<unsigned>(kSize));
        benchmark::DoNotOptimize(out);
      },
      [&] { PeerDigest(input, EVP_md5()); });
}

void BM_Sm3(benchmark::State& state) {
  const auto input = RandomBytes();
  bench::CompareWithPeer(
      state, kSize,
      [&] {
        CSm3 sm3;
        sm3.Init();
        sm3.Update(input.data(), static_cast<unsigned>(kSize));
        BYTE out[32];
        sm3.Digest(out);
        benchmark::DoNotOptimize(out);
      },
      [&] { PeerDigest(input, EVP_sm3()); });
}

}  // namespace

BENCHMARK(BM_Md5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sm3)->Unit(benchmark::kMillisecond);
