// The privileged AppleScript sources handed to `osascript -e`: installing
// the private vendor folder, and undoing an install. One builder each.
//
// On 10.13 to 10.15, when the overrides folder exists, the install is the
// program's historic `sudo cp -rf <vendor folder> <overrides>` source,
// unchanged: its paths come from mkdtemp and fixed folder names. Every other
// source is one `do shell script "…" with administrator privileges` whose
// shell text is built from single-quoted words, so that no path can become
// shell syntax, and is then escaped for the AppleScript string, so that no
// path can end the string. Steps are joined with " && ": the first failure
// stops the rest and the script's exit status tells whether the work was
// done. Those sources never write through a symbolic link: the new file is
// copied beside its target and renamed over it (a link standing there is
// replaced, not followed), and a linked folder on the way stops the script.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "override/install_plan.h"

namespace crispen::override {

inline constexpr const char* kCopyPrefix = "do shell script \"sudo cp -rf ";
// The root volume is read-only on 10.15: remount it, and only then copy.
inline constexpr const char* kCopyPrefix1015 = "do shell script \"sudo mount -uw / ; sudo cp -rf ";
inline constexpr const char* kSuffix = "\" with administrator privileges";

// The historic sources: copy `vendorFolder` into `overridesDirectory`.
std::string copySource(std::string_view vendorFolder, std::string_view overridesDirectory);
std::string copySource1015(std::string_view vendorFolder, std::string_view overridesDirectory);

// "<overrides>/DisplayVendorID-<vendor hex>/DisplayProductID-<product hex>".
std::string installedFilePath(std::string_view overridesDirectory, std::uint32_t vendor,
                              std::uint32_t product);

// The body of an AppleScript string literal holding `text` (without the
// surrounding quotes): every \ and " preceded by a backslash.
std::string appleScriptQuoted(std::string_view text);

// `do shell script "<shellText escaped>" with administrator privileges`.
std::string privilegedSource(std::string_view shellText);

// The install's source, and the line the program prints for it (on 10.15
// with the folder present, the historic normal source, as it always has).
struct InstallScript {
  std::string source;
  std::string diagnostic;
};

// The source that puts the file "DisplayProductID-<hex productId>" of the
// private `vendorFolder` (".../DisplayVendorID-<hex>") into
// `overridesFolder`, as `plan` says:
// - sudoCopy with the folder there: the historic source (10.15: remount
//   first);
// - sudoCopy without it: makes the folder first (after the remount), then
//   the same `sudo cp -rf`, so that the copy lands inside it instead of
//   becoming it;
// - ownedCopy (11 and later): makes the missing folders (0755 under umask
//   022), refuses a linked folder on the way, copies the file beside its
//   target in the installed vendor folder and renames it over the target;
//   the vendor folder ends root:wheel 0755 and the file root:wheel 0644,
//   other products' files in it untouched.
InstallScript installScript(const InstallPlan& plan, std::string_view vendorFolder,
                            std::string_view overridesFolder, std::uint32_t productId,
                            bool overridesFolderExists);

// Puts `backupPath` back at `installedPath` the same link-safe way,
// remaking the vendor folder if it was removed; the file ends root:wheel
// 0644. With `remount` the system volume is remounted first; that step's
// own status is not looked at, since the copy fails anyway when the volume
// stayed read-only. A backup that is a link stops the script.
std::string restoreBackupCommand(std::string_view backupPath, std::string_view installedPath,
                                 bool remount);

// Removes `installedPath` (a link there is removed, not followed) and then
// the vendor folder holding it if that is now empty. A linked vendor folder
// stops the script. The folder's removal may fail harmlessly (other
// products' files are in it): its status is discarded, so the script's
// status tells only whether the file is gone.
std::string removeInstalledCommand(std::string_view installedPath, bool remount);

}  // namespace crispen::override
