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
inline constexpr texts::Message kBuiltInMark{"（内建）", " (built-in)"};
// What tells two units of one model apart in their entries: the serial the
// registry reports, else the unit's number among them ("显示器 1/2").
inline constexpr texts::Message kSerialMark{"序列号 ", "serial "};
inline constexpr texts::Message kUnitMark{"显示器 ", "display "};
inline constexpr const char* kUnitOf = "/";

// Activity-log line for displays that share one override file.
inline constexpr texts::Message kSharedOverrideLabel{"共用配置文件：", "Shared override file: "};
inline constexpr texts::Message kSharedOverrideNameSeparator{"、", ", "};
inline constexpr texts::Message kSharedOverrideIdsOpen{"（", " ("};
inline constexpr texts::Message kSharedOverrideIdsClose{"）", ")"};
inline constexpr texts::Message kSharedOverrideBody{
    "使用同一个配置文件，开启的HiDPI分辨率会同时用于这些显示器",
    " use one override file: the HiDPI modes you turn on apply to all of them"};
inline constexpr const char* kLogTail = "  ✌️\n";

}  // namespace crispen::displays
