// The macsim launcher: prepares a simulated Mac's state directory and runs a
// command inside a bubblewrap private root made from it.
//
// The private root holds the machine's /usr read-only, but its /usr/bin and
// /usr/sbin hold only the tools the program and its privileged commands use,
// plus the stand-ins (/usr/sbin/ioreg, /usr/bin/csrutil, /usr/bin/defaults,
// /usr/bin/osascript, /usr/bin/sudo, /usr/sbin/mount). /System, /Library,
// /tmp and /var/log are the state directory's own; the build output is
// visible read-only at /opt/macsim/build (the command's arguments that name
// its files are changed to match); everything else of the machine is out
// of sight, so the program cannot touch it.
//
// This file is the thin part that reads the environment and the disk; the
// options, the state directory and bubblewrap's arguments have their own.
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host.h"
#include "options.h"
#include "sandbox.h"
#include "state.h"
#include "window_server.h"
#include "xauthority.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "macsim: %s\n", message.c_str());
  std::exit(2);
}

void listHosts() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(MACSIM_HOSTS_DIR)) {
    if (e.path().extension() == ".host") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    // The default host first, the others by name.
    if ((a.stem() == "default") != (b.stem() == "default")) return a.stem() == "default";
    return a < b;
  });
  for (const auto& f : files) {
    std::string error;
    const auto h = macsim::loadHost(f.string(), &error);
    std::printf("%-14s %s\n", f.stem().c_str(), h ? h->description.c_str() : error.c_str());
  }
}

bool present(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

std::string userName(uid_t uid) {
  if (const passwd* pw = ::getpwuid(uid)) return pw->pw_name;
  return "user" + std::to_string(uid);
}

// The X cookies of `file` for the simulated Mac's host name, as an unlinked
// in-memory file that bubblewrap copies into the private root, so that the
// secret is never written to disk. None when the file is unusable.
std::optional<int> cookieFile(const std::string& file) {
  const auto bytes = macsim::readFile(file);
  const auto cookies = bytes ? macsim::cookiesForAnyHost(*bytes) : std::nullopt;
  if (!cookies) return std::nullopt;
  const int fd = ::memfd_create("macsim-xauthority", 0);  // inherited by bubblewrap
  if (fd < 0) return std::nullopt;
  if (::write(fd, cookies->data(), cookies->size()) != static_cast<ssize_t>(cookies->size()) ||
      ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return fd;
}

const char* nonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// What bubblewrap's arguments depend on, read from the machine.
macsim::SandboxInputs gatherInputs(const fs::path& state, const macsim::Host& host,
                                   std::vector<std::string> command) {
  macsim::SandboxInputs in;
  in.uid = ::getuid();
  in.user = userName(in.uid);
  in.hostname = host.hostname;
  in.state = state.string();
  in.toolsDir = MACSIM_TOOLS_DIR;
  in.buildRoot = fs::canonical(MACSIM_BUILD_ROOT).string();
  for (const std::string& t : macsim::kHostTools) {
    if (present("/usr/bin/" + t)) in.hostTools.push_back("/usr/bin/" + t);
  }
  for (const std::string& e : macsim::kEtcFiles) {
    if (present("/etc/" + e)) in.etcFiles.push_back("/etc/" + e);
  }
  for (const char* l : {"bin", "sbin", "lib", "lib64", "lib32", "libx32"}) {
    if (present(std::string("/usr/") + l)) in.usrLinks.push_back(std::string("/") + l);
  }
  in.usrLocalBin = fs::is_directory("/usr/local/bin");
  if (const fs::path cli = fs::path(in.buildRoot) / "src/cli/crispenctl"; present(cli.string())) {
    in.commandLineTool = cli.string();
  }
  in.usrLocalSbin = fs::is_directory("/usr/local/sbin");
  in.fontconfigCache = fs::is_directory("/var/cache/fontconfig");
  for (const char* pass : {"TERM", "TZ", "QT_QPA_PLATFORM", "QT_SCALE_FACTOR"}) {
    if (const char* v = std::getenv(pass)) in.passed.emplace_back(pass, v);
  }
  if (const char* display = nonEmptyEnv("DISPLAY")) {
    in.display = display;
    if (const auto n = macsim::localDisplayNumber(display)) {
      const std::string socket = "/tmp/.X11-unix/X" + *n;
      if (present(socket)) in.x11Socket = socket;
    }
    std::string cookie;
    if (const char* x = std::getenv("XAUTHORITY")) {
      cookie = x;
    } else if (const char* h = std::getenv("HOME")) {
      cookie = std::string(h) + "/.Xauthority";
    }
    if (!cookie.empty() && present(cookie)) in.cookieFd = cookieFile(cookie);
  }
  if (const char* wayland = nonEmptyEnv("WAYLAND_DISPLAY")) {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    const std::string socket =
        wayland[0] == '/' ? wayland : std::string(xdg ? xdg : "") + "/" + wayland;
    if (present(socket)) in.waylandSocket = socket;
  }
  in.programAsUser = in.uid == 0 && host.standardUser;
  in.sealedSystem = host.systemSealed();
  in.tmp = host.tmp;
  in.command = std::move(command);
  return in;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  bool showUsage = false;
  const auto parsed =
      macsim::parseOptions(std::vector<std::string>(argv + 1, argv + argc), &error, &showUsage);
  const std::string usage = macsim::usageText(MACSIM_HOSTS_DIR, MACSIM_BUILD_ROOT);
  if (!parsed) {
    if (showUsage) std::fputs(usage.c_str(), stderr);
    die(error);
  }
  macsim::Options o = *parsed;
  if (o.help) {
    std::fputs(usage.c_str(), stdout);
    return 0;
  }
  if (o.listHosts) {
    listHosts();
    return 0;
  }
  const std::string file = macsim::hostFile(o.host, MACSIM_HOSTS_DIR);
  auto host = macsim::loadHost(file, &error);
  if (!host) die(error + " (see --list-hosts)");
  if (o.answer) host->promptAnswer = *o.answer;
  if (o.languages) host->languages = *o.languages;
  if (const auto why = macsim::applyModes(o.modes, &*host)) die(*why);
  const std::string name = macsim::hostName(file);
  if (o.describe) {
    std::printf("%s: %s\n", name.c_str(), host->description.c_str());
    return 0;
  }
  if (o.event) {
    // Not a start: the displays of the Mac as it runs now change.
    o.command = {macsim::kWindowServerToolPath, "simulate", *o.event};
  }
  if (!o.prepareOnly && !o.listModes && o.command.empty()) {
    std::fputs(usage.c_str(), stderr);
    return 2;
  }

  fs::path state = o.state;
  if (state.empty()) {
    state = fs::path(MACSIM_BUILD_ROOT) / "macsim/state" / name;
    std::error_code ec;
    fs::create_directories(state.parent_path(), ec);
    if (ec || ::access(state.parent_path().c_str(), W_OK) != 0) {
      // An ordinary user cannot write into a build made by root.
      const char* home = std::getenv("HOME");
      if (!home) die("no state directory; give one with --state");
      state = fs::path(home) / ".local/state/macsim" / name;
    }
  }
  state = fs::absolute(state);
  if (o.listModes) {
    const auto modes =
        macsim::readFile((state / fs::path(macsim::kModesPath).relative_path()).string());
    if (!modes) die("no start of " + name + " in " + state.string() + " yet");
    std::fputs(modes->c_str(), stdout);
    return 0;
  }
  if (o.event) {
    if (!present((state / fs::path(macsim::kModesPath).relative_path()).string())) {
      die("no start of " + name + " in " + state.string() + " yet");
    }
  } else if (const auto why = macsim::prepareState(state, *host, o.keep)) {
    die(*why);
  }
  if (o.prepareOnly) return 0;

  // A relative path names the caller's file, so it is made absolute here
  // (the private root has no working directory of the caller's). Absolute
  // paths and bare names are the simulated Mac's: /usr/bin/osascript is the
  // stand-in, and names are looked up on the private root's PATH.
  std::string& program = o.command[0];
  if (program.find('/') != std::string::npos && program[0] != '/') {
    std::error_code ec;
    const fs::path p = fs::canonical(program, ec);
    if (ec) die("no such program: " + program);
    program = p.string();
  }
  // Files of the build are seen at their place in the private root.
  std::vector<std::string> buildRoots{fs::canonical(MACSIM_BUILD_ROOT).string(),
                                      fs::absolute(MACSIM_BUILD_ROOT).lexically_normal().string()};
  for (std::string& arg : o.command) {
    for (const std::string& root : buildRoots) {
      if (arg == root || arg.rfind(root + "/", 0) == 0) {
        arg = macsim::kBuildMountPoint + arg.substr(root.size());
        break;
      }
    }
  }
  macsim::SandboxInputs inputs = gatherInputs(state, *host, o.command);
  // The user's home is part of the simulated disk, so that what the program
  // keeps there (its backups) can be looked at afterwards.
  std::error_code homeError;
  const fs::path home = fs::path(state) / fs::path(macsim::sandboxHome(inputs)).relative_path();
  fs::create_directories(home, homeError);
  if (homeError) die("cannot create " + home.string() + ": " + homeError.message());
  fs::permissions(home, fs::perms::owner_all, homeError);
  // A restart logs the user in again: their agents start with it.
  if (o.keep) {
    for (const auto& e : fs::directory_iterator(home / "Library/LaunchAgents", homeError)) {
      if (e.path().extension() == ".plist") inputs.loginAgents = true;
    }
  }
  {
    const fs::path session =
        fs::path(state) / fs::path(macsim::kSessionDisplayPath).relative_path();
    std::ofstream out(session, std::ios::binary | std::ios::trunc);
    out << macsim::sessionDisplayText(inputs);
    if (!out.flush()) die("cannot write " + session.string());
  }
  const std::vector<std::string> args = macsim::bwrapArguments(inputs);
  std::vector<char*> argvOut;
  for (const auto& s : args) argvOut.push_back(const_cast<char*>(s.c_str()));
  argvOut.push_back(nullptr);
  ::execv(macsim::kBwrap, argvOut.data());
  die(std::string("cannot start ") + macsim::kBwrap + ": " + std::strerror(errno));
}
