// What installing an override takes on a given system: the folder the
// window server reads, the preconditions the flow must check, whether the
// system volume has to be remounted and which file and privileged source to
// write. Chosen once per press from the system version and the kind of Mac
// the display was read on, so that the flow asks the plan and never tests
// versions itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crispen::override {

inline constexpr const char* kSystemOverridesFolder =
    "/System/Library/Displays/Contents/Resources/Overrides";
inline constexpr const char* kLibraryOverridesFolder =
    "/Library/Displays/Contents/Resources/Overrides";

// A system version's numbers; absent components are 0 ("15.2" is 15.2.0).
struct MacVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;
};

bool operator==(const MacVersion& a, const MacVersion& b);
bool operator<(const MacVersion& a, const MacVersion& b);

// The version in a text such as sw_vers prints: one to three runs of decimal
// digits separated by single dots, each at most nine digits long, with blanks
// and line breaks tolerated around it ("14.6.1\n"). Components are numbers,
// so "10.150" is 10.150.0, never 10.15. None for an empty text, a dangling or
// doubled dot ("10.", ".5", "10..1"), signs, letters, more than three
// components or blanks inside.
std::optional<MacVersion> parseVersion(std::string_view text);

// Which override file to write: with the display's EDID (Intel) or with its
// native pixel dimensions and no EDID (Apple Silicon).
enum class FileVariant { intel, appleSilicon };

// How the privileged copy is phrased. `sudoCopy`: the historic
// `sudo cp -rf` into the /System folder (after a remount where the plan says
// so). `ownedCopy`: create the folder chain, copy, and give the result to
// root:wheel with the modes the system uses.
enum class InstallSource { sudoCopy, ownedCopy };

struct InstallPlan {
  // The version the plan was made for; none when the text was unreadable.
  std::optional<MacVersion> version;
  // Where the vendor folder goes.
  std::string overridesFolder;
  // Every overrides folder the window server is known to read on this
  // system, `overridesFolder` first: the others may hold a file for the same
  // display that competes with ours, which the backup must mention.
  std::vector<std::string> consultedFolders;
  bool sipMustBeDisabled = true;
  bool displayResolutionRequired = true;
  // `mount -uw /` before anything is written under /System.
  bool remountSystemVolume = false;
  FileVariant fileVariant = FileVariant::intel;
  InstallSource source = InstallSource::sudoCopy;
  // An Apple Silicon system older than 12.4 ignores override files: the flow
  // should warn that the file may have no effect (it still installs it).
  bool fileMayBeIgnored = false;
};

// The plan for the version text `osVersion` (as sw_vers prints it) and the
// kind of Mac the display was read on.
// - Up to 10.14, and for an unreadable version: the /System folder, SIP off,
//   DisplayResolutionEnabled on, no remount, the Intel file, `sudoCopy`.
// - 10.15: the same with the remount.
// - 11 and later (and 10.16, the number 11 shows to programs built before
//   it): the /Library folder, SIP may stay on, DisplayResolution
//   required on Intel only, no remount, `ownedCopy`.
// The file variant follows `appleSilicon` on every version. Apple Silicon
// Macs run 11 or later and their system volume is sealed, so with
// `appleSilicon` a 10.x or unreadable version cannot be right: the plan is
// the 11-and-later one, since a write under /System would fail there.
InstallPlan planFor(std::string_view osVersion, bool appleSilicon);

// `plan.overridesFolder`, then every other folder of `consultedFolders`:
// where a file for a display may be that this system reads.
std::vector<std::string> readFolders(const InstallPlan& plan);

// True when `system_profiler SPDisplaysDataType -json` answers in JSON on
// that system: from 10.15 on (before, the tool ignores -json). False for an
// unreadable version.
bool currentModesReadable(std::string_view osVersion);

}  // namespace crispen::override
