// Runs our code and a peer's on the same input in the same benchmark and
// reports both rates and their ratio (peer time / our time: above 1 means we
// are faster).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace bench {

template <typename Ours, typename Peer>
void CompareWithPeer(benchmark::State& state, int64_t bytesPerRun, Ours&& ours, Peer&& peer) {
  using Clock = std::chrono::steady_clock;
  Clock::duration oursTime{}, peerTime{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    ours();
    auto t1 = Clock::now();
    peer();
    auto t2 = Clock::now();
    oursTime += t1 - t0;
    peerTime += t2 - t1;
  }
  const double runs = static_cast<double>(state.iterations());
  const double oursSec = std::chrono::duration<double>(oursTime).count();
  const double peerSec = std::chrono::duration<double>(peerTime).count();
  if (bytesPerRun > 0 && oursSec > 0 && peerSec > 0) {
    state.counters["ours_MBps"] = runs * static_cast<double>(bytesPerRun) / oursSec / 1e6;
    state.counters["peer_MBps"] = runs * static_cast<double>(bytesPerRun) / peerSec / 1e6;
  }
  if (oursSec > 0) state.counters["peer/ours"] = peerSec / oursSec;
}

}  // namespace bench
