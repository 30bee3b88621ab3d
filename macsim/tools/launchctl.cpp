// macsim's launchctl: the user's login agents inside the simulated Mac, in
// the three forms Crispen uses:
//   launchctl bootstrap gui/UID PLIST   loads the agent and, with RunAtLoad,
//                                       starts its ProgramArguments detached
//   launchctl bootout gui/UID/LABEL     stops the agent and forgets it
//   launchctl print gui/UID/LABEL       describes it; 113 when not loaded
// and one of macsim's own, which the launcher runs at a start on a kept disk:
//   launchctl macsim-login COMMAND...   loads every agent of the user's
//                                       ~/Library/LaunchAgents, as a login
//                                       does, then runs COMMAND in its place
//
// What is loaded is kept in kLaunchdFolder/gui-UID/LABEL (the launcher
// empties the folder at every start: a restart stops every process), each
// with the agent's pid and its start time, so that a pid the system gave to
// another process meanwhile is never signalled. KeepAlive is not acted on:
// nothing here watches the agent after it started.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plist_walk.h"

extern char** environ;

namespace {

// Bound from the state directory by the launcher (sticky, like /tmp); each
// user's domain is a folder of its own inside.
constexpr const char* kLaunchdFolder = "/var/db/launchd";
constexpr const char* kAgentPath = "/usr/bin:/bin:/usr/sbin:/sbin";
// launchd's own statuses, with its words.
constexpr int kNotFound = 113;
constexpr int kIoError = 5;

struct Agent {
  std::string label;
  std::vector<std::string> arguments;
  bool runAtLoad = false;
  std::string standardOut;
  std::string standardError;
};

struct Record {
  std::string plist;
  std::string label;
  std::vector<std::string> arguments;
  long pid = 0;
  std::string started;  // the process's start time, /proc/PID/stat field 22
};

int fail(int status, const std::string& message) {
  std::fputs((message + "\n").c_str(), stderr);
  return status;
}

std::optional<std::string> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::optional<std::string> stringOf(plist_t node) {
  if (!node || plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
  uint64_t length = 0;
  const char* p = plist_get_string_ptr(node, &length);
  return std::string(p, length);
}

// The agent a property list describes; none when it is not one.
std::optional<Agent> agentOf(const std::string& bytes) {
  const macsim::PlistPtr root = macsim::parsePlist(bytes);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;
  Agent a;
  const auto label = stringOf(plist_dict_get_item(root.get(), "Label"));
  if (!label || label->empty()) return std::nullopt;
  a.label = *label;
  if (plist_t args = plist_dict_get_item(root.get(), "ProgramArguments");
      args && plist_get_node_type(args) == PLIST_ARRAY) {
    for (uint32_t i = 0; i < plist_array_get_size(args); ++i) {
      const auto arg = stringOf(plist_array_get_item(args, i));
      if (!arg) return std::nullopt;
      a.arguments.push_back(*arg);
    }
  }
  if (const auto program = stringOf(plist_dict_get_item(root.get(), "Program"))) {
    if (a.arguments.empty()) a.arguments.push_back(*program);
  }
  if (a.arguments.empty() || a.arguments[0].empty() || a.arguments[0][0] != '/') {
    return std::nullopt;
  }
  if (plist_t run = plist_dict_get_item(root.get(), "RunAtLoad");
      run && plist_get_node_type(run) == PLIST_BOOLEAN) {
    uint8_t v = 0;
    plist_get_bool_val(run, &v);
    a.runAtLoad = v != 0;
  }
  a.standardOut = stringOf(plist_dict_get_item(root.get(), "StandardOutPath")).value_or("");
  a.standardError = stringOf(plist_dict_get_item(root.get(), "StandardErrorPath")).value_or("");
  return a;
}

std::string domainFolder(unsigned uid) {
  return std::string(kLaunchdFolder) + "/gui-" + std::to_string(uid);
}
std::string recordPath(unsigned uid, const std::string& label) {
  return domainFolder(uid) + "/" + label;
}

// "gui/UID" and "gui/UID/LABEL".
bool parseDomain(const std::string& s, unsigned* uid) {
  if (s.rfind("gui/", 0) != 0) return false;
  const std::string n = s.substr(4);
  if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  *uid = static_cast<unsigned>(std::stoul(n));
  return true;
}
bool parseService(const std::string& s, unsigned* uid, std::string* label) {
  const std::size_t slash = s.find('/', 4);
  if (slash == std::string::npos) return false;
  *label = s.substr(slash + 1);
  return !label->empty() && label->find('/') == std::string::npos &&
         parseDomain(s.substr(0, slash), uid);
}

std::optional<Record> loadRecord(unsigned uid, const std::string& label) {
  const auto text = readAll(recordPath(uid, label));
  if (!text) return std::nullopt;
  Record r;
  r.label = label;
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "plist") r.plist = value;
    if (key == "argument") r.arguments.push_back(value);
    if (key == "pid") r.pid = std::atol(value.c_str());
    if (key == "started") r.started = value;
  }
  return r;
}

bool saveRecord(unsigned uid, const Record& r) {
  ::mkdir(domainFolder(uid).c_str(), 0700);
  std::string text = "plist " + r.plist + "\n";
  for (const std::string& a : r.arguments) text += "argument " + a + "\n";
  text += "pid " + std::to_string(r.pid) + "\nstarted " + r.started + "\n";
  const std::string path = recordPath(uid, r.label);
  const std::string fresh = path + ".new";
  std::ofstream(fresh, std::ios::binary | std::ios::trunc) << text;
  return std::rename(fresh.c_str(), path.c_str()) == 0;
}

// The start time of a live process (not a zombie); none when there is none.
std::optional<std::string> startTimeOf(long pid) {
  if (pid <= 0) return std::nullopt;
  const auto stat = readAll("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return std::nullopt;
  // "PID (COMM) STATE f4 ... f22": the command may hold spaces and ')'.
  const std::size_t close = stat->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream in(stat->substr(close + 2));
  std::string field;
  std::vector<std::string> fields;
  while (in >> field) fields.push_back(field);
  if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X") return std::nullopt;
  return fields[19];
}

bool running(const Record& r) {
  const auto started = startTimeOf(r.pid);
  return started && *started == r.started;
}

void redirect(int fd, const std::string& path) {
  const int to = path.empty() ? ::open("/dev/null", O_RDWR)
                              : ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (to < 0) return;
  ::dup2(to, fd);
  if (to != fd) ::close(to);
}

// Starts the agent in a session of its own, its parent gone (as launchd's
// children are not this tool's); its pid, or none.
std::optional<long> startDetached(const Agent& a) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  const pid_t middle = ::fork();
  if (middle < 0) return std::nullopt;
  if (middle == 0) {
    ::close(fds[0]);
    ::setsid();
    const pid_t agent = ::fork();
    if (agent == 0) {
      ::close(fds[1]);
      redirect(STDIN_FILENO, "");
      redirect(STDOUT_FILENO, a.standardOut);
      redirect(STDERR_FILENO, a.standardError);
      for (int fd = 3; fd < 1024; ++fd) ::close(fd);
      if (::chdir("/") != 0) _exit(126);
      std::vector<std::string> env{std::string("PATH=") + kAgentPath,
                                   "XPC_SERVICE_NAME=" + a.label};
      for (const char* keep : {"HOME", "USER", "LOGNAME", "SHELL", "TMPDIR"}) {
        if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
      }
      std::vector<char*> envp;
      for (std::string& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      std::vector<std::string> args = a.arguments;
      std::vector<char*> argv;
      for (std::string& s : args) argv.push_back(s.data());
      argv.push_back(nullptr);
      ::execve(argv[0], argv.data(), envp.data());
      std::fprintf(stderr, "launchd: %s: %s\n", a.arguments[0].c_str(), std::strerror(errno));
      _exit(127);
    }
    const long pid = agent;
    const bool sent = ::write(fds[1], &pid, sizeof pid) == static_cast<ssize_t>(sizeof pid);
    _exit(agent > 0 && sent ? 0 : 1);
  }
  ::close(fds[1]);
  long pid = 0;
  const bool got = ::read(fds[0], &pid, sizeof pid) == static_cast<ssize_t>(sizeof pid);
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  if (!got || pid <= 0) return std::nullopt;
  return pid;
}

int bootstrap(unsigned uid, const std::string& plist) {
  if (uid != ::getuid() && ::getuid() != 0) {
    return fail(1, "Bootstrap failed: 1: Operation not permitted");
  }
  const auto bytes = readAll(plist);
  if (!bytes) return fail(2, "Bootstrap failed: 2: No such file or directory");
  const auto agent = agentOf(*bytes);
  if (!agent) return fail(kIoError, "Bootstrap failed: 5: Input/output error");
  if (loadRecord(uid, agent->label)) {
    // launchd's answer for a service that is already loaded.
    return fail(kIoError, "Bootstrap failed: 5: Input/output error");
  }
  Record r;
  r.plist = plist;
  r.label = agent->label;
  r.arguments = agent->arguments;
  if (agent->runAtLoad) {
    if (const auto pid = startDetached(*agent)) {
      r.pid = *pid;
      r.started = startTimeOf(*pid).value_or("");
    }
  }
  if (!saveRecord(uid, r)) return fail(kIoError, "Bootstrap failed: 5: Input/output error");
  return 0;
}

int bootout(unsigned uid, const std::string& label) {
  const auto r = loadRecord(uid, label);
  if (!r) return fail(kNotFound, "Boot-out failed: 113: Could not find specified service");
  if (running(*r)) {
    ::kill(static_cast<pid_t>(r->pid), SIGTERM);
    // launchd waits for the job to end, then kills what does not.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (running(*r) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (running(*r)) ::kill(static_cast<pid_t>(r->pid), SIGKILL);
  }
  std::remove(recordPath(uid, label).c_str());
  return 0;
}

int print(unsigned uid, const std::string& label) {
  const auto r = loadRecord(uid, label);
  if (!r) {
    return fail(kNotFound, "Could not find service \"" + label +
                               "\" in domain for user gui: " + std::to_string(uid));
  }
  const bool live = running(*r);
  std::string out = "gui/" + std::to_string(uid) + "/" + label + " = {\n";
  out += "\tactive count = " + std::string(live ? "1" : "0") + "\n";
  out += "\tpath = " + r->plist + "\n";
  out += "\tstate = " + std::string(live ? "running" : "not running") + "\n\n";
  out += "\tprogram = " + (r->arguments.empty() ? std::string() : r->arguments[0]) + "\n";
  out += "\targuments = {\n";
  for (const std::string& a : r->arguments) out += "\t\t" + a + "\n";
  out += "\t}\n\n";
  if (live) out += "\tpid = " + std::to_string(r->pid) + "\n";
  out += "}\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}

// Loads every agent of the user's LaunchAgents folder, as a login does.
void login() {
  const char* home = std::getenv("HOME");
  if (!home) return;
  const std::string folder = std::string(home) + "/Library/LaunchAgents";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> lists;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() > 6 && name.compare(name.size() - 6, 6, ".plist") == 0) {
      lists.push_back(folder + "/" + name);
    }
  }
  ::closedir(dir);
  for (const std::string& list : lists) {
    if (bootstrap(::getuid(), list) != 0) {
      std::fprintf(stderr, "launchctl: %s was not loaded at login\n", list.c_str());
    }
  }
}

int usage() {
  return fail(64,
              "Usage: launchctl bootstrap gui/UID PLIST | bootout gui/UID/LABEL | "
              "print gui/UID/LABEL");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (!a.empty() && a[0] == "macsim-login") {
    login();
    if (a.size() < 2) return 0;
    ::execvp(argv[2], argv + 2);
    std::fprintf(stderr, "launchctl: %s: %s\n", argv[2], std::strerror(errno));
    return errno == ENOENT ? 127 : 126;
  }
  unsigned uid = 0;
  std::string label;
  if (a.size() == 3 && a[0] == "bootstrap") {
    if (!parseDomain(a[1], &uid)) return usage();
    return bootstrap(uid, a[2]);
  }
  if (a.size() == 2 && a[0] == "bootout") {
    if (!parseService(a[1], &uid, &label)) return usage();
    return bootout(uid, label);
  }
  if (a.size() == 2 && a[0] == "print") {
    if (!parseService(a[1], &uid, &label)) return usage();
    return print(uid, label);
  }
  return usage();
}
