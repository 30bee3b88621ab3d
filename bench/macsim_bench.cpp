// Start-up, displays, the HiDPI press, restore and memory, in macsim. Workers
// run inside simulated Macs (bench/hosts/*.host), one per host and purpose,
// and time things there; this process only asks and collects.
//
// 3  start-up on a 10.14 Intel Mac with a real Mac's registry (3 MB), spawn
//    to first paint with the probe done, against the bare window plus every
//    start-up command run one at a time; then the program's cost above that
//    floor at registry sizes from 0.1 to 16 MB, which must not grow.
// 4  start-up on Apple Silicon Macs with 1, 2, 4 and 8 displays: the cost of
//    each extra display above its commands, the picker checked to list all.
// 5  the HiDPI press with 1, 10 and 100 resolutions listed, on an Intel and an
//    Apple Silicon Mac: the press with 100 against the press with 1.
// 6  one press of the restore button against its privileged source run alone
//    through osascript, the two timed in alternation.
// 7  peak resident size idle after start-up against the bare window; and
//    with 8 displays and 100 resolutions listed.
// 8  adding the 10th and the 10,000th resolution on an Apple Silicon Mac
//    against the list rendered once into the log field.
// 9  `crispenctl displays` on an Apple Silicon Mac against the registry reads
//    it makes, run bare, the two timed in alternation.
// 10 on every shipped host (macsim/hosts), what start-up does after the
//    probe (the current modes read, the note under the picker) above one
//    system_profiler run: no start-up is slower by more than that run.
// 11 the switch of a display's mode, on an Apple Silicon Mac: as
//    `crispenctl use --yes` makes it (the mode chosen from the listing, then
//    switched for good) and as the window makes it (使用此模式, then 保留,
//    until the picker shows the mode in use), each against the window
//    server's own `set` run bare, paired.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "summary.h"

namespace {

using crispen::bench::Item;
using crispen::bench::LineWorker;
using crispen::bench::SummaryReporter;
using crispen::bench::Unit;

struct Host {
  std::string name;  // bench/hosts/<name>.host
  int displays = 1;
  bool silicon = false;
  double megabytes = 3;  // of the registry
};

const std::vector<Host>& registryHosts() {
  static const std::vector<Host> hosts{{"mojave-100k", 1, false, 0.1},
                                       {"mojave-1M", 1, false, 1},
                                       {"mojave-3M", 1, false, 3},
                                       {"mojave-4M", 1, false, 4},
                                       {"mojave-16M", 1, false, 16}};
  return hosts;
}

const std::vector<Host>& displayHosts() {
  static const std::vector<Host> hosts{{"silicon-1", 1, true},
                                       {"silicon-2", 2, true},
                                       {"silicon-4", 4, true},
                                       {"silicon-8", 8, true}};
  return hosts;
}

const char* const kMainHost = "mojave-3M";

// The hosts macsim ships, by name (macsim/hosts/<name>.host).
const std::vector<std::string>& shippedHosts() {
  static const std::vector<std::string> hosts{
      "sequoia", "sequoia-m1", "sonoma",      "tahoe",        "bigsur-intel", "mojave-two",
      "default", "catalina",   "sip-enabled", "two-displays", "no-display"};
  return hosts;
}

// A bench host by name, or a shipped one as "shipped/<name>".
std::string hostFile(const std::string& host) {
  const std::string shipped = "shipped/";
  if (host.rfind(shipped, 0) == 0) {
    return std::string(SHIPPED_HOSTS) + "/" + host.substr(shipped.size()) + ".host";
  }
  return std::string(BENCH_HOSTS) + "/" + host + ".host";
}

std::vector<std::string> inMacsim(const std::string& host, const std::string& stateName,
                                  const std::vector<std::string>& worker) {
  // Offscreen, and the simulated Mac too has no display: its administrator
  // prompts take the bench host's answer, never a dialog on the screen.
  std::vector<std::string> argv{"/usr/bin/env",
                                "-u",
                                "DISPLAY",
                                "-u",
                                "WAYLAND_DISPLAY",
                                MACSIM_LAUNCHER,
                                "--host",
                                hostFile(host),
                                "--state",
                                std::string(BENCH_STATE_DIR) + "/" + stateName,
                                "--",
                                "/usr/bin/env",
                                "QT_QPA_PLATFORM=offscreen",
                                BENCH_WORKER};
  argv.insert(argv.end(), worker.begin(), worker.end());
  return argv;
}

// One long-lived worker per name, started on first use.
LineWorker& worker(const std::string& name, const std::vector<std::string>& argv) {
  static std::map<std::string, std::unique_ptr<LineWorker>> workers;
  auto& w = workers[name];
  if (!w) w = std::make_unique<LineWorker>(argv);
  return *w;
}

LineWorker& spawns(const Host& host) {
  std::vector<std::string> args{"spawns",    "--window",   BENCH_WINDOW,
                                "--crispen", CRISPEN_APP,  "--crispenctl",
                                CRISPENCTL,  "--displays", std::to_string(host.displays)};
  if (host.silicon) args.push_back("--silicon");
  return worker("spawns-" + host.name, inMacsim(host.name, "spawns-" + host.name, args));
}

LineWorker& flow(const std::string& host, const std::string& purpose) {
  std::string name = purpose + "-" + host;
  for (char& c : name) {
    if (c == '/') c = '-';
  }
  return worker(name, inMacsim(host, name, {"flow"}));
}

// One request per iteration; its answer is the iteration's time, or, with
// `counterName`, a counter (the iteration's time is then the request's).
void ask(benchmark::State& state, LineWorker& w, const std::string& request,
         const char* counterName = nullptr) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string answer = w.ask(request);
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

// Each repetition is one request.
void once(benchmark::internal::Benchmark* b, int repetitions) {
  b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(repetitions);
}

void add(const std::string& name, int repetitions, LineWorker& (*which)(const Host&),
         const Host& host, const std::string& request, const char* counter = nullptr) {
  once(benchmark::RegisterBenchmark(name.c_str(),
                                    [which, host, request, counter](benchmark::State& s) {
                                      ask(s, which(host), request, counter);
                                    }),
       repetitions);
}

void addFlow(const std::string& name, int repetitions, const std::string& host,
             const std::string& purpose, const std::string& request) {
  once(benchmark::RegisterBenchmark(
           name.c_str(),
           [host, purpose, request](benchmark::State& s) { ask(s, flow(host, purpose), request); }),
       repetitions);
}

void addCounter(const std::string& name, int repetitions, const std::string& host,
                const std::string& purpose, const std::string& request) {
  once(benchmark::RegisterBenchmark(name.c_str(),
                                    [host, purpose, request](benchmark::State& s) {
                                      ask(s, flow(host, purpose), request, "excess");
                                    }),
       repetitions);
}

void registerAll() {
  // Start-up as a whole, from spawn to first paint, on the main host and on
  // the Apple Silicon Mac with the most displays.
  const Host& main = registryHosts()[2];
  const Host& eight = displayHosts()[3];
  for (const auto& [h, reps] : {std::pair(&main, 60), std::pair(&eight, 30)}) {
    add("Start/app/" + h->name, reps, spawns, *h, "start app");
    add("Start/bare/" + h->name, reps, spawns, *h, "start bare");
    add("Commands/" + h->name, reps, spawns, *h, "commands");
    add("Slowest/" + h->name, reps, spawns, *h, "slowest");
  }
  add("CommandsScript/" + main.name, 30, spawns, main, "commands-script");
  // The sweeps: what the program adds to its commands, paired in one
  // process, which resolves tenths of a millisecond where whole start-ups,
  // each tens of milliseconds apart from the next, cannot.
  for (const Host& h : registryHosts()) {
    addCounter("ProbeExcess/" + h.name, 40, h.name, "probe", "probe-excess 1");
  }
  for (const Host& h : displayHosts()) {
    addCounter("DisplaysExcess/" + h.name, 40, h.name, "probe",
               "displays-excess " + std::to_string(h.displays));
    addCounter("ProbeExcess/" + h.name, 40, h.name, "probe",
               "probe-excess " + std::to_string(h.displays));
  }

  add("IdleRss/crispen/" + main.name, 5, spawns, main, "idle-rss crispen", "peak_rss");
  add("IdleRss/bare/" + main.name, 5, spawns, main, "idle-rss bare", "peak_rss");
  add("IdleRss/listed100/" + eight.name, 5, spawns, eight, "idle-rss listed 100", "peak_rss");
  add("IdleRss/bare/" + eight.name, 5, spawns, eight, "idle-rss bare", "peak_rss");
  // The same window with nothing listed: what the displays take alone.
  add("IdleRss/listed0/" + eight.name, 5, spawns, eight, "idle-rss listed 0", "peak_rss");

  for (const std::string host : {kMainHost, "silicon-1"}) {
    for (int n : {1, 10, 100}) {
      addFlow("Flow/" + host + "/" + std::to_string(n), 15, host, "flow",
              "flow " + std::to_string(n));
    }
  }
  for (int n : {10, 10000}) {
    const std::string count = std::to_string(n);
    addFlow("Add/silicon-1/" + count, 15, "silicon-1", "add", "add " + count);
    addFlow("AddFloor/silicon-1/" + count, 15, "silicon-1", "add", "add-floor " + count);
  }
  // The restore paired with its source (each pair is two installs, two
  // restores' worth of osascript), and the source alone for the baseline.
  addCounter("RestoreExcess/" + main.name, 40, main.name, "restore", "restore-excess");
  for (const std::string& h : shippedHosts()) {
    addCounter("RestartExcess/" + h, 30, "shipped/" + h, "restart", "restart-excess");
  }
  addFlow("RestoreScript/" + main.name, 30, main.name, "restore", "restore-script");
  addCounter("RunnerExcess/" + main.name, 40, main.name, "restore", "runner-excess");

  // The mode switch on the Apple Silicon Mac with one display: the
  // window server's own set, and each front end's switch paired with it.
  addFlow("SwitchSet/silicon-1-hidpi", 30, "silicon-1-hidpi", "switch", "switch-set");
  addFlow("SwitchTryKeep/silicon-1-hidpi", 30, "silicon-1-hidpi", "switch", "switch-try-keep");
  addCounter("SwitchUseExcess/silicon-1-hidpi", 40, "silicon-1-hidpi", "switch",
             "switch-use-excess");
  addCounter("SwitchWindowExcess/silicon-1-hidpi", 40, "silicon-1-hidpi", "switch",
             "switch-window-excess");

  // crispenctl on the Apple Silicon Mac with one display: its one structured
  // read runs there (the framebuffers, as the processor says).
  const Host& one = displayHosts()[0];
  add("CtlDisplaysExcess/" + one.name, 60, spawns, one, "ctl-displays-excess", "excess");
  add("DisplayReads/" + one.name, 40, spawns, one, "display-reads");
}

std::string whyNot(const SummaryReporter& r, const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    if (auto e = r.error(n)) return *e;
  }
  return {};
}

std::string ms(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds * 1e3);
  return text;
}

// A paired excess: its median and the standard error of that median.
struct Excess {
  double seconds = 0;
  double error = 0;
};

std::optional<Excess> excessOf(const SummaryReporter& r, const std::string& name) {
  const auto value = r.counter(name, "excess");
  if (!value) return std::nullopt;
  return Excess{*value, r.counterError(name, "excess").value_or(0)};
}

double combined(const Excess& a, const Excess& b) {
  return std::sqrt(a.error * a.error + b.error * b.error);
}

void startupItem(const SummaryReporter& r, const std::string& host, const std::string& label,
                 const std::string& what, const std::string& floorName) {
  const auto app = r.seconds("Start/app/" + host);
  const auto bare = r.seconds("Start/bare/" + host);
  const auto slowest = r.seconds("Slowest/" + host);
  const auto commands = r.seconds("Commands/" + host);
  std::optional<double> floor;
  if (bare && slowest) floor = *bare + *slowest;
  crispen::bench::printItem(
      Item{label, what, app, floorName, floor, 1.10, Unit::kMilliseconds,
           whyNot(r, {"Start/app/" + host, "Start/bare/" + host, "Slowest/" + host})});
  if (bare && slowest && commands) {
    crispen::bench::printNote("bare window " + ms(*bare) + " ms, the slowest start-up command " +
                              ms(*slowest) + " ms, all of them one at a time " + ms(*commands) +
                              " ms");
  }
}

void summarizeStartup(const SummaryReporter& r) {
  using crispen::bench::printBound;
  using crispen::bench::printNote;
  const std::string main = kMainHost;
  startupItem(r, main, "3 start-up",
              "crispen spawn to painted window, probe done (10.14 Intel, 3 MB registry)",
              "bare window + the slowest single start-up command");
  if (const auto script = r.seconds("CommandsScript/" + main)) {
    printNote("the same commands in one bash script: " + ms(*script) + " ms");
  }

  // Registry size: the commands read more as the registry grows; the
  // program's own work above them must stay the same.
  std::string line = "the program's cost above its commands by registry size:";
  std::optional<Excess> first;
  std::optional<Excess> last;
  std::vector<std::string> names;
  for (const Host& h : registryHosts()) {
    names.push_back("ProbeExcess/" + h.name);
    const auto e = excessOf(r, names.back());
    if (!e) continue;
    char text[96];
    std::snprintf(text, sizeof text, " %g MB %.2f ms (SE %.2f);", h.megabytes, e->seconds * 1e3,
                  e->error * 1e3);
    line += text;
    if (h.name == registryHosts().front().name) first = e;
    if (h.name == registryHosts().back().name) last = e;
  }
  printNote(line);
  // A rise that three standard errors of the two medians explain is noise,
  // with a floor of half a millisecond.
  std::optional<double> rise;
  double noise = 0.5e-3;
  if (first && last) {
    rise = last->seconds - first->seconds;
    noise = std::max(noise, 3 * combined(*first, *last));
  }
  printBound("3 start-up by registry size",
             std::string("rise of that cost from 0.1 to 16 MB (") +
                 (rise && *rise > noise ? "it GROWS" : "it does not grow") + " when above 3 SE)",
             rise, noise, Unit::kMilliseconds, whyNot(r, names));

  // Displays: each extra display adds its own registry entry to the
  // structured read; above that, the program's work per display.
  startupItem(r, "silicon-8", "3 start-up (Apple Silicon, 8 displays)",
              "crispen spawn to painted window, probe done",
              "bare window + the slowest single start-up command");
  std::string readLine = "reading the displays, above the structured reads, by displays:";
  std::string probeLine = "the whole probe, above its commands, by displays:";
  std::optional<Excess> one;
  std::optional<Excess> eight;
  names.clear();
  for (const Host& h : displayHosts()) {
    names.push_back("DisplaysExcess/" + h.name);
    char text[96];
    if (const auto e = excessOf(r, names.back())) {
      std::snprintf(text, sizeof text, " %d: %.2f ms;", h.displays, e->seconds * 1e3);
      readLine += text;
      if (h.displays == 1) one = e;
      if (h.displays == 8) eight = e;
    }
    if (const auto e = excessOf(r, "ProbeExcess/" + h.name)) {
      std::snprintf(text, sizeof text, " %d: %.2f ms;", h.displays, e->seconds * 1e3);
      probeLine += text;
    }
  }
  printNote(readLine);
  printNote(probeLine);
  std::optional<double> perDisplay;
  if (one && eight) perDisplay = (eight->seconds - one->seconds) / 7;
  printBound("4 displays", "cost per extra display above the commands' own (1 to 8, picker filled)",
             perDisplay, 1e-3, Unit::kMilliseconds, whyNot(r, names));
  if (one && eight)
    printNote("noise of that figure (1 SE): " + ms(combined(*one, *eight) / 7) + " ms");
}

void summarizeFlows(const SummaryReporter& r) {
  using crispen::bench::printItem;
  using crispen::bench::printNote;
  for (const std::string host : {kMainHost, "silicon-1"}) {
    const std::string base = "Flow/" + host + "/";
    const auto one = r.seconds(base + "1");
    const auto ten = r.seconds(base + "10");
    const auto hundred = r.seconds(base + "100");
    const std::string kind = host == kMainHost ? "Intel 10.14" : "Apple Silicon 14.5";
    printItem(Item{"5 HiDPI press (" + kind + ")", "one press with 100 resolutions listed", hundred,
                   "one press with 1 resolution listed", one, 1.1, Unit::kMilliseconds,
                   whyNot(r, {base + "1", base + "100"})});
    if (one && ten && hundred) {
      printNote("one press with 1, 10, 100 resolutions: " + ms(*one) + ", " + ms(*ten) + ", " +
                ms(*hundred) + " ms; per extra resolution: " + ms((*hundred - *one) / 99) + " ms");
    }
  }

  // The press is the source's time plus the paired excess above it.
  const std::string restore = "RestoreExcess/" + std::string(kMainHost);
  const std::string script = "RestoreScript/" + std::string(kMainHost);
  const auto source = r.seconds(script);
  const auto excess = excessOf(r, restore);
  std::optional<double> press;
  if (source && excess) press = *source + excess->seconds;
  printItem(Item{"6 restore", "one press of the restore button, confirmed (source + paired excess)",
                 press, "its privileged source alone through /usr/bin/osascript", source, 1.2,
                 Unit::kMilliseconds, whyNot(r, {restore, script})});
  if (excess) {
    printNote("the press's excess over its source, paired: " + ms(excess->seconds) + " ms (SE " +
              ms(excess->error) + ")");
  }
  if (const auto bash = excessOf(r, "RunnerExcess/" + std::string(kMainHost))) {
    printNote("of that, the source through the osascript runner (standard error read) costs " +
              ms(bash->seconds) + " ms (SE " + ms(bash->error) + ") above osascript alone");
  }
  const std::string parts = flow(kMainHost, "restore").ask("restore-parts");
  double inScript = 0;
  double refresh = 0;
  double recordWrite = 0;
  double logLine = 0;
  if (press && std::sscanf(parts.c_str(), "%lf %lf %lf %lf", &inScript, &refresh, &recordWrite,
                           &logLine) == 4) {
    printNote("of the press, osascript took " + ms(inScript) + " ms, the program " +
              ms(*press - inScript) + " ms around it: reading the record and the files " +
              ms(refresh) + " ms (twice per press), one write of the install record " +
              ms(recordWrite) + " ms, one line added to the log with its repaint " + ms(logLine) +
              " ms");
  }
}

void summarizeAdding(const SummaryReporter& r) {
  for (int n : {10, 10000}) {
    const std::string add = "Add/silicon-1/" + std::to_string(n);
    const std::string floor = "AddFloor/silicon-1/" + std::to_string(n);
    crispen::bench::printItem(
        Item{"8 add (entry " + std::to_string(n) + ")",
             "one add (the add button's action) with " + std::to_string(n - 1) +
                 " resolutions listed, the window repainted",
             r.seconds(add),
             "the list of " + std::to_string(n) + " rendered once into the log field, repainted",
             r.seconds(floor), 1.5, Unit::kMilliseconds, whyNot(r, {add, floor})});
  }
}

void summarizeCli(const SummaryReporter& r) {
  const std::string host = displayHosts()[0].name;
  const std::string excessName = "CtlDisplaysExcess/" + host;
  const std::string readsName = "DisplayReads/" + host;
  const auto reads = r.seconds(readsName);
  const auto excess = excessOf(r, excessName);
  std::optional<double> whole;
  if (reads && excess) whole = *reads + excess->seconds;
  crispen::bench::printItem(
      Item{"9 crispenctl displays",
           "crispenctl displays, listing read to the end (registry reads + paired excess)", whole,
           "its one registry read (the ioreg -a line it runs) run bare", reads, 1.1,
           Unit::kMilliseconds, whyNot(r, {excessName, readsName})});
  if (excess) {
    crispen::bench::printNote("crispenctl displays above its registry reads, paired: " +
                              ms(excess->seconds) + " ms (SE " + ms(excess->error) + ")");
  }
}

void summarizeMemory(const SummaryReporter& r) {
  using crispen::bench::printItem;
  const std::string main = kMainHost;
  printItem(Item{"7 memory idle", "peak RSS of crispen idle after start-up",
                 r.counter("IdleRss/crispen/" + main, "peak_rss"), "the bare window idle",
                 r.counter("IdleRss/bare/" + main, "peak_rss"), 1.10, Unit::kMebibytes,
                 whyNot(r, {"IdleRss/crispen/" + main, "IdleRss/bare/" + main})});
  printItem(Item{"7 memory listed", "peak RSS with 8 displays and 100 resolutions listed",
                 r.counter("IdleRss/listed100/silicon-8", "peak_rss"),
                 "the bare window idle on that host",
                 r.counter("IdleRss/bare/silicon-8", "peak_rss"), 1.15, Unit::kMebibytes,
                 whyNot(r, {"IdleRss/listed100/silicon-8", "IdleRss/bare/silicon-8"})});
}

// What start-up does after the probe may cost one system_profiler run and
// nothing more: its excess above that run must be within noise (three
// standard errors, at least half a millisecond).
void summarizeRestart(const SummaryReporter& r) {
  for (const std::string& h : shippedHosts()) {
    const std::string name = "RestartExcess/" + h;
    const auto e = excessOf(r, name);
    crispen::bench::printBound("10 start-up after the restart (" + h + ")",
                               "the modes read and the note shown, above one system_profiler run",
                               e ? std::optional<double>(e->seconds) : std::nullopt,
                               e ? std::max(0.5e-3, 3 * e->error) : 0.5e-3, Unit::kMilliseconds,
                               whyNot(r, {name}));
  }
}

void summarizeSwitch(const SummaryReporter& r) {
  const std::string setName = "SwitchSet/silicon-1-hidpi";
  const auto set = r.seconds(setName);
  for (const auto& [name, what] :
       {std::pair<std::string, std::string>{"SwitchUseExcess/silicon-1-hidpi",
                                            "crispenctl use --yes: the chosen mode switched for "
                                            "good (set + paired excess)"},
        std::pair<std::string, std::string>{"SwitchWindowExcess/silicon-1-hidpi",
                                            "the window: 使用此模式, then 保留, the picker "
                                            "following (set + paired excess)"}}) {
    const auto excess = excessOf(r, name);
    std::optional<double> whole;
    if (set && excess) whole = *set + excess->seconds;
    crispen::bench::printItem(Item{"11 mode switch", what, whole,
                                   "the window server's own set, run bare", set, 1.1,
                                   Unit::kMilliseconds, whyNot(r, {name, setName})});
    if (excess) {
      crispen::bench::printNote("above the set, paired: " + ms(excess->seconds) + " ms (SE " +
                                ms(excess->error) + ")");
    }
  }
  // A trial cannot cost less than the window server's own trial: `try`
  // until it has switched, then `keep` until it has kept.
  const std::string tryName = "SwitchTryKeep/silicon-1-hidpi";
  const auto tryKeep = r.seconds(tryName);
  const auto window = excessOf(r, "SwitchWindowExcess/silicon-1-hidpi");
  if (set && tryKeep && window) {
    crispen::bench::printNote("the window server's own try and keep, run bare: " + ms(*tryKeep) +
                              " ms; the window's switch is " +
                              std::to_string((*set + window->seconds) / *tryKeep).substr(0, 5) +
                              " x that");
  }
}

void summarize(const SummaryReporter& r) {
  summarizeStartup(r);
  summarizeRestart(r);
  summarizeFlows(r);
  summarizeAdding(r);
  summarizeMemory(r);
  summarizeCli(r);
  summarizeSwitch(r);
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  // The repetition counts are set per benchmark above (they win over
  // --benchmark_repetitions); the command line can still filter.
  return crispen::bench::runAndSummarize(argc, argv, 1, 1e-6, summarize);
}
