/*
 * Runs the registered benchmarks and turns their repetitions into one-line verdicts.
 * runAndSummarize puts default flags ahead of the user's, runs everything through a
 * SummaryReporter and then hands that reporter to the caller's summarize callback. During the run
 * ReportRuns files the aggregate rows and errors by benchmark name; afterwards the callback can
 * look them up and pass them to printItem or printBound. Times are held in seconds and turned into
 * milliseconds only when printed.
 */
#include "summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace crispen::bench {
namespace {

// Joins only function name and arguments, so "BM_Flow" with "10" becomes "BM_Flow/10". Other parts
// of the library's full name, such as the "/real_time" that UseRealTime adds, are left out, and
// lookups must leave them out too.
std::string keyOf(const benchmark::BenchmarkReporter::Run& run) {
  std::string key = run.run_name.function_name;
  if (!run.run_name.args.empty()) key += "/" + run.run_name.args;
  return key;
}

double toSeconds(double value, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond:
      return value * 1e-9;
    case benchmark::kMicrosecond:
      return value * 1e-6;
    case benchmark::kMillisecond:
      return value * 1e-3;
    case benchmark::kSecond:
      return value;
  }
  return value;
}

std::string format(double value, Unit unit) {
  char text[64];
  // Expects base units, bytes or seconds: 3145728 gives "3.0 MiB" and 0.0125 gives "12.500 ms".
  if (unit == Unit::kMebibytes) {
    std::snprintf(text, sizeof text, "%.1f MiB", value / (1024.0 * 1024.0));
  } else {
    std::snprintf(text, sizeof text, "%.3f ms", value * 1e3);
  }
  return text;
}

}  // namespace

void timed(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); }

SummaryReporter::SummaryReporter() : benchmark::ConsoleReporter(OO_Tabular) {}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    const std::string key = keyOf(run);
    if (run.error_occurred) {
      // emplace does nothing when the key exists, so the first message is kept if several
      // repetitions fail.
      errors_.emplace(key, run.error_message);
      continue;
    }
    if (run.run_type != Run::RT_Aggregate) continue;
    // Any aggregate row creates the entry, even a mean, so an entry alone does not prove there is
    // a median; the seen flag does.
    Medians& m = medians_[key];
    m.repetitions = run.repetitions;
    if (run.aggregate_name == "stddev") {
      // The adjusted time comes in the run's own time unit, which toSeconds takes out again.
      m.stddev = toSeconds(run.GetAdjustedRealTime(), run.time_unit);
      for (const auto& [name, c] : run.counters) m.counterStddevs[name] = c.value;
    } else if (run.aggregate_name == "median") {
      m.seconds = toSeconds(run.GetAdjustedRealTime(), run.time_unit);
      for (const auto& [name, c] : run.counters) m.counters[name] = c.value;
      m.seen = true;
    }
  }
  // The base class gets the full list, including the rows skipped above, and prints the usual
  // table.
  ConsoleReporter::ReportRuns(runs);
}

std::optional<double> SummaryReporter::seconds(const std::string& name) const {
  auto it = medians_.find(name);
  if (it == medians_.end() || !it->second.seen) return std::nullopt;
  return it->second.seconds;
}

std::optional<double> SummaryReporter::medianError(const std::string& name) const {
  auto it = medians_.find(name);
  // The stddev test asks whether a value arrived, so a spread of exactly zero still gives an error
  // of 0.
  if (it == medians_.end() || !it->second.seen || !it->second.stddev ||
      it->second.repetitions < 2) {
    return std::nullopt;
  }
  // With a deviation of 0.010 s over 25 repetitions this is 1.2533 * 0.010 / 5, about 0.0025 s.
  return 1.2533 * *it->second.stddev / std::sqrt(static_cast<double>(it->second.repetitions));
}

std::optional<double> SummaryReporter::counter(const std::string& name,
                                               const std::string& counterName) const {
  auto it = medians_.find(name);
  if (it == medians_.end() || !it->second.seen) return std::nullopt;
  auto c = it->second.counters.find(counterName);
  if (c == it->second.counters.end()) return std::nullopt;
  return c->second;
}

std::optional<double> SummaryReporter::counterError(const std::string& name,
                                                    const std::string& counterName) const {
  auto it = medians_.find(name);
  if (it == medians_.end() || !it->second.seen || it->second.repetitions < 2) return std::nullopt;
  auto c = it->second.counterStddevs.find(counterName);
  if (c == it->second.counterStddevs.end()) return std::nullopt;
  return 1.2533 * c->second / std::sqrt(static_cast<double>(it->second.repetitions));
}

std::optional<std::string> SummaryReporter::error(const std::string& name) const {
  auto it = errors_.find(name);
  if (it == errors_.end()) return std::nullopt;
  return it->second;
}

void printItem(const Item& item) {
  // The table goes out through std::cout and these lines through printf; flushing first keeps them
  // in order.
  std::cout.flush();
  // A baseline of zero or less gives no usable ratio, so it is reported like a missing value.
  if (!item.figure || !item.baseline || *item.baseline <= 0) {
    std::printf("item %s: not measured (%s), target <= %.2f\n", item.label.c_str(),
                item.why.empty() ? "benchmark did not run" : item.why.c_str(), item.target);
    return;
  }
  // A figure of 0.030 s against 0.025 s gives 1.200, which holds for a target of 1.25; a ratio
  // equal to the target holds too.
  const double ratio = *item.figure / *item.baseline;
  std::printf("item %s: %s %s, baseline %s %s, ratio %.3f, target <= %.2f, %s\n",
              item.label.c_str(), item.figureName.c_str(), format(*item.figure, item.unit).c_str(),
              item.baselineName.c_str(), format(*item.baseline, item.unit).c_str(), ratio,
              item.target, ratio <= item.target ? "holds" : "DOES NOT HOLD");
}

void printBound(const std::string& label, const std::string& figureName,
                std::optional<double> figure, double limit, Unit unit, const std::string& why) {
  std::cout.flush();
  // Nothing is divided here, so a limit of zero is allowed. The limit must be in the same base
  // unit as the figure.
  if (!figure) {
    std::printf("item %s: not measured (%s), limit <= %s\n", label.c_str(),
                why.empty() ? "benchmark did not run" : why.c_str(), format(limit, unit).c_str());
    return;
  }
  std::printf("item %s: %s %s, limit <= %s, %s\n", label.c_str(), figureName.c_str(),
              format(*figure, unit).c_str(), format(limit, unit).c_str(),
              *figure <= limit ? "holds" : "DOES NOT HOLD");
}

void printNote(const std::string& text) { std::printf("  note: %s\n", text.c_str()); }

int runAndSummarize(int argc, char** argv, int repetitions, double minSeconds,
                    const std::function<void(const SummaryReporter&)>& summarize) {
  // Many short repetitions, interleaved at random, and the median of them:
  // a burst of load on a shared machine then falls on figure and baseline
  // alike instead of spoiling one of them. Flags given on the command line
  // come later and win.
  std::vector<std::string> defaults{"--benchmark_enable_random_interleaving=true",
                                    "--benchmark_report_aggregates_only=true",
                                    "--benchmark_repetitions=" + std::to_string(repetitions),
                                    "--benchmark_min_time=" + std::to_string(minSeconds)};
  std::vector<char*> args(argv, argv + argc);
  // Inserts after the program name, each default one place further on, so they keep their order
  // and precede the user's flags. The pointers lead into defaults, which must stay unchanged while
  // args is in use.
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    args.insert(args.begin() + 1 + static_cast<std::ptrdiff_t>(i), defaults[i].data());
  }
  // Counted before the closing null pointer is added, as argc does not include it.
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  // Initialize has removed the flags it knows and lowered count; an argument left over ends the
  // program with 1 before a benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::cout << std::endl;
  summarize(reporter);
  std::fflush(stdout);
  return 0;
}

// Takes a copy, so sorting leaves the caller's order alone. {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5;
// an empty list gives 0, which looks the same as a measured zero.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace crispen::bench
