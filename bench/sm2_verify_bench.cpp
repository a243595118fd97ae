// SM2 verification of a 128-byte signature blob with a DER certificate:
// SM2VerifyBlobWithCert beside OpenSSL's EVP_DigestVerify doing the same job
// (certificate decoded, user ID "1234567812345678" set, SM3 over Z and the
// message).  OpenSSL_KeyReady skips the certificate, for reference.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <vector>

#include "sm2/verifier/sm2_verify.h"

namespace {

constexpr char kId[] = "1234567812345678";

void Require(bool ok) {
  if (!ok) std::abort();
}

struct Fixture {
  EVP_PKEY* key = nullptr;
  std::vector<unsigned char> cert, der, blob, message;

  explicit Fixture(size_t messageLen) : message(messageLen) {
    key = EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2");
    Require(key && RAND_bytes(message.data(), static_cast<int>(message.size())) == 1);
    X509* x = X509_new();
    X509_set_version(x, X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 86400);
    X509_set_pubkey(x, key);
    Require(X509_sign(x, key, EVP_sm3()) > 0);
    cert.resize(static_cast<size_t>(i2d_X509(x, nullptr)));
    unsigned char* p = cert.data();
    i2d_X509(x, &p);
    X509_free(x);

    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_PKEY_CTX* pctx = nullptr;
    Require(EVP_DigestSignInit(ctx, &pctx, EVP_sm3(), nullptr, key) == 1 && EVP_PKEY_CTX_set1_id(pctx, kId, 16) == 1);
    size_t len = 0;
    Require(EVP_DigestSign(ctx, nullptr, &len, message.data(), message.size()) == 1);
    der.resize(len);
    Require(EVP_DigestSign(ctx, der.data(), &len, message.data(), message.size()) == 1);
    der.resize(len);
    EVP_MD_CTX_free(ctx);

    const unsigned char* q = der.data();
    ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &q, static_cast<long>(der.size()));
    blob.assign(128, 0);
    Require(sig && BN_bn2binpad(ECDSA_SIG_get0_r(sig), blob.data() + 32, 32) == 32 &&
            BN_bn2binpad(ECDSA_SIG_get0_s(sig), blob.data() + 96, 32) == 32);
    ECDSA_SIG_free(sig);
  }
  ~Fixture() { EVP_PKEY_free(key); }
};

const Fixture& Get(size_t len) {
  static Fixture small(64), large(16384);
  return len == 64 ? small : large;
}

bool OpensslVerify(const Fixture& f, EVP_PKEY* key) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_PKEY_CTX* pctx = nullptr;
  bool ok = EVP_DigestVerifyInit(ctx, &pctx, EVP_sm3(), nullptr, key) == 1 &&
            EVP_PKEY_CTX_set1_id(pctx, kId, 16) == 1 &&
            EVP_DigestVerify(ctx, f.der.data(), f.der.size(), f.message.data(), f.message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  return ok;
}

void BM_Sm2Verify_Ours(benchmark::State& state) {
  const Fixture& f = Get(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    int rc = SM2VerifyBlobWithCert(f.message.data(), static_cast<DWORD>(f.message.size()), f.blob.data(),
                                   f.cert.data(), static_cast<DWORD>(f.cert.size()));
    if (rc != 0) state.SkipWithError("not verified");
  }
}

void BM_Sm2Verify_OpenSSL(benchmark::State& state) {
  const Fixture& f = Get(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const unsigned char* p = f.cert.data();
    X509* x = d2i_X509(nullptr, &p, static_cast<long>(f.cert.size()));
    bool ok = x && OpensslVerify(f, X509_get0_pubkey(x));
    X509_free(x);
    if (!ok) state.SkipWithError("not verified");
  }
}

void BM_Sm2Verify_OpenSSL_KeyReady(benchmark::State& state) {
  const Fixture& f = Get(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    if (!OpensslVerify(f, f.key)) state.SkipWithError("not verified");
  }
}

}  // namespace

BENCHMARK(BM_Sm2Verify_Ours)->Arg(64)->Arg(16384);
BENCHMARK(BM_Sm2Verify_OpenSSL)->Arg(64)->Arg(16384);
BENCHMARK(BM_Sm2Verify_OpenSSL_KeyReady)->Arg(64)->Arg(16384);
