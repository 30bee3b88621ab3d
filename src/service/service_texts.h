// The service's own texts: the headlines and bodies of actions that the
// engine does not run. (Chinese constants; say() gives the current language.)
#pragma once

#include "texts/message.h"

namespace crispen::service {

inline constexpr texts::Message kReinstallTitle{"重新安装", "Reinstall"};
inline constexpr texts::Message kNothingToReinstall{"没有可重新安装的配置文件",
                                                    "There is no override file to reinstall"};
inline constexpr texts::Message kDrFailedBody{"打开 DisplayResolution 失败",
                                              "Could not turn on DisplayResolution"};
// The window's button under that failure.
inline constexpr texts::Message kDrRetryButton{"请重试", "Try Again"};

// The mode switch (service/mode_switch.h); the size ("1920×1080") or the
// ID follows the last two.
inline constexpr const char* kModeSwitchTitle = "切换显示模式";
inline constexpr const char* kModeSwitchFailedTitle = "切换显示模式失败";
inline constexpr const char* kNoWindowServer = "这台 Mac 的窗口服务器不可用，无法切换显示模式";
inline constexpr const char* kWindowServerUnreadable = "读取不到显示器的显示模式";
inline constexpr const char* kDisplayNotOnline = "这台显示器现在没有连接";
inline constexpr const char* kNoModeOfSize = "这台显示器没有这个尺寸的模式：看起来像 ";
inline constexpr const char* kNoModeWithId = "这台显示器没有这个 ID 的模式：";
inline constexpr const char* kModeNoLongerOffered = "这台显示器已不再提供这个模式";
// Before the window server's own words.
inline constexpr const char* kWindowServerSaid = "窗口服务器：";

}  // namespace crispen::service
