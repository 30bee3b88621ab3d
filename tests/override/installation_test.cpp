#include "installation.h"

#include <gtest/gtest.h>

namespace crispen::testing {
namespace {

const char* const kVendorFolder = "/tmp/crispen-Ab12Cd/DisplayVendorID-610";
const char* const kOverrides = "/System/Library/Displays/Contents/Resources/Overrides";

TEST(InstallSource, NormalSourceCopiesTheVendorFolder) {
  EXPECT_EQ(install::copySource(kVendorFolder, kOverrides),
            "do shell script \"sudo cp -rf /tmp/crispen-Ab12Cd/DisplayVendorID-610 "
            "/System/Library/Displays/Contents/Resources/Overrides\" with administrator "
            "privileges");
  EXPECT_EQ(std::string(install::kCopyPrefix).size(), 29u);
  EXPECT_EQ(std::string(install::kSuffix).size(), 31u);
}

TEST(InstallSource, TenFifteenRemountsBeforeCopying) {
  EXPECT_EQ(install::copySource1015(kVendorFolder, kOverrides),
            "do shell script \"sudo mount -uw / ; sudo cp -rf "
            "/tmp/crispen-Ab12Cd/DisplayVendorID-610 "
            "/System/Library/Displays/Contents/Resources/Overrides\" with administrator "
            "privileges");
}

TEST(InstallSource, RemountIsAPrefixTestOnTheVersion) {
  for (const char* v : {"10.15", "10.15.7", "10.15.4\n"})
    EXPECT_TRUE(install::needsRemount(v)) << v;
  for (const char* v : {"10.14.6", "10.1", "11.6", "", " 10.15", "1.15"}) {
    EXPECT_FALSE(install::needsRemount(v)) << v;
  }
}

TEST(InstallSource, InstalledPathUsesTheHexTexts) {
  EXPECT_EQ(install::installedFilePath(kOverrides, 1552, 160),
            "/System/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-610/"
            "DisplayProductID-a0");
}

}  // namespace
}  // namespace crispen::testing
