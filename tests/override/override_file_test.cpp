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

TEST(DisplayId, AcceptsOneRunOfDigitsThatFitsIn32Bits) {
  const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases = {
      {"1552", 1552u},
      {"0", 0u},
      {"0001552", 1552u},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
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

TEST(AtomicWrite, ReplacesTheTargetAndLeavesNothingElse) {
  ScratchFolder dir;
  const std::string target = dir.path() + "/DisplayProductID-a0";
  ASSERT_TRUE(override::writeFileAtomically(target, "first"));
  ASSERT_TRUE(override::writeFileAtomically(target, "second ✌️"));
  EXPECT_EQ(readFile(target), "second ✌️");
  // The copy keeps the mode; the installed file must be readable by all.
  EXPECT_EQ(modeOf(target), 0644);
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"DisplayProductID-a0"});
}

TEST(AtomicWrite, FailsWithoutTouchingTheTarget) {
  ScratchFolder dir;
  EXPECT_FALSE(override::writeFileAtomically(dir.path() + "/missing/file", "x"));

  const std::string target = dir.path() + "/file";
  writeFile(target, "old");
  {
    FileSizeLimit limit(16);
    EXPECT_FALSE(override::writeFileAtomically(target, std::string(4096, 'x')));
  }
  EXPECT_EQ(readFile(target), "old");
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"file"});
}

TEST(OverrideFolders, PrivateFolderIsFreshAndOwnerOnly) {
  const auto a = override::makePrivateFolder();
  const auto b = override::makePrivateFolder();
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  for (const auto& p : {*a, *b}) {
    EXPECT_TRUE(std::regex_match(p, std::regex("/tmp/crispen-[A-Za-z0-9]{6}"))) << p;
    EXPECT_EQ(modeOf(p), 0700);
    EXPECT_TRUE(entriesOf(p).empty());
    std::filesystem::remove_all(p);
  }
}

TEST(OverrideFolders, VendorFolderIsReadableByAllWhateverTheUmask) {
  ScratchFolder dir;
  const mode_t old = ::umask(077);
  const bool made = override::makeVendorFolder(dir.path() + "/DisplayVendorID-610");
  const bool again = override::makeVendorFolder(dir.path() + "/DisplayVendorID-610");
  ::umask(old);
  EXPECT_TRUE(made);
  EXPECT_FALSE(again);
  EXPECT_EQ(modeOf(dir.path() + "/DisplayVendorID-610"), 0755);
}

TEST(OverrideFolders, FileHoldsOnlyForARegularFileWithThatContent) {
  ScratchFolder dir;
  writeFile(dir.path() + "/f", "content");
  EXPECT_TRUE(override::fileHolds(dir.path() + "/f", "content"));
  EXPECT_FALSE(override::fileHolds(dir.path() + "/f", "content\n"));
  EXPECT_FALSE(override::fileHolds(dir.path() + "/missing", ""));
  EXPECT_FALSE(override::fileHolds(dir.path(), ""));
}

}  // namespace
}  // namespace crispen::testkit
