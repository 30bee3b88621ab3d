// The texts the display picker and the activity log show about displays.
// Used byte for byte; "—" is U+2014, "×" U+00D7, the parentheses and colon
// are fullwidth, and "✌️" is U+270C U+FE0F.
#pragma once

namespace crispen::displays {

// Picker entry: name, IDs, size, then the built-in mark straight after the
// last part, as the program's other fullwidth parentheses stand.
inline constexpr const char* kLabelSeparator = " — ";
inline constexpr const char* kIdSeparator = ":";
inline constexpr const char* kSizeSeparator = "×";
inline constexpr const char* kBuiltInMark = "（内建）";
// What tells two units of one model apart in their entries: the serial the
// registry reports, else the unit's number among them ("显示器 1/2").
inline constexpr const char* kSerialMark = "序列号 ";
inline constexpr const char* kUnitMark = "显示器 ";
inline constexpr const char* kUnitOf = "/";

// Activity-log line for displays that share one override file.
inline constexpr const char* kSharedOverrideLabel = "共用配置文件：";
inline constexpr const char* kSharedOverrideNameSeparator = "、";
inline constexpr const char* kSharedOverrideIdsOpen = "（";
inline constexpr const char* kSharedOverrideIdsClose = "）";
inline constexpr const char* kSharedOverrideBody =
    "使用同一个配置文件，开启的HiDPI分辨率会同时用于这些显示器";
inline constexpr const char* kLogTail = "  ✌️\n";

}  // namespace crispen::displays
