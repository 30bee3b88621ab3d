// Start-up, the HiDPI flow and memory, in macsim: two workers run inside the
// simulated Mac (one spawning windows and scripts, one holding the real
// window and controller for the HiDPI flow) and time things there; this
// process only asks and collects.
//
// 3  start-up: spawn to first paint with the probe done, against the bare
//    window plus one bash running the eight probe commands back to back.
// 4  HiDPI flow: one press with 1, 10 and 100 resolutions listed; the cost
//    of each extra resolution against one scale-resolution pipeline.
// 5  memory: peak resident size of crispen idle after start-up, against the
//    bare window idle.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "summary.h"

namespace {

using crispen::bench::Item;
using crispen::bench::LineWorker;

std::vector<std::string> inMacsim(const std::string& stateName,
                                  const std::vector<std::string>& worker) {
  std::vector<std::string> argv{MACSIM_LAUNCHER,
                                "--host",
                                BENCH_HOST,
                                "--state",
                                std::string(BENCH_STATE_DIR) + "/" + stateName,
                                "--",
                                "/usr/bin/env",
                                "QT_QPA_PLATFORM=offscreen",
                                BENCH_WORKER};
  argv.insert(argv.end(), worker.begin(), worker.end());
  return argv;
}

LineWorker& spawns() {
  static LineWorker worker(
      inMacsim("spawns", {"spawns", "--window", BENCH_WINDOW, "--crispen", CRISPEN_APP}));
  return worker;
}

LineWorker& flow() {
  static LineWorker worker(inMacsim("flow", {"flow"}));
  return worker;
}

// One request per iteration; its answer is the iteration's time, or, with
// `counterName`, a counter (the iteration's time is then the request's).
void ask(benchmark::State& state, LineWorker& worker, const std::string& request,
         const char* counterName = nullptr) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string answer = worker.ask(request);
    const auto value = crispen::bench::numberIn(answer);
    if (!value) {
      state.SkipWithError(answer.c_str());
      break;
    }
    if (counterName) {
      state.counters[counterName] = *value;
      state.SetIterationTime(crispen::bench::secondsSince(start));
    } else {
      state.SetIterationTime(*value);
    }
  }
}

void BM_StartApp(benchmark::State& s) { ask(s, spawns(), "start app"); }
void BM_StartBare(benchmark::State& s) { ask(s, spawns(), "start bare"); }
void BM_ProbeScript(benchmark::State& s) { ask(s, spawns(), "probe-script"); }
void BM_ProbeOneByOne(benchmark::State& s) { ask(s, spawns(), "probe-one-by-one"); }
void BM_IdleRssCrispen(benchmark::State& s) { ask(s, spawns(), "idle-rss crispen", "peak_rss"); }
void BM_IdleRssBare(benchmark::State& s) { ask(s, spawns(), "idle-rss bare", "peak_rss"); }
void BM_Flow(benchmark::State& s) { ask(s, flow(), "flow " + std::to_string(s.range(0))); }
void BM_Pipeline(benchmark::State& s) { ask(s, flow(), "pipeline"); }

// Each repetition is one request; the counts keep the whole run well under a
// minute while the medians settle to a per cent or so.
void once(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}
BENCHMARK(BM_StartApp)->Apply(once)->Repetitions(60);
BENCHMARK(BM_StartBare)->Apply(once)->Repetitions(60);
BENCHMARK(BM_ProbeScript)->Apply(once)->Repetitions(60);
BENCHMARK(BM_ProbeOneByOne)->Apply(once)->Repetitions(60);
BENCHMARK(BM_IdleRssCrispen)->Apply(once)->Repetitions(5);
BENCHMARK(BM_IdleRssBare)->Apply(once)->Repetitions(5);
BENCHMARK(BM_Flow)->Apply(once)->Arg(1)->Arg(10)->Arg(100)->Repetitions(15);
BENCHMARK(BM_Pipeline)->Apply(once)->Repetitions(300);

std::string whyNot(const crispen::bench::SummaryReporter& r,
                   std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (auto e = r.error(n)) return *e;
  }
  return {};
}

void summarize(const crispen::bench::SummaryReporter& r) {
  using crispen::bench::printItem;
  using crispen::bench::printNote;
  using crispen::bench::Unit;
  char text[256];

  const auto app = r.seconds("BM_StartApp");
  const auto bare = r.seconds("BM_StartBare");
  const auto script = r.seconds("BM_ProbeScript");
  std::optional<double> floor;
  if (bare && script) floor = *bare + *script;
  printItem(Item{"3 start-up", "crispen spawn to painted window, probe done", app,
                 "bare window + the 8 probe commands in one bash script", floor, 1.15,
                 Unit::kMilliseconds,
                 whyNot(r, {"BM_StartApp", "BM_StartBare", "BM_ProbeScript"})});
  const auto oneByOne = r.seconds("BM_ProbeOneByOne");
  if (app && bare && script && oneByOne) {
    std::snprintf(text, sizeof text, "bare window %.1f ms, probe script %.1f ms", *bare * 1e3,
                  *script * 1e3);
    printNote(text);
    // The commands cannot share one shell: each line runs in a bash of its
    // own, after the one before it has ended. That floor, measured bare:
    std::snprintf(text, sizeof text,
                  "the same commands one at a time, each in its own bash as the program must "
                  "run them: %.1f ms (%.1f ms more than one script); bare window + that = %.1f "
                  "ms, and crispen is %.3f x it",
                  *oneByOne * 1e3, (*oneByOne - *script) * 1e3, (*bare + *oneByOne) * 1e3,
                  *app / (*bare + *oneByOne));
    printNote(text);
  }

  const auto one = r.seconds("BM_Flow/1");
  const auto ten = r.seconds("BM_Flow/10");
  const auto hundred = r.seconds("BM_Flow/100");
  std::optional<double> perEntry;
  if (one && hundred) perEntry = (*hundred - *one) / 99;
  printItem(Item{"4 HiDPI flow", "one press, cost per extra resolution (1 to 100)", perEntry,
                 "one printf | xxd -r -p | base64 run by bash", r.seconds("BM_Pipeline"), 1.2,
                 Unit::kMilliseconds, whyNot(r, {"BM_Flow/1", "BM_Flow/100", "BM_Pipeline"})});
  if (one && ten && hundred) {
    std::snprintf(text, sizeof text,
                  "one press with 1, 10, 100 resolutions: %.1f, %.1f, %.1f ms; per extra "
                  "resolution from 1 to 10: %.3f ms",
                  *one * 1e3, *ten * 1e3, *hundred * 1e3, (*ten - *one) / 9 * 1e3);
    printNote(text);
  }

  printItem(Item{"5 memory", "peak RSS of crispen idle after start-up",
                 r.counter("BM_IdleRssCrispen", "peak_rss"), "the bare window idle",
                 r.counter("BM_IdleRssBare", "peak_rss"), 1.1, Unit::kMebibytes,
                 whyNot(r, {"BM_IdleRssCrispen", "BM_IdleRssBare"})});
}

}  // namespace

int main(int argc, char** argv) {
  // The repetition counts are set per benchmark above (they win over
  // --benchmark_repetitions); the command line can still filter.
  return crispen::bench::runAndSummarize(argc, argv, 1, 1e-6, summarize);
}
