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

#include "cli/facts.h"
#include "displays/discovery.h"
#include "override/install_plan.h"
#include "override/manifest.h"

namespace crispen::cli {

// One display of `crispenctl displays`; its index is its place in the list
// plus one.
struct DisplayEntry {
  displays::Display display;
  InstalledOverride installed;
};

// Per display: "<index>  <picker label>", then an indented line with the
// kind, built in or not, and the override's path and state.
std::string displaysText(const std::vector<DisplayEntry>& entries);
// {"displays": [{"index", "name", "vendorId", "productId", "ids"
// ("<vendor hex>:<product hex>"), "native" ({"width", "height"} or null),
// "builtIn", "kind" ("intel" | "apple-silicon"), "override": {"path",
// "state" ("none" | "matches" | "changed" | "not-recorded" |
// "unreadable")}}]}
std::string displaysJson(const std::vector<DisplayEntry>& entries);

// The facts one per line, then the plan's folder and its preconditions.
std::string statusText(const SystemFacts& facts, const override::InstallPlan& plan);
// {"hostName", "version", "build", "architecture" (null when unknown),
// "appleSilicon", "sipDisabled", "displayResolutionEnabled", "plan":
// {"overridesFolder", "sipMustBeDisabled", "displayResolutionRequired",
// "remountSystemVolume", "fileMayBeIgnored"}}
std::string statusJson(const SystemFacts& facts, const override::InstallPlan& plan);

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

}  // namespace crispen::cli
