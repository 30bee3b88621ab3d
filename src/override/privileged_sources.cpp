#include "override/privileged_sources.h"

#include "exec/disk.h"
#include "exec/text.h"
#include "override/override_file.h"

namespace crispen::override {
namespace {

constexpr const char* kAnd = " && ";
constexpr const char* kThen = " ; ";
constexpr const char* kRemount = "mount -uw / ; ";
constexpr const char* kRemountSudo = "sudo mount -uw / ; ";
// The new file's name beside its target until it is renamed over it.
constexpr const char* kNewFilePrefix = ".crispen-new-";
// The staged copy's name inside root's folder.
constexpr const char* kStaged = "\"$crispen_stage/file\"";

std::string_view withoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// `{ echo '<message>' >&2; exit <status>; }`
std::string refuse(const char* message, int status) {
  return "{ echo " + exec::shellQuoted(message) + " >&2; exit " + std::to_string(status) + "; }";
}

// Stops with kLinkedFolderRefused when a folder of `path` below the first
// level is a link (a system's top-level folders, /tmp among them on a Mac,
// may be links of their own).
std::string noLinkedFolders(std::string_view path) {
  std::string t;
  std::size_t at = path.find('/', 1);
  while (at != std::string_view::npos) {
    const std::size_t next = path.find('/', at + 1);
    const std::string_view prefix =
        path.substr(0, next == std::string_view::npos ? path.size() : next);
    t += t.empty() ? "if " : " || ";
    t += "[ -L " + exec::shellQuoted(prefix) + " ]";
    at = next;
  }
  if (t.empty()) return "true";
  return t + "; then " + refuse(kLinkedFolderRefused, 74) + "; fi";
}

// Root's own folder from `mktemp -d <stageTemplate>`, removed however the
// script ends; then `source` copied into it without following a link and
// checked: a regular file whose SHA-256 is `sha256`. `refused` is the
// message for a copy that is not that file.
std::string stageChecked(const std::string& stageTemplate, std::string_view source,
                         std::string_view sha256, const char* notRegular, const char* notOurs) {
  std::string t = "crispen_stage=$(mktemp -d " + exec::shellQuoted(stageTemplate) + ") || exit 70";
  t += kThen + std::string("trap 'rm -rf \"$crispen_stage\"' EXIT");
  // -R with -P copies a link as a link and a FIFO as a FIFO, on BSD and GNU
  // alike, so nothing is followed or read on the way.
  t += kThen +
       ("cp -RP " + exec::shellQuoted(source) + " " + kStaged + " || " + refuse(notRegular, 71));
  t += kThen + ("if [ -L " + std::string(kStaged) + " ] || [ ! -f " + kStaged + " ]; then " +
                refuse(notRegular, 72) + "; fi");
  t += kThen + ("crispen_sum=$(shasum -a 256 < " + std::string(kStaged) + ")");
  t += kThen + ("if [ \"${crispen_sum%% *}\" != " + exec::shellQuoted(sha256) + " ]; then " +
                refuse(notOurs, 73) + "; fi");
  return t;
}

// The staged file put at `target`: its folder made if missing and given to
// root:wheel 0755, the file copied beside the target, given to root:wheel
// 0644 and renamed over it.
std::string placeStaged(std::string_view target) {
  const std::string folder = exec::folderOf(target);
  const std::string q = exec::shellQuoted(folder);
  const std::string fresh =
      exec::shellQuoted(folder + "/" + kNewFilePrefix + exec::lastName(target));
  std::string t = "mkdir -p " + q;
  t += kAnd + ("chown root:wheel " + q);
  t += kAnd + ("chmod 755 " + q);
  t += kAnd + ("rm -f " + fresh);
  t += kAnd + ("cp -P " + std::string(kStaged) + " " + fresh);
  t += kAnd + ("chown root:wheel " + fresh);
  t += kAnd + ("chmod 644 " + fresh);
  t += kAnd + ("mv -f " + fresh + " " + exec::shellQuoted(target));
  return t;
}

}  // namespace

std::string copySource(std::string_view vendorFolder, std::string_view overridesDirectory) {
  return std::string(kCopyPrefix) + std::string(vendorFolder) + " " +
         std::string(overridesDirectory) + kSuffix;
}

std::string copySource1015(std::string_view vendorFolder, std::string_view overridesDirectory) {
  return std::string(kCopyPrefix1015) + std::string(vendorFolder) + " " +
         std::string(overridesDirectory) + kSuffix;
}

std::string installedFilePath(std::string_view overridesDirectory, std::uint32_t vendor,
                              std::uint32_t product) {
  return productFilePath(vendorFolderPath(overridesDirectory, vendor), product);
}

std::string appleScriptQuoted(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string privilegedSource(std::string_view shellText) {
  return "do shell script \"" + appleScriptQuoted(shellText) + "\" with administrator privileges";
}

InstallScript installScript(const InstallPlan& plan, std::string_view vendorFolder,
                            std::string_view overridesFolder, std::uint32_t productId,
                            bool /*overridesFolderExists*/, std::string_view sha256) {
  vendorFolder = withoutTrailingSlashes(vendorFolder);
  overridesFolder = withoutTrailingSlashes(overridesFolder);
  const std::string name = std::string(kProductFilePrefix) + hexText(productId);
  const std::string installedVendor =
      std::string(overridesFolder) + "/" + exec::lastName(vendorFolder);
  // 10.15: nothing may be written under /System before the remount has
  // ended; the historic source's "sudo" stays on it.
  std::string t = plan.remountSystemVolume ? kRemountSudo : "";
  t += "umask 022";
  t += kThen + stageChecked(kRootStageTemplate, std::string(vendorFolder) + "/" + name, sha256,
                            kNotRegularRefused, kDigestRefused);
  t += kThen + noLinkedFolders(installedVendor);
  t += kThen + placeStaged(installedVendor + "/" + name);
  InstallScript s;
  s.source = privilegedSource(t);
  s.diagnostic = s.source;
  return s;
}

std::string restoreBackupCommand(std::string_view backupPath, std::string_view installedPath,
                                 bool remount, std::string_view backupSha256) {
  const std::string folder = exec::folderOf(installedPath);
  const std::string overrides = exec::folderOf(folder);
  std::string t = remount ? kRemount : "";
  t += "umask 022";
  t += kThen + noLinkedFolders(folder);
  // Staged beside the overrides, on their own volume, in a folder only
  // root can enter.
  t += kThen + ("mkdir -p " + exec::shellQuoted(overrides) + " || exit 70");
  t += kThen + stageChecked(overrides + "/" + kRootStageName, backupPath, backupSha256,
                            kBackupChangedRefused, kBackupChangedRefused);
  t += kThen + placeStaged(installedPath);
  return t;
}

std::string removeInstalledCommand(std::string_view installedPath, bool remount) {
  const std::string folder = exec::folderOf(installedPath);
  std::string t = remount ? kRemount : "";
  t += noLinkedFolders(folder);
  t += kThen + ("rm -f " + exec::shellQuoted(installedPath));
  t += kAnd + ("{ rmdir " + exec::shellQuoted(folder) + " 2>/dev/null || true; }");
  return t;
}

}  // namespace crispen::override
