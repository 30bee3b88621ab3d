#include "override/install_sources.h"

#include "override/override_file.h"
#include "override/shell_words.h"

namespace crispen::override {

namespace {

constexpr const char* kAnd = " && ";
constexpr const char* kRemount = "mount -uw / ; ";
constexpr const char* kRemountSudo = "sudo mount -uw / ; ";

std::string_view withoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string_view lastName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view folderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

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

std::string ownedCopyCommand(std::string_view overridesFolder, std::string_view vendorFolder,
                             std::uint32_t productId) {
  overridesFolder = withoutTrailingSlashes(overridesFolder);
  vendorFolder = withoutTrailingSlashes(vendorFolder);
  const std::string installedVendor =
      std::string(overridesFolder) + "/" + std::string(lastName(vendorFolder));
  const std::string installedFile = installedVendor + "/DisplayProductID-" + hexText(productId);
  std::string t = "umask 022";
  t += kAnd + ("mkdir -p " + shellQuoted(overridesFolder));
  t += kAnd + ("cp -R " + shellQuoted(vendorFolder) + " " + shellQuoted(overridesFolder) + "/");
  t += kAnd + ("chown -R root:wheel " + shellQuoted(installedVendor));
  t += kAnd + ("chmod 755 " + shellQuoted(installedVendor));
  t += kAnd + ("chmod 644 " + shellQuoted(installedFile));
  return t;
}

std::string sudoCopyCreatingFolderCommand(std::string_view vendorFolder,
                                          std::string_view overridesFolder, bool remount) {
  std::string t = remount ? kRemountSudo : "";
  t += "sudo mkdir -p " + shellQuoted(overridesFolder);
  t += kAnd + ("sudo cp -rf " + shellQuoted(withoutTrailingSlashes(vendorFolder)) + " " +
               shellQuoted(overridesFolder));
  return t;
}

std::string restoreBackupCommand(std::string_view backupPath, std::string_view installedPath,
                                 bool remount) {
  const std::string file = shellQuoted(installedPath);
  std::string t = remount ? kRemount : "";
  t += "umask 022";
  t += kAnd + ("mkdir -p " + shellQuoted(folderOf(installedPath)));
  t += kAnd + ("cp " + shellQuoted(backupPath) + " " + file);
  t += kAnd + ("chown root:wheel " + file);
  t += kAnd + ("chmod 644 " + file);
  return t;
}

std::string removeInstalledCommand(std::string_view installedPath, bool remount) {
  std::string t = remount ? kRemount : "";
  t += "rm -f " + shellQuoted(installedPath);
  t += kAnd + ("{ rmdir " + shellQuoted(folderOf(installedPath)) + " 2>/dev/null || true; }");
  return t;
}

}  // namespace crispen::override
