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

}  // namespace crispen::service
