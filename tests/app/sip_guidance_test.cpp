#include <gtest/gtest.h>

#include "support/doubles.h"

namespace crispen::testkit {
namespace {

const std::string kSteps =
    "重启电脑进恢复模式(或者启动时按commond+R键进) \n\n 打开终端 输入 sudo csrutil disable \n\n "
    "输入管理员密码(密码不可见)后回车\n\n 看到 System Integrity Protection status: disabled "
    "表示关闭SIP成功";

TEST(SipGuidance, ShowsTheManualStepsWhateverTheState) {
  EXPECT_EQ(kSteps.size(), 233u);
  for (bool sipOff : {false, true}) {
    Harness h;
    h.state.sipStat = sipOff;
    h.controller.sipOpenAct();
    EXPECT_EQ(h.alerts.alerts, (std::vector<Alert>{{"关闭方法", kSteps, "好的"}}));
    EXPECT_TRUE(h.shell.calls.empty());
    EXPECT_TRUE(h.scripts.sources.empty());
    EXPECT_EQ(h.state.sipStat, sipOff);
  }
}

TEST(SipGuidance, BodyKeepsItsFourParagraphs) {
  Harness h;
  h.controller.sipOpenAct();
  const std::string& body = h.alerts.alerts.at(0).messageText;
  std::size_t paragraphs = 1;
  for (std::size_t at = body.find("\n\n"); at != std::string::npos;
       at = body.find("\n\n", at + 2)) {
    ++paragraphs;
  }
  EXPECT_EQ(paragraphs, 4u);
  EXPECT_EQ(body.size(), 233u);
}

}  // namespace
}  // namespace crispen::testkit
