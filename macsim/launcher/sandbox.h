// The bubblewrap command line of a simulated Mac: a pure function of what
// the launcher found on the machine, so that the private root's make-up can
// be checked without starting it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host.h"

namespace macsim {

inline constexpr const char* kBwrap = "/usr/bin/bwrap";
inline constexpr const char* kSandboxPath = "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";

// Host tools the private root shows in /usr/bin: what the program runs
// (through bash), what its privileged commands run, and a few everyday
// ones for a look around.
extern const std::vector<std::string> kHostTools;
// Files of the machine's /etc the private root needs (libraries, fonts,
// time zone). Its users and groups are the state's etc/macsim/passwd and
// group, which know root and wheel as a Mac does.
extern const std::vector<std::string> kEtcFiles;
// The stand-ins: file name in the tools folder, place in the private root.
extern const std::vector<std::pair<std::string, std::string>> kStandIns;

struct SandboxInputs {
  // The caller.
  unsigned uid = 0;
  std::string user;  // its name
  std::string hostname;
  // The state directory and what is shown read-only from the build.
  std::string state;      // absolute
  std::string toolsDir;   // the stand-ins' folder
  std::string buildRoot;  // canonical; shown at kBuildMountPoint
  // The program's command-line twin, when the build has it: shown as
  // /usr/local/bin/crispenctl, on the simulated Mac's PATH as on a Mac where
  // it was installed. Needs usrLocalBin.
  std::string commandLineTool;
  // What exists on the machine (absolute paths), as the caller found it.
  std::vector<std::string> hostTools;  // of kHostTools, as /usr/bin/NAME
  std::vector<std::string> etcFiles;   // of kEtcFiles, as /etc/NAME
  std::vector<std::string> usrLinks;   // of bin, sbin, lib, lib64, ...: /NAME -> usr/NAME
  bool usrLocalBin = false;
  bool usrLocalSbin = false;
  bool fontconfigCache = false;
  // Variables passed through unchanged (TERM, TZ, ...), NAME and value.
  std::vector<std::pair<std::string, std::string>> passed;
  // The display: DISPLAY's value, its X socket when it is a local one that
  // exists, an inherited descriptor holding the X cookies; the Wayland
  // socket's absolute path when it exists.
  std::optional<std::string> display;
  std::optional<std::string> x11Socket;
  std::optional<int> cookieFd;
  std::optional<std::string> waylandSocket;
  // The system volume is sealed: /System is shown read-only to everyone.
  bool sealedSystem = false;
  // /tmp: the state directory's own; full, a tiny tmpfs filled before the
  // command starts; or the state's own shown read-only.
  TmpState tmp = TmpState::normal;
  // The caller is root: the program runs as kProgramUser under the
  // administrator broker (macsim-session), which keeps root for sudo and
  // osascript.
  bool programAsUser = false;
  // The user has login agents (a start on a kept disk): launchctl loads
  // them before the command runs.
  bool loginAgents = false;
  std::vector<std::string> command;  // run inside, after `--`
};

// The private root's home folder for the program: /var/root for root, else
// /Users/NAME (kProgramHome when it runs as kProgramUser).
std::string sandboxHome(const SandboxInputs& in);

// How big the full /tmp is: room for nothing once filled.
inline constexpr const char* kFullTmpBytes = "65536";

// The login agents' stand-in; /bin/launchctl, where a Mac has it, is the
// same file (/bin is /usr/bin).
inline constexpr const char* kLaunchctlPath = "/usr/bin/launchctl";
// launchctl's record of the loaded agents: the state directory's folder
// (emptied at every start) and where the private root shows it.
inline constexpr const char* kLaunchdState = "/var/db/launchd";
inline constexpr const char* kLaunchdFolder = "/var/db/launchd";

// Where the broker that keeps root is in the private root.
inline constexpr const char* kSessionPath = "/usr/sbin/macsim-session";

// bwrap's argv, starting with kBwrap.
std::vector<std::string> bwrapArguments(const SandboxInputs& in);

// Where the simulated Mac's login session says where it draws: the
// variables that name its display, one NAME=VALUE a line, as the private
// root sees them. On a Mac the administrator prompt is drawn by the
// session, whatever the environment of the program that asks for it;
// macsim's osascript reads the display from here for the same reason.
inline constexpr const char* kSessionDisplayPath = "/etc/macsim/session";
std::string sessionDisplayText(const SandboxInputs& in);

// X11 display number of DISPLAY values such as ":0", ":1.0" or "unix:2";
// none for a remote or malformed one.
std::optional<std::string> localDisplayNumber(const std::string& display);

}  // namespace macsim
