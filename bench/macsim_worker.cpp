// crispen_bench_worker: runs inside macsim and times what happens there, one
// request line in, one answer line out (seconds or bytes, or "error: ...").
// Timing inside the simulated Mac leaves the launcher's own start-up out of
// every figure and baseline alike.
//
//   crispen_bench_worker spawns --window PATH --crispen PATH
//     start app|bare    seconds from spawning crispen_bench_window to its
//                       first painted window
//     probe-script      seconds of one bash running the eight probe
//                       commands back to back, its output read to the end
//     probe-one-by-one  seconds of the same commands run one at a time, each
//                       in a process of its own, as the program runs them
//     idle-rss crispen|bare
//                       peak resident bytes of crispen (or the bare window)
//                       once it has started up and gone idle
//   crispen_bench_worker flow
//     flow N            seconds of one press of the HiDPI button with N
//                       resolutions listed, the repaint after it included
//     pipeline          seconds of one bash running the scale-resolution
//                       pipeline, its output read to the end
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/seams.h"
#include "app/view_controller.h"
#include "exec/script_runner.h"
#include "exec/shell.h"
#include "override/scale_resolution.h"
#include "process.h"
#include "status/probe.h"

namespace {

using crispen::bench::secondsSince;
using Clock = std::chrono::steady_clock;

constexpr const char* kBash = "/bin/bash";

int devNull() {
  static const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  return fd;
}

std::string number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// Runs `argv` with its standard output on a pipe read to the end (the
// program uses what its commands print); false when it printed nothing.
bool runPiped(const std::vector<std::string>& argv) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  const pid_t pid = crispen::bench::spawn(argv, {{devNull(), 0}, {out[1], 1}});
  ::close(out[1]);
  const std::string output = pid < 0 ? std::string() : crispen::bench::readToEnd(out[0]);
  ::close(out[0]);
  int status = 0;
  if (pid >= 0) crispen::bench::waitFor(pid, &status);
  return !output.empty();
}

std::string timeBash(const std::string& script) {
  const auto start = Clock::now();
  const bool printed = runPiped({kBash, "-c", script});
  const double seconds = secondsSince(start);
  return printed ? number(seconds) : "error: the commands printed nothing";
}

// ---- spawns ---------------------------------------------------------------

struct Programs {
  std::string window;
  std::string crispen;
};

const std::vector<std::string>& probeCommandLines() {
  namespace probe = crispen::probe;
  static const std::vector<std::string> lines{
      crispen::status::kVendorIdCommand, crispen::status::kProductIdCommand,
      crispen::status::kEdidCommand,     crispen::status::kHostNameCommand,
      crispen::status::kVersionCommand,  crispen::status::kBuildCommand,
      crispen::status::kSipCommand};
  return lines;
}

std::vector<std::string> displayResolutionRead() {
  std::vector<std::string> argv{crispen::status::kDefaultsPath};
  const auto& args = crispen::status::displayResolutionArguments();
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The eight probe commands as one script: the baseline of start-up.
std::string probeScript() {
  std::string script;
  for (const std::string& line : probeCommandLines()) script += line + "\n";
  for (const std::string& word : displayResolutionRead()) script += word + " ";
  return script + "\n";
}

// The same commands the way the program has to run them, bare: one at a
// time, each line in a bash of its own with LANG exported, the preference
// read run directly.
std::string timeProbeOneByOne() {
  const auto start = Clock::now();
  bool printed = true;
  for (const std::string& line : probeCommandLines()) {
    printed = runPiped({kBash, "-c", crispen::exec::Shell::scriptFor(line)}) && printed;
  }
  printed = runPiped(displayResolutionRead()) && printed;
  const double seconds = secondsSince(start);
  return printed ? number(seconds) : "error: a probe command printed nothing";
}

std::string timeStart(const Programs& programs, const std::string& mode) {
  int marker[2];
  if (::pipe2(marker, O_CLOEXEC) != 0) return "error: pipe";
  const auto start = Clock::now();
  const pid_t pid =
      crispen::bench::spawn({programs.window, mode, "--marker-fd", "3", "--exit-when-painted"},
                            {{devNull(), 0}, {devNull(), 1}, {devNull(), 2}, {marker[1], 3}});
  ::close(marker[1]);
  if (pid < 0) {
    ::close(marker[0]);
    return "error: cannot start " + programs.window;
  }
  char line[8] = {};
  const bool painted = crispen::bench::readAll(marker[0], line, sizeof line) &&
                       std::string(line, sizeof line) == "painted\n";
  const double seconds = secondsSince(start);
  ::close(marker[0]);
  int status = 0;
  crispen::bench::waitFor(pid, &status);
  if (!painted) return "error: the " + mode + " window never reported its paint";
  return number(seconds);
}

// The numbers after the command name of /proc/PID/stat.
std::vector<long long> statFields(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<long long> fields;
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return fields;
  std::istringstream rest(text.substr(close + 2));
  std::string word;
  while (rest >> word) fields.push_back(std::atoll(word.c_str()));  // the state letter reads as 0
  return fields;
}

// CPU ticks spent by the process so far; -1 when it is gone.
long long cpuTicks(pid_t pid) {
  const auto f = statFields(pid);
  return f.size() > 12 ? f[11] + f[12] : -1;  // utime, stime
}

bool hasChildren(pid_t pid) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (const dirent* e = ::readdir(proc)) {
    const pid_t other = std::atoi(e->d_name);
    if (other <= 0) continue;
    const auto f = statFields(other);
    if (f.size() > 1 && f[1] == pid) {
      found = true;
      break;
    }
  }
  ::closedir(proc);
  return found;
}

double peakResidentBytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) * 1024;
  }
  return -1;
}

// Started up and idle: at least half a second old, no child process, and no
// CPU time spent for the last 300 ms.
bool waitUntilIdle(pid_t pid) {
  using namespace std::chrono_literals;
  const auto start = Clock::now();
  long long last = -2;
  int quietPolls = 0;
  while (Clock::now() - start < 30s) {
    std::this_thread::sleep_for(50ms);
    const long long ticks = cpuTicks(pid);
    if (ticks < 0) return false;
    quietPolls = ticks == last && !hasChildren(pid) ? quietPolls + 1 : 0;
    last = ticks;
    if (quietPolls >= 6 && Clock::now() - start >= 500ms) return true;
  }
  return false;
}

std::string idleResident(const Programs& programs, const std::string& which) {
  std::vector<std::string> argv{programs.window, "bare"};
  if (which == "crispen") argv = {programs.crispen};
  const pid_t pid = crispen::bench::spawn(argv, {{devNull(), 0}, {devNull(), 1}, {devNull(), 2}});
  if (pid < 0) return "error: cannot start " + argv[0];
  const bool idle = waitUntilIdle(pid);
  const double bytes = idle ? peakResidentBytes(pid) : -1;
  ::kill(pid, SIGKILL);
  int status = 0;
  crispen::bench::waitFor(pid, &status);
  if (!idle) return "error: " + which + " did not settle after start-up";
  if (bytes <= 0) return "error: no VmHWM for " + which;
  return number(bytes);
}

std::string answerSpawns(const Programs& programs, const std::string& request) {
  if (request == "start app") return timeStart(programs, "app");
  if (request == "start bare") return timeStart(programs, "bare");
  if (request == "probe-script") return timeBash(probeScript());
  if (request == "probe-one-by-one") return timeProbeOneByOne();
  if (request == "idle-rss crispen") return idleResident(programs, "crispen");
  if (request == "idle-rss bare") return idleResident(programs, "bare");
  return "error: unknown request " + request;
}

// ---- flow -----------------------------------------------------------------

class CountingAlerts final : public crispen::app::Alerts {
 public:
  void messageBox(const std::string& text, const std::string& messageText,
                  const std::string&) override {
    last = text + " / " + messageText;
    ++count;
  }
  bool confirm(const std::string& text, const std::string& messageText, const std::string&,
               const std::string&) override {
    last = text + " / " + messageText;
    ++count;
    return true;
  }
  int count = 0;
  std::string last;
};

// The real window, controller, shell runner and osascript runner, as the
// application puts them together, with alerts that do not wait for a person.
struct FlowBench {
  crispen::app::AppState state;
  crispen::exec::PosixShell shell;
  crispen::exec::OsascriptRunner scripts{shell};
  CountingAlerts alerts;
  crispen::app::SystemClock clock;
  crispen::app::MainWindow window;
  crispen::app::ViewController controller{window, state, shell, scripts, alerts, clock, std::cout};

  FlowBench() {
    controller.viewDidLoad();
    window.show();
    QApplication::processEvents();
  }

  QLineEdit* field(const char* name) { return window.findChild<QLineEdit*>(name); }
  QAbstractButton* button(const char* name) { return window.findChild<QAbstractButton*>(name); }

  std::string press(int count) {
    if (!state.sipStat || !state.dreOpen) return "error: the host must have SIP off and DR on";
    // Listed the way a person lists them, before the press that is timed.
    for (int i = 0; i < count; ++i) {
      field("xx")->setText(QString::number(1000 + i));
      field("yy")->setText(QStringLiteral("700"));
      button("addScernBtn")->click();
    }
    QApplication::processEvents();
    if (static_cast<int>(state.scernList.size()) != count || alerts.count != 0) {
      return "error: could not list " + std::to_string(count) + " resolutions";
    }
    const auto start = Clock::now();
    button("openHidpiBtn")->click();
    QApplication::processEvents();
    const double seconds = secondsSince(start);
    if (alerts.count != 0) return "error: the flow failed: " + alerts.last;
    if (!state.scernList.empty()) return "error: the list was not emptied";
    return number(seconds);
  }

  std::string answer(const std::string& request) {
    alerts.count = 0;
    if (request.rfind("flow ", 0) == 0) return press(std::atoi(request.c_str() + 5));
    // The scale-resolution pipeline for one entry, as the flow runs it.
    if (request == "pipeline")
      return timeBash(crispen::crispen::override::entryCommand("1920x1080"));
    return "error: unknown request " + request;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Answers go to the original standard output; what the program and its
  // children print goes nowhere, as it would from a desktop launch.
  const int answers = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
  ::dup2(devNull(), 1);
  const auto reply = [answers](const std::string& line) {
    const std::string text = line + "\n";
    return crispen::bench::writeAll(answers, text.data(), text.size());
  };

  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "spawns") {
    Programs programs;
    for (int i = 2; i + 1 < argc; i += 2) {
      const std::string flag = argv[i];
      if (flag == "--window") programs.window = argv[i + 1];
      if (flag == "--crispen") programs.crispen = argv[i + 1];
    }
    std::string request;
    while (std::getline(std::cin, request)) {
      if (!reply(answerSpawns(programs, request))) break;
    }
    return 0;
  }
  if (mode == "flow") {
    QApplication app(argc, argv);
    FlowBench bench;
    std::string request;
    while (std::getline(std::cin, request)) {
      if (!reply(bench.answer(request))) break;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: crispen_bench_worker spawns --window PATH --crispen PATH | flow\n");
  return 2;
}
