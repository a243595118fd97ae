// SM2 verification of a 128-byte signature blob with a DER certificate,
// the whole job: SM2VerifyBlobWithCert beside OpenSSL doing the same
// (d2i_X509, X509_get0_pubkey, EVP_DigestVerify with the user ID
// "1234567812345678" set), paired in one loop.  The KeyReady pair gives
// OpenSSL its key already decoded, for reference.  Both sides must accept
// the good signature in every call and refuse one with a changed bit.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <vector>

#include "bench/peer_compare.h"
#include "sm2/verifier/sm2_verify.h"

namespace {

// The ID is hashed into what SM2 signs, so signer and verifier must use the same one. Its length
// is passed as 16, without the ending zero.
constexpr char kId[] = "1234567812345678";

// Stops the whole process, in release builds too, rather than timing a broken fixture.
void Require(bool ok) {
  if (!ok) std::abort();
}

// Holds one signature in two encodings: der for OpenSSL and blob for our verifier.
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
    // i2d_X509 moves the pointer it is given past the written bytes, so it gets a copy.
    unsigned char* p = cert.data();
    i2d_X509(x, &p);
    X509_free(x);

    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_PKEY_CTX* pctx = nullptr;
    Require(EVP_DigestSignInit(ctx, &pctx, EVP_sm3(), nullptr, key) == 1 && EVP_PKEY_CTX_set1_id(pctx, kId, 16) == 1);
    size_t len = 0;
    // The first call only asks for the largest size. The DER length varies with r and s, so the
    // second resize cuts der to what was written.
    Require(EVP_DigestSign(ctx, nullptr, &len, message.data(), message.size()) == 1);
    der.resize(len);
    Require(EVP_DigestSign(ctx, der.data(), &len, message.data(), message.size()) == 1);
    der.resize(len);
    EVP_MD_CTX_free(ctx);

    const unsigned char* q = der.data();
    ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &q, static_cast<long>(der.size()));
    // The blob has two 64-byte fields with the numbers right-aligned: r in bytes 32 to 63, s in 96
    // to 127, zeros before each. BN_bn2binpad pads a shorter number with leading zeros.
    blob.assign(128, 0);
    Require(sig && BN_bn2binpad(ECDSA_SIG_get0_r(sig), blob.data() + 32, 32) == 32 &&
            BN_bn2binpad(ECDSA_SIG_get0_s(sig), blob.data() + 96, 32) == 32);
    ECDSA_SIG_free(sig);
  }
  ~Fixture() { EVP_PKEY_free(key); }
};

const Fixture& Get(size_t len) {
  // Both fixtures are built on the first call, before any timing. Every length but 64 gets the
  // large one, so a new Arg needs a fixture of its own.
  static Fixture small(64), large(16384);
  return len == 64 ? small : large;
}

bool OpensslVerify(const Fixture& f, EVP_PKEY* key, const std::vector<unsigned char>& der) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_PKEY_CTX* pctx = nullptr;
  bool ok = EVP_DigestVerifyInit(ctx, &pctx, EVP_sm3(), nullptr, key) == 1 &&
            EVP_PKEY_CTX_set1_id(pctx, kId, 16) == 1 &&
            EVP_DigestVerify(ctx, der.data(), der.size(), f.message.data(), f.message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  return ok;
}

bool OursVerify(const Fixture& f, const std::vector<unsigned char>& blob) {
  return SM2VerifyBlobWithCert(f.message.data(), static_cast<DWORD>(f.message.size()), blob.data(), f.cert.data(),
                               static_cast<DWORD>(f.cert.size())) == 0;
}

bool OpensslVerifyWithCert(const Fixture& f, const std::vector<unsigned char>& der) {
  const unsigned char* p = f.cert.data();
  X509* x = d2i_X509(nullptr, &p, static_cast<long>(f.cert.size()));
  // X509_get0_pubkey lends the key without a new reference, so x is freed only after the
  // verification.
  const bool ok = x && OpensslVerify(f, X509_get0_pubkey(x), der);
  X509_free(x);
  return ok;
}

// The signature with the last bit of s changed, as a blob and as DER.
bool RefusesChangedSignature(const Fixture& f) {
  std::vector<unsigned char> blob = f.blob;
  blob.back() ^= 1;
  ECDSA_SIG* sig = ECDSA_SIG_new();
  BIGNUM* r = BN_bin2bn(blob.data() + 32, 32, nullptr);
  BIGNUM* s = BN_bin2bn(blob.data() + 96, 32, nullptr);
  // On success ECDSA_SIG_set0 takes over r and s, and freeing sig frees them; until then they are
  // released one by one.
  if (!sig || !r || !s || ECDSA_SIG_set0(sig, r, s) != 1) {
    BN_free(r);
    BN_free(s);
    ECDSA_SIG_free(sig);
    return false;
  }
  std::vector<unsigned char> der(static_cast<size_t>(i2d_ECDSA_SIG(sig, nullptr)));
  unsigned char* q = der.data();
  i2d_ECDSA_SIG(sig, &q);
  ECDSA_SIG_free(sig);
  return !OursVerify(f, blob) && !OpensslVerifyWithCert(f, der);
}

void Compare(benchmark::State& state, bool keyReady) {
  const Fixture& f = Get(static_cast<size_t>(state.range(0)));
  bool oursOk = true, peerOk = true;
  // A size of 0 leaves out the MB/s counters; only call rates are reported.
  bench::CompareWithPeer(
      state, 0, [&] { oursOk &= OursVerify(f, f.blob); },
      [&] { peerOk &= keyReady ? OpensslVerify(f, f.key, f.der) : OpensslVerifyWithCert(f, f.der); });
  bench::Check(state, oursOk && peerOk, "a good signature was refused") &&
      bench::Check(state, RefusesChangedSignature(f), "a changed signature was accepted");
}

void BM_Sm2VerifyWithCert(benchmark::State& state) { Compare(state, false); }
void BM_Sm2VerifyKeyReady(benchmark::State& state) { Compare(state, true); }

}  // namespace

BENCHMARK(BM_Sm2VerifyWithCert)->Arg(64)->Arg(16384);
BENCHMARK(BM_Sm2VerifyKeyReady)->Arg(64)->Arg(16384);
