#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <stdexcept>

#include "override/override_file.h"
#include "support/core_support.h"
#include "support/doubles.h"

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
    const auto ids = override::displayIds(h.state.DisplayVendorID, h.state.DisplayProductID);
    if (!ids) throw std::logic_error("unreadable IDs reach no write");
    const bool ok = h.controller.writeOverrideFile(*ids, h.controller.currentPlan(), edid);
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

  EXPECT_EQ(s.tmpFileContent, override::fileText("160", "1552", "AP///////wAGEAbB\n",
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

// The IDs are read once, when the button is pressed; unreadable ones stop the
// press before any folder is made.
TEST_F(WriteOverrideFileTest, UnreadableIdsMakeNoFolder) {
  h.state.DisplayVendorID = "1552\n4268";
  h.state.sipStat = true;
  h.state.dreOpen = true;
  h.controller.openHidpiAct();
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
}  // namespace crispen::testkit
