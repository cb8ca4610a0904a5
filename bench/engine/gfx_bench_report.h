// Runs the registered benchmarks and prints, after the usual table, each of our figures beside
// its reference: benchmarks named "<case>/ours" and "<case>/reference" form a pair.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gfxbench {

class PairReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const std::string name = r.benchmark_name();
      const size_t slash = name.rfind('/');
      if (slash == std::string::npos || r.iterations == 0) continue;
      const double ns = r.GetAdjustedRealTime() * Scale(r.time_unit);
      auto& pair = times_[name.substr(0, slash)];
      if (name.compare(slash + 1, std::string::npos, "ours") == 0) pair.first = ns;
      if (name.compare(slash + 1, std::string::npos, "reference") == 0) pair.second = ns;
    }
  }
  // One line per pair: both times, ours over the reference, and the time bar where there is one.
  void Summary(const std::map<std::string, double>& barsMs) const {
    std::printf("\n%-28s %12s %14s %8s %8s\n", "case", "ours ms", "reference ms", "ratio",
                "bar ms");
    for (const auto& [name, t] : times_) {
      const auto bar = barsMs.find(name);
      char barText[16] = "-";
      if (bar != barsMs.end()) std::snprintf(barText, sizeof barText, "%.1f", bar->second);
      std::printf("%-28s %12.3f %14.3f %8.2f %8s\n", name.c_str(), t.first / 1e6, t.second / 1e6,
                  t.second > 0 ? t.first / t.second : 0.0, barText);
    }
  }

 private:
  static double Scale(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kNanosecond:
        return 1;
      case benchmark::kMicrosecond:
        return 1e3;
      case benchmark::kMillisecond:
        return 1e6;
      default:
        return 1e9;
    }
  }
  std::map<std::string, std::pair<double, double>> times_;
};

inline int Main(int argc, char** argv, const std::map<std::string, double>& barsMs = {}) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PairReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Summary(barsMs);
  benchmark::Shutdown();
  return 0;
}

}  // namespace gfxbench
