#include "override/privileged_sources.h"

#include "exec/disk.h"
#include "exec/text.h"
#include "override/override_file.h"

namespace crispen::override {
namespace {

constexpr const char* kAnd = " && ";
constexpr const char* kRemount = "mount -uw / ; ";
constexpr const char* kRemountSudo = "sudo mount -uw / ; ";
// The new file's name beside its target until it is renamed over it.
constexpr const char* kNewFilePrefix = ".crispen-new-";

std::string_view withoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// "! [ -L 'p' ]" for every folder of `path` below the first level (a
// system's top-level folders, /tmp among them on a Mac, may be links of
// their own).
std::string noLinkedFolders(std::string_view path) {
  std::string t;
  std::size_t at = path.find('/', 1);
  while (at != std::string_view::npos) {
    const std::size_t next = path.find('/', at + 1);
    const std::string_view prefix =
        path.substr(0, next == std::string_view::npos ? path.size() : next);
    if (!t.empty()) t += kAnd;
    t += "! [ -L " + exec::shellQuoted(prefix) + " ]";
    at = next;
  }
  return t;
}

// Copies `source` to `target` through a new file beside it, then gives it
// to root:wheel 0644 and renames it over `target`.
std::string replaceFile(std::string_view source, std::string_view target) {
  const std::string folder = exec::folderOf(target);
  const std::string fresh = folder + "/" + kNewFilePrefix + exec::lastName(target);
  const std::string f = exec::shellQuoted(fresh);
  std::string t = "rm -f " + f;
  t += kAnd + ("cp " + exec::shellQuoted(source) + " " + f);
  t += kAnd + ("chown root:wheel " + f);
  t += kAnd + ("chmod 644 " + f);
  t += kAnd + ("mv -f " + f + " " + exec::shellQuoted(target));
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
                            bool overridesFolderExists) {
  vendorFolder = withoutTrailingSlashes(vendorFolder);
  overridesFolder = withoutTrailingSlashes(overridesFolder);
  InstallScript s;
  if (plan.source == InstallSource::ownedCopy) {
    const std::string vendor = exec::lastName(vendorFolder);
    const std::string installedVendor = std::string(overridesFolder) + "/" + vendor;
    const std::string name = std::string(kProductFilePrefix) + hexText(productId);
    std::string t = "umask 022";
    t += kAnd + noLinkedFolders(installedVendor);
    t += kAnd + ("mkdir -p " + exec::shellQuoted(installedVendor));
    t += kAnd + ("chown root:wheel " + exec::shellQuoted(installedVendor));
    t += kAnd + ("chmod 755 " + exec::shellQuoted(installedVendor));
    t += kAnd + replaceFile(std::string(vendorFolder) + "/" + name, installedVendor + "/" + name);
    s.source = privilegedSource(t);
    s.diagnostic = s.source;
  } else if (overridesFolderExists) {
    s.diagnostic = copySource(vendorFolder, overridesFolder);
    s.source =
        plan.remountSystemVolume ? copySource1015(vendorFolder, overridesFolder) : s.diagnostic;
  } else {
    std::string t = plan.remountSystemVolume ? kRemountSudo : "";
    t += "sudo mkdir -p " + exec::shellQuoted(overridesFolder);
    t += kAnd + ("sudo cp -rf " + exec::shellQuoted(vendorFolder) + " " +
                 exec::shellQuoted(overridesFolder));
    s.source = privilegedSource(t);
    s.diagnostic = s.source;
  }
  return s;
}

std::string restoreBackupCommand(std::string_view backupPath, std::string_view installedPath,
                                 bool remount) {
  const std::string folder = exec::folderOf(installedPath);
  std::string t = remount ? kRemount : "";
  t += "umask 022";
  t += kAnd + ("! [ -L " + exec::shellQuoted(backupPath) + " ]");
  t += kAnd + noLinkedFolders(folder);
  t += kAnd + ("mkdir -p " + exec::shellQuoted(folder));
  t += kAnd + replaceFile(backupPath, installedPath);
  return t;
}

std::string removeInstalledCommand(std::string_view installedPath, bool remount) {
  const std::string folder = exec::folderOf(installedPath);
  std::string t = remount ? kRemount : "";
  t += noLinkedFolders(folder);
  t += kAnd + ("rm -f " + exec::shellQuoted(installedPath));
  t += kAnd + ("{ rmdir " + exec::shellQuoted(folder) + " 2>/dev/null || true; }");
  return t;
}

}  // namespace crispen::override
