#include <gtest/gtest.h>

#include "support/doubles.h"

namespace crispen::testkit {
namespace {

const std::string kSource =
    "do shell script \"defaults write /Library/Preferences/com.apple.windowserver.plist "
    "DisplayResolutionEnabled -bool true\" with administrator privileges";

const std::string kListing =
    "+-o Root  <class IORegistryEntry>\n"
    "    | |   \"DisplayProductID\" = 49414\n"
    "    | |   \"DisplayVendorID\" = 1552\n"
    "    | |   \"IODisplayEDID\" = <00ffffffffffff00>\n";

class DrSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.shell.answerProbe(kListing, "mac\n", "10.15.7\n", "19H2\n",
                        "System Integrity Protection status: disabled.\n", "1\n");
    h.controller.osInfo.setStringValue("1920x1080\n");
  }
  Harness h;
};

TEST_F(DrSwitchTest, SuccessRepaintsTheStatusAndSaysNothingElse) {
  h.scripts.answer = true;
  h.controller.openDrAct();
  ASSERT_EQ(h.scripts.sources, std::vector<std::string>{kSource});
  EXPECT_EQ(h.scripts.sources[0].size(), 148u);
  EXPECT_TRUE(h.alerts.alerts.empty());
  EXPECT_TRUE(h.state.dreOpen);
  EXPECT_EQ(h.text("drStatusLab"), "已开启");
  EXPECT_EQ(h.imageOf("drImgBtn"), "green");
  EXPECT_TRUE(h.hidden("openDrBtn"));
  EXPECT_EQ(h.text("osInfo"), "1920x1080\n");
}

TEST_F(DrSwitchTest, WritesThePreferenceEvenWhenAlreadyOn) {
  h.scripts.answer = true;
  h.state.dreOpen = true;
  h.controller.openDrAct();
  h.controller.openDrAct();
  EXPECT_EQ(h.scripts.sources, (std::vector<std::string>{kSource, kSource}));
}

TEST_F(DrSwitchTest, FailureAlertsAndLeavesTheStatusAlone) {
  h.scripts.answer = false;
  h.controller.openDrAct();
  EXPECT_EQ(h.alerts.alerts,
            (std::vector<Alert>{{"错误提示", "打开 DisplayResolution 失败", "请重试"}}));
  EXPECT_TRUE(h.shell.calls.empty());  // the probe did not run
  EXPECT_FALSE(h.state.dreOpen);
  EXPECT_FALSE(h.hidden("openDrBtn"));
  EXPECT_EQ(h.scripts.sources, std::vector<std::string>{kSource});
  EXPECT_EQ(h.text("osInfo"), "1920x1080\n");
}

}  // namespace
}  // namespace crispen::testkit
