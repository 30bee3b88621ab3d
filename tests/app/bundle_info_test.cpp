// The Info.plist the build writes for the Mac bundle: a property list macOS
// can read, naming the program the bundle holds and claiming no older macOS
// than the one the build targets.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plist_walk.h"
#include "support/core_support.h"

namespace crispen {
namespace {

std::string stringAt(plist_t dict, const char* key) {
  const plist_t node = plist_dict_get_item(dict, key);
  if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return "<none>";
  char* value = nullptr;
  plist_get_string_val(node, &value);
  std::string out = value ? value : "";
  std::free(value);
  return out;
}

TEST(BundleInfo, DescribesTheBundleForTheDeploymentTarget) {
  const macsim::PlistPtr info = macsim::parsePlist(testkit::readFile(CRISPEN_INFO_PLIST));
  ASSERT_NE(info, nullptr);
  const plist_t dict = info.get();
  EXPECT_EQ(stringAt(dict, "CFBundleExecutable"), "Crispen");
  EXPECT_EQ(stringAt(dict, "CFBundleIdentifier"), "app.crispen.Crispen");
  EXPECT_EQ(stringAt(dict, "CFBundleName"), "Crispen");
  EXPECT_EQ(stringAt(dict, "CFBundleDisplayName"), "Crispen");
  EXPECT_EQ(stringAt(dict, "CFBundlePackageType"), "APPL");
  EXPECT_EQ(stringAt(dict, "CFBundleShortVersionString"), CRISPEN_VERSION);
  EXPECT_EQ(stringAt(dict, "LSApplicationCategoryType"), "public.app-category.utilities");
  EXPECT_EQ(stringAt(dict, "LSMinimumSystemVersion"), CRISPEN_MINIMUM_MACOS);
  EXPECT_NE(stringAt(dict, "NSHumanReadableCopyright").find("Crispen"), std::string::npos);
  // The languages macOS offers in the per-app language setting; English
  // where none of the user's languages is one of them, as the program does.
  EXPECT_EQ(stringAt(dict, "CFBundleDevelopmentRegion"), "en");
  const plist_t localizations = plist_dict_get_item(dict, "CFBundleLocalizations");
  ASSERT_NE(localizations, nullptr);
  ASSERT_EQ(plist_get_node_type(localizations), PLIST_ARRAY);
  std::vector<std::string> languages;
  for (uint32_t i = 0; i < plist_array_get_size(localizations); ++i) {
    char* value = nullptr;
    plist_get_string_val(plist_array_get_item(localizations, i), &value);
    languages.emplace_back(value ? value : "");
    std::free(value);
  }
  EXPECT_EQ(languages, (std::vector<std::string>{"zh-Hans", "en"}));
  const plist_t highResolution = plist_dict_get_item(dict, "NSHighResolutionCapable");
  ASSERT_NE(highResolution, nullptr);
  uint8_t on = 0;
  plist_get_bool_val(highResolution, &on);
  EXPECT_TRUE(on);
}

TEST(BundleInfo, NoQt6WindowClaimsAMacOlderThanQtRunsOn) {
  // Qt 6 runs on macOS 10.14 at the oldest (6.2 to 6.4); 10.13 cannot be met.
  const std::string minimum = CRISPEN_MINIMUM_MACOS;
  const int major = std::stoi(minimum);
  const int minor =
      minimum.find('.') == std::string::npos ? 0 : std::stoi(minimum.substr(minimum.find('.') + 1));
  EXPECT_TRUE(major > 10 || (major == 10 && minor >= 14)) << minimum;
}

}  // namespace
}  // namespace crispen
