// MD5 over 16 MiB and SM3 over 1 KiB to 16 MiB: CMd5 and CSm3 against
// OpenSSL's EVP md5 and sm3 in paired rounds (peer/ours above 1: ours is
// faster); the digests are compared.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <vector>

#include "bench/peer_compare.h"
#include "codecs/md5.h"
#include "codecs/sm3.h"

namespace {

std::vector<BYTE> RandomBytes(size_t n) {
  std::vector<BYTE> d(n);
  RAND_bytes(d.data(), static_cast<int>(d.size()));
  return d;
}

void PeerDigest(const std::vector<BYTE>& input, const EVP_MD* md, BYTE* out) {
  unsigned n = 0;
  EVP_Digest(input.data(), input.size(), out, &n, md, nullptr);
  benchmark::DoNotOptimize(out);
}

void BM_Md5(benchmark::State& state) {
  const auto input = RandomBytes(16 << 20);
  BYTE ours[16], peer[EVP_MAX_MD_SIZE];
  bench::CompareWithPeer(
      state, static_cast<int64_t>(input.size()),
      [&] {
        Md5Digest(ours, input.data(), static_cast<unsigned>(input.size()));
        benchmark::DoNotOptimize(ours);
      },
      [&] { PeerDigest(input, EVP_md5(), peer); });
  bench::Check(state, std::memcmp(ours, peer, 16) == 0, "the digests differ");
}

void BM_Sm3(benchmark::State& state) {
  const auto input = RandomBytes(static_cast<size_t>(state.range(0)));
  BYTE ours[32], peer[EVP_MAX_MD_SIZE];
  bench::CompareWithPeer(
      state, static_cast<int64_t>(input.size()),
      [&] {
        CSm3 sm3;
        sm3.Init();
        sm3.Update(input.data(), static_cast<unsigned>(input.size()));
        sm3.Digest(ours);
        benchmark::DoNotOptimize(ours);
      },
      [&] { PeerDigest(input, EVP_sm3(), peer); });
  bench::Check(state, std::memcmp(ours, peer, 32) == 0, "the digests differ");
}

}  // namespace

BENCHMARK(BM_Md5)->Unit(benchmark::kMillisecond);
// Enough paired rounds at 16 MiB (about 0.1 s each) for a steady median.
BENCHMARK(BM_Sm3)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20)->MinTime(2);
