// Every text the HiDPI flow shows the user: the activity-log pieces, in the
// order they are appended, and the alerts. Used byte for byte; \n is a line
// feed and "✌️" is U+270C U+FE0F.
#pragma once

#include "texts/message.h"

namespace crispen::override {

// Activity log.
inline constexpr texts::Message kWelcome{
    "很高兴使用本工具，现在为您自动开启hipdi,程序如果有错误，请与我联系，go...  "
    "✌️ "
    "\n "
    "\n",
    "Thanks for using Crispen. Turning on HiDPI for you now; if anything goes wrong, please let me "
    "know. Here we go...  ✌️ \n \n"};
// The log's time, as strftime-like fields filled by the flow.
inline constexpr texts::Message kLogTimeFormat{"%04d年%02d月%02d日 %02d时%02d分%02d秒",
                                               "%04d-%02d-%02d %02d:%02d:%02d"};
inline constexpr texts::Message kTimeLabel{"操作时间：", "Time: "};
inline constexpr texts::Message kEdidDone{"IODisplayEDID：成功  ✌️ \n",
                                          "IODisplayEDID: read  ✌️ \n"};
inline constexpr texts::Message kResolutionLabel{"分辨率:   ", "Resolutions:   "};
inline constexpr const char* kResolutionSeparator = "   ";
inline constexpr texts::Message kCreatingTmp{" ✌️\n正在创建tmp文件....",
                                             " ✌️\nCreating the temporary file...."};
inline constexpr texts::Message kWritingFile{" ✌️ \n正在写入配置文件...",
                                             " ✌️ \nWriting the override file..."};
inline constexpr texts::Message kInstalling{
    " ✌️ \n准备安装配置文件到系统...",
    " ✌️ \nInstalling the override file into the system..."};
inline constexpr texts::Message kInstalled{
    " ✌️ \n恭喜您，开启成功，重启计算机后生效！...",
    " ✌️ \nDone! HiDPI is on. Restart your Mac to use it!..."};

// The window's note on where the file goes, around the plan's folder.
inline constexpr texts::Message kTargetNote{"配置文件会安装到 {folder}，重启后生效。",
                                            "The file goes into {folder} and takes effect after a "
                                            "restart."};

// The first steps shown in the log field on systems where SIP may stay
// enabled (the window's own text, for 10.13 to 10.15, asks to turn it off).
inline constexpr texts::Message kStepsIntelModern{
    "使用步骤：\n\n"
    "1. 确认 DisplayResolution 已开启（左侧状态为绿色）；macOS 11 及以后无需关闭 SIP。\n"
    "2. 在“显示器”中选择要开启 HiDPI 的显示器，选择常用分辨率或输入宽度和高度，"
    "点击“添加分辨率”，可添加多个。\n"
    "3. 点击“开启HiDPI”，按提示输入管理员密码。\n"
    "4. 重启电脑后，在显示器设置中选择新的 HiDPI 分辨率。",
    "How to use:\n\n1. Make sure DisplayResolution is on (green on the left); on macOS 11 and "
    "later SIP can stay on.\n2. Under \"Display\", choose the display for HiDPI, pick a common "
    "resolution or enter a width and height, and click \"Add\". Add as many as you like.\n3. Click "
    "\"Turn On HiDPI\" and enter your administrator password when asked.\n4. Restart your Mac, "
    "then choose the new HiDPI resolution in Displays settings."};
inline constexpr texts::Message kStepsAppleSilicon{
    "使用步骤：\n\n"
    "1. 在“显示器”中选择要开启 HiDPI 的显示器；Apple 芯片的 Mac 无需关闭 SIP，"
    "也无需开启 DisplayResolution。\n"
    "2. 选择常用分辨率或输入宽度和高度（例如 3840 和 2160），点击“添加分辨率”，可添加多个。\n"
    "3. 点击“开启HiDPI”，按提示输入管理员密码。\n"
    "4. 重启电脑后，在显示器设置中选择新的 HiDPI 分辨率。",
    "How to use:\n\n1. Under \"Display\", choose the display for HiDPI; on a Mac with Apple "
    "silicon SIP can stay on and DisplayResolution is not needed.\n2. Pick a common resolution or "
    "enter a width and height (for example 3840 and 2160) and click \"Add\". Add as many as you "
    "like.\n3. Click \"Turn On HiDPI\" and enter your administrator password when asked.\n4. "
    "Restart your Mac, then choose the new HiDPI resolution in Displays settings."};

// Alerts.
// (Headline and button: texts/alert_texts.h.)
inline constexpr texts::Message kSipOnBody{
    "SIP未关闭，请关闭后重试", "System Integrity Protection is on. Turn it off and try again"};
inline constexpr texts::Message kDrOffBody{"DisplayResolution 未开启，请开启后重试",
                                           "DisplayResolution is off. Turn it on and try again"};
inline constexpr texts::Message kNoResolutionBody{"你未添加有效的分辨率",
                                                  "You have not added a valid resolution"};
inline constexpr texts::Message kSeveralDisplaysBody{
    "检测到多个显示器，请只保留需要开启HiDPI的显示器后重试",
    "More than one display is connected. Keep only the display you want HiDPI on and try again"};
inline constexpr texts::Message kUnreadableDisplayBody{
    "未能读取显示器信息，请检查显示器连接后重试",
    "Could not read the display's information. Check the display's connection and try again"};
inline constexpr texts::Message kNoEdidBody{
    "未能读取显示器的EDID，请检查显示器连接后重试",
    "Could not read the display's EDID. Check the display's connection and try again"};
inline constexpr texts::Message kWriteFailedBody{
    "写入配置文件失败，请重试", "Could not write the override file. Please try again"};
inline constexpr texts::Message kNoNativeSizeBody{
    "未能读取显示器的原生分辨率，请检查显示器连接后重试",
    "Could not read the display's native resolution. Check the display's connection and try again"};
inline constexpr texts::Message kInstallFailedTitle{"开启失败", "Could Not Turn On HiDPI"};
inline constexpr texts::Message kInstallFailedBody{
    "很遗憾，开启失败了，请多试几次！", "Sorry, turning on HiDPI failed. Please try again!"};

inline constexpr texts::Message kVendorLine{"DisplayVendorID：{id}  ✌️\n",
                                            "DisplayVendorID: {id}  ✌️\n"};
inline constexpr texts::Message kProductLine{"DisplayProductID：{id}  ✌️\n",
                                             "DisplayProductID: {id}  ✌️\n"};

}  // namespace crispen::override
