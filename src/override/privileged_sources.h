// The privileged AppleScript sources handed to `osascript -e`: installing
// the file of the private vendor folder, and undoing an install. One
// builder each.
//
// Each is one `do shell script "…" with administrator privileges` whose
// shell text is built from single-quoted words, so that no path can become
// shell syntax, and is then escaped for the AppleScript string, so that no
// path can end the string. The text runs under the /bin/sh of every Mac
// (bash 3.2) with the BSD tools, and `shasum`, which every macOS has.
//
// A file is put in place only as the engine meant it: root copies it,
// without following links, into a folder root has just made (`mktemp -d`),
// checks there that it is a regular file with the SHA-256 the source
// names, and only then copies it beside its target and renames it over the
// target (a link standing there is replaced, never followed). A folder on
// the way that is a link stops the script. Every refusal stops the script
// before anything was written, with a message of its own on standard error
// (the k…Refused texts below) and a status other than 0. The historic
// `sudo cp -rf <private folder> <overrides>` of 10.13 to 10.15 copied
// whatever stood in the user's folder at that moment, links included; it
// is replaced by the same steps, with the remount first on 10.15, in the
// same one privileged run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "override/install_plan.h"

namespace crispen::override {

inline constexpr const char* kCopyPrefix = "do shell script \"sudo cp -rf ";
inline constexpr const char* kCopyPrefix1015 = "do shell script \"sudo mount -uw / ; sudo cp -rf ";
inline constexpr const char* kSuffix = "\" with administrator privileges";

// Where root makes its own folder for what it is about to install.
inline constexpr const char* kRootStageTemplate = "/tmp/crispen-root.XXXXXX";
// The same, beside the installed files, for a restore (which copies from
// the Backups folder and stages nothing in /tmp).
inline constexpr const char* kRootStageName = ".crispen-XXXXXX";

// What the scripts say on standard error when they refuse (osascript puts
// it into its error message).
inline constexpr const char* kNotRegularRefused =
    "crispen: the file to install is not a regular file; nothing was changed";
inline constexpr const char* kDigestRefused =
    "crispen: the file to install is not the file Crispen wrote; nothing was changed";
inline constexpr const char* kLinkedFolderRefused =
    "crispen: a folder on the way to the overrides is a symbolic link; nothing was changed";
inline constexpr const char* kBackupChangedRefused =
    "crispen: the backup is no longer the recorded file; nothing was changed";

// The historic sources (10.13 to 10.15, no longer run): copy `vendorFolder`
// into `overridesDirectory` as it stands.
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

// The install's source, and the line the program prints for it: the source
// exactly as it is run.
struct InstallScript {
  std::string source;
  std::string diagnostic;
};

// The source that puts the file "DisplayProductID-<hex productId>" of the
// private `vendorFolder` (".../DisplayVendorID-<hex>") into
// `overridesFolder`, on every system the same way: with the plan's remount
// first (10.15), root's copy checked against `sha256` (lowercase hex of the
// file's bytes; an empty one matches nothing), the missing folders made
// (0755 under umask 022), the installed vendor folder given to root:wheel
// 0755 (whatever it was, 0777 included) and the file root:wheel 0644, other
// products' files in it untouched. `overridesFolderExists` is no longer
// looked at: the steps are the same with or without the folder.
InstallScript installScript(const InstallPlan& plan, std::string_view vendorFolder,
                            std::string_view overridesFolder, std::uint32_t productId,
                            bool overridesFolderExists, std::string_view sha256 = {});

// Puts `backupPath` (a file of the Backups folder) back at `installedPath`
// the same way, checked against `backupSha256`: a backup that is a link, is
// no regular file or holds other bytes stops the script
// (kBackupChangedRefused) and leaves the installed file as it is. The
// vendor folder is remade if it was removed. With `remount` the system
// volume is remounted first; that step's own status is not looked at, since
// the copy fails anyway when the volume stayed read-only.
std::string restoreBackupCommand(std::string_view backupPath, std::string_view installedPath,
                                 bool remount, std::string_view backupSha256);

// Removes `installedPath` (a link there is removed, not followed) and then
// the vendor folder holding it if that is now empty. A linked vendor folder
// stops the script. The folder's removal may fail harmlessly (other
// products' files are in it): its status is discarded, so the script's
// status tells only whether the file is gone.
std::string removeInstalledCommand(std::string_view installedPath, bool remount);

}  // namespace crispen::override
