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
#include "xauthority.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBwrap = "/usr/bin/bwrap";
constexpr const char* kStateMarker = ".macsim-state";
constexpr const char* kSandboxPath = "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";

// Host tools visible in the private root: what the program runs (through
// bash), what its privileged commands run, and a few everyday ones for a
// look around.
const char* const kHostTools[] = {
    "bash",  "sh",    "dash",  "grep",  "cut",      "printf",   "xxd",      "base64", "mkdir",
    "rm",    "rmdir", "cp",    "mv",    "ln",       "hostname", "kill",     "cat",    "ls",
    "chmod", "touch", "env",   "true",  "false",    "echo",     "head",     "tail",   "sed",
    "tr",    "wc",    "id",    "sleep", "readlink", "dirname",  "basename", "find",   "stat",
    "test",  "[",     "uname", "date",  "cmp",      "diff",     "od"};

struct StandIn {
  const char* binary;
  const char* at;
};
const StandIn kStandIns[] = {{"ioreg", "/usr/sbin/ioreg"},      {"csrutil", "/usr/bin/csrutil"},
                             {"defaults", "/usr/bin/defaults"}, {"osascript", "/usr/bin/osascript"},
                             {"sudo", "/usr/bin/sudo"},         {"mount", "/usr/sbin/mount"}};

const char* const kEtcFiles[] = {"ld.so.cache",   "ld.so.conf",   "ld.so.conf.d", "fonts",
                                 "localtime",     "timezone",     "passwd",       "group",
                                 "nsswitch.conf", "alternatives", "hosts"};

struct Options {
  std::string host = "default";
  std::string state;
  bool keep = false;
  bool prepareOnly = false;
  bool listHosts = false;
  bool describe = false;
  std::optional<macsim::Answer> answer;
  std::vector<std::string> command;
};

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "macsim: %s\n", message.c_str());
  std::exit(2);
}

void usage(FILE* to) {
  std::fprintf(to,
               "usage: macsim [options] [--] COMMAND [ARG...]\n"
               "Runs COMMAND on a simulated Mac.\n\n"
               "  --host NAME|FILE      the simulated Mac: a host of %s (NAME.host)\n"
               "                        or a host description file (default: default)\n"
               "  --state DIR           its state directory (default: %s/macsim/state/NAME)\n"
               "  --keep                keep the state of an earlier run (default: start afresh)\n"
               "  --answer allow|deny   how an `ask` prompt is answered where no display can\n"
               "                        show it (default: the host's prompt-answer, else cancel)\n"
               "  --prepare             set up the state directory, run nothing\n"
               "  --describe            print the host's name and description, run nothing\n"
               "  --list-hosts          list the shipped hosts\n",
               MACSIM_HOSTS_DIR, MACSIM_BUILD_ROOT);
}

Options parse(int argc, char** argv) {
  Options o;
  int i = 1;
  const auto value = [&](const char* flag) -> std::string {
    if (i + 1 >= argc) die(std::string(flag) + " needs a value");
    return argv[++i];
  };
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--host") {
      o.host = value("--host");
    } else if (a == "--state") {
      o.state = value("--state");
    } else if (a == "--keep") {
      o.keep = true;
    } else if (a == "--prepare") {
      o.prepareOnly = true;
    } else if (a == "--describe") {
      o.describe = true;
    } else if (a == "--list-hosts") {
      o.listHosts = true;
    } else if (a == "--answer") {
      const std::string v = value("--answer");
      if (v == "allow") {
        o.answer = macsim::Answer::allow;
      } else if (v == "deny") {
        o.answer = macsim::Answer::deny;
      } else {
        die("--answer takes allow or deny");
      }
    } else if (a == "-h" || a == "--help") {
      usage(stdout);
      std::exit(0);
    } else if (a.rfind("--", 0) == 0) {
      usage(stderr);
      die("unknown option " + a);
    } else {
      break;
    }
  }
  for (; i < argc; ++i) o.command.emplace_back(argv[i]);
  return o;
}

std::string hostFile(const std::string& host) {
  const bool named = host.size() > 5 && host.compare(host.size() - 5, 5, ".host") == 0;
  if (host.find('/') != std::string::npos || named) {
    return host;
  }
  return std::string(MACSIM_HOSTS_DIR) + "/" + host + ".host";
}

std::string hostName(const std::string& file) { return fs::path(file).stem().string(); }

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

bool writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

void makeWritable(const fs::path& root) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(root, ec))) return;
  if (!fs::is_symlink(fs::symlink_status(root, ec))) {
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
  }
  if (!fs::is_directory(fs::symlink_status(root, ec))) return;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_symlink(ec)) continue;
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
}

void makeReadOnly(const fs::path& root) {
  std::error_code ec;
  const auto strip = [&](const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove, ec);
  };
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_symlink(ec)) strip(it->path());
  }
  strip(root);
}

// The real file's layout (as written by the system's installer).
std::string systemVersionPlist(const macsim::Host& h) {
  const bool big = h.productVersion.rfind("10.", 0) != 0;
  std::string year = "2019";
  if (h.productVersion.rfind("10.13", 0) == 0) year = "2018";
  if (h.productVersion.rfind("10.15", 0) == 0) year = "2020";
  if (big) year = "2021";
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n"
      "<dict>\n"
      "\t<key>ProductBuildVersion</key>\n"
      "\t<string>" +
      h.productBuildVersion +
      "</string>\n"
      "\t<key>ProductCopyright</key>\n"
      "\t<string>1983-" +
      year +
      " Apple Inc.</string>\n"
      "\t<key>ProductName</key>\n"
      "\t<string>" +
      std::string(big ? "macOS" : "Mac OS X") +
      "</string>\n"
      "\t<key>ProductUserVisibleVersion</key>\n"
      "\t<string>" +
      h.productVersion +
      "</string>\n"
      "\t<key>ProductVersion</key>\n"
      "\t<string>" +
      h.productVersion + "</string>\n";
  if (h.productVersion.rfind("10.15", 0) == 0 || big) {
    text += "\t<key>iOSSupportVersion</key>\n\t<string>13.6</string>\n";
  }
  return text + "</dict>\n</plist>\n";
}

// The window server's preferences as the system leaves them: the display
// sets and, once someone switched it, DisplayResolutionEnabled.
std::string windowServerPlist(macsim::Preference p) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n"
      "<dict>\n";
  if (p != macsim::Preference::absent) {
    text += "\t<key>DisplayResolutionEnabled</key>\n\t<";
    text += p == macsim::Preference::on ? "true/>\n" : "false/>\n";
  }
  text += "\t<key>DisplaySets</key>\n\t<array/>\n</dict>\n</plist>\n";
  return text;
}

void prepareState(const fs::path& state, macsim::Host host, bool keep) {
  std::error_code ec;
  const bool exists = fs::exists(state, ec);
  if (exists && !fs::is_directory(state, ec)) die(state.string() + " is not a directory");
  if (exists && !keep) {
    // Only ever wipe a directory this launcher made.
    const bool empty = fs::is_empty(state, ec);
    if (!empty && !fs::exists(state / kStateMarker, ec)) {
      die(state.string() + " is not a macsim state directory; refusing to clear it");
    }
    makeWritable(state);
    fs::remove_all(state, ec);
    if (ec) die("cannot clear " + state.string() + ": " + ec.message());
  }
  for (const char* d :
       {"System/Library/CoreServices", "System/Library/Displays/Contents/Resources/Overrides",
        "Library/Preferences", "tmp", "var/log", "etc/macsim"}) {
    fs::create_directories(state / d, ec);
    if (ec) die("cannot create " + (state / d).string() + ": " + ec.message());
  }
  if (!writeText(state / kStateMarker, "A simulated Mac's disk, made by macsim.\n")) {
    die("cannot write into " + state.string());
  }
  fs::permissions(state / "tmp", fs::perms::all | fs::perms::sticky_bit, ec);

  // Each launch boots the host: its system files and description come from
  // the host file again, its preferences and /tmp stay (with --keep).
  makeWritable(state / "System");
  if (!writeText(state / "System/Library/CoreServices/SystemVersion.plist",
                 systemVersionPlist(host))) {
    die("cannot write the system version file");
  }
  const fs::path prefs = state / "Library/Preferences/com.apple.windowserver.plist";
  if (!fs::exists(prefs, ec) && !writeText(prefs, windowServerPlist(host.displayResolution))) {
    die("cannot write the window server preferences");
  }
  for (const auto& e : fs::directory_iterator(state / "etc/macsim", ec)) fs::remove(e.path(), ec);
  for (std::size_t i = 0; i < host.displays.size(); ++i) {
    const std::string name = "display-" + std::to_string(i + 1) + ".edid";
    fs::copy_file(host.displays[i].edidPath, state / "etc/macsim" / name,
                  fs::copy_options::overwrite_existing, ec);
    if (ec) die("cannot copy the EDID " + host.displays[i].edidPath + ": " + ec.message());
    host.displays[i].edidPath = "/etc/macsim/" + name;
  }
  if (!writeText(state / "etc/macsim/host.conf", macsim::formatHost(host))) {
    die("cannot write the host description");
  }
  // SIP keeps /System read-only for everyone; on 10.15 the whole system
  // volume starts read-only until `mount -uw /`.
  if (host.sip == macsim::Sip::enabled || host.systemStartsReadOnly()) {
    makeReadOnly(state / "System");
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

// X11 display number of DISPLAY values such as ":0", ":1.0" or "unix:2".
std::optional<std::string> localDisplayNumber(const char* display) {
  if (!display) return std::nullopt;
  std::string d = display;
  if (d.rfind("unix:", 0) == 0) d = d.substr(4);
  if (d.empty() || d[0] != ':') return std::nullopt;
  std::string n =
      d.substr(1, d.find('.') == std::string::npos ? std::string::npos : d.find('.') - 1);
  if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return n;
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

std::vector<std::string> bwrapArguments(const fs::path& state, const macsim::Host& host,
                                        const std::vector<std::string>& command) {
  std::vector<std::string> a{kBwrap,          "--die-with-parent", "--unshare-pid",
                             "--unshare-ipc", "--unshare-uts",     "--unshare-cgroup-try",
                             "--hostname",    host.hostname};
  const auto add = [&a](std::initializer_list<std::string> more) {
    a.insert(a.end(), more.begin(), more.end());
  };
  add({"--ro-bind", "/usr", "/usr", "--tmpfs", "/usr/bin", "--tmpfs", "/usr/sbin"});
  // Nothing the machine installed locally should shadow the stand-ins.
  if (fs::is_directory("/usr/local/bin")) add({"--tmpfs", "/usr/local/bin"});
  if (fs::is_directory("/usr/local/sbin")) add({"--tmpfs", "/usr/local/sbin"});
  for (const char* t : kHostTools) {
    const std::string p = std::string("/usr/bin/") + t;
    if (present(p)) add({"--ro-bind", p, p});
  }
  for (const StandIn& s : kStandIns) {
    add({"--ro-bind", std::string(MACSIM_TOOLS_DIR) + "/" + s.binary, s.at});
  }
  add({"--remount-ro", "/usr/bin", "--remount-ro", "/usr/sbin"});
  for (const char* l : {"bin", "sbin", "lib", "lib64", "lib32", "libx32"}) {
    const std::string target = std::string("usr/") + l;
    if (present("/" + target)) add({"--symlink", target, std::string("/") + l});
  }
  add({"--proc", "/proc", "--dev", "/dev", "--dir", "/etc"});
  for (const char* e : kEtcFiles) {
    const std::string p = std::string("/etc/") + e;
    if (present(p)) add({"--ro-bind", p, p});
  }
  add({"--ro-bind", (state / "etc/macsim").string(), "/etc/macsim"});
  add({"--bind", (state / "System").string(), "/System"});
  add({"--bind", (state / "Library").string(), "/Library"});
  add({"--bind", (state / "tmp").string(), "/tmp"});
  add({"--dir", "/var", "--bind", (state / "var/log").string(), "/var/log"});
  if (fs::is_directory("/var/cache/fontconfig")) {
    add({"--ro-bind", "/var/cache/fontconfig", "/var/cache/fontconfig"});
  }
  add({"--ro-bind", fs::canonical(MACSIM_BUILD_ROOT).string(), macsim::kBuildMountPoint});

  const uid_t uid = ::getuid();
  const std::string user = userName(uid);
  const std::string home = uid == 0 ? "/var/root" : "/Users/" + user;
  const std::string runtime = "/run/user/" + std::to_string(uid);
  add({"--perms", "0700", "--tmpfs", home, "--perms", "0700", "--dir", runtime});
  a.push_back("--clearenv");
  add({"--setenv", "PATH",     kSandboxPath,      "--setenv", "HOME",     home,       "--setenv",
       "USER",     user,       "--setenv",        "LOGNAME",  user,       "--setenv", "LANG",
       "C.UTF-8",  "--setenv", "XDG_RUNTIME_DIR", runtime,    "--setenv", "TMPDIR",   "/tmp"});
  for (const char* pass : {"TERM", "TZ", "QT_QPA_PLATFORM", "QT_SCALE_FACTOR"}) {
    if (const char* v = std::getenv(pass)) add({"--setenv", pass, v});
  }

  // The display: the X11 socket (the program's /tmp is its own, so the socket
  // is bound into it) with its cookie, or the Wayland socket.
  const char* display = std::getenv("DISPLAY");
  if (display && *display) {
    add({"--setenv", "DISPLAY", display});
    if (const auto n = localDisplayNumber(display)) {
      const std::string socket = "/tmp/.X11-unix/X" + *n;
      if (present(socket)) add({"--ro-bind", socket, socket});
    }
    std::string cookie;
    if (const char* x = std::getenv("XAUTHORITY")) {
      cookie = x;
    } else if (const char* h = std::getenv("HOME")) {
      cookie = std::string(h) + "/.Xauthority";
    }
    if (!cookie.empty() && present(cookie)) {
      if (const auto fd = cookieFile(cookie)) {
        add({"--perms", "0600", "--ro-bind-data", std::to_string(*fd), "/run/macsim/Xauthority",
             "--setenv", "XAUTHORITY", "/run/macsim/Xauthority"});
      }
    }
  }
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (wayland && *wayland) {
    const std::string socket =
        wayland[0] == '/' ? wayland : std::string(xdg ? xdg : "") + "/" + wayland;
    if (present(socket)) {
      add({"--ro-bind", socket, runtime + "/wayland-0", "--setenv", "WAYLAND_DISPLAY",
           "wayland-0"});
    }
  }

  add({"--remount-ro", "/", "--cap-drop", "ALL", "--chdir", "/", "--"});
  a.insert(a.end(), command.begin(), command.end());
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  Options o = parse(argc, argv);
  if (o.listHosts) {
    listHosts();
    return 0;
  }
  const std::string file = hostFile(o.host);
  std::string error;
  auto host = macsim::loadHost(file, &error);
  if (!host) die(error + " (see --list-hosts)");
  if (o.answer) host->promptAnswer = *o.answer;
  const std::string name = hostName(file);
  if (o.describe) {
    std::printf("%s: %s\n", name.c_str(), host->description.c_str());
    return 0;
  }
  if (!o.prepareOnly && o.command.empty()) {
    usage(stderr);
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
  prepareState(state, *host, o.keep);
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
  const std::vector<std::string> args = bwrapArguments(state, *host, o.command);
  std::vector<char*> argvOut;
  for (const auto& s : args) argvOut.push_back(const_cast<char*>(s.c_str()));
  argvOut.push_back(nullptr);
  ::execv(kBwrap, argvOut.data());
  die(std::string("cannot start ") + kBwrap + ": " + std::strerror(errno));
}
