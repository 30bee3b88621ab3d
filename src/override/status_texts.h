// Every text of the line under the display picker that says what became of
// the install after the restart, byte for byte. Lines with a size or a path
// are composed by override/install_status.h. "×" is U+00D7; the menu names
// are the ones the system's own Chinese settings show.
#pragma once

namespace crispen::override::status_texts {

// The display runs a HiDPI mode: followed by "1920×1080".
inline constexpr const char* kInUseHead = "在用 HiDPI：看起来像 ";

// The file is there, the display does not run a HiDPI mode (or what it
// runs could not be read): followed by where the modes are chosen.
inline constexpr const char* kNotInUseHead = "配置文件已安装，但未在用 HiDPI：";
inline constexpr const char* kModeUnknownHead = "配置文件已安装，未能读取当前的显示模式：";
// Before macOS 10.15, where the mode in use is not asked.
inline constexpr const char* kInstalledHead = "配置文件已安装：";
// macOS 13 and later.
inline constexpr const char* kWhereSettings =
    "在“系统设置”→“显示器”中点击“高级…”，打开“以列表形式显示分辨率”，"
    "再打开“显示所有分辨率”，选择 HiDPI 分辨率（刚安装的，先重启）。";
// Before macOS 13.
inline constexpr const char* kWherePreferences =
    "在“系统偏好设置”→“显示器”中按住 Option 键点击“缩放”，选择 HiDPI "
    "分辨率（刚安装的，先重启）。";

// The recorded file is not there as installed.
inline constexpr const char* kMissingHead = "安装过的配置文件不见了（可能被系统更新或他人删除）：";
inline constexpr const char* kChangedHead = "配置文件已被改动，不是安装时的那一份：";
inline constexpr const char* kDamagedHead = "配置文件已损坏，系统不会据此提供 HiDPI 分辨率：";
inline constexpr const char* kReinstallTail = "点击“重新安装”放回安装时的文件。";
inline constexpr const char* kNoCopyTail = "请重新添加分辨率并开启 HiDPI。";

// Something stands where the file goes that cannot be read: followed by its
// path.
inline constexpr const char* kUnreadableHead = "无法读取这台显示器的配置文件：";

// Nothing installed, and system_profiler gave no answer in time.
inline constexpr const char* kModesUnavailable =
    "未能读取当前的显示模式（system_profiler 没有及时回应）。";

// The button that installs the recorded file again (its text and its
// accessible name).
inline constexpr const char* kReinstallButton = "重新安装";

}  // namespace crispen::override::status_texts
