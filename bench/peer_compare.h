// Runs our code and a peer's on the same input in paired rounds.  A round
// times a batch of calls of each side back to back, and the side that goes
// first alternates from round to round, so neither always finds the caches
// as the other left them.  Reported: the median over the rounds of peer
// time / our time ("peer/ours", above 1 means we are faster) with its
// quartiles, and each side's rate (calls, and bytes where given) at its
// median time.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace bench {

// Fails the benchmark when a result is wrong; returns ok.
inline bool Check(benchmark::State& state, bool ok, const char* what) {
  if (!ok) state.SkipWithError(what);
  return ok;
}

// Seconds that n calls of f take.
template <typename F>
double TimeCalls(F&& f, int n) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  const auto at = v.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  std::nth_element(v.begin(), at, v.end());
  return *at;
}

// ours(n) and peer(n) run n calls of their side and return the seconds they
// took (a peer in another process measures its own).  A batch holds enough
// calls for about 200 microseconds of our side, so the clock's own cost
// stays out of the figures.
template <typename OursBatch, typename PeerBatch>
void CompareBatches(benchmark::State& state, int64_t bytesPerCall, OursBatch&& ours, PeerBatch&& peer) {
  ours(1);  // buffers allocated and pages touched before anything counts
  peer(1);
  const double once = std::max(ours(1), 1e-9);
  const int batch = std::clamp(static_cast<int>(200e-6 / once), 1, 1 << 20);
  std::vector<double> oursTimes, peerTimes, ratios;
  bool oursFirst = true;
  for (auto _ : state) {
    double o = 0, p = 0;
    if (oursFirst) {
      o = ours(batch);
      p = peer(batch);
    } else {
      p = peer(batch);
      o = ours(batch);
    }
    oursFirst = !oursFirst;
    oursTimes.push_back(o / batch);
    peerTimes.push_back(p / batch);
    if (o > 0) ratios.push_back(p / o);
  }
  state.counters["peer/ours"] = Quantile(ratios, 0.5);
  state.counters["q1"] = Quantile(ratios, 0.25);
  state.counters["q3"] = Quantile(ratios, 0.75);
  state.counters["rounds"] = static_cast<double>(ratios.size());
  const double oursSec = Quantile(oursTimes, 0.5), peerSec = Quantile(peerTimes, 0.5);
  if (oursSec > 0 && peerSec > 0) {
    state.counters["ours_calls_per_s"] = 1 / oursSec;
    state.counters["peer_calls_per_s"] = 1 / peerSec;
  }
  if (bytesPerCall > 0 && oursSec > 0 && peerSec > 0) {
    state.counters["ours_MBps"] = static_cast<double>(bytesPerCall) / oursSec / 1e6;
    state.counters["peer_MBps"] = static_cast<double>(bytesPerCall) / peerSec / 1e6;
  }
}

// Both sides are calls in this process.
template <typename Ours, typename Peer>
void CompareWithPeer(benchmark::State& state, int64_t bytesPerCall, Ours&& ours, Peer&& peer) {
  CompareBatches(
      state, bytesPerCall, [&](int n) { return TimeCalls(ours, n); }, [&](int n) { return TimeCalls(peer, n); });
}

}  // namespace bench
