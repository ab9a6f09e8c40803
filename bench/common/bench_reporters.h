// Console reporters that keep each benchmark's figure for a closing table
// (the console output itself is Google Benchmark's own).
//
// seconds_reporter: seconds[function name] = real time per iteration of the
//   last run without error (aggregates skipped); tabular output when stdout
//   is not a terminal.
// rate_reporter: mb_per_s[benchmark name] = bytes_per_second / 10^6 of each
//   run without error that sets bytes processed, `order` the names in the
//   order first seen; tabular output when stdout is not a terminal.
//   find(prefix): the rate of the first name that starts with
//   "<prefix>/iterations" (0 when none).
// ns_reporter: ns[function name] = adjusted real time of each iteration row,
//   in nanoseconds.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_reporters {

class seconds_reporter : public benchmark::ConsoleReporter {
public:
  seconds_reporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
  std::map<std::string, double> seconds;  // per run
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred || r.iterations <= 0 || r.run_type == Run::RT_Aggregate) continue;
      seconds[r.run_name.function_name] = r.real_accumulated_time / double(r.iterations);
    }
  }
  // The seconds of one name, 0 when it did not run.
  double of(const std::string& name) const {
    const auto it = seconds.find(name);
    return it == seconds.end() ? 0.0 : it->second;
  }
};

class rate_reporter : public benchmark::ConsoleReporter {
public:
  rate_reporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
  std::map<std::string, double> mb_per_s;
  std::vector<std::string> order;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred || r.real_accumulated_time <= 0) continue;
      const std::string n = r.benchmark_name();
      const auto it = r.counters.find("bytes_per_second");
      if (it == r.counters.end()) continue;
      if (!mb_per_s.count(n)) order.push_back(n);
      mb_per_s[n] = double(it->second) / 1e6;
    }
  }
  double find(const std::string& prefix) const {
    for (const auto& n : order)
      if (n.rfind(prefix + "/iterations", 0) == 0) return mb_per_s.at(n);
    return 0;
  }
};

class ns_reporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration)
        ns[r.run_name.function_name] =
            r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
  }
  // The nanoseconds of one name, 0 when it did not run.
  double of(const std::string& name) const {
    const auto it = ns.find(name);
    return it == ns.end() ? 0.0 : it->second;
  }
};

}  // namespace bench_reporters
