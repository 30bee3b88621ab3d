// A snapshot of the Mac: everything both front ends show, read once per
// refresh. A plain value: a test builds one by its fields, without a Mac.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "displays/discovery.h"
#include "displays/mode_reading.h"
#include "displays/window_server.h"
#include "override/engine.h"
#include "override/install_plan.h"
#include "override/install_status.h"
#include "override/manifest.h"

namespace crispen::service {

// What the kind of processor is told by: `uname -m` names the machine
// ("arm64", "x86_64"); a process translated on Apple Silicon is told
// x86_64 there, so hw.optional.arm64 (1 on Apple Silicon only) decides.
inline constexpr const char* kMachineCommand = "uname -m";
// Asked of the program itself, not through bash: every refresh waits for
// its answer before the registry read can start. kArm64Command is the call
// as a line ("path arguments"), as a log or a test double names it.
inline constexpr const char* kSysctlPath = "/usr/sbin/sysctl";
inline constexpr const char* kArm64Arguments[] = {"-in", "hw.optional.arm64"};
inline constexpr const char* kArm64Command = "/usr/sbin/sysctl -in hw.optional.arm64";

// DisplayResolutionEnabled read through bash, so that defaults' complaint
// about a key never set stays off the terminal; a missing key prints
// nothing on standard output and counts as off.
std::string displayResolutionCommand();

struct SystemFacts {
  // `hostname` as it printed it (the window shows it with its line break).
  std::string hostNameOutput;
  std::string hostName;      // trimmed
  std::string version;       // trimmed, as sw_vers would print it
  std::string build;         // trimmed
  std::string architecture;  // trimmed `uname -m`; empty when unknown
  bool appleSilicon = false;
  bool sipDisabled = false;
  bool displayResolutionEnabled = false;
};

// The three fields the window has always shown and logged from the text
// listing of the registry, taken from the structured one: every Intel
// display's vendor and product ID in registry order, one a line, and the
// EDID of the last display in that order that has one, as hexadecimal
// digits (empty when none has).
struct RegistryFields {
  std::string vendorIds;
  std::string productIds;
  std::string edidHex;
};
RegistryFields registryFields(const std::vector<displays::Display>& registryOrder);

// Per display, what the front ends show and what the actions would do.
struct DisplayView {
  displays::Display display;
  // Where its file goes and what the install takes on this system.
  override::InstallPlan plan;
  // This system's file for the display, and what stands there measured
  // against the last record about that very path (none, matches, changed,
  // notRecorded or unreadable).
  std::string overridePath;
  override::FileState overrideState = override::FileState::none;
  // What became of the install after the restart; its recordedFile is what
  // a reinstall would put back.
  override::InstallStatus status;
  // What the restore would do.
  override::RestoreView restore;
};

struct Snapshot {
  SystemFacts facts;
  RegistryFields registry;
  // In the order the picker lists them.
  std::vector<displays::Display> displays;
  displays::ModeReading modes;
  // What the window server listed, where it is known (then `modes` are its
  // current modes, and system_profiler was not asked).
  std::optional<displays::WindowServer::Listing> windowServer;
  override::Manifest manifest;
  std::string manifestPath;
  // One per display, in the same order.
  std::vector<DisplayView> views;
};

}  // namespace crispen::service
