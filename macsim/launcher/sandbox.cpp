#include "sandbox.h"

#include "admin_broker.h"
#include "host.h"

namespace macsim {

const std::vector<std::string> kHostTools = {
    "bash",  "sh",    "dash", "grep",  "cut",      "printf",   "xxd",      "base64", "mkdir",
    "rm",    "rmdir", "cp",   "mv",    "ln",       "hostname", "kill",     "cat",    "ls",
    "chmod", "touch", "env",  "true",  "false",    "echo",     "head",     "tail",   "sed",
    "tr",    "wc",    "id",   "sleep", "readlink", "dirname",  "basename", "find",   "stat",
    "test",  "[",     "date", "cmp",   "diff",     "od",       "chown",    "chgrp",  "install",
    "tee",   "xargs", "sort", "uniq",  "du",       "df",       "whoami",   "expr",   "mktemp"};

const std::vector<std::string> kEtcFiles = {"ld.so.cache",   "ld.so.conf",   "ld.so.conf.d",
                                            "fonts",         "localtime",    "timezone",
                                            "nsswitch.conf", "alternatives", "hosts"};

const std::vector<std::pair<std::string, std::string>> kStandIns = {
    {"ioreg", "/usr/sbin/ioreg"},      {"csrutil", "/usr/bin/csrutil"},
    {"defaults", "/usr/bin/defaults"}, {"osascript", "/usr/bin/osascript"},
    {"sudo", "/usr/bin/sudo"},         {"mount", "/usr/sbin/mount"},
    {"sysctl", "/usr/sbin/sysctl"},    {"uname", "/usr/bin/uname"},
    {"sw_vers", "/usr/bin/sw_vers"},   {"system_profiler", "/usr/sbin/system_profiler"},
    {"shasum", "/usr/bin/shasum"},     {"windowserver", "/usr/libexec/macsim/windowserver"}};

std::string sandboxHome(const SandboxInputs& in) {
  if (in.programAsUser) return kProgramHome;
  return in.uid == 0 ? "/var/root" : "/Users/" + in.user;
}

std::optional<std::string> localDisplayNumber(const std::string& display) {
  std::string d = display;
  if (d.rfind("unix:", 0) == 0) d = d.substr(4);
  if (d.empty() || d[0] != ':') return std::nullopt;
  const auto dot = d.find('.');
  std::string n = d.substr(1, dot == std::string::npos ? std::string::npos : dot - 1);
  if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return n;
}

namespace {
// The user's runtime folder inside the private root.
std::string runtimeFolder(const SandboxInputs& in) {
  return "/run/user/" + std::to_string(in.programAsUser ? kProgramUid : in.uid);
}
}  // namespace

std::string sessionDisplayText(const SandboxInputs& in) {
  std::string text;
  for (const auto& [name, value] : in.passed) {
    if (name == "QT_QPA_PLATFORM") text += name + "=" + value + "\n";
  }
  if (in.display) {
    text += "DISPLAY=" + *in.display + "\n";
    if (in.cookieFd) text += "XAUTHORITY=/run/macsim/Xauthority\n";
  }
  if (in.waylandSocket) {
    text += "WAYLAND_DISPLAY=wayland-0\nXDG_RUNTIME_DIR=" + runtimeFolder(in) + "\n";
  }
  return text;
}

std::vector<std::string> bwrapArguments(const SandboxInputs& in) {
  std::vector<std::string> a{kBwrap,          "--die-with-parent", "--unshare-pid",
                             "--unshare-ipc", "--unshare-uts",     "--unshare-cgroup-try",
                             "--hostname",    in.hostname};
  const auto add = [&a](std::initializer_list<std::string> more) {
    a.insert(a.end(), more.begin(), more.end());
  };
  add({"--ro-bind", "/usr", "/usr", "--tmpfs", "/usr/bin", "--tmpfs", "/usr/sbin"});
  // A Mac's /usr/libexec holds its own helpers (macsim's window server),
  // none of the machine's.
  add({"--tmpfs", "/usr/libexec"});
  if (in.programAsUser) add({"--perms", "0755", "--dir", "/usr/libexec/macsim"});
  // Nothing the machine installed locally should shadow the stand-ins.
  if (in.usrLocalBin) add({"--tmpfs", "/usr/local/bin"});
  if (in.usrLocalBin && !in.commandLineTool.empty()) {
    add({"--ro-bind", in.commandLineTool, "/usr/local/bin/crispenctl"});
  }
  if (in.usrLocalSbin) add({"--tmpfs", "/usr/local/sbin"});
  for (const std::string& p : in.hostTools) add({"--ro-bind", p, p});
  for (const auto& [binary, at] : kStandIns) add({"--ro-bind", in.toolsDir + "/" + binary, at});
  add({"--ro-bind", in.toolsDir + "/launchctl", kLaunchctlPath});
  if (in.programAsUser) add({"--ro-bind", in.toolsDir + "/macsim-session", kSessionPath});
  add({"--remount-ro", "/usr/bin", "--remount-ro", "/usr/sbin", "--remount-ro", "/usr/libexec"});
  for (const std::string& l : in.usrLinks) {
    const std::string name = l.substr(l.rfind('/') + 1);
    add({"--symlink", "usr/" + name, "/" + name});
  }
  add({"--proc", "/proc", "--dev", "/dev", "--dir", "/etc"});
  for (const std::string& p : in.etcFiles) add({"--ro-bind", p, p});
  add({"--ro-bind", in.state + "/etc/macsim", "/etc/macsim"});
  add({"--ro-bind", in.state + "/etc/macsim/passwd", "/etc/passwd"});
  add({"--ro-bind", in.state + "/etc/macsim/group", "/etc/group"});
  // A sealed system volume refuses every write, root's too ("Read-only file
  // system"), whatever the permissions say.
  add({in.sealedSystem ? "--ro-bind" : "--bind", in.state + "/System", "/System"});
  add({"--bind", in.state + "/Library", "/Library"});
  if (in.tmp == TmpState::full) {
    add({"--perms", "1777", "--size", kFullTmpBytes, "--tmpfs", "/tmp"});
  } else {
    add({"--bind", in.state + "/tmp", "/tmp"});
  }
  // Folders bubblewrap makes on the way to a mount point are root's alone
  // when it runs as root; the program's user must get through them.
  if (in.programAsUser) {
    for (const char* d : {"/opt", "/opt/macsim", "/var/cache", "/run/macsim"}) {
      add({"--perms", "0755", "--dir", d});
    }
  }
  add({"--dir", "/var", "--bind", in.state + "/var/log", "/var/log"});
  // launchctl's loaded agents: the folder every user may write, as /tmp.
  add({"--perms", "0755", "--dir", "/var/db", "--bind", in.state + kLaunchdState, kLaunchdFolder});
  // What the window server switched while the Mac runs, which every
  // program may change (see macsim/core/window_server.h).
  add({"--bind", in.state + "/var/db/macsim", "/var/db/macsim"});
  if (in.fontconfigCache) add({"--ro-bind", "/var/cache/fontconfig", "/var/cache/fontconfig"});
  add({"--ro-bind", in.buildRoot, kBuildMountPoint});

  const std::string home = sandboxHome(in);
  const std::string user = in.programAsUser ? kProgramUser : in.user;
  const std::string runtime = runtimeFolder(in);
  // The program's user gets its runtime folder from the broker, which can
  // only give it away on a file system of its own; the folders above must
  // let it through.
  if (in.programAsUser)
    add({"--perms", "0755", "--dir", "/Users", "--perms", "0755", "--dir", "/run/user"});
  // The home folder is the state directory's own (the launcher makes it).
  add({"--bind", in.state + home, home, "--perms", "0700", in.programAsUser ? "--tmpfs" : "--dir",
       runtime});
  if (in.programAsUser) add({"--perms", "0755", "--tmpfs", kAdminSocketDir});
  a.push_back("--clearenv");
  add({"--setenv", "PATH",     kSandboxPath,      "--setenv", "HOME",     home,       "--setenv",
       "USER",     user,       "--setenv",        "LOGNAME",  user,       "--setenv", "LANG",
       "C.UTF-8",  "--setenv", "XDG_RUNTIME_DIR", runtime,    "--setenv", "TMPDIR",   "/tmp"});
  for (const auto& [name, value] : in.passed) add({"--setenv", name, value});

  // The display: the X11 socket (the program's /tmp is its own, so the socket
  // is bound into it) with its cookie, or the Wayland socket.
  if (in.display) {
    add({"--setenv", "DISPLAY", *in.display});
    if (in.x11Socket) add({"--ro-bind", *in.x11Socket, *in.x11Socket});
    if (in.cookieFd) {
      // The program's user must read what root's bubblewrap wrote.
      add({"--perms", in.programAsUser ? "0644" : "0600", "--ro-bind-data",
           std::to_string(*in.cookieFd), "/run/macsim/Xauthority", "--setenv", "XAUTHORITY",
           "/run/macsim/Xauthority"});
    }
  }
  if (in.waylandSocket) {
    add({"--ro-bind", *in.waylandSocket, runtime + "/wayland-0", "--setenv", "WAYLAND_DISPLAY",
         "wayland-0"});
  }

  // Read-only only now, so that the display's socket could still be bound
  // into it.
  if (in.tmp == TmpState::readOnly) add({"--remount-ro", "/tmp"});
  add({"--remount-ro", "/", "--cap-drop", "ALL"});
  // The broker needs to become the program's user and give it its folders,
  // and root reads the user's files and removes them from /tmp as on a Mac;
  // but it may not write what the permissions forbid, so that a read-only
  // system volume binds root too.
  if (in.programAsUser) {
    add({"--cap-add", "CAP_SETUID", "--cap-add", "CAP_SETGID", "--cap-add", "CAP_CHOWN",
         "--cap-add", "CAP_DAC_READ_SEARCH", "--cap-add", "CAP_FOWNER"});
  }
  add({"--chdir", "/", "--"});
  if (in.programAsUser) add({kSessionPath, runtime, "--"});
  if (in.tmp == TmpState::full) {
    add({"/bin/sh", "-c", "cat /dev/zero > /tmp/.macsim-filler 2>/dev/null; exec \"$@\"",
         "macsim"});
  }
  // The user's login agents start before the command, as at a login.
  if (in.loginAgents) add({kLaunchctlPath, "macsim-login"});
  a.insert(a.end(), in.command.begin(), in.command.end());
  return a;
}

}  // namespace macsim
