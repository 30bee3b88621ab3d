// crispen_bench_worker: runs inside macsim and times what happens there, one
// request line in, one answer line out (seconds or bytes, or "error: ...").
// Timing inside the simulated Mac leaves the launcher's own start-up out of
// every figure and baseline alike.
//
//   crispen_bench_worker spawns --window PATH --crispen PATH --crispenctl PATH
//                               --displays N [--silicon]
//     start app|bare    seconds from spawning crispen_bench_window to its
//                       first painted window; for app, an error unless the
//                       display picker then lists N displays
//     commands          seconds of the start-up commands run bare, one at a
//                       time, each in a process of its own as the program
//                       runs them (with --silicon, the framebuffer read and
//                       system_profiler too)
//     slowest           seconds of the slowest of those commands run alone
//     commands-script   seconds of the same commands in one bash script
//     ctl-displays-excess  seconds of `crispenctl displays` (with --crispenctl)
//                       minus the seconds of the registry reads it makes
//                       (the structured display reads, run bare, one at a
//                       time); the two are timed back to back, in
//                       alternating order
//     display-reads     seconds of those registry reads alone
//     idle-rss crispen|bare|listed K
//                       peak resident bytes of crispen (or the bare window,
//                       or the application window with K resolutions
//                       listed) once it has started up and gone idle
//   crispen_bench_worker flow
//     probe-excess N    seconds the status probe takes (it ends by filling
//                       the display picker, which must then list N
//                       displays) minus the seconds of every start-up
//                       command run bare, one at a time; the two are timed
//                       back to back, in alternating order
//     displays-excess N the same for reading the displays into the picker
//                       against the structured registry reads alone
//     restart-excess    seconds of what start-up does after the probe (the
//                       current modes read, the note under the picker
//                       shown) minus the seconds of one system_profiler run
//                       as the program makes it, run bare; paired the same
//                       way
//     flow N            seconds of one press of the HiDPI button with N
//                       resolutions listed, the repaint after it included
//                       (item 5 holds the press with 100 against the press
//                       with 1)
//     add N             seconds of adding the Nth resolution (the add
//                       button's action, the window repainted), the N - 1
//                       before it listed and the Nth typed untimed
//     add-floor N       seconds of what adding it cannot go below: the list
//                       of N rendered once and put into the log field once,
//                       the window repainted
//     restore           seconds of one press of the restore button, its
//                       confirmation answered yes, after an untimed install
//     restore-script    seconds of the privileged source of that restore run
//                       alone through osascript, after an untimed install
//     restore-excess    seconds of one restore minus those of its source
//                       alone (both as above), timed back to back in
//                       alternating order
//     runner-excess     seconds of that source through the program's
//                       osascript runner (its standard error read on a
//                       second pipe) minus those of the source alone, paired
//                       the same way
//     switch-set        seconds of the window server's own `set` to another
//                       mode of the first display, run bare (on a host whose
//                       override offers a HiDPI mode)
//     switch-try-keep   seconds of its `try` to another mode, until
//                       "switched", then "keep" until "kept" and its end
//     switch-use-excess seconds of the switch `crispenctl use --yes` makes
//                       (the mode chosen from the listing, switched for good
//                       through the window server seam) minus those of one
//                       `set`, paired
//     switch-window-excess  seconds of the window's switch (使用此模式 with
//                       another mode chosen, 保留 in its alert, the picker
//                       following, the window repainted) minus those of one
//                       `set`, paired
//     restore-parts     over the timed restores so far, the median seconds
//                       their osascript took and the median seconds the
//                       restore button's refresh takes by itself, and the
//                       median seconds of one write of the install record
//                       and of one line added to the log with its repaint
//
// The flow keeps its backups and install record in a folder of its own
// under the simulated Mac's /tmp, made at start and removed at the end: the
// repetitions start each press on a clean record by emptying that folder,
// never the user's.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/seams.h"
#include "app/view_controller.h"
#include "displays/discovery.h"
#include "displays/mode_reading.h"
#include "displays/mode_switch_texts.h"
#include "displays/mode_trial.h"
#include "displays/window_server.h"
#include "exec/clock.h"
#include "exec/script_runner.h"
#include "exec/shell.h"
#include "override/backup_store.h"
#include "override/manifest.h"
#include "process.h"
#include "resolutions/rendering.h"
#include "service/mode_switch.h"
#include "service/snapshot.h"
#include "status/probe.h"
#include "summary.h"
#include "texts/say.h"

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

struct Ran {
  bool exitedWell = false;
  std::string output;
};

// Runs `argv` with its standard output on a pipe read to the end (the
// program uses what its commands print), then reaps it. What it says on
// standard error goes nowhere, as from a desktop launch.
Ran runPiped(const std::vector<std::string>& argv) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  const pid_t pid = crispen::bench::spawn(argv, {{devNull(), 0}, {out[1], 1}, {devNull(), 2}});
  ::close(out[1]);
  Ran ran;
  if (pid >= 0) ran.output = crispen::bench::readToEnd(out[0]);
  ::close(out[0]);
  int status = 0;
  if (pid >= 0)
    ran.exitedWell =
        crispen::bench::waitFor(pid, &status) == pid && crispen::bench::exitedWell(status);
  return ran;
}

std::string timeBash(const std::string& script) {
  const auto start = Clock::now();
  const bool printed = !runPiped({kBash, "-c", script}).output.empty();
  const double seconds = secondsSince(start);
  return printed ? number(seconds) : "error: the commands printed nothing";
}

// ---- spawns ---------------------------------------------------------------

struct Programs {
  std::string window;
  std::string crispen;
  std::string crispenctl;
  int displays = 1;
  bool silicon = false;
};

// What the service's refresh runs through bash besides the registry read:
// the system facts, all at the same time.
std::vector<std::string> bashCommandLines() {
  namespace status = crispen::status;
  namespace service = crispen::service;
  return {status::kHostNameCommand,
          status::kVersionCommand,
          status::kBuildCommand,
          status::kSipCommand,
          service::displayResolutionCommand(),
          service::kMachineCommand};
}

// What it runs directly: the processor's kind, before the registry read.
std::vector<std::string> arm64Read() {
  std::vector<std::string> call{crispen::service::kSysctlPath};
  for (const char* a : crispen::service::kArm64Arguments) call.emplace_back(a);
  return call;
}

// The registry read once, the listing of the processor's kind.
std::vector<std::string> displayReadLines(bool silicon) {
  return {silicon ? crispen::displays::kAppleSiliconDisplaysCommand
                  : crispen::displays::kIntelDisplaysCommand};
}

// Every start-up command in one script: a floor no program that runs them
// one by one can reach; shown for comparison.
std::string commandsScript(bool silicon) {
  std::string script;
  for (const std::string& line : bashCommandLines()) script += line + "\n";
  script += std::string(crispen::service::kArm64Command) + "\n";
  for (const std::string& line : displayReadLines(silicon)) script += line + "\n";
  return script;
}

// One command of start-up as the program runs it: a bash line with LANG
// exported, or a program run directly.
using Command = std::vector<std::string>;

Command viaBash(const std::string& line) {
  return {kBash, "-c", crispen::exec::Shell::scriptFor(line)};
}

std::vector<Command> displayReadCommands(bool silicon) {
  std::vector<Command> commands;
  for (const std::string& line : displayReadLines(silicon)) commands.push_back(viaBash(line));
  return commands;
}

// Every command of the status probe in the program's order.
std::vector<Command> allCommands(bool silicon) {
  std::vector<Command> commands;
  for (const std::string& line : bashCommandLines()) commands.push_back(viaBash(line));
  commands.push_back(arm64Read());
  for (Command& c : displayReadCommands(silicon)) commands.push_back(std::move(c));
  return commands;
}

// The one command after the probe: the current modes, under their time
// limit.
Command currentModesRead() { return viaBash(crispen::displays::currentModesScript()); }

// The user's languages as a start-up without a remembered choice reads them
// when the environment does not decide (macsim's LANG is C.UTF-8): the
// program's own list, unset on these hosts, then the system's.
std::vector<Command> languageReads() {
  return {{"/usr/bin/defaults", "read", "app.crispen.Crispen", "AppleLanguages"},
          {"/usr/bin/defaults", "read", "-g", "AppleLanguages"}};
}

// Every start-up command: the languages, the probe's, then the window
// server's listing, which the program reads beside them where the Mac has
// a window server to ask (every macsim host); else, on the systems that
// have it (every Apple Silicon Mac; the Intel bench hosts run 10.14),
// system_profiler.
std::vector<Command> startupCommands(bool silicon) {
  std::vector<Command> commands = languageReads();
  for (Command& c : allCommands(silicon)) commands.push_back(std::move(c));
  if (::access(crispen::displays::kWindowServerTool, X_OK) == 0) {
    commands.push_back({crispen::displays::kWindowServerTool, "list"});
  } else if (silicon) {
    commands.push_back(currentModesRead());
  }
  return commands;
}

// Seconds of `commands` run bare, one at a time, each in a process of its
// own, its output read to the end; -1 when together they printed nothing
// (some print nothing on some Macs: there is no IODisplay on Apple Silicon,
// so its greps find nothing).
double commandSeconds(const std::vector<Command>& commands) {
  std::size_t printed = 0;
  const auto start = Clock::now();
  for (const Command& c : commands) printed += runPiped(c).output.size();
  const double seconds = secondsSince(start);
  return printed > 0 ? seconds : -1;
}

// Seconds of the slowest start-up command run alone, each in a process of
// its own: what a start-up that runs them all at the same time cannot go
// below (beside the window it must build).
std::string timeSlowestCommand(bool silicon) {
  double slowest = 0;
  for (const Command& c : startupCommands(silicon)) {
    const auto start = Clock::now();
    const Ran ran = runPiped(c);
    slowest = std::max(slowest, secondsSince(start));
    if (ran.output.empty() && c == currentModesRead()) return "error: system_profiler said nothing";
  }
  return number(slowest);
}

std::string timeCommandsOneByOne(bool silicon) {
  const double seconds = commandSeconds(startupCommands(silicon));
  return seconds >= 0 ? number(seconds) : "error: the start-up commands printed nothing";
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
  // "painted N\n": the first read that ends in a line feed holds it all.
  std::string line;
  char c = 0;
  while (crispen::bench::readAll(marker[0], &c, 1) && c != '\n') line += c;
  const double seconds = secondsSince(start);
  ::close(marker[0]);
  int status = 0;
  crispen::bench::waitFor(pid, &status);
  if (line.rfind("painted ", 0) != 0) {
    return "error: the " + mode + " window never reported its paint";
  }
  const int listed = std::atoi(line.c_str() + 8);
  if (mode == "app" && listed != programs.displays) {
    return "error: the display picker lists " + std::to_string(listed) + " displays, not " +
           std::to_string(programs.displays);
  }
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
  if (which.rfind("listed ", 0) == 0) argv = {programs.window, "app", "--list", which.substr(7)};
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

// `step` and `floor` (each an answer: seconds, or "error: ...") back to
// back, the order swapped from one call to the next so that a burst of load
// falls on both alike; the difference, or the first error.
template <typename Step, typename Floor>
std::string pairedExcess(Step step, Floor floor) {
  static bool stepFirst = true;
  stepFirst = !stepFirst;
  double seconds[2] = {0, 0};  // the step's, the floor's
  for (int turn = 0; turn < 2; ++turn) {
    const bool doStep = (turn == 0) == stepFirst;
    const std::string answer = doStep ? step() : floor();
    const auto value = crispen::bench::numberIn(answer);
    if (!value) return answer;
    seconds[doStep ? 0 : 1] = *value;
  }
  return number(seconds[0] - seconds[1]);
}

std::string timeDisplayReads(bool silicon) {
  const double seconds = commandSeconds(displayReadCommands(silicon));
  return seconds >= 0 ? number(seconds) : "error: the registry reads printed nothing";
}

// `crispenctl displays`, its listing read to the end.
std::string timeCtlDisplays(const Programs& programs) {
  if (programs.crispenctl.empty()) return "error: no --crispenctl";
  const auto start = Clock::now();
  const Ran ran = runPiped({programs.crispenctl, "displays"});
  const double seconds = secondsSince(start);
  if (!ran.exitedWell || ran.output.empty()) return "error: crispenctl displays failed";
  return number(seconds);
}

std::string answerSpawns(const Programs& programs, const std::string& request) {
  if (request == "ctl-displays-excess") {
    return pairedExcess([&] { return timeCtlDisplays(programs); },
                        [&] { return timeDisplayReads(programs.silicon); });
  }
  if (request == "display-reads") return timeDisplayReads(programs.silicon);
  if (request == "start app") return timeStart(programs, "app");
  if (request == "start bare") return timeStart(programs, "bare");
  if (request == "commands") return timeCommandsOneByOne(programs.silicon);
  if (request == "slowest") return timeSlowestCommand(programs.silicon);
  if (request == "commands-script") return timeBash(commandsScript(programs.silicon));
  if (request.rfind("idle-rss ", 0) == 0) return idleResident(programs, request.substr(9));
  return "error: unknown request " + request;
}

// ---- flow -----------------------------------------------------------------

class CountingAlerts final : public crispen::app::Alerts {
 public:
  void messageBox(const std::string& text, const std::string& messageText,
                  const std::string&) override {
    last = text + " / " + messageText;
    ++messages;
  }
  bool confirm(const std::string& text, const std::string& messageText, const std::string&,
               const std::string&) override {
    last = text + " / " + messageText;
    ++confirmations;
    return true;
  }
  int messages = 0;
  int confirmations = 0;
  std::string last;
};

// The osascript runner with a stopwatch: what the privileged scripts take
// of a press, and so what the program takes around them. It keeps the last
// source it ran (the restore's, after a restore).
class TimedScripts final : public crispen::exec::ScriptRunner {
 public:
  explicit TimedScripts(crispen::exec::Shell& shell) : runner_(shell) {}
  crispen::exec::ScriptResult runAppleScript(const std::string& code) override {
    lastSource = code;
    const auto start = Clock::now();
    crispen::exec::ScriptResult result = runner_.runAppleScript(code);
    seconds += secondsSince(start);
    return result;
  }
  double seconds = 0;
  std::string lastSource;

 private:
  crispen::exec::OsascriptRunner runner_;
};

// A fresh folder of this process's own (mkdtemp), removed with everything
// in it at the end; empty when none could be made.
class OwnFolder {
 public:
  OwnFolder() {
    std::string pattern = "/tmp/crispen-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~OwnFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  OwnFolder(const OwnFolder&) = delete;
  OwnFolder& operator=(const OwnFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The real window, controller, shell runner and osascript runner, as the
// application puts them together, with alerts that do not wait for a person
// and answer every confirmation yes, and the backups in a folder of its own.
struct FlowBench {
  crispen::app::AppState state;
  crispen::exec::PosixShell shell;
  TimedScripts scripts{shell};
  CountingAlerts alerts;
  crispen::app::SystemClock clock;
  // The window server as the application has it (macsim's tool).
  std::unique_ptr<crispen::displays::WindowServer> windowServer =
      crispen::displays::systemWindowServer();
  crispen::exec::SystemSteadyClock steadyClock;
  crispen::app::MainWindow window;
  crispen::app::ViewController controller{window, state, shell, scripts, alerts, clock, std::cout};
  OwnFolder own;
  // The restore's privileged source, once a restore has run.
  std::string restoreSource;
  // Of each timed restore: seconds in osascript, and seconds the restore
  // button's refresh takes by itself afterwards.
  std::vector<double> restoreScriptSeconds;
  std::vector<double> refreshSeconds;
  // And the seconds of one write of the install record by itself.
  std::vector<double> recordWriteSeconds;
  // And of one line added to the log the way the controller adds it (at
  // the end of the field), with the repaint after it.
  std::vector<double> logSeconds;

  FlowBench() {
    // Before the probe: start-up settles the record it finds there.
    if (!own.path().empty()) controller.setBackupRoot(own.path() + "/Backups");
    // As the application does: the current modes and the mode picker come
    // from the window server.
    controller.setModeSwitch(windowServer.get(), steadyClock, crispen::keep::KeepPaths{own.path()},
                             std::string());
    controller.viewDidLoad();
    window.show();
    QApplication::processEvents();
  }

  QLineEdit* field(const char* name) { return window.findChild<QLineEdit*>(name); }
  QAbstractButton* button(const char* name) { return window.findChild<QAbstractButton*>(name); }

  // Whether the backups went to this process's own folder; nothing is
  // timed otherwise.
  std::string ownBackups() const {
    if (own.path().empty() || controller.backups().root() != own.path() + "/Backups") {
      return "error: no folder of its own for the backups under /tmp";
    }
    return {};
  }

  // A fresh record of installs before each press: a record that grew with
  // every repetition would tilt the later ones. Only the Backups folder in
  // this process's own folder is removed.
  void forgetInstalls() {
    if (!ownBackups().empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(own.path() + "/Backups", ignored);
  }

  // The private folder the last press kept under /tmp (one per press that
  // installed), once the press is over.
  void removePressFolder() {
    const std::filesystem::path folder =
        std::filesystem::path(controller.lastPress().privateVendorFolder).parent_path();
    if (folder.string().rfind("/tmp/crispen-", 0) != 0) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::string list(int count) {
    for (int i = 0; i < count; ++i) {
      field("xx")->setText(QString::number(1000 + i));
      field("yy")->setText(QStringLiteral("700"));
      button("addScernBtn")->click();
    }
    QApplication::processEvents();
    if (static_cast<int>(state.scernList.size()) != count || alerts.messages != 0) {
      return "error: could not list " + std::to_string(count) + " resolutions";
    }
    return {};
  }

  // A list of `count` distinct resolutions, each a size every check has
  // something to say about (not the display's ratio), so that the hints and
  // the picture do their most.
  static std::vector<std::string> longList(int count) {
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) list.push_back(std::to_string(1000 + i) + "x701");
    return list;
  }

  // The list set to the first count - 1 of longList(count) as if added one
  // by one, and shown, and the last one typed, untimed (typing is the
  // user's, and its hints are repainted as it goes); then the add button
  // pressed.
  std::string addOne(int count) {
    if (count < 1) return "error: add needs a count of at least 1";
    state.scernList = longList(count);
    state.scernList.pop_back();
    controller.reRaw();
    field("xx")->setText(QString::number(1000 + count - 1));
    field("yy")->setText(QStringLiteral("701"));
    QApplication::processEvents();
    // The add action as the button sends it; the button's own pressed and
    // released look is Qt's, the same for every button, and left out.
    const auto start = Clock::now();
    controller.addResolving();
    QApplication::processEvents();
    const double seconds = secondsSince(start);
    if (static_cast<int>(state.scernList.size()) != count || alerts.messages != 0) {
      return "error: the add did not list entry " + std::to_string(count);
    }
    return number(seconds);
  }

  // The floor of adding: the list rendered once into the log field, as the
  // window must show it, with the repaint.
  std::string addFloor(int count) {
    const std::vector<std::string> list = longList(count);
    controller.osInfo.setStringValue("");
    QApplication::processEvents();
    const auto start = Clock::now();
    controller.osInfo.setStringValue(crispen::resolutions::renderedList(list));
    QApplication::processEvents();
    return number(secondsSince(start));
  }

  // Lists `count` resolutions the way a person does, then presses the HiDPI
  // button; the press alone is timed.
  std::string press(int count) {
    if (std::string failed = ownBackups(); !failed.empty()) return failed;
    forgetInstalls();
    if (std::string failed = list(count); !failed.empty()) return failed;
    const auto start = Clock::now();
    button("openHidpiBtn")->click();
    QApplication::processEvents();
    const double seconds = secondsSince(start);
    removePressFolder();
    if (alerts.messages != 0) return "error: the press failed: " + alerts.last;
    if (!state.scernList.empty()) return "error: the list was not emptied";
    return number(seconds);
  }

  // An untimed install of one resolution on a clean slate: nothing was
  // there, so the restore that follows removes the installed file.
  std::string install() {
    forgetInstalls();
    const std::string pressed = press(1);
    if (pressed.rfind("error", 0) == 0) return pressed;
    if (!button("restoreBtn")->isEnabled()) return "error: nothing to restore after the install";
    return {};
  }

  std::string restore() {
    if (std::string failed = install(); !failed.empty()) return failed;
    scripts.seconds = 0;
    const auto start = Clock::now();
    controller.restoreAct();
    QApplication::processEvents();
    const double seconds = secondsSince(start);
    restoreScriptSeconds.push_back(scripts.seconds);
    const auto refresh = Clock::now();
    controller.updateRestoreButton();
    refreshSeconds.push_back(secondsSince(refresh));
    // One record written and taken away again: two writes of the record,
    // as the restore's one, that leave it as it was.
    const crispen::override::BackupStore& store = controller.backups();
    const crispen::override::InstallRecord record{
        "2024-01-01T00:00:00", 1, 2, "bench", "/nowhere", "00", std::nullopt, std::nullopt, false};
    const auto write = Clock::now();
    const int appended = store.append(record);
    const int removed = appended == 0 ? store.removeLast(1, 2) : appended;
    recordWriteSeconds.push_back(secondsSince(write) / 2);
    if (removed != 0) return "error: the install record could not be written: " + number(removed);
    const auto log = Clock::now();
    controller.osInfo.appendString("\n");
    QApplication::processEvents();
    logSeconds.push_back(secondsSince(log));
    if (alerts.confirmations != 1) return "error: the restore asked no confirmation";
    if (alerts.messages != 0) return "error: the restore failed: " + alerts.last;
    if (button("restoreBtn")->isEnabled()) return "error: the restore left something to undo";
    restoreSource = scripts.lastSource;
    return number(seconds);
  }

  // The restore's own privileged source through osascript, with no program
  // around it.
  std::string restoreScript() {
    if (restoreSource.empty()) {
      if (std::string r = restore(); r.rfind("error", 0) == 0) return r;
      alerts.confirmations = 0;
    }
    if (std::string failed = install(); !failed.empty()) return failed;
    const auto start = Clock::now();
    const Ran ran = runPiped({crispen::exec::kOsascriptPath, "-e", restoreSource});
    const double seconds = secondsSince(start);
    forgetInstalls();
    if (!ran.exitedWell) return "error: the restore source failed through osascript";
    return number(seconds);
  }

  // One restore and its source alone, paired as pairedExcess() pairs them;
  // each after its own untimed install.
  std::string restoreExcess() {
    return pairedExcess([&] { return restore(); }, [&] { return restoreScript(); });
  }

  // The restore's source through the program's osascript runner (which
  // also reads its standard error) against the source alone, each after an
  // untimed install.
  std::string runnerExcess() {
    if (restoreSource.empty()) {
      if (std::string r = restore(); r.rfind("error", 0) == 0) return r;
      alerts.confirmations = 0;
    }
    const auto throughRunner = [&]() -> std::string {
      if (std::string failed = install(); !failed.empty()) return failed;
      crispen::exec::OsascriptRunner runner(shell);
      const auto start = Clock::now();
      const bool ran = runner.runAppleScript(restoreSource).ran();
      const double seconds = secondsSince(start);
      forgetInstalls();
      return ran ? number(seconds) : "error: the restore source failed through the runner";
    };
    return pairedExcess(throughRunner, [&] { return restoreScript(); });
  }

  // The program's own cost above its commands, paired: the program's step
  // and the same commands run bare, back to back in alternating order, so
  // that a burst of load falls on both; the answer is the difference.
  template <typename Step, typename Floor>
  static std::string excess(Step step, Floor floor) {
    static bool stepFirst = true;
    stepFirst = !stepFirst;
    double stepSeconds = 0;
    double floorSeconds = 0;
    std::string failed;
    for (int turn = 0; turn < 2; ++turn) {
      const bool doStep = (turn == 0) == stepFirst;
      const auto start = Clock::now();
      if (doStep) {
        failed = step();
        stepSeconds = secondsSince(start);
      } else {
        floorSeconds = floor();
        if (floorSeconds < 0) failed = "error: the commands printed nothing";
      }
      if (!failed.empty()) return failed;
    }
    return number(stepSeconds - floorSeconds);
  }

  // ---- the mode switch ----------------------------------------------------

  // The first listed display and a mode of it other than the current one:
  // every switch timed goes somewhere, back and forth between two modes.
  struct Target {
    std::uint64_t display = 0;
    std::uint64_t mode = 0;
  };
  std::optional<Target> otherMode(const crispen::displays::WindowServer::Listing& listing) {
    if (listing.error || listing.displays.empty()) return std::nullopt;
    const crispen::displays::OnlineDisplay& d = listing.displays.front();
    for (const crispen::displays::DisplayMode& m : d.modes) {
      if (m.id != d.currentModeId && (m.hidpi() || m.native)) return Target{d.id, m.id};
    }
    return std::nullopt;
  }

  // The window server's own `set`, run bare, to the other mode.
  std::string switchSet() {
    if (!windowServer) return "error: no window server";
    const std::optional<Target> t = otherMode(windowServer->list());
    if (!t) return "error: the window server lists no other mode";
    const auto start = Clock::now();
    const Ran ran = runPiped({crispen::displays::kWindowServerTool, "set",
                              std::to_string(t->display), std::to_string(t->mode)});
    const double seconds = secondsSince(start);
    if (!ran.exitedWell) return "error: windowserver set failed";
    return number(seconds);
  }

  // A trial the window server's own way, run bare: `try` to the other mode
  // until it says "switched", then "keep" until it says "kept" and ends.
  std::string switchTryKeep() {
    if (!windowServer) return "error: no window server";
    const std::optional<Target> t = otherMode(windowServer->list());
    if (!t) return "error: the window server lists no other mode";
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return "error: no pipe";
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return "error: no pipe";
    }
    const auto start = Clock::now();
    const pid_t pid = crispen::bench::spawn({crispen::displays::kWindowServerTool, "try",
                                             std::to_string(t->display), std::to_string(t->mode)},
                                            {{in[0], 0}, {out[1], 1}, {devNull(), 2}});
    ::close(in[0]);
    ::close(out[1]);
    std::string said;
    const auto readLine = [&] {
      char c = 0;
      while (::read(out[0], &c, 1) == 1) {
        said += c;
        if (c == '\n') return;
      }
    };
    readLine();
    const bool keepSent = pid >= 0 && crispen::bench::writeAll(in[1], "keep\n", 5);
    ::close(in[1]);
    readLine();
    ::close(out[0]);
    int status = 0;
    const bool ended = pid >= 0 && crispen::bench::waitFor(pid, &status) == pid &&
                       crispen::bench::exitedWell(status);
    const double seconds = secondsSince(start);
    if (!keepSent || !ended || said != "switched\nkept\n") {
      return "error: windowserver try did not switch and keep";
    }
    return number(seconds);
  }

  // `crispenctl use --yes`'s switch as the service makes it (the mode
  // chosen from the listing the command read, then switched for good),
  // against the window server's own `set`, paired.
  std::string switchUseExcess() {
    const auto use = [&]() -> std::string {
      crispen::service::ModeSwitch modes(windowServer.get(), steadyClock);
      const crispen::displays::WindowServer::Listing& listing = modes.refresh();
      const std::optional<Target> t = otherMode(listing);
      if (!t) return "error: the window server lists no other mode";
      const std::vector<crispen::displays::Display>& found = controller.displays();
      if (found.empty()) return "error: the registry lists no display";
      crispen::service::ModeRequest request;
      request.modeId = t->mode;
      const auto start = Clock::now();
      const crispen::service::ModeChoice choice = modes.choose(found.front(), request);
      const crispen::service::Outcome o = modes.use(choice);
      const double seconds = secondsSince(start);
      if (o.ending != crispen::service::Ending::done) return "error: the switch failed: " + o.body;
      return number(seconds);
    };
    return pairedExcess(use, [&] { return switchSet(); });
  }

  // The window's switch: 使用此模式 pressed with another mode chosen, and
  // 保留 pressed in the alert it shows, until the picker shows the mode in
  // use; against the window server's own `set`, paired.
  std::string switchWindowExcess() {
    auto* picker = window.findChild<QComboBox*>("modePicker");
    QAbstractButton* use = button("useModeBtn");
    if (picker == nullptr || use == nullptr || picker->isHidden()) {
      return "error: no mode picker is shown";
    }
    const auto press = [&]() -> std::string {
      int other = -1;
      for (int i = 0; i < picker->count() && other < 0; ++i) {
        if (!picker->itemText(i).contains(
                QString::fromUtf8(crispen::say(crispen::displays::kModeCurrentMark)))) {
          other = i;
        }
      }
      if (other < 0) return "error: the picker offers no other mode";
      picker->setCurrentIndex(other);
      const std::string chosen = picker->itemText(other).toStdString();
      QApplication::processEvents();
      const auto start = Clock::now();
      use->click();
      QMessageBox* box = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == crispen::app::kOpenAlertName && w->isVisible()) {
          box = qobject_cast<QMessageBox*>(w);
        }
      }
      if (box == nullptr) return "error: the trial showed no alert";
      QAbstractButton* keep = nullptr;
      for (QAbstractButton* b : box->buttons()) {
        if (b->text().toStdString() == crispen::say(crispen::displays::kTrialKeep)) keep = b;
      }
      if (keep == nullptr) return "error: the alert has no keep button";
      keep->click();
      QApplication::processEvents();
      const double seconds = secondsSince(start);
      const std::string now = picker->currentText().toStdString();
      if (now.rfind(chosen, 0) != 0 || now == chosen) {
        return "error: the picker does not show the kept mode in use: " + now;
      }
      return number(seconds);
    };
    return pairedExcess(press, [&] { return switchSet(); });
  }

  bool silicon() const {
    return !controller.displays().empty() &&
           controller.displays().front().kind == crispen::displays::MacKind::appleSilicon;
  }

  std::string pickerFilled(int displays) {
    auto* picker = window.findChild<QComboBox*>("displayPicker");
    const int listed = picker != nullptr ? picker->count() : -1;
    if (listed != displays || static_cast<int>(controller.displays().size()) != displays) {
      return "error: the display picker lists " + std::to_string(listed) + " displays, not " +
             std::to_string(displays);
    }
    return {};
  }

  std::string answer(const std::string& request) {
    alerts.messages = 0;
    const auto [kind, count] = [&] {
      const std::size_t space = request.find(' ');
      return std::pair(request.substr(0, space),
                       space == std::string::npos ? 0 : std::atoi(request.c_str() + space + 1));
    }();
    // The whole status probe (it ends by reading the displays) against
    // every start-up command.
    if (kind == "probe-excess") {
      return excess(
          [&] {
            controller.checkOSinfo();
            QApplication::processEvents();
            return pickerFilled(count);
          },
          [&] { return commandSeconds(allCommands(silicon())); });
    }
    if (kind == "switch-use-excess") return switchUseExcess();
    if (kind == "switch-window-excess") return switchWindowExcess();
    if (kind == "switch-set") return switchSet();
    if (kind == "switch-try-keep") return switchTryKeep();
    // What start-up does after the probe against one system_profiler run.
    if (kind == "restart-excess") {
      return excess(
          [&] {
            controller.readCurrentModes();
            controller.showRestartNote();
            QApplication::processEvents();
            return std::string();
          },
          [&] { return commandSeconds({currentModesRead()}); });
    }
    // Reading the displays into the picker against the structured reads.
    if (kind == "displays-excess") {
      return excess(
          [&] {
            controller.readDisplays();
            QApplication::processEvents();
            return pickerFilled(count);
          },
          [&] { return commandSeconds(displayReadCommands(silicon())); });
    }
    alerts.confirmations = 0;
    if (kind == "flow") return press(std::atoi(request.c_str() + 5));
    if (kind == "add") return addOne(count);
    if (kind == "add-floor") return addFloor(count);
    if (request == "restore") return restore();
    if (request == "restore-script") return restoreScript();
    if (request == "restore-excess") return restoreExcess();
    if (request == "runner-excess") return runnerExcess();
    if (request == "restore-parts") {
      if (restoreScriptSeconds.empty()) return "error: no restore has run";
      return number(crispen::bench::median(restoreScriptSeconds)) + " " +
             number(crispen::bench::median(refreshSeconds)) + " " +
             number(crispen::bench::median(recordWriteSeconds)) + " " +
             number(crispen::bench::median(logSeconds));
    }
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
    for (int i = 2; i < argc; ++i) {
      const std::string flag = argv[i];
      if (flag == "--silicon") {
        programs.silicon = true;
        continue;
      }
      if (i + 1 >= argc) break;
      if (flag == "--window") programs.window = argv[++i];
      if (flag == "--crispen") programs.crispen = argv[++i];
      if (flag == "--crispenctl") programs.crispenctl = argv[++i];
      if (flag == "--displays") programs.displays = std::atoi(argv[++i]);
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
  std::fprintf(stderr,
               "usage: crispen_bench_worker spawns --window PATH --crispen PATH --crispenctl PATH "
               "--displays N [--silicon] | flow\n");
  return 2;
}
