// What crispenctl reads from the Mac before it acts: the displays, the
// system's version and protections, and what stands where each display's
// override goes. Read through the seams with the window's own commands, so
// that both front ends see the same Mac.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "displays/discovery.h"
#include "exec/disk.h"
#include "exec/shell.h"
#include "override/manifest.h"

namespace crispen::cli {

// What the kind of processor is told by: `uname -m` names the machine
// ("arm64", "x86_64"); a process translated on Apple Silicon is told
// x86_64 there, so hw.optional.arm64 (1 on Apple Silicon only) decides.
inline constexpr const char* kMachineCommand = "uname -m";
inline constexpr const char* kArm64Command = "sysctl -in hw.optional.arm64";

// The window's reading of DisplayResolutionEnabled, through bash so that
// defaults' complaint about a key never set stays off the terminal; a
// missing key prints nothing on standard output and counts as off.
std::string displayResolutionCommand();

struct SystemFacts {
  std::string hostName;      // trimmed
  std::string version;       // trimmed, as sw_vers would print it
  std::string build;         // trimmed
  std::string architecture;  // trimmed `uname -m`; empty when unknown
  bool appleSilicon = false;
  bool sipDisabled = false;
  bool displayResolutionEnabled = false;
};

SystemFacts readSystem(exec::Shell& shell);
// The system's version alone, trimmed, as readSystem() reads it: all that
// decides where a display's override goes once the display is known.
std::string readVersion(exec::Shell& shell);

// Every display, in the order the window's picker lists them. An Intel Mac
// names its displays in IODisplay objects; only when none is found is the
// Apple Silicon registry read, as the window does.
std::vector<displays::Display> readDisplays(exec::Shell& shell);

enum class OverrideState {
  none,         // nothing stands at the path
  matches,      // the file the last record says was installed
  changed,      // another file than the last record's
  notRecorded,  // a file, but no record of ours for it
  unreadable,   // something stands there that cannot be read
};

struct InstalledOverride {
  std::string path;  // where this system's file for the display goes
  OverrideState state = OverrideState::none;
};

// What stands at `path` now, measured against the last settled record for
// the display when that record is about this very path; a damaged manifest
// has no records.
InstalledOverride installedOverride(exec::Disk& disk, const std::string& path,
                                    const override::Manifest& manifest,
                                    const displays::Display& display);

}  // namespace crispen::cli
