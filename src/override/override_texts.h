// Every text the HiDPI flow shows the user: the activity-log pieces, in the
// order they are appended, and the alerts. Used byte for byte; \n is a line
// feed and "✌️" is U+270C U+FE0F.
#pragma once

namespace crispen::override {

// Activity log.
inline constexpr const char* kWelcome =
    "很高兴使用本工具，现在为您自动开启hipdi,程序如果有错误，请与我联系，go...  "
    "✌️ "
    "\n "
    "\n";
inline constexpr const char* kTimeLabel = "操作时间：";
inline constexpr const char* kEdidDone = "IODisplayEDID：成功  ✌️ \n";
inline constexpr const char* kVendorLabel = "DisplayVendorID：";
inline constexpr const char* kProductLabel = "DisplayProductID：";
inline constexpr const char* kIdTail = "  ✌️\n";
inline constexpr const char* kResolutionLabel = "分辨率:   ";
inline constexpr const char* kResolutionSeparator = "   ";
inline constexpr const char* kCreatingTmp = " ✌️\n正在创建tmp文件....";
inline constexpr const char* kWritingFile = " ✌️ \n正在写入配置文件...";
inline constexpr const char* kInstalling = " ✌️ \n准备安装配置文件到系统...";
inline constexpr const char* kInstalled =
    " ✌️ \n恭喜您，开启成功，重启计算机后生效！...";

// The window's note on where the file goes, around the plan's folder.
inline constexpr const char* kTargetNoteHead = "配置文件会安装到 ";
inline constexpr const char* kTargetNoteTail = "，重启后生效。";

// The first steps shown in the log field on systems where SIP may stay
// enabled (the window's own text, for 10.13 to 10.15, asks to turn it off).
inline constexpr const char* kStepsIntelModern =
    "使用步骤：\n\n"
    "1. 确认 DisplayResolution 已开启（左侧状态为绿色）；macOS 11 及以后无需关闭 SIP。\n"
    "2. 在“显示器”中选择要开启 HiDPI 的显示器，选择常用分辨率或输入宽度和高度，"
    "点击“添加分辨率”，可添加多个。\n"
    "3. 点击“开启HiDPI”，按提示输入管理员密码。\n"
    "4. 重启电脑后，在显示器设置中选择新的 HiDPI 分辨率。";
inline constexpr const char* kStepsAppleSilicon =
    "使用步骤：\n\n"
    "1. 在“显示器”中选择要开启 HiDPI 的显示器；Apple 芯片的 Mac 无需关闭 SIP，"
    "也无需开启 DisplayResolution。\n"
    "2. 选择常用分辨率或输入宽度和高度（例如 3840 和 2160），点击“添加分辨率”，可添加多个。\n"
    "3. 点击“开启HiDPI”，按提示输入管理员密码。\n"
    "4. 重启电脑后，在显示器设置中选择新的 HiDPI 分辨率。";

// Alerts.
// (Headline and button: texts/alert_texts.h.)
inline constexpr const char* kSipOnBody = "SIP未关闭，请关闭后重试";
inline constexpr const char* kDrOffBody = "DisplayResolution 未开启，请开启后重试";
inline constexpr const char* kNoResolutionBody = "你未添加有效的分辨率";
inline constexpr const char* kSeveralDisplaysBody =
    "检测到多个显示器，请只保留需要开启HiDPI的显示器后重试";
inline constexpr const char* kUnreadableDisplayBody = "未能读取显示器信息，请检查显示器连接后重试";
inline constexpr const char* kNoEdidBody = "未能读取显示器的EDID，请检查显示器连接后重试";
inline constexpr const char* kWriteFailedBody = "写入配置文件失败，请重试";
inline constexpr const char* kNoNativeSizeBody =
    "未能读取显示器的原生分辨率，请检查显示器连接后重试";
inline constexpr const char* kInstallFailedTitle = "开启失败";
inline constexpr const char* kInstallFailedBody = "很遗憾，开启失败了，请多试几次！";

}  // namespace crispen::override
