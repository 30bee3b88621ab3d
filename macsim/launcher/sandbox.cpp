#include "sandbox.h"

#include "host.h"

namespace macsim {

const std::vector<std::string> kHostTools = {
    "bash",  "sh",    "dash", "grep",  "cut",      "printf",   "xxd",      "base64", "mkdir",
    "rm",    "rmdir", "cp",   "mv",    "ln",       "hostname", "kill",     "cat",    "ls",
    "chmod", "touch", "env",  "true",  "false",    "echo",     "head",     "tail",   "sed",
    "tr",    "wc",    "id",   "sleep", "readlink", "dirname",  "basename", "find",   "stat",
    "test",  "[",     "date", "cmp",   "diff",     "od",       "chown",    "chgrp",  "install",
    "tee",   "xargs", "sort", "uniq",  "du",       "df",       "whoami",   "expr"};

const std::vector<std::string> kEtcFiles = {"ld.so.cache",   "ld.so.conf",   "ld.so.conf.d",
                                            "fonts",         "localtime",    "timezone",
                                            "nsswitch.conf", "alternatives", "hosts"};

const std::vector<std::pair<std::string, std::string>> kStandIns = {
    {"ioreg", "/usr/sbin/ioreg"},      {"csrutil", "/usr/bin/csrutil"},
    {"defaults", "/usr/bin/defaults"}, {"osascript", "/usr/bin/osascript"},
    {"sudo", "/usr/bin/sudo"},         {"mount", "/usr/sbin/mount"},
    {"sysctl", "/usr/sbin/sysctl"},    {"uname", "/usr/bin/uname"},
    {"sw_vers", "/usr/bin/sw_vers"}};

std::string sandboxHome(const SandboxInputs& in) {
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

std::vector<std::string> bwrapArguments(const SandboxInputs& in) {
  std::vector<std::string> a{kBwrap,          "--die-with-parent", "--unshare-pid",
                             "--unshare-ipc", "--unshare-uts",     "--unshare-cgroup-try",
                             "--hostname",    in.hostname};
  const auto add = [&a](std::initializer_list<std::string> more) {
    a.insert(a.end(), more.begin(), more.end());
  };
  add({"--ro-bind", "/usr", "/usr", "--tmpfs", "/usr/bin", "--tmpfs", "/usr/sbin"});
  // Nothing the machine installed locally should shadow the stand-ins.
  if (in.usrLocalBin) add({"--tmpfs", "/usr/local/bin"});
  if (in.usrLocalSbin) add({"--tmpfs", "/usr/local/sbin"});
  for (const std::string& p : in.hostTools) add({"--ro-bind", p, p});
  for (const auto& [binary, at] : kStandIns) add({"--ro-bind", in.toolsDir + "/" + binary, at});
  add({"--remount-ro", "/usr/bin", "--remount-ro", "/usr/sbin"});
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
  add({"--dir", "/var", "--bind", in.state + "/var/log", "/var/log"});
  if (in.fontconfigCache) add({"--ro-bind", "/var/cache/fontconfig", "/var/cache/fontconfig"});
  add({"--ro-bind", in.buildRoot, kBuildMountPoint});

  const std::string home = sandboxHome(in);
  const std::string runtime = "/run/user/" + std::to_string(in.uid);
  add({"--perms", "0700", "--tmpfs", home, "--perms", "0700", "--dir", runtime});
  a.push_back("--clearenv");
  add({"--setenv", "PATH",     kSandboxPath,      "--setenv", "HOME",     home,       "--setenv",
       "USER",     in.user,    "--setenv",        "LOGNAME",  in.user,    "--setenv", "LANG",
       "C.UTF-8",  "--setenv", "XDG_RUNTIME_DIR", runtime,    "--setenv", "TMPDIR",   "/tmp"});
  for (const auto& [name, value] : in.passed) add({"--setenv", name, value});

  // The display: the X11 socket (the program's /tmp is its own, so the socket
  // is bound into it) with its cookie, or the Wayland socket.
  if (in.display) {
    add({"--setenv", "DISPLAY", *in.display});
    if (in.x11Socket) add({"--ro-bind", *in.x11Socket, *in.x11Socket});
    if (in.cookieFd) {
      add({"--perms", "0600", "--ro-bind-data", std::to_string(*in.cookieFd),
           "/run/macsim/Xauthority", "--setenv", "XAUTHORITY", "/run/macsim/Xauthority"});
    }
  }
  if (in.waylandSocket) {
    add({"--ro-bind", *in.waylandSocket, runtime + "/wayland-0", "--setenv", "WAYLAND_DISPLAY",
         "wayland-0"});
  }

  // Read-only only now, so that the display's socket could still be bound
  // into it.
  if (in.tmp == TmpState::readOnly) add({"--remount-ro", "/tmp"});
  add({"--remount-ro", "/", "--cap-drop", "ALL", "--chdir", "/", "--"});
  if (in.tmp == TmpState::full) {
    add({"/bin/sh", "-c", "cat /dev/zero > /tmp/.macsim-filler 2>/dev/null; exec \"$@\"",
         "macsim"});
  }
  a.insert(a.end(), in.command.begin(), in.command.end());
  return a;
}

}  // namespace macsim
