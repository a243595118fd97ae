// SM2Sign end to end on the software token (one session, many signatures:
// public key export, SM3 of Z || M and the signature on the key, Base64)
// beside OpenSSL's SM2 signing of the same text with SM3 and the default
// user ID.  peer/ours is our rate over OpenSSL's: the library's overhead
// over the token is what keeps it below the token's own ratio.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/peer_compare.h"
#include "codecs/base64.h"
#include "keysign.h"

namespace {

constexpr char kPin[] = "11223344";
constexpr char kId[] = "1234567812345678";

struct DemoHome {
  std::string home;
  CertRecord rec{};
  bool ready = false;

  DemoHome() {
    char pattern[] = "/tmp/keysign-bench-XXXXXX";
    if (!mkdtemp(pattern)) return;
    home = pattern;
    setenv("KEYSIGN_HOME", home.c_str(), 1);
    const std::string setup = std::string(KEYSIGN_CLI) + " demo-setup --user-pin " + kPin + " >/dev/null 2>&1";
    if (std::system(setup.c_str()) != 0) return;
    FILE* f = std::fopen((home + "/demo-ca/user-sign.pem").c_str(), "r");
    X509* cert = f ? PEM_read_X509(f, nullptr, nullptr, nullptr) : nullptr;
    if (f) std::fclose(f);
    unsigned char* der = nullptr;
    const int n = cert ? i2d_X509(cert, &der) : 0;
    X509_free(cert);
    if (n <= 0) return;
    CBase64Coder coder;
    coder.Encode(der, static_cast<DWORD>(n));
    OPENSSL_free(der);
    std::memcpy(rec.strCertBase64, coder.EncodedText(), coder.EncodedLength());
    std::strcpy(rec.strCSPname, "SoftSKF Cryptographic Service Provider");
    rec.certType = 2;
    ready = SM2SignInitForPIN(kPin, "", &rec) == 0;
  }
  ~DemoHome() {
    SM2SignFinal();
    std::error_code ec;
    if (!home.empty()) std::filesystem::remove_all(home, ec);
  }
};

void BM_Sm2SignVsOpenssl(benchmark::State& state) {
  DemoHome demo;
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2");
  if (!demo.ready || !key) {
    EVP_PKEY_free(key);
    state.SkipWithError("the demo token is not available");
    return;
  }
  const std::string text(static_cast<size_t>(state.range(0)), 'k');
  std::vector<unsigned char> der(80);
  CString out;
  bool ok = true;
  bench::CompareWithPeer(
      state, state.range(0),
      [&] {
        SM2Sign(text.c_str(), out);
        ok = GetErrorCode() == 0 && ok;
        benchmark::DoNotOptimize(out);
      },
      [&] {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_PKEY_CTX* pctx = nullptr;
        size_t n = der.size();
        ok = ctx && EVP_DigestSignInit(ctx, &pctx, EVP_sm3(), nullptr, key) == 1 &&
             EVP_PKEY_CTX_set1_id(pctx, kId, 16) == 1 &&
             EVP_DigestSign(ctx, der.data(), &n, reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1 &&
             ok;
        EVP_MD_CTX_free(ctx);
        benchmark::DoNotOptimize(der);
      });
  EVP_PKEY_free(key);
  if (!ok) state.SkipWithError("a signature failed");
}
BENCHMARK(BM_Sm2SignVsOpenssl)->Arg(32)->Arg(4096);

}  // namespace
