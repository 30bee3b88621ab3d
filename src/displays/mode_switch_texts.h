// The texts of the display-mode picker, the trial's alert and the log lines
// of a switch. Used byte for byte; "×" is U+00D7, the parentheses are
// fullwidth.
#pragma once

namespace crispen::displays {

// A mode: "看起来像 1920×1080（HiDPI）", the one in use marked "（当前）".
inline constexpr const char* kModeLooksLike = "看起来像 ";
inline constexpr const char* kModeSizeSeparator = "×";
inline constexpr const char* kModeHidpiMark = "（HiDPI）";
inline constexpr const char* kModeCurrentMark = "（当前）";
// The picker when the display offers no HiDPI mode.
inline constexpr const char* kNoHidpiModes = "没有可用的HiDPI模式";

// The trial's alert: title, "15 秒后恢复为原来的模式", its two buttons.
inline constexpr const char* kTrialTitle = "保留此显示模式？";
inline constexpr const char* kTrialCountdownTail = " 秒后恢复为原来的模式";
inline constexpr const char* kTrialKeep = "保留";
inline constexpr const char* kTrialRevert = "恢复";

// The log: "已切换到 看起来像 1920×1080（HiDPI）", "已恢复为原来的模式".
inline constexpr const char* kSwitchedTo = "已切换到 ";
inline constexpr const char* kRevertedToPrevious = "已恢复为原来的模式";

}  // namespace crispen::displays
