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

// The line after the restart where the window switches the mode itself
// (service/guidance.h): the override was read and its HiDPI modes are
// offered, the picker below switches to one; or it was installed in this
// run and the system reads it at the next start.
inline constexpr texts::Message kModesReady{
    "HiDPI 模式已可用：在下方列表中选择，再点击“使用此模式”。",
    "HiDPI modes are available: choose one in the list below, then click \"Use This Mode\"."};
inline constexpr texts::Message kRestartFirst{
    "重启后生效：配置文件已安装，重启电脑后在这里选择 HiDPI 模式。",
    "Takes effect after a restart: the override file is installed; after restarting, choose a "
    "HiDPI mode here."};

// The mode switch (service/mode_switch.h).
inline constexpr texts::Message kModeSwitchFailedTitle{"切换显示模式失败",
                                                       "Could Not Switch the Display Mode"};
inline constexpr texts::Message kNoWindowServer{
    "这台 Mac 的窗口服务器不可用，无法切换显示模式",
    "This Mac's window server is not available: the display mode cannot be switched"};
inline constexpr texts::Message kWindowServerUnreadable{"读取不到显示器的显示模式",
                                                        "Could not read the displays' modes"};
inline constexpr texts::Message kDisplayNotOnline{"这台显示器现在没有连接",
                                                  "This display is not connected now"};
inline constexpr texts::Message kNoModeOfSize{
    "这台显示器没有这个尺寸的模式：看起来像 {size}",
    "This display has no mode of that size: looks like {size}"};
inline constexpr texts::Message kNoModeWithId{"这台显示器没有这个 ID 的模式：{id}",
                                              "This display has no mode with that ID: {id}"};
inline constexpr texts::Message kNoModeAsked{"这台显示器没有这个 ID 的模式：",
                                             "This display has no mode with that ID"};
inline constexpr texts::Message kModeNoLongerOffered{"这台显示器已不再提供这个模式",
                                                     "This display no longer offers that mode"};
// The window server's own words, after ours.
inline constexpr texts::Message kWindowServerSaid{"窗口服务器：{message}",
                                                  "The window server said: {message}"};

}  // namespace crispen::service
