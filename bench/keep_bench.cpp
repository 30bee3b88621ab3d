// The agent that keeps a mode, against its floors, over a window server of
// its own whose calls cost what a window-server tool's do (each list and set
// starts a process, as macsim's tool does) and whose events come down a pipe:
// - its memory while it waits for an event, against a bare watcher: a
//   process that only waits on the same watch (each in a fresh process);
// - the time from a display's return to the kept mode being back, beyond
//   the quiet time, against one set. The agent lists the displays once
//   before it switches, so its floor is a listing and a set: the target
//   allows those two and a tenth of a set more.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "displays/window_server.h"
#include "exec/clock.h"
#include "exec/shell.h"
#include "keep/agent.h"
#include "process.h"
#include "summary.h"

namespace {

using crispen::displays::DisplayEvent;
using crispen::displays::DisplayMode;
using crispen::displays::ModeResult;
using crispen::displays::OnlineDisplay;
using crispen::keep::KeptMode;
using crispen::keep::KeptModes;
using namespace std::chrono_literals;

constexpr std::uint64_t kDisplay = 69733382;
const DisplayMode kNative{3001, 3840, 2160, 3840, 2160, 60, true};
const DisplayMode kHidpi{3002, 1920, 1080, 3840, 2160, 60, false};
constexpr std::chrono::milliseconds kQuiet{30};

// A watch whose events are written, one DisplayEvent a time, into a pipe.
class PipeWatch final : public crispen::displays::Watch {
 public:
  explicit PipeWatch(int fd) : fd_(fd) {}
  std::optional<DisplayEvent> next(std::chrono::milliseconds timeout, bool& ended) override {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) return std::nullopt;
    DisplayEvent e;
    if (!crispen::bench::readAll(fd_, &e, sizeof e)) {
      ended = true;
      return std::nullopt;
    }
    return e;
  }

 private:
  int fd_;
};

// Each list and set runs a process, as a window-server tool's do.
class BenchWindowServer final : public crispen::displays::WindowServer {
 public:
  BenchWindowServer() {
    if (::pipe(fds_) != 0) std::abort();
    display_.id = kDisplay;
    display_.vendor = 0x10ac;
    display_.product = 0x4048;
    display_.serial = 1;
    display_.modes = {kNative, kHidpi};
    display_.currentModeId = kHidpi.id;
  }
  ~BenchWindowServer() override {
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
  }

  Listing list() override {
    Listing l;
    if (!toolCall()) l.error = crispen::displays::ModeError{};
    std::lock_guard<std::mutex> lock(mutex_);
    l.displays.push_back(display_);
    ++lists_;
    changed_.notify_all();
    return l;
  }
  ModeResult set(std::uint64_t, std::uint64_t mode) override {
    if (!toolCall()) return crispen::displays::ModeError{};
    std::lock_guard<std::mutex> lock(mutex_);
    display_.currentModeId = mode;
    switched_ = std::chrono::steady_clock::now();
    ++switches_;
    changed_.notify_all();
    return std::nullopt;
  }
  std::unique_ptr<crispen::displays::Trial> tryMode(std::uint64_t, std::uint64_t,
                                                    crispen::displays::ModeError& e) override {
    e = {};
    return nullptr;
  }
  std::unique_ptr<crispen::displays::Watch> watch(crispen::displays::ModeError&) override {
    return std::make_unique<PipeWatch>(fds_[0]);
  }

  // The display wakes in its native mode; when the event went out.
  std::chrono::steady_clock::time_point wake() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      display_.currentModeId = kNative.id;
    }
    send({DisplayEvent::Kind::removed, kDisplay, 0});
    const auto at = std::chrono::steady_clock::now();
    send({DisplayEvent::Kind::added, kDisplay, 0});
    return at;
  }
  // When the switch after `count` earlier ones was made; none in 5 s.
  std::optional<std::chrono::steady_clock::time_point> switchedAfter(long count) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, 5s, [&] { return switches_ > count; })) return std::nullopt;
    return switched_;
  }
  // Waits until the agent listed the displays once: only then does it know
  // the mode a display leaves in.
  bool listed() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return lists_ > 0; });
  }
  long switches() {
    std::lock_guard<std::mutex> lock(mutex_);
    return switches_;
  }
  void endWatch() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }
  bool toolCall() { return shell_.syncShell("/bin/true", std::vector<std::string>{}).status == 0; }

 private:
  void send(const DisplayEvent& e) {
    if (!crispen::bench::writeAll(fds_[1], &e, sizeof e)) std::abort();
  }
  int fds_[2] = {-1, -1};
  crispen::exec::PosixShell shell_;
  std::mutex mutex_;
  std::condition_variable changed_;
  OnlineDisplay display_;
  std::chrono::steady_clock::time_point switched_{};
  long switches_ = 0;
  long lists_ = 0;
};

KeptModes keptHidpi() {
  OnlineDisplay d;
  d.vendor = 0x10ac;
  d.product = 0x4048;
  d.serial = 1;
  return KeptModes{KeptModes::State::read, {crispen::keep::keptModeOf(d, kHidpi)}, 0};
}

void BM_KeepSwitch(benchmark::State& state) {
  BenchWindowServer server;
  crispen::exec::SystemSteadyClock clock;
  std::atomic<bool> stop{false};
  std::thread agent([&] {
    crispen::keep::runAgent(
        server, keptHidpi, clock, [](const std::string&) {}, stop, kQuiet);
  });
  if (!server.listed()) state.SkipWithError("the agent did not start");
  for (auto _ : state) {
    const long before = server.switches();
    const auto sent = server.wake();
    const auto done = server.switchedAfter(before);
    if (!done) {
      state.SkipWithError("the agent did not switch within 5 s");
      break;
    }
    const std::chrono::duration<double> took = *done - sent - kQuiet;
    state.SetIterationTime(took.count());
  }
  stop = true;
  server.endWatch();
  agent.join();
}

// The floors, each call made after as long a pause as the agent's quiet
// time: a machine that idled for it wakes as slowly for one as for the other.
void afterPause(benchmark::State& state, bool list) {
  BenchWindowServer server;
  for (auto _ : state) {
    std::this_thread::sleep_for(kQuiet);
    const auto start = std::chrono::steady_clock::now();
    if (list) {
      const auto l = server.list();
      benchmark::DoNotOptimize(l);
    }
    if (server.set(kDisplay, kHidpi.id)) state.SkipWithError("set failed");
    state.SetIterationTime(crispen::bench::secondsSince(start));
  }
}
void BM_OneSet(benchmark::State& state) { afterPause(state, false); }
void BM_OneListAndSet(benchmark::State& state) { afterPause(state, true); }

BENCHMARK(BM_KeepSwitch)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OneSet)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OneListAndSet)->Unit(benchmark::kMillisecond)->UseManualTime();

// The waiting process: `agent` runs the agent's loop, `bare` only waits on
// the watch. Each runs until its watch ends (the parent closes the pipe).
int waitingChild(const std::string& what) {
  BenchWindowServer server;
  crispen::exec::SystemSteadyClock clock;
  const std::atomic<bool> stop{false};
  // The parent asks for the size through the standard input's end of file;
  // the events pipe stays empty: this is the wait.
  std::thread ender([&] {
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    server.endWatch();
  });
  if (what == "agent") {
    crispen::keep::runAgent(
        server, keptHidpi, clock, [](const std::string&) {}, stop, kQuiet);
  } else {
    crispen::displays::ModeError error;
    const auto watch = server.watch(error);
    bool ended = false;
    while (!ended) {
      const auto e = watch->next(1000ms, ended);
      benchmark::DoNotOptimize(e);
    }
  }
  ender.join();
  return 0;
}

// Resident memory of a fresh process waiting as `what` says, in bytes.
std::optional<double> residentWhileWaiting(const std::string& what) {
  int in[2];
  if (::pipe(in) != 0) return std::nullopt;
  const pid_t pid =
      crispen::bench::spawn({"/proc/self/exe", "--keep-waiting=" + what}, {{in[0], STDIN_FILENO}});
  ::close(in[0]);
  if (pid < 0) return std::nullopt;
  std::this_thread::sleep_for(500ms);
  std::optional<double> bytes;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) bytes = std::strtod(line.c_str() + 6, nullptr) * 1024;
  }
  ::close(in[1]);
  int st = 0;
  crispen::bench::waitFor(pid, &st);
  return bytes;
}

void summarize(const crispen::bench::SummaryReporter& r) {
  using crispen::bench::Item;
  using crispen::bench::printItem;
  using crispen::bench::printNote;
  std::vector<double> agent, bare;
  for (int i = 0; i < 5; ++i) {
    if (const auto a = residentWhileWaiting("agent")) agent.push_back(*a);
    if (const auto b = residentWhileWaiting("bare")) bare.push_back(*b);
  }
  std::optional<double> agentMiB, bareMiB;
  if (!agent.empty()) agentMiB = crispen::bench::median(agent);
  if (!bare.empty()) bareMiB = crispen::bench::median(bare);
  printItem(Item{"keep-1 agent memory", "the agent waiting for an event (resident)", agentMiB,
                 "a bare watcher waiting on the same watch", bareMiB, 1.10,
                 crispen::bench::Unit::kMebibytes, "a waiting process could not be measured"});
  const auto set = r.seconds("BM_OneSet");
  const auto listAndSet = r.seconds("BM_OneListAndSet");
  printItem(Item{"keep-2 event to switch",
                 "a display's return to the kept mode, beyond the quiet "
                 "time",
                 r.seconds("BM_KeepSwitch"), "one set", set, 2.10,
                 crispen::bench::Unit::kMilliseconds,
                 r.error("BM_KeepSwitch").value_or("not measured")});
  if (listAndSet) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "one listing and one set (what the agent must call): %.3f ms; the target allows "
                  "them and a tenth of a set",
                  *listAndSet * 1e3);
    printNote(text);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string flag = "--keep-waiting=";
  if (argc == 2 && std::strncmp(argv[1], flag.c_str(), flag.size()) == 0) {
    return waitingChild(argv[1] + flag.size());
  }
  return crispen::bench::runAndSummarize(argc, argv, 10, 0.2, summarize);
}
