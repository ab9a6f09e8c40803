// What the benchmarks share: ours and the peer's operation timed by turns in
// one benchmark, so both meet the same load on a shared machine, and a busy
// loop on every processor for the rows measured under load.
//
// run_pair(state, ours, peer) runs ours() and peer() once per iteration, in
// turns (run_pair_prepared: an untimed prepare() first), and sets the
// counters ours_us, peer_us (mean microseconds per call) and ratio (our time
// / the peer's). pair_reporter keeps each row's counters (the
// median of the repetitions when there are some) for the closing table.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace bench_pair {

// One spinning thread per processor while the object lives (none when off).
class busy_load {
public:
  explicit busy_load(bool on) {
    if (!on) return;
    const unsigned n = std::thread::hardware_concurrency();
    for (unsigned i = 0; i < (n ? n : 1); ++i)
      threads_.emplace_back([this] {
        std::uint64_t x = 0;
        while (!stop_.load(std::memory_order_relaxed)) benchmark::DoNotOptimize(++x);
      });
  }
  ~busy_load() {
    stop_.store(true);
    for (auto& t : threads_) t.join();
  }
  busy_load(const busy_load&) = delete;
  busy_load& operator=(const busy_load&) = delete;

private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// As run_pair, with prepare() run untimed before each of our calls.
template <class Prepare, class Ours, class Peer>
void run_pair_prepared(benchmark::State& st, Prepare&& prepare, Ours&& ours, Peer&& peer) {
  using clock = std::chrono::steady_clock;
  clock::duration a{}, b{};
  bool ours_first = true;
  for (auto _ : st) {
    prepare();
    // Which goes first alternates: on a loaded machine the second of two
    // calls in a row is measurably often the faster one.
    if (ours_first) {
      const auto t0 = clock::now();
      ours();
      const auto t1 = clock::now();
      peer();
      const auto t2 = clock::now();
      a += t1 - t0;
      b += t2 - t1;
    } else {
      const auto t0 = clock::now();
      peer();
      const auto t1 = clock::now();
      ours();
      const auto t2 = clock::now();
      b += t1 - t0;
      a += t2 - t1;
    }
    ours_first = !ours_first;
  }
  const double n = st.iterations() > 0 ? double(st.iterations()) : 1.0;
  const double ua = std::chrono::duration<double, std::micro>(a).count() / n;
  const double ub = std::chrono::duration<double, std::micro>(b).count() / n;
  st.counters["ours_us"] = ua;
  st.counters["peer_us"] = ub;
  st.counters["ratio"] = ub > 0 ? ua / ub : 0.0;
}

template <class Ours, class Peer>
void run_pair(benchmark::State& st, Ours&& ours, Peer&& peer) {
  run_pair_prepared(st, [] {}, ours, peer);
}

struct row_figures {
  double ours_us = 0, peer_us = 0, ratio = 0;
};

class pair_reporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, row_figures> rows;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      const std::string name = r.run_name.function_name;
      const bool take = r.run_type == Run::RT_Iteration ? rows.count(name) == 0
                                                        : r.aggregate_name == "median";
      if (!take) continue;
      row_figures f;
      const auto get = [&](const char* c) {
        const auto it = r.counters.find(c);
        return it == r.counters.end() ? 0.0 : double(it->second);
      };
      f.ours_us = get("ours_us");
      f.peer_us = get("peer_us");
      f.ratio = get("ratio");
      rows[name] = f;
    }
  }
  // One closing line: the row, both times, the ratio and its target (none: 0).
  void print(const std::string& name, const char* peer, double target) const {
    const auto it = rows.find(name);
    if (it == rows.end()) return;
    const row_figures& f = it->second;
    std::printf("%-44s ours %10.1f us  %-22s %10.1f us  ratio %6.3f", name.c_str(), f.ours_us,
                peer, f.peer_us, f.ratio);
    if (target > 0) std::printf("  (target <= %.2f: %s)", target, f.ratio <= target ? "met" : "missed");
    std::printf("\n");
  }
};

// Every row twice: "<name>/idle" and "<name>/loaded" (the busy loop on).
// Repetitions 10 (the median goes into the table) unless the command line
// sets them.
template <class Fn>
void register_row(const std::string& name, Fn fn, double min_time = 0.1) {
  for (const bool loaded : {false, true}) {
    const std::string n = name + (loaded ? "/loaded" : "/idle");
    benchmark::RegisterBenchmark(n.c_str(),
                                 [fn, loaded](benchmark::State& st) {
                                   const busy_load load(loaded);
                                   fn(st);
                                 })
        ->Repetitions(10)
        ->ReportAggregatesOnly(true)
        ->MinTime(min_time)
        ->UseRealTime();
  }
}

}  // namespace bench_pair
