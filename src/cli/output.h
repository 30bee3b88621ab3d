// What crispenctl prints: each command's result as text for a person and
// as JSON for a program. Pure: the texts read their arguments only.
//
// The JSON keys are stable (the README lists them): an object per command,
// two-space indented, ending in a line feed; absent facts are null, never
// left out. Texts that are not UTF-8 are printed with U+FFFD in place of
// the bad bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "displays/discovery.h"
#include "displays/mode_reading.h"
#include "displays/window_server.h"
#include "override/install_plan.h"
#include "override/install_status.h"
#include "override/manifest.h"
#include "service/outcome.h"
#include "service/snapshot.h"

namespace crispen::cli {

using service::SystemFacts;

// What stands where this system's file for a display goes.
struct InstalledOverride {
  std::string path;
  override::FileState state = override::FileState::none;
};

// One display of `crispenctl displays`; its index is its place in the list
// plus one.
struct DisplayEntry {
  displays::Display display;
  InstalledOverride installed;
  // What became of the install after the restart, as the window tells it.
  override::InstallStatus afterRestart;
};

// Per display: "<index>  <picker label>", then an indented line with the
// kind, built in or not, and the override's path and state, and one with
// the window's line after the restart when it has one.
std::string displaysText(const std::vector<DisplayEntry>& entries);
// {"currentModes" (what system_profiler gave: "read" | "unavailable" |
// "not-asked"), "displays": [{"index", "name", "vendorId", "productId",
// "ids" ("<vendor hex>:<product hex>"), "native" ({"width", "height"} or
// null), "builtIn", "kind" ("intel" | "apple-silicon"), "override":
// {"path", "state" ("none" | "matches" | "changed" | "not-recorded" |
// "unreadable")}, "afterRestart": (below)}]}
//
// "afterRestart": {"path" (the file the system reads for the display),
// "state" (as "override"'s, and "missing": recorded, but gone),
// "wellFormed" (it reads as a property list; null when there is no file),
// "reinstall" (the recorded file can be put back), "mode" ({"backing",
// "looksLike" (each {"width", "height"}), "refreshHz" (or null), "main"},
// or null when system_profiler did not report it), "hidpiInUse", "note"
// (the window's line; "" for none), "noteState" (what the note says, as
// noteState() names it)}
std::string displaysJson(const std::vector<DisplayEntry>& entries,
                         displays::ModesResult modes = displays::ModesResult::notAsked);

// The facts one per line, then the plan's folder and its preconditions,
// then per display its line after the restart.
std::string statusText(const SystemFacts& facts, const override::InstallPlan& plan,
                       const std::vector<DisplayEntry>& entries = {});
// {"hostName", "version", "build", "architecture" (null when unknown),
// "appleSilicon", "sipDisabled", "displayResolutionEnabled", "plan":
// {"overridesFolder", "sipMustBeDisabled", "displayResolutionRequired",
// "remountSystemVolume", "fileMayBeIgnored"}, "currentModes" (as in
// displaysJson), "displays": [{"index", "name", "ids", "afterRestart" (as
// in displaysJson)}]}
std::string statusJson(const SystemFacts& facts, const override::InstallPlan& plan,
                       const std::vector<DisplayEntry>& entries = {},
                       displays::ModesResult modes = displays::ModesResult::notAsked);

// The records oldest first, a block each; kNoRecords when there are none.
std::string backupsText(const std::vector<override::InstallRecord>& records);
// {"manifest" (its path), "records": [{"when", "vendorId", "productId",
// "ids", "displayName", "installedPath", "installedSha256", "backupPath"
// (null: no file stood there), "installedCopy" (null in older records),
// "pending"}]}
std::string backupsJson(const std::string& manifestPath,
                        const std::vector<override::InstallRecord>& records);

// The dry run: where the file would go and its text, then the privileged
// source, labelled with the placeholder that stands for the private
// folder, and a last line saying nothing changed.
std::string dryRunText(const std::string& installedPath, const std::string& fileText,
                       const std::string& source, const std::string& placeholderFolder);

// The usage error for a selector that names no display or several
// (`matches`): the displays it could mean (all of them when none), one
// "<index>  <picker label>" line each.
std::string selectionError(const std::string& selector,
                           const std::vector<displays::Display>& displays,
                           const std::vector<std::size_t>& matches);

// What the line after the restart says, for programs: "none",
// "unreadable", "missing", "changed", "damaged", "hidpi-in-use",
// "hidpi-not-in-use", "installed" (the modes were not asked),
// "mode-unknown", "modes-unavailable". The same decision as the line's.
const char* noteState(const override::InstallStatus& status);

// A name as the text output shows it (a display's name comes from its own
// EDID). The one place the core's escaping of control and bidirectional
// characters is to be called from; until then the name as it is.
std::string shownName(const std::string& name);

// One display of `crispenctl modes`: its place in the list (from 0), and
// what the window server lists for it (none: not online).
struct ModesEntry {
  std::size_t index = 0;
  displays::Display display;
  std::optional<displays::OnlineDisplay> online;
};
// The modes, HiDPI first and the largest first in each group, then the
// native one, then the rest: "看起来像 1920×1080（HiDPI）（当前）  3840×2160
// 像素  60 Hz  ID N".
std::string modesText(const std::vector<ModesEntry>& entries);
// {"displays": [{"index", "name", "ids", "online" (false: the window server
// does not list it; the rest is then null), "id", "vendor", "product",
// "serial", "builtIn", "current" (the mode's ID, null when not listed),
// "modes": [modeJson]}]}
std::string modesJson(const std::vector<ModesEntry>& entries);

// A mode: {"id", "width", "height", "pixelWidth", "pixelHeight", "refresh",
// "native", "hidpi", "current"}.
std::string modeJsonText(const displays::DisplayMode& mode, bool current);

// How a command ended, for --json: {"command", "outcome" ("done" |
// "cancelled" | "failed" | "refused" | "usage"), "exitStatus", "step"
// (where it stopped; null when done), "headline" (null when none), "cause"
// (the body: null when none)}, then the command's own members (`details`,
// a JSON object's text) in their order.
struct OutcomeReport {
  std::string command;
  std::string outcome;
  int exitStatus = 0;
  std::optional<std::string> step;
  std::string headline;
  std::string cause;
};
OutcomeReport reportOf(const std::string& command, const service::Outcome& outcome);
std::string outcomeJson(const OutcomeReport& report, const std::string& details = "{}");
// The engine's step as the JSON names it ("preconditions", "display",
// "write-file", "target", "backup", "record", "copy", "check"); none when
// finished.
std::optional<std::string> stepName(override::Step step);

// A local time as the record writes it ("2026-01-05T09:30:00") with this
// system's offset for that moment ("2026-01-05T09:30:00+08:00"); as given
// when it does not read as one.
std::string withOffset(const std::string& localTime);

}  // namespace crispen::cli
