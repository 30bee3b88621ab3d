#include "override_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "doubles.h"
#include "override_support.h"

namespace crispen::testing {
namespace {

using overrides::displayId;
using overrides::displayIdProblem;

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
  EXPECT_EQ(overrides::hexText(1552), "610");
  EXPECT_EQ(overrides::hexText(160), "a0");
  EXPECT_EQ(overrides::hexText(16), "10");
  EXPECT_EQ(overrides::hexText(0), "0");
  EXPECT_EQ(overrides::hexText(4294967295u), "ffffffff");
  EXPECT_EQ(overrides::vendorFolderPath("/tmp/crispen-abc123", 1552),
            "/tmp/crispen-abc123/DisplayVendorID-610");
  EXPECT_EQ(overrides::productFilePath("/tmp/crispen-abc123/DisplayVendorID-610", 160),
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
  EXPECT_EQ(overrides::fileText("160", "1552", "AP///////wAGEAbB\n",
                                {kElement1920, kElement2560, kElement1280}),
            expected);
  EXPECT_EQ(std::string(overrides::kDoctype).size(), 103u);
}

TEST(OverrideFileText, EmptyEdidAndEmptyListLeaveTheTagsAdjacent) {
  const std::string text = overrides::fileText("0", "0", "", {});
  EXPECT_NE(text.find("     <data>\n     </data>\n"), std::string::npos);
  EXPECT_NE(text.find("     <array>\n     </array>\n"), std::string::npos);
}

TEST(AtomicWrite, ReplacesTheTargetAndLeavesNothingElse) {
  ScratchFolder dir;
  const std::string target = dir.path() + "/DisplayProductID-a0";
  ASSERT_TRUE(overrides::writeFileAtomically(target, "first"));
  ASSERT_TRUE(overrides::writeFileAtomically(target, "second ✌️"));
  EXPECT_EQ(readFile(target), "second ✌️");
  // The copy keeps the mode; the installed file must be readable by all.
  EXPECT_EQ(modeOf(target), 0644);
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"DisplayProductID-a0"});
}

TEST(AtomicWrite, FailsWithoutTouchingTheTarget) {
  ScratchFolder dir;
  EXPECT_FALSE(overrides::writeFileAtomically(dir.path() + "/missing/file", "x"));

  const std::string target = dir.path() + "/file";
  writeFile(target, "old");
  {
    FileSizeLimit limit(16);
    EXPECT_FALSE(overrides::writeFileAtomically(target, std::string(4096, 'x')));
  }
  EXPECT_EQ(readFile(target), "old");
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"file"});
}

TEST(OverrideFolders, PrivateFolderIsFreshAndOwnerOnly) {
  const auto a = overrides::makePrivateFolder();
  const auto b = overrides::makePrivateFolder();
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
  const bool made = overrides::makeVendorFolder(dir.path() + "/DisplayVendorID-610");
  const bool again = overrides::makeVendorFolder(dir.path() + "/DisplayVendorID-610");
  ::umask(old);
  EXPECT_TRUE(made);
  EXPECT_FALSE(again);
  EXPECT_EQ(modeOf(dir.path() + "/DisplayVendorID-610"), 0755);
}

TEST(OverrideFolders, FileHoldsOnlyForARegularFileWithThatContent) {
  ScratchFolder dir;
  writeFile(dir.path() + "/f", "content");
  EXPECT_TRUE(overrides::fileHolds(dir.path() + "/f", "content"));
  EXPECT_FALSE(overrides::fileHolds(dir.path() + "/f", "content\n"));
  EXPECT_FALSE(overrides::fileHolds(dir.path() + "/missing", ""));
  EXPECT_FALSE(overrides::fileHolds(dir.path(), ""));
}

class WriteOverrideFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.shell.fallback = &posix;
    h.state.DisplayVendorID = "1552";
    h.state.DisplayProductID = "160";
    h.state.scernList = {"1920x1080", "2560x1440", "1280x800"};
  }
  void TearDown() override {
    for (const auto& p : made) removeRunFolder(p);
  }
  bool write(const std::string& edid) {
    const bool ok = h.controller.writeOverrideFile(edid);
    if (!h.state.mkDirPath.empty()) made.push_back(h.state.mkDirPath);
    return ok;
  }
  PosixShell posix;
  Harness h;
  std::vector<std::string> made;
};

TEST_F(WriteOverrideFileTest, WritesTheOneFileIntoAFreshPrivateVendorFolder) {
  h.controller.osInfo.setStringValue("before");
  ASSERT_TRUE(write("AP///////wAGEAbB\n"));

  const AppState& s = h.state;
  EXPECT_TRUE(
      std::regex_match(s.mkDirPath, std::regex("/tmp/crispen-[A-Za-z0-9]{6}/DisplayVendorID-610")))
      << s.mkDirPath;
  EXPECT_EQ(s.mkFilePath, s.mkDirPath + "/DisplayProductID-a0");
  const std::string parent = std::filesystem::path(s.mkDirPath).parent_path();
  EXPECT_EQ(modeOf(parent), 0700);
  EXPECT_EQ(entriesOf(parent), std::vector<std::string>{"DisplayVendorID-610"});
  EXPECT_EQ(modeOf(s.mkDirPath), 0755);
  EXPECT_EQ(entriesOf(s.mkDirPath), std::vector<std::string>{"DisplayProductID-a0"});
  EXPECT_EQ(modeOf(s.mkFilePath), 0644);

  EXPECT_EQ(s.tmpFileContent, overrides::fileText("160", "1552", "AP///////wAGEAbB\n",
                                                  {kElement1920, kElement2560, kElement1280}));
  EXPECT_EQ(readFile(s.mkFilePath), s.tmpFileContent);
  EXPECT_EQ(h.text("osInfo"), "before ✌️ \n正在写入配置文件...");
  EXPECT_TRUE(h.alerts.alerts.empty());
  // The folder is made directly: no mkdir or rm runs in a shell.
  for (const auto& call : h.shell.calls) EXPECT_EQ(call.rfind("printf '%08x %08x' ", 0), 0u);
}

TEST_F(WriteOverrideFileTest, EveryRunGetsItsOwnFolder) {
  ASSERT_TRUE(write("AAAA\n"));
  const std::string first = h.state.mkFilePath;
  const std::string firstText = readFile(first);
  h.state.scernList = {"1x1"};
  ASSERT_TRUE(write("BBBB\n"));
  EXPECT_NE(h.state.mkFilePath, first);
  EXPECT_EQ(readFile(first), firstText);
  EXPECT_EQ(entriesOf(h.state.mkDirPath), std::vector<std::string>{"DisplayProductID-a0"});
}

TEST_F(WriteOverrideFileTest, UnreadableIdsMakeNoFolder) {
  h.state.DisplayVendorID = "1552\n4268";
  EXPECT_FALSE(write("AAAA\n"));
  EXPECT_EQ(h.state.mkDirPath, "");
  EXPECT_EQ(h.alerts.alerts, (std::vector<Alert>{{"错误提示", kSeveral, "好的"}}));
}

TEST_F(WriteOverrideFileTest, AnIncompleteWriteIsReported) {
  bool ok;
  {
    FileSizeLimit limit(64);
    ok = write("AAAA\n");
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(h.alerts.alerts,
            (std::vector<Alert>{{"错误提示", "写入配置文件失败，请重试", "好的"}}));
  EXPECT_TRUE(entriesOf(h.state.mkDirPath).empty());
}

}  // namespace
}  // namespace crispen::testing
