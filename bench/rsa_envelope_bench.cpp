// The chunked envelope file of a large input (1 GiB unless
// KEYSIGN_BENCH_ENVELOPE_MB says otherwise) and its opening, beside
// `openssl cms -encrypt -des3 -binary` of the same file.  Each operation
// runs in a child process of its own, so its peak resident memory is its
// own.  Then the signed chunked envelope beside the unsigned one, sealing
// and opening in paired rounds (64 MiB unless KEYSIGN_BENCH_SIGNED_MB says
// otherwise); every opened file must equal the input byte for byte.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/peer_compare.h"
#include "frame/export_args.h"
#include "keysign.h"
#include "platform/cryptoapi/store_import.h"

namespace {

namespace fs = std::filesystem;

// ok is set only for a normal exit with status 0, so a child ended by a signal counts as failed;
// the two figures are filled in either way.
struct Measured {
  double seconds = 0;
  double peakMiB = 0;
  bool ok = false;
};

// Runs body in a child process: wall time and the child's peak RSS.
Measured InChild(const std::function<int()>& body) {
  // The clock starts before fork, so the time includes making the child and, for the peer, loading
  // its program.
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  // _exit keeps the child from returning into the benchmark loop, where its copy of Setup would
  // delete the directory the parent still uses. It also leaves stdio buffers copied from the
  // parent unwritten.
  if (pid == 0) _exit(body());
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child. RUSAGE_CHILDREN would give the largest peak of all
  // children so far, and a small operation would show the figure of an earlier large one.
  wait4(pid, &status, 0, &usage);
  Measured m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Linux gives ru_maxrss in KiB: 204800 becomes 200 MiB.
  m.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

// A temporary home with an RSA recipient in its store, and the input file.
class Setup {
 public:
  // The process id in the name keeps runs at the same time out of each other's files.
  explicit Setup(size_t bytes) : dir_(fs::temp_directory_path() / ("keysign-bench-" + std::to_string(getpid()))) {
    fs::create_directories(dir_);
    // Set before ImportWithKey so that the key goes to the store under this home; children inherit
    // the setting through fork.
    setenv("KEYSIGN_HOME", (dir_ / "home").c_str(), 1);
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{2048});
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Bench"), -1, -1, 0);
    // Issuer and subject are the same name: the certificate is self-signed. X509_sign covers every
    // field, so it has to stay after the last setter.
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_sign(cert, key, EVP_sha256());
    unsigned char* der = nullptr;
    // With a null der, i2d_X509 allocates the buffer itself; it is copied into entry.der and
    // released with OPENSSL_free below.
    const int len = i2d_X509(cert, &der);
    platform::store::Entry entry;
    entry.der.assign(der, der + len);
    entry.key = platform::store::KeyProvider{platform::store::kDefaultImportProvider, "bench", 1, 1};
    platform::store::ImportWithKey(entry, key);
    certB64_ = frame::ToBase64(entry.der);
    // The same certificate as PEM, for the openssl command line; both tools then encrypt to one
    // recipient.
    FILE* pem = std::fopen(CertPem().c_str(), "w");
    PEM_write_X509(pem, cert);
    std::fclose(pem);
    OPENSSL_free(der);
    X509_free(cert);
    EVP_PKEY_free(key);

    std::vector<unsigned char> block(1 << 20);
    RAND_bytes(block.data(), static_cast<int>(block.size()));
    FILE* in = std::fopen(Input().c_str(), "wb");
    for (size_t done = 0; done < bytes; done += block.size()) {
      // The block is random once and then reused; its first byte takes the MiB's index so that
      // neighbouring blocks differ. The byte wraps, so MiB 256 equals MiB 0 again.
      block[0] = static_cast<unsigned char>(done >> 20);
      std::fwrite(block.data(), 1, std::min(block.size(), bytes - done), in);
    }
    std::fclose(in);
  }
  ~Setup() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    unsetenv("KEYSIGN_HOME");
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::string Input() const { return Path("input.bin"); }
  std::string CertPem() const { return Path("recipient.pem"); }
  const std::string& CertB64() const { return certB64_; }

 private:
  fs::path dir_;
  std::string certB64_;
};

void BM_ChunkedEnvelope1GiB(benchmark::State& state) {
  const char* mb = std::getenv("KEYSIGN_BENCH_ENVELOPE_MB");
  const size_t bytes = static_cast<size_t>(mb ? std::atol(mb) : 1024) << 20;
  Setup setup(bytes);
  Measured seal, open, peer;
  for (auto _ : state) {
    // Only the exit status and the files in the shared directory get back from the child;
    // variables it sets are lost. The next child finds the envelope on disk.
    seal = InChild([&] {
      CString out;
      EncryptEnvelopEx(setup.Input().c_str(), setup.CertB64().c_str(), setup.Path("envelope").c_str(), out);
      return GetErrorCode() == 0 ? 0 : 1;
    });
    // Any nonzero result is turned into 1, because an exit status keeps only eight bits and a
    // result of 256 would read as success.
    open = InChild([&] { return DecryptEnvelopEx(setup.Path("envelope").c_str(), setup.Path("plain").c_str()) ? 1 : 0; });
    peer = InChild([&] {
      // execlp returns only when the program could not be started; 127 then makes peer.ok false.
      execlp("openssl", "openssl", "cms", "-encrypt", "-des3", "-binary", "-in", setup.Input().c_str(), "-out",
             setup.Path("peer.smime").c_str(), setup.CertPem().c_str(), static_cast<char*>(nullptr));
      return 127;
    });
    std::error_code ec;
    // Here only the size of the opened file is compared, not its bytes. On error file_size returns
    // the largest value of its type, which differs from bytes, so a missing file fails too.
    if (!seal.ok || !open.ok || !peer.ok || fs::file_size(setup.Path("plain"), ec) != bytes) {
      state.SkipWithError("an operation failed");
      return;
    }
  }
  // Rates are in units of 10^6 bytes, peaks in MiB: 1024 MiB are 1073.7 MB, and sealing them in 2
  // s gives 536.9 MB/s.
  const double mbytes = static_cast<double>(bytes) / 1e6;
  state.counters["envelope_MBps"] = mbytes / seal.seconds;
  state.counters["envelope_peak_MiB"] = seal.peakMiB;
  state.counters["open_MBps"] = mbytes / open.seconds;
  state.counters["open_peak_MiB"] = open.peakMiB;
  state.counters["openssl_MBps"] = mbytes / peer.seconds;
  state.counters["openssl_peak_MiB"] = peer.peakMiB;
  state.counters["openssl/ours"] = peer.seconds / seal.seconds;
}
// The work is done in children, so the parent's CPU time would say little; real time is reported
// instead.
BENCHMARK(BM_ChunkedEnvelope1GiB)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Sizes the input, the rate and the check in Opened, so the variable must keep its value for the
// whole run.
size_t SignedBenchBytes() {
  const char* mb = std::getenv("KEYSIGN_BENCH_SIGNED_MB");
  return static_cast<size_t>(mb ? std::atol(mb) : 64) << 20;
}

// A file that cannot be opened gives an empty string, not an error.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The signer and recipient are the one store certificate with its key.
struct SignedSetup {
  // Declared first, so the store and the certificate text exist before the constructor body copies
  // that text, with its ending zero, into rec.
  Setup files{SignedBenchBytes()};
  CertRecord rec{};
  SignedSetup() { std::memcpy(rec.strCertBase64, files.CertB64().c_str(), files.CertB64().size() + 1); }

  bool SealSigned() {
    CString out;
    CreateSignedEnvelopEx("", files.Input().c_str(), files.CertB64().c_str(), files.Path("signed").c_str(), &rec, out);
    return GetErrorCode() == 0;
  }
  bool SealUnsigned() {
    CString out;
    EncryptEnvelopEx(files.Input().c_str(), files.CertB64().c_str(), files.Path("unsigned").c_str(), out);
    return GetErrorCode() == 0;
  }
  bool OpenSigned() {
    return VerifySignedEnvelopEx(files.Path("signed").c_str(), files.Path("signed.plain").c_str()) == 0;
  }
  bool OpenUnsigned() {
    return DecryptEnvelopEx(files.Path("unsigned").c_str(), files.Path("unsigned.plain").c_str()) == 0;
  }
  // Both envelopes open to the input.
  bool Opened() {
    // The size is checked first: without it, an input and outputs that all failed to read would be
    // equal as empty strings.
    const std::string input = FileText(files.Input());
    return input.size() == SignedBenchBytes() && FileText(files.Path("signed.plain")) == input &&
           FileText(files.Path("unsigned.plain")) == input;
  }
};

// peer/ours here is unsigned time / signed time: 0.95 and above is within 5 %.
template <typename Signed, typename Unsigned>
void CompareSignedWithUnsigned(benchmark::State& state, SignedSetup& setup, Signed&& withSignature,
                               Unsigned&& without) {
  // The signed side is passed as ours and the unsigned one as the peer. A failed call clears ok
  // for good, while the rounds run on to the end.
  bool ok = true;
  bench::CompareBatches(
      state, static_cast<int64_t>(SignedBenchBytes()),
      [&](int n) { return bench::TimeCalls([&] { ok &= withSignature(); }, n); },
      [&](int n) { return bench::TimeCalls([&] { ok &= without(); }, n); });
  // Both envelopes are opened once more outside the timing. For the sealing benchmark this is the
  // only opening, and it reads what the last calls wrote.
  bench::Check(state, ok, "an operation failed") &&
      bench::Check(state, (setup.OpenSigned() && setup.OpenUnsigned() && setup.Opened()),
                   "an opened envelope differs from the input");
}

void BM_SignedChunkedEnvelopeSeal(benchmark::State& state) {
  SignedSetup setup;
  CompareSignedWithUnsigned(state, setup, [&] { return setup.SealSigned(); }, [&] { return setup.SealUnsigned(); });
}

void BM_SignedChunkedEnvelopeOpen(benchmark::State& state) {
  SignedSetup setup;
  // Both envelopes must exist before the first timed opening; every call then reads the same two
  // files.
  if (!setup.SealSigned() || !setup.SealUnsigned()) {
    state.SkipWithError("sealing failed");
    return;
  }
  CompareSignedWithUnsigned(state, setup, [&] { return setup.OpenSigned(); }, [&] { return setup.OpenUnsigned(); });
}
// Six rounds let each side go first three times. Quantile picks index 0.5 * 5 + 0.5 = 3 for the
// median, the fourth smallest ratio.
BENCHMARK(BM_SignedChunkedEnvelopeSeal)->Iterations(6)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SignedChunkedEnvelopeOpen)->Iterations(6)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
