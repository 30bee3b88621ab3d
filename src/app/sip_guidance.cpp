#include "app/view_controller.h"
#include "texts/alert_texts.h"
#include "texts/say.h"

namespace crispen::app {
namespace {

// The program cannot turn SIP off itself; these are the manual steps.
inline constexpr texts::Message kSipGuidanceTitle{"关闭方法", "How to Turn Off SIP"};
inline constexpr texts::Message kSipGuidanceBody{
    "重启电脑进恢复模式(或者启动时按commond+R键进) \n\n 打开终端 输入 sudo csrutil disable \n\n "
    "输入管理员密码(密码不可见)后回车\n\n 看到 System Integrity Protection status: disabled "
    "表示关闭SIP成功",
    "Restart your Mac in Recovery mode (hold Command-R while it starts up) \n\n Open Terminal "
    "and enter sudo csrutil disable \n\n Enter your administrator password (it is not shown) "
    "and press Return\n\n When you see System Integrity Protection status: disabled, SIP is "
    "off"};

}  // namespace

void ViewController::sipOpenAct() {
  messageBox(say(kSipGuidanceTitle), say(kSipGuidanceBody), say(texts::kOkButton));
}

}  // namespace crispen::app
