// Every text of the line under the display picker that says what became of
// the install after the restart, byte for byte: one sentence per state and
// remedy, or per state and settings app (override/install_status.h picks
// it); the heads and tails alone are what the window's tests look for. "×" is U+00D7; the menu
// names are the ones the system's own Chinese settings show.
#pragma once

#include "texts/message.h"

namespace crispen::override::status_texts {

// The file is there, the display does not run a HiDPI mode (or what it
// runs could not be read): followed by where the modes are chosen.
inline constexpr texts::Message kNotInUseHead{
    "配置文件已安装，但未在用 HiDPI：",
    "The override file is installed, but no HiDPI mode is in use: "};
inline constexpr texts::Message kModeUnknownHead{
    "配置文件已安装，未能读取当前的显示模式：",
    "The override file is installed; the current display mode could not be read: "};
// Before macOS 10.15, where the mode in use is not asked.
inline constexpr texts::Message kInstalledHead{"配置文件已安装：",
                                               "The override file is installed: "};
// macOS 13 and later.
inline constexpr texts::Message kWhereSettings{
    "在“系统设置”→“显示器”中点击“高级…”，打开“以列表形式显示分辨率”，"
    "再打开“显示所有分辨率”，选择 HiDPI 分辨率（刚安装的，先重启）。",
    "in System Settings > Displays, click Advanced…, turn on \"Show resolutions as list\" and "
    "\"Show all resolutions\", then choose a HiDPI resolution (restart first after an install)."};
// Before macOS 13.
inline constexpr texts::Message kWherePreferences{
    "在“系统偏好设置”→“显示器”中按住 Option 键点击“缩放”，选择 HiDPI "
    "分辨率（刚安装的，先重启）。",
    "in System Preferences > Displays, Option-click Scaled and choose a HiDPI resolution (restart "
    "first after an install)."};

// The recorded file is not there as installed.
inline constexpr texts::Message kMissingHead{
    "安装过的配置文件不见了（可能被系统更新或他人删除）：",
    "The installed override file is gone (a macOS update or someone else may have removed it): "};
inline constexpr texts::Message kChangedHead{
    "配置文件已被改动，不是安装时的那一份：",
    "The override file has been changed and is not the one installed: "};
inline constexpr texts::Message kDamagedHead{
    "配置文件已损坏，系统不会据此提供 HiDPI 分辨率：",
    "The override file is damaged, so macOS offers no HiDPI resolutions from it: "};
inline constexpr texts::Message kReinstallTail{
    "点击“重新安装”放回安装时的文件。", "click \"Reinstall\" to put back the file as installed."};
inline constexpr texts::Message kNoCopyTail{"请重新添加分辨率并开启 HiDPI。",
                                            "add the resolutions again and turn on HiDPI."};

// Something stands where the file goes that cannot be read: followed by its
// path.
inline constexpr texts::Message kUnreadableHead{"无法读取这台显示器的配置文件：",
                                                "Cannot read this display's override file: "};

// Nothing installed, and system_profiler gave no answer in time.
inline constexpr texts::Message kModesUnavailable{
    "未能读取当前的显示模式（system_profiler 没有及时回应）。",
    "Could not read the current display mode (system_profiler did not answer in time)."};

// The button that installs the recorded file again (its text and its
// accessible name).
inline constexpr texts::Message kReinstallButton{"重新安装", "Reinstall"};

// The whole lines.
inline constexpr texts::Message kUnreadable{"无法读取这台显示器的配置文件：{path}",
                                            "Cannot read this display's override file: {path}"};
inline constexpr texts::Message kInUse{"在用 HiDPI：看起来像 {size}",
                                       "HiDPI in use: looks like {size}"};
inline constexpr texts::Message kMissingReinstall{
    "安装过的配置文件不见了（可能被系统更新或他人删除）：点击“重新安装”放回安装时的文件。",
    "The installed override file is gone (a macOS update or someone else may have removed it): "
    "click \"Reinstall\" to put back the file as installed."};
inline constexpr texts::Message kMissingNoCopy{
    "安装过的配置文件不见了（可能被系统更新或他人删除）：请重新添加分辨率并开启 HiDPI。",
    "The installed override file is gone (a macOS update or someone else may have removed it): add "
    "the resolutions again and turn on HiDPI."};
inline constexpr texts::Message kChangedReinstall{
    "配置文件已被改动，不是安装时的那一份：点击“重新安装”放回安装时的文件。",
    "The override file has been changed and is not the one installed: click \"Reinstall\" to put "
    "back the file as installed."};
inline constexpr texts::Message kChangedNoCopy{
    "配置文件已被改动，不是安装时的那一份：请重新添加分辨率并开启 HiDPI。",
    "The override file has been changed and is not the one installed: add the resolutions again "
    "and turn on HiDPI."};
inline constexpr texts::Message kDamagedReinstall{
    "配置文件已损坏，系统不会据此提供 HiDPI 分辨率：点击“重新安装”放回安装时的文件。",
    "The override file is damaged, so macOS offers no HiDPI resolutions from it: click "
    "\"Reinstall\" to put back the file as installed."};
inline constexpr texts::Message kDamagedNoCopy{
    "配置文件已损坏，系统不会据此提供 HiDPI 分辨率：请重新添加分辨率并开启 HiDPI。",
    "The override file is damaged, so macOS offers no HiDPI resolutions from it: add the "
    "resolutions again and turn on HiDPI."};
inline constexpr texts::Message kNotInUseSettings{
    "配置文件已安装，但未在用 "
    "HiDPI：在“系统设置”→“显示器”中点击“高级…”，打开“以列表形式显示分辨率”，再打开“显示所有分辨率”"
    "，选择 HiDPI 分辨率（刚安装的，先重启）。",
    "The override file is installed, but no HiDPI mode is in use: in System Settings > Displays, "
    "click Advanced…, turn on \"Show resolutions as list\" and \"Show all resolutions\", then "
    "choose a HiDPI resolution (restart first after an install)."};
inline constexpr texts::Message kNotInUsePreferences{
    "配置文件已安装，但未在用 HiDPI：在“系统偏好设置”→“显示器”中按住 Option 键点击“缩放”，选择 "
    "HiDPI 分辨率（刚安装的，先重启）。",
    "The override file is installed, but no HiDPI mode is in use: in System Preferences > "
    "Displays, Option-click Scaled and choose a HiDPI resolution (restart first after an "
    "install)."};
inline constexpr texts::Message kInstalledSettings{
    "配置文件已安装：在“系统设置”→“显示器”中点击“高级…”，打开“以列表形式显示分辨率”，再打开“显示所"
    "有分辨率”，选择 HiDPI 分辨率（刚安装的，先重启）。",
    "The override file is installed: in System Settings > Displays, click Advanced…, turn on "
    "\"Show resolutions as list\" and \"Show all resolutions\", then choose a HiDPI resolution "
    "(restart first after an install)."};
inline constexpr texts::Message kInstalledPreferences{
    "配置文件已安装：在“系统偏好设置”→“显示器”中按住 Option 键点击“缩放”，选择 HiDPI "
    "分辨率（刚安装的，先重启）。",
    "The override file is installed: in System Preferences > Displays, Option-click Scaled and "
    "choose a HiDPI resolution (restart first after an install)."};
inline constexpr texts::Message kModeUnknownSettings{
    "配置文件已安装，未能读取当前的显示模式：在“系统设置”→“显示器”中点击“高级…”，打开“以列表形式显"
    "示分辨率”，再打开“显示所有分辨率”，选择 HiDPI 分辨率（刚安装的，先重启）。",
    "The override file is installed; the current display mode could not be read: in System "
    "Settings > Displays, click Advanced…, turn on \"Show resolutions as list\" and \"Show all "
    "resolutions\", then choose a HiDPI resolution (restart first after an install)."};
inline constexpr texts::Message kModeUnknownPreferences{
    "配置文件已安装，未能读取当前的显示模式：在“系统偏好设置”→“显示器”中按住 Option "
    "键点击“缩放”，选择 HiDPI 分辨率（刚安装的，先重启）。",
    "The override file is installed; the current display mode could not be read: in System "
    "Preferences > Displays, Option-click Scaled and choose a HiDPI resolution (restart first "
    "after an install)."};

}  // namespace crispen::override::status_texts
