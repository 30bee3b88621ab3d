#include "override/installation.h"

#include <gtest/gtest.h>

#include "support/core_support.h"

namespace crispen::testkit {
namespace {

const char* const kVendorFolder = "/tmp/crispen-Ab12Cd/DisplayVendorID-610";
const char* const kOverrides = "/System/Library/Displays/Contents/Resources/Overrides";

TEST(InstallSource, NormalSourceCopiesTheVendorFolder) {
  EXPECT_EQ(override::copySource(kVendorFolder, kOverrides),
            "do shell script \"sudo cp -rf /tmp/crispen-Ab12Cd/DisplayVendorID-610 "
            "/System/Library/Displays/Contents/Resources/Overrides\" with administrator "
            "privileges");
  EXPECT_EQ(std::string(override::kCopyPrefix).size(), 29u);
  EXPECT_EQ(std::string(override::kSuffix).size(), 31u);
}

TEST(InstallSource, TenFifteenRemountsBeforeCopying) {
  EXPECT_EQ(override::copySource1015(kVendorFolder, kOverrides),
            "do shell script \"sudo mount -uw / ; sudo cp -rf "
            "/tmp/crispen-Ab12Cd/DisplayVendorID-610 "
            "/System/Library/Displays/Contents/Resources/Overrides\" with administrator "
            "privileges");
}

TEST(InstallSource, RemountIsAPrefixTestOnTheVersion) {
  for (const char* v : {"10.15", "10.15.7", "10.15.4\n"})
    EXPECT_TRUE(override::needsRemount(v)) << v;
  for (const char* v : {"10.14.6", "10.1", "11.6", "", " 10.15", "1.15"}) {
    EXPECT_FALSE(override::needsRemount(v)) << v;
  }
}

TEST(InstallSource, InstalledPathUsesTheHexTexts) {
  EXPECT_EQ(override::installedFilePath(kOverrides, 1552, 160),
            "/System/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-610/"
            "DisplayProductID-a0");
}

}  // namespace
}  // namespace crispen::testkit
