// Installing the override: one privileged AppleScript `do shell script`
// that copies the private vendor folder into the overrides directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace crispen::override {

inline constexpr const char* kCopyPrefix = "do shell script \"sudo cp -rf ";
// The root volume is read-only on 10.15: remount it, and only then copy.
inline constexpr const char* kCopyPrefix1015 = "do shell script \"sudo mount -uw / ; sudo cp -rf ";
inline constexpr const char* kSuffix = "\" with administrator privileges";

// The source that copies `vendorFolder` into `overridesDirectory`.
std::string copySource(std::string_view vendorFolder, std::string_view overridesDirectory);
// The same for macOS 10.15.
std::string copySource1015(std::string_view vendorFolder, std::string_view overridesDirectory);

// True when the first five characters of the version text are "10.15".
bool needsRemount(std::string_view osVersion);

// "<overrides>/DisplayVendorID-<vendor hex>/DisplayProductID-<product hex>".
std::string installedFilePath(std::string_view overridesDirectory, std::uint32_t vendor,
                              std::uint32_t product);

}  // namespace crispen::override
