// What every benchmark binary shares: a console reporter that also keeps the
// median of each benchmark's repetitions, and the one-line-per-item summary
// printed after the runs (figure, baseline, ratio, target, holds or not).
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace crispen::bench {

// Wall-clock time in milliseconds: the work happens in child processes, which
// the CPU time of this one does not see.
void timed(benchmark::internal::Benchmark* b);

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter();
  void ReportRuns(const std::vector<Run>& runs) override;

  // Median real time per iteration, in seconds, of the benchmark registered
  // under `name` (with its arguments, as in "BM_Flow/10"); empty if it did
  // not run (filtered out, skipped or failed).
  std::optional<double> seconds(const std::string& name) const;
  // The standard error of that median, in seconds, from the spread of the
  // repetitions (1.25 standard deviations over the root of their count, as
  // for a normal sample); empty when it is not known.
  std::optional<double> medianError(const std::string& name) const;
  // Median of a user counter of that benchmark.
  std::optional<double> counter(const std::string& name, const std::string& counterName) const;
  // The standard error of that counter's median, as for medianError.
  std::optional<double> counterError(const std::string& name, const std::string& counterName) const;
  // The first error message of that benchmark, if it was skipped with one.
  std::optional<std::string> error(const std::string& name) const;

 private:
  struct Medians {
    double seconds = 0;
    std::optional<double> stddev;
    long long repetitions = 0;
    bool seen = false;  // the median arrived
    std::map<std::string, double> counters;
    std::map<std::string, double> counterStddevs;
  };
  std::map<std::string, Medians> medians_;
  std::map<std::string, std::string> errors_;
};

enum class Unit { kMilliseconds, kMebibytes };

struct Item {
  std::string label;       // "1 runner overhead"
  std::string figureName;  // what was measured
  std::optional<double> figure;
  std::string baselineName;  // the floor it is held against
  std::optional<double> baseline;
  double target;  // the ratio figure/baseline must not exceed
  Unit unit = Unit::kMilliseconds;
  std::string why;  // shown instead of numbers when a value is missing
};

// "item 1 runner overhead: <figure> vs <baseline>, ratio r, target <= t, holds".
void printItem(const Item& item);
// An item held to an absolute limit instead of a ratio:
// "item 4 displays: <figure>, limit <= <limit>, holds".
void printBound(const std::string& label, const std::string& figureName,
                std::optional<double> figure, double limit, Unit unit, const std::string& why);
// A line of context that is not an item.
void printNote(const std::string& text);

// Runs the registered benchmarks, by default `repetitions` times each for at
// least `minSeconds` a time, interleaved at random (the command line can say
// otherwise), then calls `summarize`.
int runAndSummarize(int argc, char** argv, int repetitions, double minSeconds,
                    const std::function<void(const SummaryReporter&)>& summarize);

// Median and minimum helpers for benchmarks that time runs themselves.
double median(std::vector<double> values);

}  // namespace crispen::bench
