#include "override/override_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "support/core_support.h"

namespace crispen::testkit {
namespace {

using override::displayId;
using override::displayIdProblem;

const char* const kSeveral = "检测到多个显示器，请只保留需要开启HiDPI的显示器后重试";
const char* const kUnreadable = "未能读取显示器信息，请检查显示器连接后重试";

const std::string kElement1920 =
    "         <data>\n         AAAHgAAABDgAAAABACAAAA==\n         </data>\n";
const std::string kElement2560 =
    "         <data>\n         AAAKAAAABaAAAAABACAAAA==\n         </data>\n";
const std::string kElement1280 =
    "         <data>\n         AAAFAAAAAyAAAAABACAAAA==\n         </data>\n";

TEST(DisplayId, AcceptsOneRunOfDigitsThatFitsIn16Bits) {
  const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases = {
      {"1552", 1552u},
      {"0", 0u},
      {"0001552", 1552u},
      {"65535", 65535u},
      // An override name holds 16 bits: 70000 would name DisplayVendorID-11170.
      {"65536", std::nullopt},
      {"70000", std::nullopt},
      {"4294967295", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"1552\n4268", std::nullopt},
      {" 1552", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {"0x610", std::nullopt},
      {"１５５２", std::nullopt},  // fullwidth digits
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(displayId(text), expected) << "[" << text << "]";
  }
}

TEST(DisplayId, ProblemNamesSeveralDisplaysOnlyWhenALineBreakShows) {
  EXPECT_EQ(displayIdProblem("1552", "160"), std::nullopt);
  EXPECT_EQ(displayIdProblem("1552\n4268", "160\n16456"), kSeveral);
  EXPECT_EQ(displayIdProblem("1552", "160\r\n16456"), kSeveral);
  EXPECT_EQ(displayIdProblem("", ""), kUnreadable);
  EXPECT_EQ(displayIdProblem("1552", "abc"), kUnreadable);
  EXPECT_EQ(displayIdProblem("4294967296", "160"), kUnreadable);
}

TEST(OverridePaths, LowercaseHexWithoutPrefixOrLeadingZeros) {
  EXPECT_EQ(override::hexText(1552), "610");
  EXPECT_EQ(override::hexText(160), "a0");
  EXPECT_EQ(override::hexText(16), "10");
  EXPECT_EQ(override::hexText(0), "0");
  EXPECT_EQ(override::hexText(4294967295u), "ffffffff");
  EXPECT_EQ(override::vendorFolderPath("/tmp/crispen-abc123", 1552),
            "/tmp/crispen-abc123/DisplayVendorID-610");
  EXPECT_EQ(override::productFilePath("/tmp/crispen-abc123/DisplayVendorID-610", 160),
            "/tmp/crispen-abc123/DisplayVendorID-610/DisplayProductID-a0");
}

TEST(OverrideFileText, IsThePropertyListByteForByte) {
  const std::string expected = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
     <key>DisplayProductID</key>
     <integer>160</integer>
     <key>DisplayVendorID</key>
     <integer>1552</integer>
     <key>IODisplayEDID</key>
     <data>
AP///////wAGEAbB
     </data>
     <key>scale-resolutions</key>
     <array>
         <data>
         AAAHgAAABDgAAAABACAAAA==
         </data>
         <data>
         AAAKAAAABaAAAAABACAAAA==
         </data>
         <data>
         AAAFAAAAAyAAAAABACAAAA==
         </data>
     </array>
</dict>
</plist>
)";
  EXPECT_EQ(override::fileText("160", "1552", "AP///////wAGEAbB\n",
                               {kElement1920, kElement2560, kElement1280}),
            expected);
  EXPECT_EQ(std::string(override::kDoctype).size(), 103u);
}

TEST(OverrideFileText, EmptyEdidAndEmptyListLeaveTheTagsAdjacent) {
  const std::string text = override::fileText("0", "0", "", {});
  EXPECT_NE(text.find("     <data>\n     </data>\n"), std::string::npos);
  EXPECT_NE(text.find("     <array>\n     </array>\n"), std::string::npos);
}

}  // namespace
}  // namespace crispen::testkit
