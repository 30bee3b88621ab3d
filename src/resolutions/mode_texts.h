// Every text the mode checks and the mode picture show the user. The hints
// are sentences put together from these pieces around the display's name and
// the numbers; "×" is U+00D7.
#pragma once

namespace crispen::resolutions {

// Stands for the display when its name is not known.
inline constexpr const char* kUnnamedDisplay = "这台显示器";

// Around the display's name in a sentence.
inline constexpr const char* kNameOpen = "“";
inline constexpr const char* kNameClose = "”";

// Aspect ratio: "<mode> 的宽高比与“<name>”的原生分辨率 <native> 不同，…"
inline constexpr const char* kAspectMiddle = " 的宽高比与";
inline constexpr const char* kAspectNative = "的原生分辨率 ";
inline constexpr const char* kAspectTail = " 不同，这个模式可能不会出现，或者画面会被拉伸。";

// Not even: "<mode> 的宽或高是奇数：…在“<name>”上…"
inline constexpr const char* kOddMiddle =
    " 的宽或高是奇数：这里填的是实际像素，应为“看起来像”尺寸的两倍，在";
inline constexpr const char* kOddTail = "上可能无法作为 HiDPI 模式使用。";

// The Apple Silicon limits, each opened by "<mode> 看起来像 <looks-like>".
inline constexpr const char* kLooksLike = " 看起来像 ";
inline constexpr const char* kLargerMiddle = "，比";
inline constexpr const char* kLargerNative = "的原生分辨率 ";
inline constexpr const char* kLargerTail =
    " 还大；据报告 Apple 芯片的 Mac 不提供看起来比原生分辨率更大的模式。";
inline constexpr const char* kEqualMiddle = "，正好等于";
inline constexpr const char* kEqualNative =
    "的原生分辨率；据报告 Apple 芯片的 Mac 会拒绝这个 HiDPI "
    "模式，高度少一个像素则可以使用：请改用 ";
inline constexpr const char* kEqualSuggestionOpen = "（看起来像 ";
inline constexpr const char* kEqualSuggestionClose = "）。";
inline constexpr const char* kWideMiddle = "，宽度超过了据报告 Apple 芯片上可用的最大宽度 ";
inline constexpr const char* kWideTail =
    "（基础款芯片据报告的上限在 2560 到 3840 之间），这个模式在";
inline constexpr const char* kWideEnd = "上可能不会出现。";

// Past the chip's limit, opened by "<mode> 看起来像 <looks-like>":
// "：本机芯片的HiDPI上限为 W 像素宽（看起来像 W/2），此模式重启后不会出现。"
inline constexpr const char* kChipWidthHead = "：本机芯片的HiDPI上限为 ";
inline constexpr const char* kChipWidthMiddle = " 像素宽（看起来像 ";
inline constexpr const char* kChipWidthTail = "），此模式重启后不会出现。";
// The same for the most pixels: "：本机芯片的HiDPI上限为共 P 像素，此模式共 Q
// 像素，重启后不会出现。"
inline constexpr const char* kChipPixelsHead = "：本机芯片的HiDPI上限为共 ";
inline constexpr const char* kChipPixelsMiddle = " 像素，此模式共 ";
inline constexpr const char* kChipPixelsTail = " 像素，重启后不会出现。";

// The refresh rate: "“<name>”的最高刷新率为 <hz> Hz；…"
inline constexpr const char* kRefreshMiddle = "的最高刷新率为 ";
inline constexpr const char* kRefreshTail =
    " Hz；据报告 macOS 15 及以后的系统可能只在 60 Hz 或关闭 HDR 时提供 HiDPI "
    "模式，重启后如果找不到新模式，请在显示器设置中把刷新率改为 60 Hz 或关闭 HDR。";

// The mode picture.
inline constexpr const char* kUnknownNative = "未知原生分辨率";
inline constexpr const char* kPictureNative = "原生分辨率 ";
inline constexpr const char* kPictureNoModes = "列表中还没有分辨率。";
inline constexpr const char* kPictureModesIntro = "列表中的模式：";
inline constexpr const char* kPictureWarned = "（有提示）";
inline constexpr const char* kPictureSeparator = "；";
inline constexpr const char* kPictureEnd = "。";
// The chip's limit as a line in the picture: "芯片上限 3072" (looks-like
// width), and in its description: "本机芯片的HiDPI上限为看起来像 3072 像素宽"。
inline constexpr const char* kPictureLimitLabel = "芯片上限 ";
inline constexpr const char* kPictureLimitHead = "本机芯片的HiDPI上限为看起来像 ";
inline constexpr const char* kPictureLimitTail = " 像素宽";
inline constexpr const char* kPictureInstalledIntro = "刚安装的模式：";

// The last line of a hint cut short: "另有 K 条提示未显示".
inline constexpr const char* kMoreHintsHead = "另有 ";
inline constexpr const char* kMoreHintsTail = " 条提示未显示";

// The preset picker's first entry, which fills nothing.
inline constexpr const char* kPresetPrompt = "选择常用分辨率…";

}  // namespace crispen::resolutions
