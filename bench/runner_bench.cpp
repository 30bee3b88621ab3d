// The shell runner against the floor it cannot go below: its contract done
// by hand with the same bash (item 1), and the same call made from a
// process that holds 1 GiB of touched memory against a small one (item 2; a
// runner built on fork would copy the page tables of all of it on every call).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "exec/shell.h"
#include "process.h"
#include "summary.h"

extern char** environ;

namespace {

using crispen::bench::Item;

using crispen::bench::exitedWell;
using crispen::bench::readAll;
using crispen::bench::waitFor;

// The floor of item 1: a bare posix_spawn and waitpid of `bash -c true`.
bool spawnBashTrue() {
  char bash[] = "/bin/bash";
  char dashC[] = "-c";
  char trueWord[] = "true";
  char* argv[] = {bash, dashC, trueWord, nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, bash, nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  return waitFor(pid, &status) == pid && exitedWell(status);
}

// What syncShell("true") has to do whatever its code looks like: the export
// line in front of the command, PATH replaced in the child's environment,
// standard output on a pipe read to end of file, no stray descriptors in the
// child. Written out by hand, all of it or one part at a time, it tells the
// runner's own cost apart from the cost of its contract.
struct Contract {
  bool exportLine = false;
  bool childEnvironment = false;
  bool outputPipe = false;
  bool closeOthers = false;
};

std::vector<std::string> environmentWithPath() {
  // Built per call, as the runner must (the parent's may change between
  // calls).
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "PATH=", 5) != 0) env.emplace_back(*e);
  }
  env.push_back(std::string("PATH=") + crispen::exec::kChildPath);
  return env;
}

bool spawnByHand(const Contract& c) {
  std::string script = std::string(c.exportLine ? crispen::exec::kLangExport : "") + "true";
  char bash[] = "/bin/bash";
  char dashC[] = "-c";
  char* argv[] = {bash, dashC, script.data(), nullptr};
  std::vector<std::string> env;
  std::vector<char*> envPointers;
  if (c.childEnvironment) {
    env = environmentWithPath();
    for (auto& entry : env) envPointers.push_back(entry.data());
    envPointers.push_back(nullptr);
  }
  int fds[2] = {-1, -1};
  if (c.outputPipe && ::pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (c.outputPipe) posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  if (c.closeOthers) posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, bash, &actions, nullptr, argv,
                                  c.childEnvironment ? envPointers.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (c.outputPipe) {
    ::close(fds[1]);
    if (error == 0) (void)crispen::bench::readToEnd(fds[0]);
    ::close(fds[0]);
  }
  int status = 0;
  return error == 0 && waitFor(pid, &status) == pid && exitedWell(status);
}

// A runner built on fork: fork, exec bash in the child, wait in the parent.
bool forkBashTrue() {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    char bash[] = "/bin/bash";
    char dashC[] = "-c";
    char trueWord[] = "true";
    char* argv[] = {bash, dashC, trueWord, nullptr};
    ::execve(bash, argv, environ);
    ::_exit(127);
  }
  int status = 0;
  return waitFor(pid, &status) == pid && exitedWell(status);
}

// A process of its own that makes runner calls on request and times them.
// Item 2 needs one small and one holding 1 GiB, both alive for the whole
// run: memory mapped and touched just before a measurement (and unmapped
// after it) leaves the kernel and the caches busy and would bias the large
// case by several per cent, which a long-lived process does not.
class Worker {
 public:
  enum Request : char { kSyncShell = 's', kFork = 'f', kResident = 'r' };

  explicit Worker(std::size_t holdBytes) {
    int requests[2];
    int replies[2];
    if (::pipe2(requests, O_CLOEXEC) != 0 || ::pipe2(replies, O_CLOEXEC) != 0) std::abort();
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      ::close(requests[1]);
      ::close(replies[0]);
      serve(requests[0], replies[1], holdBytes);
      ::_exit(0);
    }
    ::close(requests[0]);
    ::close(replies[1]);
    requests_ = requests[1];
    replies_ = replies[0];
  }

  ~Worker() {
    ::close(requests_);
    ::close(replies_);
    int status = 0;
    waitFor(pid_, &status);
  }

  // Seconds the request took in the worker; negative when it failed.
  double ask(Request request) {
    double seconds = -1;
    if (::write(requests_, &request, 1) != 1) return -1;
    if (!readAll(replies_, &seconds, sizeof seconds)) return -1;
    return seconds;
  }

 private:
  static double residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) * 1024;
    }
    return -1;
  }

  static void serve(int requests, int replies, std::size_t holdBytes) {
    if (holdBytes > 0) {
      void* block =
          ::mmap(nullptr, holdBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (block == MAP_FAILED) ::_exit(1);
      // Small pages, as a GUI heap mostly has; huge pages would hide most of
      // the page-table cost that the fork comparison is there to show.
      (void)::madvise(block, holdBytes, MADV_NOHUGEPAGE);
      auto* bytes = static_cast<volatile unsigned char*>(block);
      const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
      for (std::size_t at = 0; at < holdBytes; at += page) bytes[at] = 1;
    }
    crispen::exec::PosixShell shell;
    char request;
    while (readAll(requests, &request, 1)) {
      double seconds = -1;
      if (request == kResident) {
        seconds = residentBytes();
      } else {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = request == kFork ? forkBashTrue() : shell.syncShell("true").status == 0;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (ok) seconds = took.count();
      }
      if (::write(replies, &seconds, sizeof seconds) != sizeof seconds) break;
    }
  }

  pid_t pid_ = -1;
  int requests_ = -1;
  int replies_ = -1;
};

constexpr std::size_t kLargeBytes = std::size_t{1} << 30;

Worker& smallWorker() {
  static Worker worker(0);
  return worker;
}

Worker& largeWorker() {
  static Worker worker(kLargeBytes);
  return worker;
}

void BM_BareSpawn(benchmark::State& state) {
  for (auto _ : state) {
    if (!spawnBashTrue()) state.SkipWithError("posix_spawn of /bin/bash failed");
  }
}

void byHand(benchmark::State& state, const Contract& contract) {
  for (auto _ : state) {
    if (!spawnByHand(contract)) state.SkipWithError("posix_spawn failed");
  }
}

void BM_ContractByHand(benchmark::State& s) { byHand(s, {true, true, true, true}); }
void BM_ExportLineOnly(benchmark::State& s) { byHand(s, {true, false, false, false}); }
void BM_OutputPipeOnly(benchmark::State& s) { byHand(s, {false, false, true, false}); }

void BM_SyncShellTrue(benchmark::State& state) {
  crispen::exec::PosixShell shell;
  for (auto _ : state) {
    crispen::exec::ShellResult result = shell.syncShell("true");
    benchmark::DoNotOptimize(result);
    if (result.status != 0) state.SkipWithError("syncShell(\"true\") did not succeed");
  }
}

// Item 1 in alternation: one runner call and one run of its contract by
// hand per repetition, back to back, the order swapped from one to the
// next, so that a burst of load on a busy machine falls on both alike. The
// median of the differences is the runner's own cost; timed apart, the two
// medians drift by a few per cent from run to run there.
void BM_RunnerPaired(benchmark::State& state) {
  crispen::exec::PosixShell shell;
  const Contract contract{true, true, true, true};
  static bool runnerFirst = true;
  for (auto _ : state) {
    runnerFirst = !runnerFirst;
    double runner = 0;
    double byHand = 0;
    bool ok = true;
    for (int turn = 0; turn < 2; ++turn) {
      const bool doRunner = (turn == 0) == runnerFirst;
      const auto start = std::chrono::steady_clock::now();
      ok = (doRunner ? shell.syncShell("true").status == 0 : spawnByHand(contract)) && ok;
      (doRunner ? runner : byHand) = crispen::bench::secondsSince(start);
    }
    if (!ok) {
      state.SkipWithError("syncShell(\"true\") or its contract by hand failed");
      break;
    }
    state.SetIterationTime(runner + byHand);
    state.counters["excess"] = runner - byHand;
    state.counters["by_hand"] = byHand;
  }
}

void askEachIteration(benchmark::State& state, Worker& worker, Worker::Request request) {
  for (auto _ : state) {
    const double seconds = worker.ask(request);
    if (seconds < 0) {
      state.SkipWithError("the worker process failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_WorkerSyncShellSmall(benchmark::State& s) {
  askEachIteration(s, smallWorker(), Worker::kSyncShell);
}
void BM_WorkerSyncShellLarge(benchmark::State& s) {
  askEachIteration(s, largeWorker(), Worker::kSyncShell);
}
void BM_WorkerForkSmall(benchmark::State& s) { askEachIteration(s, smallWorker(), Worker::kFork); }
void BM_WorkerForkLarge(benchmark::State& s) { askEachIteration(s, largeWorker(), Worker::kFork); }

void manual(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK(BM_BareSpawn)->Apply(crispen::bench::timed);
BENCHMARK(BM_ContractByHand)->Apply(crispen::bench::timed);
BENCHMARK(BM_ExportLineOnly)->Apply(crispen::bench::timed);
BENCHMARK(BM_OutputPipeOnly)->Apply(crispen::bench::timed);
BENCHMARK(BM_SyncShellTrue)->Apply(crispen::bench::timed);
BENCHMARK(BM_RunnerPaired)->Apply(manual)->Iterations(1);
BENCHMARK(BM_WorkerSyncShellSmall)->Apply(manual);
BENCHMARK(BM_WorkerSyncShellLarge)->Apply(manual);
// A fork from the large process takes tens of milliseconds; a few dozen
// calls show that well enough.
BENCHMARK(BM_WorkerForkSmall)->Apply(manual)->Repetitions(25);
BENCHMARK(BM_WorkerForkLarge)->Apply(manual)->Repetitions(25);

void summarize(const crispen::bench::SummaryReporter& r) {
  using crispen::bench::printItem;
  using crispen::bench::printNote;
  const auto byHand = r.seconds("BM_ContractByHand");
  const auto bare = r.seconds("BM_BareSpawn");
  const auto runner = r.seconds("BM_SyncShellTrue");
  // The figure is the contract's median plus the median paired excess.
  const auto pairedByHand = r.counter("BM_RunnerPaired", "by_hand");
  const auto excess = r.counter("BM_RunnerPaired", "excess");
  std::optional<double> figure;
  if (pairedByHand && excess) figure = *pairedByHand + *excess;
  printItem(Item{"1 runner overhead", "syncShell(\"true\") (its contract + paired excess)", figure,
                 "its contract by hand (export line, PATH, stdout pipe read to EOF, "
                 "closefrom, waitpid)",
                 pairedByHand, 1.02, crispen::bench::Unit::kMilliseconds,
                 r.error("BM_RunnerPaired").value_or("")});
  char text[256];
  if (excess) {
    std::snprintf(text, sizeof text,
                  "the runner above its contract, paired: %.4f ms (SE %.4f ms) per call",
                  *excess * 1e3, r.counterError("BM_RunnerPaired", "excess").value_or(0) * 1e3);
    printNote(text);
  }
  if (runner && byHand) {
    std::snprintf(text, sizeof text,
                  "timed apart, the medians were %.3f ms and %.3f ms (ratio %.3f)", *runner * 1e3,
                  *byHand * 1e3, *runner / *byHand);
    printNote(text);
  }
  if (byHand && bare) {
    std::snprintf(text, sizeof text,
                  "a bare posix_spawn+waitpid of /bin/bash -c true takes %.3f ms; the contract "
                  "by hand is %.3f x that",
                  *bare * 1e3, *byHand / *bare);
    printNote(text);
  }
  const auto exportLine = r.seconds("BM_ExportLineOnly");
  const auto outputPipe = r.seconds("BM_OutputPipeOnly");
  if (bare && exportLine && outputPipe) {
    // bash sets its locale anew for the exported LANG; reading the pipe to
    // its end and only then reaping wakes this process twice per child.
    std::snprintf(text, sizeof text,
                  "of that contract, the export line alone costs %.3f x the floor and the "
                  "stdout pipe read to EOF alone %.3f x",
                  *exportLine / *bare, *outputPipe / *bare);
    printNote(text);
  }
  printItem(Item{
      "2 runner from a large process", "syncShell(\"true\") in a process holding 1 GiB touched",
      r.seconds("BM_WorkerSyncShellLarge"), "the same in a small process",
      r.seconds("BM_WorkerSyncShellSmall"), 1.10, crispen::bench::Unit::kMilliseconds, ""});
  const auto forkSmall = r.seconds("BM_WorkerForkSmall");
  const auto forkLarge = r.seconds("BM_WorkerForkLarge");
  if (forkSmall && forkLarge) {
    std::snprintf(text, sizeof text,
                  "a runner built on fork takes %.3f ms there vs %.3f ms (ratio %.2f): the "
                  "large case does catch one",
                  *forkLarge * 1e3, *forkSmall * 1e3, *forkLarge / *forkSmall);
    printNote(text);
  }
  const double resident = largeWorker().ask(Worker::kResident);
  if (resident > 0) {
    std::snprintf(text, sizeof text, "the large process was resident at %.0f MiB",
                  resident / (1024.0 * 1024.0));
    printNote(text);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // One call per repetition, 1500 of them per benchmark, interleaved at
  // random: neighbouring calls of figure and baseline see the same load, and
  // the median of single calls shrugs off the calls that a busy machine
  // stretches. Longer repetitions (a few milliseconds each) were measurably
  // noisier, with ratios scattered by several per cent between runs.
  return crispen::bench::runAndSummarize(argc, argv, 1500, 1e-6, summarize);
}
