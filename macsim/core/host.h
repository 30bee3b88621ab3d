// The description of a simulated Mac: what the stand-in tools report and what
// the launcher puts into its private root. One small text file per host, of
// `key = value` lines with `#` comments (see macsim/hosts/default.host).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace macsim {

// Where the launcher puts the resolved description inside the private root,
// and where the stand-ins read it.
inline constexpr const char* kHostConfPath = "/etc/macsim/host.conf";
// Where the launcher shows the build output (read-only) in the private root.
// Not at its real path: a build under /tmp would land inside the simulated
// /tmp, and the mount point with it in the state directory.
inline constexpr const char* kBuildMountPoint = "/opt/macsim/build";
// Every privileged step (osascript's decision, each sudo) is appended here,
// so that one can see what ran as administrator and in which order.
inline constexpr const char* kAdminLogPath = "/var/log/macsim.log";

enum class Sip { enabled, disabled, custom };
enum class Preference { absent, on, off };
enum class Policy { allow, deny, ask };
// What an `ask` prompt answers when no display can show it.
enum class Answer { none, allow, deny };

struct Display {
  std::string edidPath;  // absolute
  // Depth of the display object in the I/O registry tree, the root's being
  // 0: 8 behind an Intel integrated GPU, 11 behind a discrete AMD GPU.
  int depth = 8;
};

struct Host {
  std::string description;
  std::string hostname = "Macsim-Mac";
  std::string productVersion = "10.14.6";
  std::string productBuildVersion = "18G103";
  Sip sip = Sip::disabled;
  Preference displayResolution = Preference::absent;
  Policy authorization = Policy::ask;
  Answer promptAnswer = Answer::none;
  // The system volume is mounted read-only until `mount -uw /` (10.15).
  // Unset: read-only exactly for 10.15.x.
  std::optional<bool> systemReadOnly;
  std::vector<Display> displays;

  bool systemStartsReadOnly() const;
};

inline constexpr int kMinDepth = 1;
inline constexpr int kMaxDepth = 24;

// Parses a host description. Relative EDID paths are taken from `baseDir`.
// On failure returns nothing and sets `error` to "line N: what is wrong".
std::optional<Host> parseHost(std::string_view text, const std::string& baseDir,
                              std::string* error);

// The description in the same format, every value explicit, readable back by
// parseHost.
std::string formatHost(const Host& host);

// Reads and parses the file; `error` also covers a missing file.
std::optional<Host> loadHost(const std::string& path, std::string* error);

// Whole file as bytes; nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);

// Appends one line to the administrator log, ignoring failures (the log is a
// convenience, never a reason for a tool to fail).
void appendAdminLog(const std::string& line);

}  // namespace macsim
