// Base64 of 1 KiB to 16 MiB: CBase64Coder against OpenSSL's EVP_EncodeBlock
// and EVP_DecodeBlock in paired rounds.  The coder is reused from call to
// call, as the buffer rule means it to be; both texts are checked against
// each other and the decoded bytes against the input.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <vector>

#include "bench/peer_compare.h"
#include "codecs/base64.h"

namespace {

std::vector<BYTE> RandomBytes(size_t n) {
  std::vector<BYTE> d(n);
  RAND_bytes(d.data(), static_cast<int>(d.size()));
  return d;
}

void BM_Base64Encode(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const auto input = RandomBytes(size);
  std::vector<BYTE> peerOut(4 * ((size + 2) / 3) + 1);
  int peerLen = 0;
  CBase64Coder coder;
  bench::CompareWithPeer(
      state, static_cast<int64_t>(size),
      [&] {
        coder.Encode(input.data(), static_cast<DWORD>(size));
        benchmark::DoNotOptimize(coder.EncodedText());
      },
      [&] {
        peerLen = EVP_EncodeBlock(peerOut.data(), input.data(), static_cast<int>(size));
        benchmark::DoNotOptimize(peerOut.data());
      });
  bench::Check(state,
               coder.EncodedLength() == static_cast<DWORD>(peerLen) &&
                   std::memcmp(coder.EncodedText(), peerOut.data(), static_cast<size_t>(peerLen)) == 0 &&
                   std::memcmp(coder.DecodedData(), input.data(), size) == 0,
               "the texts differ");
}

void BM_Base64Decode(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const auto input = RandomBytes(size);
  std::vector<BYTE> text(4 * ((size + 2) / 3) + 1);
  text.resize(static_cast<size_t>(EVP_EncodeBlock(text.data(), input.data(), static_cast<int>(size))));
  std::vector<BYTE> peerOut(size + 3);
  int peerLen = 0;
  CBase64Coder coder;
  bench::CompareWithPeer(
      state, static_cast<int64_t>(size),
      [&] {
        coder.Decode(text.data(), static_cast<DWORD>(text.size()));
        benchmark::DoNotOptimize(coder.DecodedData());
      },
      [&] {
        peerLen = EVP_DecodeBlock(peerOut.data(), text.data(), static_cast<int>(text.size()));
        benchmark::DoNotOptimize(peerOut.data());
      });
  // EVP_DecodeBlock counts the padding's zero bytes too.
  bench::Check(state,
               coder.DecodedLength() == size && peerLen >= static_cast<int>(size) &&
                   std::memcmp(coder.DecodedData(), input.data(), size) == 0 &&
                   std::memcmp(peerOut.data(), input.data(), size) == 0,
               "decoding did not give the input back");
}

}  // namespace

BENCHMARK(BM_Base64Encode)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20);
BENCHMARK(BM_Base64Decode)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20);
