// Json::Parse of texts shaped like the device table (a "CAlist" of
// providers, each with a "Devlist" of device records), 1 KiB to 16 MiB, in
// paired rounds against python3's json module (in a child process that
// times its own json.loads) and, where it was found at configure time,
// nlohmann::json.  Every side's result is checked: the count of providers
// and devices and the sum of the devices' "nIndex".  Json::Serialize of the
// 1 MiB table runs alone; its text is parsed back and checked.
#include <benchmark/benchmark.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/peer_compare.h"
#include "codecs/json.h"

#if KEYSIGN_BENCH_NLOHMANN
#include <nlohmann/json.hpp>
#endif

namespace {

struct Counts {
  long providers = 0;
  long devices = 0;
  long indexSum = 0;
  bool operator==(const Counts&) const = default;
};

struct DeviceTable {
  std::string text;
  Counts counts;
};

const DeviceTable& Table(size_t size) {
  static std::map<size_t, DeviceTable> tables;
  DeviceTable& table = tables[size];
  if (!table.text.empty()) return table;
  std::string& t = table.text;
  t = "{\"CAlist\": [";
  for (int ca = 0; ca == 0 || t.size() + 900 < size; ++ca) {
    if (ca) t += ", ";
    t += "{\"CAname\": \"CA " + std::to_string(ca) + "\", \"Devlist\": [";
    for (int d = 0; d < 4; ++d) {
      if (d) t += ",\n";
      t += "{\"strCSPname\": \"Key Provider " + std::to_string(ca) + "\\u0020CSP v1.0\", "
           "\"strDevname\": \"USBKEY-" + std::to_string(d) + "\", "
           "\"strSM2DLLname\": \"skf_" + std::to_string(ca) + ".dll\", "
           "\"strPrvKeyDecryptFunctionName\": \"PrvKeyDecrypt\", "
           "\"strDevNameType\": \"KEY" + std::to_string(d) + "\", \"nIndex\": " + std::to_string(d) + "}";
      ++table.counts.devices;
      table.counts.indexSum += d;
    }
    t += "]}";
    ++table.counts.providers;
  }
  t += "]}";
  return table;
}

Counts CountOurs(Json& value) {
  Counts counts;
  Json& providers = value["CAlist"];
  counts.providers = providers.Size();
  for (int i = 0; i < providers.Size(); ++i) {
    Json& devices = providers[i]["Devlist"];
    counts.devices += devices.Size();
    for (int k = 0; k < devices.Size(); ++k) counts.indexSum += std::stol(devices[k]["nIndex"].Serialize());
  }
  return counts;
}

// python3 reading the text once, then running json.loads as often as each
// request line asks and answering the seconds it took and the counts.
class PythonPeer {
 public:
  explicit PythonPeer(const std::string& text) {
    static const char kScript[] =
        "import json, sys, time\n"
        "src, out = sys.stdin.buffer, sys.stdout\n"
        "text = src.read(int(src.readline())).decode('latin-1')\n"
        "for line in src:\n"
        "    t0 = time.perf_counter()\n"
        "    for _ in range(int(line)):\n"
        "        v = json.loads(text)\n"
        "    t = time.perf_counter() - t0\n"
        "    ds = [d for ca in v['CAlist'] for d in ca['Devlist']]\n"
        "    out.write('%r %d %d %d\\n' % (t, len(v['CAlist']), len(ds), sum(d['nIndex'] for d in ds)))\n"
        "    out.flush()\n";
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0) return;
    if (pipe(fromChild) != 0) {
      close(toChild[0]);
      close(toChild[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[1]);
      close(fromChild[0]);
      execlp("python3", "python3", "-c", kScript, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
    if (pid_ < 0 || !in_ || !out_) return;
    std::fprintf(in_, "%zu\n", text.size());
    ok_ = std::fwrite(text.data(), 1, text.size(), in_) == text.size() && std::fflush(in_) == 0;
  }

  ~PythonPeer() {
    if (in_) std::fclose(in_);  // end of input ends the child
    if (out_) std::fclose(out_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  bool ok() const { return ok_; }
  const Counts& counts() const { return counts_; }

  // Seconds that n parses took in the child; 0 on failure.
  double Run(int n) {
    if (!ok_) return 0;
    double seconds = 0;
    ok_ = std::fprintf(in_, "%d\n", n) > 0 && std::fflush(in_) == 0 &&
          std::fscanf(out_, "%lf %ld %ld %ld", &seconds, &counts_.providers, &counts_.devices, &counts_.indexSum) == 4;
    return ok_ ? seconds : 0;
  }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  bool ok_ = false;
  Counts counts_;
};

// n parses of ours; the last value is kept for the check.
double TimeOurs(const DeviceTable& table, Json& last, int n) {
  return bench::TimeCalls([&] { last = Json::Parse(table.text.c_str()); }, n);
}

void BM_JsonParse_VsPython(benchmark::State& state) {
  const DeviceTable& table = Table(static_cast<size_t>(state.range(0)));
  PythonPeer python(table.text);
  if (!python.ok()) {
    state.SkipWithError("python3 is not available");
    return;
  }
  Json ours;
  bench::CompareBatches(
      state, static_cast<int64_t>(table.text.size()), [&](int n) { return TimeOurs(table, ours, n); },
      [&](int n) { return python.Run(n); });
  bench::Check(state, python.ok() && python.counts() == table.counts, "python's result differs") &&
      bench::Check(state, CountOurs(ours) == table.counts, "our result differs");
}

#if KEYSIGN_BENCH_NLOHMANN
void BM_JsonParse_VsNlohmann(benchmark::State& state) {
  const DeviceTable& table = Table(static_cast<size_t>(state.range(0)));
  Json ours;
  nlohmann::json peer;
  bench::CompareBatches(
      state, static_cast<int64_t>(table.text.size()), [&](int n) { return TimeOurs(table, ours, n); },
      [&](int n) { return bench::TimeCalls([&] { peer = nlohmann::json::parse(table.text); }, n); });
  Counts peerCounts;
  for (const auto& provider : peer["CAlist"]) {
    ++peerCounts.providers;
    for (const auto& device : provider["Devlist"]) {
      ++peerCounts.devices;
      peerCounts.indexSum += device["nIndex"].get<long>();
    }
  }
  bench::Check(state, peerCounts == table.counts, "nlohmann's result differs") &&
      bench::Check(state, CountOurs(ours) == table.counts, "our result differs");
}
#endif

void BM_JsonSerialize_DeviceTable(benchmark::State& state) {
  const DeviceTable& table = Table(1 << 20);
  const Json value = Json::Parse(table.text.c_str());
  std::string text;
  for (auto _ : state) {
    text = value.Serialize();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  Json back = Json::Parse(text.c_str());
  bench::Check(state, CountOurs(back) == table.counts, "the written text reads back otherwise");
}

}  // namespace

// Enough paired rounds at 16 MiB (a few tenths of a second each) for a
// steady median.
BENCHMARK(BM_JsonParse_VsPython)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20)->MinTime(2);
#if KEYSIGN_BENCH_NLOHMANN
BENCHMARK(BM_JsonParse_VsNlohmann)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20)->MinTime(2);
#endif
BENCHMARK(BM_JsonSerialize_DeviceTable)->Unit(benchmark::kMillisecond);
