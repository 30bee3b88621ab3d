// The privileged AppleScript sources handed to `osascript -e`: installing
// the private vendor folder, and undoing an install. Each is one
// `do shell script "…" with administrator privileges` whose shell text is
// built from single-quoted words, so that no path can become shell syntax,
// and is then escaped for the AppleScript string, so that no path can end
// the string. Steps are joined with " && ": the first failure stops the rest
// and the script's exit status tells whether the work was done.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace crispen::override {

// The body of an AppleScript string literal holding `text` (without the
// surrounding quotes): every \ and " preceded by a backslash, everything
// else as it is.
std::string appleScriptQuoted(std::string_view text);

// `do shell script "<shellText escaped>" with administrator privileges`.
std::string privilegedSource(std::string_view shellText);

// 11 and later. Creates the missing folders of `overridesFolder` (0755 under
// umask 022), copies the private vendor folder `vendorFolder`
// (".../DisplayVendorID-<hex>") into it, merging with a vendor folder that is
// already there so that other products' files stay, then makes the installed
// vendor folder root:wheel 0755 and the product file
// "DisplayProductID-<hex productId>" in it root:wheel 0644. Trailing slashes
// of either path are ignored (BSD cp would copy a folder's contents rather
// than the folder when its name ends in a slash).
std::string ownedCopyCommand(std::string_view overridesFolder, std::string_view vendorFolder,
                             std::uint32_t productId);

// 10.13 to 10.15 when the overrides folder is missing: makes it first (after
// the remount when `remount`), so that the copy lands inside it instead of
// becoming it. Same steps as the historic source otherwise: `sudo cp -rf`.
// When the folder exists the historic source is used unchanged.
std::string sudoCopyCreatingFolderCommand(std::string_view vendorFolder,
                                          std::string_view overridesFolder, bool remount);

// Puts `backupPath` back at `installedPath`: remakes the vendor folder if it
// was removed, copies, then makes the file root:wheel 0644. With `remount`
// the system volume is remounted first; that step's own status is not
// looked at, since the copy fails anyway when the volume stayed read-only.
std::string restoreBackupCommand(std::string_view backupPath, std::string_view installedPath,
                                 bool remount);

// Removes `installedPath` (there was no file before the install) and then
// the vendor folder holding it if that is now empty. The folder's removal
// may fail harmlessly (other products' files are in it): its status is
// discarded, so the script's status tells only whether the file is gone.
std::string removeInstalledCommand(std::string_view installedPath, bool remount);

}  // namespace crispen::override
