// The private root's make-up, from bubblewrap's arguments: what each kind of
// caller and display gets, and that the simulated disk comes from the state
// directory.
#include "sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host.h"

namespace crispen::testkit {
namespace {

using Args = std::vector<std::string>;

// Whether `args` holds `run` as consecutive words.
bool holds(const Args& args, const Args& run) {
  return std::search(args.begin(), args.end(), run.begin(), run.end()) != args.end();
}

// The value bubblewrap sets for an environment variable; empty when none.
std::string setenvOf(const Args& args, const std::string& name) {
  for (std::size_t i = 0; i + 2 < args.size(); ++i) {
    if (args[i] == "--setenv" && args[i + 1] == name) return args[i + 2];
  }
  return {};
}

macsim::SandboxInputs baseInputs() {
  macsim::SandboxInputs in;
  in.uid = 1000;
  in.user = "dev";
  in.hostname = "Crispen-Mac-mini";
  in.state = "/work/state/default";
  in.toolsDir = "/build/macsim/tools";
  in.buildRoot = "/build";
  in.hostTools = {"/usr/bin/bash", "/usr/bin/cp"};
  in.etcFiles = {"/etc/passwd"};
  in.usrLinks = {"/bin", "/lib"};
  in.command = {"/usr/bin/true", "--flag"};
  return in;
}

TEST(Sandbox, CallerAndDisplayDecideHomeSocketsAndCookies) {
  struct Case {
    const char* name;
    unsigned uid;
    const char* display;    // DISPLAY, or null
    const char* x11Socket;  // found on the machine, or null
    int cookieFd;           // -1: none
    const char* wayland;    // the Wayland socket found, or null
    const char* home;
    Args mustHold;
    Args mustNotHold;
  };
  const Case cases[] = {
      {"ordinary user, headless",
       1000,
       nullptr,
       nullptr,
       -1,
       nullptr,
       "/Users/dev",
       {"--bind", "/work/state/default/Users/dev", "/Users/dev"},
       {"DISPLAY"}},
      {"root, headless",
       0,
       nullptr,
       nullptr,
       -1,
       nullptr,
       "/var/root",
       {"--perms", "0700", "--dir", "/run/user/0"},
       {"WAYLAND_DISPLAY"}},
      {"X socket present, with cookies",
       1000,
       ":1",
       "/tmp/.X11-unix/X1",
       7,
       nullptr,
       "/Users/dev",
       {"--ro-bind", "/tmp/.X11-unix/X1", "/tmp/.X11-unix/X1"},
       {"wayland-0"}},
      {"remote X display: no socket, no cookies",
       1000,
       "remote:0",
       nullptr,
       -1,
       nullptr,
       "/Users/dev",
       {"--setenv", "DISPLAY", "remote:0"},
       {"--ro-bind-data"}},
      {"Wayland",
       0,
       nullptr,
       nullptr,
       -1,
       "/run/user/0/wayland-1",
       "/var/root",
       {"--ro-bind", "/run/user/0/wayland-1", "/run/user/0/wayland-0"},
       {"DISPLAY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    macsim::SandboxInputs in = baseInputs();
    in.uid = c.uid;
    in.user = c.uid == 0 ? "root" : "dev";
    if (c.display) in.display = c.display;
    if (c.x11Socket) in.x11Socket = c.x11Socket;
    if (c.cookieFd >= 0) in.cookieFd = c.cookieFd;
    if (c.wayland) in.waylandSocket = c.wayland;
    const Args a = macsim::bwrapArguments(in);
    EXPECT_EQ(setenvOf(a, "HOME"), c.home);
    EXPECT_EQ(setenvOf(a, "USER"), in.user);
    EXPECT_TRUE(holds(a, c.mustHold));
    for (const auto& word : c.mustNotHold) {
      EXPECT_EQ(std::count(a.begin(), a.end(), word), 0) << word;
    }
    EXPECT_EQ(setenvOf(a, "DISPLAY"), c.display ? c.display : "");
    EXPECT_EQ(holds(a, {"--setenv", "XAUTHORITY", "/run/macsim/Xauthority"}), c.cookieFd >= 0);
    if (c.cookieFd >= 0) {
      EXPECT_TRUE(holds(a, {"--perms", "0600", "--ro-bind-data", std::to_string(c.cookieFd),
                            "/run/macsim/Xauthority"}));
    }
    EXPECT_EQ(setenvOf(a, "WAYLAND_DISPLAY"), c.wayland ? "wayland-0" : "");
  }
}

// The session says where it draws, as the private root sees it: the
// administrator prompt of osascript's stand-in shows there, whatever the
// environment of the program that asked for it.
TEST(Sandbox, TheSessionNamesItsDisplayAsTheRootSeesIt) {
  macsim::SandboxInputs headless = baseInputs();
  EXPECT_EQ(macsim::sessionDisplayText(headless), "");
  macsim::SandboxInputs x11 = baseInputs();
  x11.display = ":7";
  x11.cookieFd = 9;
  x11.passed = {{"TERM", "xterm"}, {"QT_QPA_PLATFORM", "offscreen"}};
  EXPECT_EQ(macsim::sessionDisplayText(x11),
            "QT_QPA_PLATFORM=offscreen\nDISPLAY=:7\nXAUTHORITY=/run/macsim/Xauthority\n");
  macsim::SandboxInputs wayland = baseInputs();
  wayland.waylandSocket = "/run/user/1000/wayland-0";
  EXPECT_EQ(macsim::sessionDisplayText(wayland),
            "WAYLAND_DISPLAY=wayland-0\nXDG_RUNTIME_DIR=/run/user/1000\n");
}

TEST(Sandbox, ARootCallersProgramRunsAsAnOrdinaryUserUnderTheBroker) {
  macsim::SandboxInputs in = baseInputs();
  in.uid = 0;
  in.user = "root";
  in.programAsUser = true;
  in.display = ":0";
  in.cookieFd = 5;
  const Args a = macsim::bwrapArguments(in);
  EXPECT_EQ(setenvOf(a, "HOME"), "/Users/macsim");
  EXPECT_EQ(setenvOf(a, "USER"), "macsim");
  EXPECT_EQ(setenvOf(a, "XDG_RUNTIME_DIR"), "/run/user/501");
  EXPECT_TRUE(holds(a, {"--perms", "0700", "--tmpfs", "/run/user/501"}));
  EXPECT_TRUE(holds(a, {"--ro-bind", "/build/macsim/tools/macsim-session", macsim::kSessionPath}));
  EXPECT_TRUE(holds(a, {"--perms", "0644", "--ro-bind-data", "5"}));
  // Only what the broker needs of root's powers; writes stay bound by the
  // permissions.
  EXPECT_TRUE(holds(a, {"--cap-drop", "ALL", "--cap-add", "CAP_SETUID"}));
  EXPECT_EQ(std::count(a.begin(), a.end(), "CAP_DAC_OVERRIDE"), 0);
  EXPECT_TRUE(
      holds(a, {"--", macsim::kSessionPath, "/run/user/501", "--", "/usr/bin/true", "--flag"}));
  in.programAsUser = false;
  const Args plain = macsim::bwrapArguments(in);
  EXPECT_EQ(std::count(plain.begin(), plain.end(), macsim::kSessionPath), 0);
  EXPECT_EQ(std::count(plain.begin(), plain.end(), "--cap-add"), 0);
}

TEST(Sandbox, SimulatedDiskComesFromTheStateDirectory) {
  for (const char* state : {"/work/state/default", "/home/dev/.local/state/macsim/sonoma"}) {
    SCOPED_TRACE(state);
    macsim::SandboxInputs in = baseInputs();
    in.state = state;
    const Args a = macsim::bwrapArguments(in);
    const std::string s = state;
    EXPECT_TRUE(holds(a, {"--bind", s + "/System", "/System"}));
    EXPECT_TRUE(holds(a, {"--bind", s + "/Library", "/Library"}));
    EXPECT_TRUE(holds(a, {"--bind", s + "/tmp", "/tmp"}));
    EXPECT_TRUE(holds(a, {"--bind", s + "/var/log", "/var/log"}));
    EXPECT_TRUE(holds(a, {"--ro-bind", s + "/etc/macsim", "/etc/macsim"}));
    // Every writable bind is inside the state directory.
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
      if (a[i] == "--bind") {
        EXPECT_EQ(a[i + 1].rfind(s + "/", 0), 0u) << a[i + 1];
      }
    }
  }
}

TEST(Sandbox, SystemVolumeAndTmpAsTheHostSays) {
  struct Case {
    const char* name;
    bool sealed;
    macsim::TmpState tmp;
    Args mustHold;
    Args mustNotHold;
  };
  const std::string s = "/work/state/default";
  const Case cases[] = {
      {"writable",
       false,
       macsim::TmpState::normal,
       {"--bind", s + "/System", "/System"},
       {"--ro-bind", s + "/System", "/System"}},
      {"sealed",
       true,
       macsim::TmpState::normal,
       {"--ro-bind", s + "/System", "/System"},
       {"--bind", s + "/System", "/System"}},
      {"tmp full",
       false,
       macsim::TmpState::full,
       {"--perms", "1777", "--size", macsim::kFullTmpBytes, "--tmpfs", "/tmp"},
       {"--bind", s + "/tmp", "/tmp"}},
      {"tmp read-only",
       false,
       macsim::TmpState::readOnly,
       {"--remount-ro", "/tmp"},
       {"--tmpfs", "/tmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    macsim::SandboxInputs in = baseInputs();
    in.sealedSystem = c.sealed;
    in.tmp = c.tmp;
    in.x11Socket = "/tmp/.X11-unix/X0";
    in.display = ":0";
    const Args a = macsim::bwrapArguments(in);
    EXPECT_TRUE(holds(a, c.mustHold));
    EXPECT_FALSE(holds(a, c.mustNotHold));
    // The display's socket is bound before /tmp turns read-only, and the
    // command still comes last, behind the filler for a full /tmp.
    const Args tmpReadOnly{"--remount-ro", "/tmp"};
    const auto socket = std::find(a.begin(), a.end(), "/tmp/.X11-unix/X0");
    EXPECT_LT(socket, std::search(a.begin(), a.end(), tmpReadOnly.begin(), tmpReadOnly.end()));
    EXPECT_TRUE(holds(a, {"/usr/bin/true", "--flag"}));
    EXPECT_EQ(a.back(), "--flag");
    EXPECT_EQ(holds(a, {"/bin/sh", "-c"}), c.tmp == macsim::TmpState::full);
  }
}

TEST(Sandbox, ToolsAreTheStandInsAndTheFoundOnesAndTheCommandComesLast) {
  const macsim::SandboxInputs in = baseInputs();
  const Args a = macsim::bwrapArguments(in);
  EXPECT_EQ(a.front(), macsim::kBwrap);
  EXPECT_TRUE(holds(a, {"--tmpfs", "/usr/bin", "--tmpfs", "/usr/sbin"}));
  for (const auto& [binary, at] : macsim::kStandIns) {
    EXPECT_TRUE(holds(a, {"--ro-bind", "/build/macsim/tools/" + binary, at})) << binary;
  }
  // The window server's tool in a /usr/libexec of the Mac's own, and what
  // it switched on the simulated disk, writable by every program.
  EXPECT_TRUE(holds(a, {"--tmpfs", "/usr/libexec"}));
  EXPECT_TRUE(holds(a, {"--bind", in.state + "/var/db/macsim", "/var/db/macsim"}));
  EXPECT_TRUE(holds(a, {"--ro-bind", "/usr/bin/cp", "/usr/bin/cp"}));
  EXPECT_FALSE(holds(a, {"--ro-bind", "/usr/bin/xxd", "/usr/bin/xxd"}));  // not found
  EXPECT_TRUE(holds(a, {"--symlink", "usr/lib", "/lib"}));
  // Users and groups as a Mac has them, from the state directory.
  EXPECT_TRUE(holds(a, {"--ro-bind", in.state + "/etc/macsim/group", "/etc/group"}));
  EXPECT_TRUE(holds(a, {"--ro-bind", in.state + "/etc/macsim/passwd", "/etc/passwd"}));
  EXPECT_TRUE(holds(a, {"--ro-bind", "/build", macsim::kBuildMountPoint}));
  EXPECT_TRUE(holds(a, {"--hostname", "Crispen-Mac-mini"}));
  EXPECT_TRUE(holds(a, {"--remount-ro", "/", "--cap-drop", "ALL", "--chdir", "/", "--",
                        "/usr/bin/true", "--flag"}));
  EXPECT_EQ(a.back(), "--flag");
}

TEST(Sandbox, TheCommandLineTwinIsOnThePathWhenBuilt) {
  macsim::SandboxInputs in = baseInputs();
  in.usrLocalBin = true;
  const Args without = macsim::bwrapArguments(in);
  EXPECT_TRUE(holds(without, {"--tmpfs", "/usr/local/bin"}));
  in.commandLineTool = "/build/src/cli/crispenctl";
  const Args with = macsim::bwrapArguments(in);
  // After the tmpfs that hides the machine's own /usr/local/bin.
  EXPECT_TRUE(holds(with, {"--tmpfs", "/usr/local/bin", "--ro-bind", "/build/src/cli/crispenctl",
                           "/usr/local/bin/crispenctl"}));
}

TEST(Sandbox, LocalDisplayNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {":0", "0"},   {":1.0", "1"},   {"unix:2", "2"}, {"host:0", nullptr},
      {"", nullptr}, {":x", nullptr}, {":", nullptr}};
  for (const auto& [display, number] : cases) {
    const auto n = macsim::localDisplayNumber(display);
    EXPECT_EQ(n.has_value(), number != nullptr) << display;
    if (n && number) {
      EXPECT_EQ(*n, number);
    }
  }
}

}  // namespace
}  // namespace crispen::testkit
