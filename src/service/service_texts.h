// The service's own texts: the headlines and bodies of actions that the
// engine does not run. (Chinese constants; say() gives the current language.)
#pragma once

namespace crispen::service {

inline constexpr const char* kReinstallTitle = "重新安装";
inline constexpr const char* kNothingToReinstall = "没有可重新安装的配置文件";
inline constexpr const char* kDrFailedBody = "打开 DisplayResolution 失败";
// The window's button under that failure.
inline constexpr const char* kDrRetryButton = "请重试";

}  // namespace crispen::service
