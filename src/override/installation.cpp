#include "override/installation.h"

#include <optional>

#include "exec/text.h"
#include "override/override_file.h"
#include "override/override_texts.h"

namespace crispen::override {

std::string copySource(std::string_view vendorFolder, std::string_view overridesDirectory) {
  return std::string(kCopyPrefix) + std::string(vendorFolder) + " " +
         std::string(overridesDirectory) + kSuffix;
}

std::string copySource1015(std::string_view vendorFolder, std::string_view overridesDirectory) {
  return std::string(kCopyPrefix1015) + std::string(vendorFolder) + " " +
         std::string(overridesDirectory) + kSuffix;
}

bool needsRemount(std::string_view osVersion) {
  return exec::firstCodePoints(osVersion, 5) == "10.15";
}

std::string installedFilePath(std::string_view overridesDirectory, std::uint32_t vendor,
                              std::uint32_t product) {
  return productFilePath(vendorFolderPath(overridesDirectory, vendor), product);
}

}  // namespace crispen::override
