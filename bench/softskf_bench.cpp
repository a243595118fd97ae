// SM2 signatures of a 32-byte digest: the software token's SKF_ECCSignData
// (loaded through the system's loader) beside OpenSSL's EVP_PKEY_sign with a
// fresh context per signature; peer/ours is the token's rate over OpenSSL's.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/peer_compare.h"
#include "devices/softskf/softskf_client.h"
#include "keys/skf_library.h"

namespace {

struct Token {
  SkfLibrary lib;
  SoftSkfExtras extra;
  DEVHANDLE dev = nullptr;
  HAPPLICATION app = nullptr;
  HCONTAINER con = nullptr;
  std::string home;
  bool ready = false;

  Token() {
    char pattern[] = "/tmp/keysign-bench-XXXXXX";
    if (!mkdtemp(pattern)) return;
    home = pattern;
    setenv("KEYSIGN_HOME", home.c_str(), 1);
    ULONG retries = 0;
    ECCPUBLICKEYBLOB pub{};
    ready = lib.Load("SoftSKF.dll") == SkfLoad::kOk && extra.Fetch(lib) &&
            extra.SoftSKF_InitDevice(SkfText("Bench"), SkfText("1"), SkfText("bench")) == SAR_OK &&
            lib.fn().SKF_ConnectDev(SkfText("Bench"), &dev) == SAR_OK &&
            extra.SKF_CreateApplication(dev, SkfText("App"), SkfText("87654321"), 3, SkfText("12345678"), 3,
                                        SECURE_ANYONE_ACCOUNT, &app) == SAR_OK &&
            lib.fn().SKF_VerifyPIN(app, USER_TYPE, SkfText("12345678"), &retries) == SAR_OK &&
            extra.SKF_CreateContainer(app, SkfText("C"), &con) == SAR_OK &&
            extra.SKF_GenECCKeyPair(con, SGD_SM2_1, &pub) == SAR_OK;
  }
  ~Token() {
    if (con) lib.fn().SKF_CloseContainer(con);
    if (app) lib.fn().SKF_CloseApplication(app);
    if (dev) lib.fn().SKF_DisConnectDev(dev);
    lib.Free();
    std::error_code ec;
    if (!home.empty()) std::filesystem::remove_all(home, ec);
  }
};

void BM_Sm2SignTokenVsEvp(benchmark::State& state) {
  Token token;
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2");
  if (!token.ready || !key) {
    EVP_PKEY_free(key);
    state.SkipWithError("the software token is not available");
    return;
  }
  std::vector<BYTE> e(32, 0x42), der(80);
  ECCSIGNATUREBLOB sig{};
  bool ok = true;
  bench::CompareWithPeer(
      state, 0,
      [&] {
        ok = token.lib.fn().SKF_ECCSignData(token.con, e.data(), 32, &sig) == SAR_OK && ok;
        benchmark::DoNotOptimize(sig);
      },
      [&] {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
        size_t n = der.size();
        ok = ctx && EVP_PKEY_sign_init(ctx) > 0 && EVP_PKEY_sign(ctx, der.data(), &n, e.data(), e.size()) > 0 && ok;
        EVP_PKEY_CTX_free(ctx);
        benchmark::DoNotOptimize(der);
      });
  EVP_PKEY_free(key);
  if (!ok) state.SkipWithError("a signature failed");
}
BENCHMARK(BM_Sm2SignTokenVsEvp);

}  // namespace
