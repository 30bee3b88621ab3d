#include "app/view_controller.h"
#include "texts/alert_texts.h"
#include "texts/say.h"

namespace crispen::app {
namespace {

// Written every time: the action does not trust the last probe.
inline constexpr const char* kDisplayResolutionSource =
    "do shell script \"defaults write /Library/Preferences/com.apple.windowserver.plist "
    "DisplayResolutionEnabled -bool true\" with administrator privileges";
inline constexpr const char* kDrFailedBody = "打开 DisplayResolution 失败";
inline constexpr const char* kDrRetryButton = "请重试";

}  // namespace

void ViewController::openDrAct() {
  if (executeAppleScript(kDisplayResolutionSource)) {
    // The probe repaints every indicator from the preference as it now is.
    checkOSinfo();
  } else {
    messageBox(say(texts::kErrorTitle), say(kDrFailedBody), say(kDrRetryButton));
  }
}

}  // namespace crispen::app
