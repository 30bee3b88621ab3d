// The texts the display picker and the activity log show about displays.
// Used byte for byte; "—" is U+2014, "×" U+00D7, the parentheses and colon
// are fullwidth, and "✌️" is U+270C U+FE0F.
#pragma once

#include "texts/message.h"

namespace crispen::displays {

// Picker entry: name, IDs, size, then the built-in mark straight after the
// last part, as the program's other fullwidth parentheses stand.
inline constexpr const char* kLabelSeparator = " — ";
inline constexpr const char* kIdSeparator = ":";
inline constexpr const char* kSizeSeparator = "×";

inline constexpr texts::Message kSharedOverrideNameSeparator{"、", ", "};
inline constexpr const char* kLogTail = "  ✌️\n";

inline constexpr texts::Message kBuiltInLabel{"{label}（内建）", "{label} (built-in)"};
inline constexpr texts::Message kSerialLabel{"{label} — 序列号 {serial}",
                                             "{label} — serial {serial}"};
inline constexpr texts::Message kUnitLabel{"{label} — 显示器 {unit}/{units}",
                                           "{label} — unit {unit}/{units}"};
inline constexpr texts::Message kSharedOverride{
    "共用配置文件：{names}（{ids}）使用同一个配置文件，开启的HiDPI分辨率会同时用于这些显示器  "
    "✌️\n",
    "Shared override file: {names} ({ids}) use one override file: the HiDPI modes you turn on "
    "apply to all of them  ✌️\n"};

}  // namespace crispen::displays
