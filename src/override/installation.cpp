#include "installation.h"

#include <iostream>
#include <optional>

#include "override_file.h"
#include "override_texts.h"
#include "text.h"
#include "view_controller.h"

namespace crispen {
namespace install {

std::string copySource(std::string_view vendorFolder, std::string_view overridesDirectory) {
  return std::string(kCopyPrefix) + std::string(vendorFolder) + " " +
         std::string(overridesDirectory) + kSuffix;
}

std::string copySource1015(std::string_view vendorFolder, std::string_view overridesDirectory) {
  return std::string(kCopyPrefix1015) + std::string(vendorFolder) + " " +
         std::string(overridesDirectory) + kSuffix;
}

bool needsRemount(std::string_view osVersion) { return firstCodePoints(osVersion, 5) == "10.15"; }

std::string installedFilePath(std::string_view overridesDirectory, std::uint32_t vendor,
                              std::uint32_t product) {
  return overrides::productFilePath(overrides::vendorFolderPath(overridesDirectory, vendor),
                                    product);
}

}  // namespace install

void ViewController::installOverride() {
  AppState& s = state_;
  appendLog(override_texts::kInstalling);

  s.scriptCode = install::copySource(s.mkDirPath, s.filePath);
  std::cout << s.scriptCode << '\n' << std::flush;
  if (install::needsRemount(s.osVersion)) {
    s.scriptCode = install::copySource1015(s.mkDirPath, s.filePath);
  }
  // The runner's answer is not trusted either way: what counts is the file.
  (void)executeAppleScript(s.scriptCode);

  // A file left by an earlier run must not pass for this run's copy, so the
  // installed file has to hold exactly what this run wrote.
  const std::optional<std::uint32_t> vendor = overrides::displayId(s.DisplayVendorID);
  const std::optional<std::uint32_t> product = overrides::displayId(s.DisplayProductID);
  const bool installed =
      vendor && product &&
      overrides::fileHolds(install::installedFilePath(s.filePath, *vendor, *product),
                           s.tmpFileContent);
  if (installed) {
    appendLog(override_texts::kInstalled);
    s.scernList.clear();
  } else {
    messageBox(override_texts::kInstallFailedTitle, override_texts::kInstallFailedBody,
               override_texts::kOkButton);
  }
}

}  // namespace crispen
