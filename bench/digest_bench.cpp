// MD5 and SM3 over 16 MiB: CMd5 and CSm3 beside OpenSSL's EVP md5 and sm3.
// The *_Ratio benchmarks time both in turn and print speed_ratio: our speed
// over OpenSSL's (1.0 is as fast; above 1 faster).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <vector>

#include "codecs/md5.h"
#include "codecs/sm3.h"

namespace {

constexpr size_t kSize = 16 << 20;

const std::vector<BYTE>& Input() {
  static std::vector<BYTE> data = [] {
    std::vector<BYTE> d(kSize);
    RAND_bytes(d.data(), static_cast<int>(d.size()));
    return d;
  }();
  return data;
}

void OursMd5() {
  BYTE out[16];
  Md5Digest(out, Input().data(), static_cast<unsigned>(kSize));
  benchmark::DoNotOptimize(out);
}

void OursSm3() {
  CSm3 sm3;
  sm3.Init();
  sm3.Update(Input().data(), static_cast<unsigned>(kSize));
  BYTE out[32];
  sm3.Digest(out);
  benchmark::DoNotOptimize(out);
}

template <const EVP_MD* (*Md)()>
void OpenSsl() {
  BYTE out[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  EVP_Digest(Input().data(), kSize, out, &n, Md(), nullptr);
  benchmark::DoNotOptimize(out);
}

template <void (*Run)()>
void BM_Digest(benchmark::State& state) {
  for (auto _ : state) Run();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

template <void (*Ours)(), void (*Theirs)()>
void BM_Ratio(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, theirs{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    Ours();
    auto t1 = Clock::now();
    Theirs();
    auto t2 = Clock::now();
    ours += t1 - t0;
    theirs += t2 - t1;
  }
  state.counters["speed_ratio"] =
      std::chrono::duration<double>(theirs).count() / std::chrono::duration<double>(ours).count();
}

}  // namespace

BENCHMARK(BM_Digest<OursMd5>)->Name("BM_Md5_Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Digest<OpenSsl<EVP_md5>>)->Name("BM_Md5_OpenSSL")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio<OursMd5, OpenSsl<EVP_md5>>)->Name("BM_Md5_Ratio")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Digest<OursSm3>)->Name("BM_Sm3_Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Digest<OpenSsl<EVP_sm3>>)->Name("BM_Sm3_OpenSSL")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio<OursSm3, OpenSsl<EVP_sm3>>)->Name("BM_Sm3_Ratio")->Unit(benchmark::kMillisecond);
