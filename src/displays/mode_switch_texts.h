// The texts of the display-mode picker, the trial's alert and the log lines
// of a switch. Used byte for byte; "×" is U+00D7, the parentheses are
// fullwidth.
#pragma once

#include "texts/message.h"

namespace crispen::displays {

// A mode: "看起来像 1920×1080（HiDPI）", the one in use marked "（当前）".
inline constexpr const char* kModeSizeSeparator = "×";
inline constexpr texts::Message kModeLooksLike{"看起来像 {width}×{height}",
                                               "Looks like {width}×{height}"};
inline constexpr texts::Message kModeLooksLikeHidpi{"看起来像 {width}×{height}（HiDPI）",
                                                    "Looks like {width}×{height} (HiDPI)"};
inline constexpr texts::Message kModeLooksLikeCurrent{"看起来像 {width}×{height}（当前）",
                                                      "Looks like {width}×{height} (current)"};
inline constexpr texts::Message kModeLooksLikeHidpiCurrent{
    "看起来像 {width}×{height}（HiDPI）（当前）", "Looks like {width}×{height} (HiDPI) (current)"};
// How the picker marks the mode in use (the end of its entry).
inline constexpr texts::Message kModeCurrentMark{"（当前）", " (current)"};
// The picker when the display offers no HiDPI mode.
inline constexpr texts::Message kNoHidpiModes{"没有可用的HiDPI模式", "No HiDPI mode available"};

// The trial's alert: title, "15 秒后恢复为原来的模式", its two buttons.
inline constexpr texts::Message kTrialTitle{"保留此显示模式？", "Keep this display mode?"};
inline constexpr texts::Message kTrialCountdown{
    "{seconds} 秒后恢复为原来的模式", "{seconds} seconds until the previous mode comes back"};
inline constexpr texts::Message kTrialKeep{"保留", "Keep"};
inline constexpr texts::Message kTrialRevert{"恢复", "Revert"};

// The log: "已切换到 看起来像 1920×1080（HiDPI）", "已恢复为原来的模式".
inline constexpr texts::Message kSwitchedTo{"已切换到 {mode}", "Switched to: {mode}"};
inline constexpr texts::Message kRevertedToPrevious{"已恢复为原来的模式",
                                                    "Went back to the previous mode"};

}  // namespace crispen::displays
