// Base64 of 1 MiB: CBase64Coder beside OpenSSL's EVP_EncodeBlock and
// EVP_DecodeBlock.  Compare the bytes_per_second of each pair.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

#include "codecs/base64.h"

namespace {

constexpr size_t kSize = 1 << 20;

const std::vector<BYTE>& Input() {
  static std::vector<BYTE> data = [] {
    std::vector<BYTE> d(kSize);
    RAND_bytes(d.data(), static_cast<int>(d.size()));
    return d;
  }();
  return data;
}

const std::vector<BYTE>& Encoded() {
  static std::vector<BYTE> text = [] {
    std::vector<BYTE> t(4 * ((kSize + 2) / 3) + 1);
    int n = EVP_EncodeBlock(t.data(), Input().data(), static_cast<int>(kSize));
    t.resize(static_cast<size_t>(n));
    return t;
  }();
  return text;
}

void BM_Base64Encode_Ours(benchmark::State& state) {
  CBase64Coder coder;
  for (auto _ : state) {
    coder.Encode(Input().data(), static_cast<DWORD>(kSize));
    benchmark::DoNotOptimize(coder.EncodedText());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_Base64Encode_OpenSSL(benchmark::State& state) {
  std::vector<BYTE> out(Encoded().size() + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), Input().data(), static_cast<int>(kSize)));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_Base64Decode_Ours(benchmark::State& state) {
  CBase64Coder coder;
  for (auto _ : state) {
    coder.Decode(Encoded().data(), static_cast<DWORD>(Encoded().size()));
    benchmark::DoNotOptimize(coder.DecodedData());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_Base64Decode_OpenSSL(benchmark::State& state) {
  std::vector<BYTE> out(kSize + 3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        EVP_DecodeBlock(out.data(), Encoded().data(), static_cast<int>(Encoded().size())));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

}  // namespace

BENCHMARK(BM_Base64Encode_Ours);
BENCHMARK(BM_Base64Encode_OpenSSL);
BENCHMARK(BM_Base64Decode_Ours);
BENCHMARK(BM_Base64Decode_OpenSSL);
