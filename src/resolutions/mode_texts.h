// Every text the mode checks and the mode picture show the user. The hints
// are sentences put together from these pieces around the display's name and
// the numbers; "×" is U+00D7.
#pragma once

#include "texts/message.h"

namespace crispen::resolutions {

// Stands for the display when its name is not known.
inline constexpr texts::Message kUnnamedDisplay{"这台显示器", "this display"};

// Around the display's name in a sentence.
inline constexpr const char* kNameOpen = "“";
inline constexpr const char* kNameClose = "”";

// Aspect ratio: "<mode> 的宽高比与“<name>”的原生分辨率 <native> 不同，…"
inline constexpr texts::Message kAspectMiddle{" 的宽高比与",
                                              " does not match the aspect ratio of "};
inline constexpr texts::Message kAspectNative{"的原生分辨率 ", " (native resolution "};
inline constexpr texts::Message kAspectTail{
    " 不同，这个模式可能不会出现，或者画面会被拉伸。",
    "). This mode may not appear, or the picture may be stretched."};

// Not even: "<mode> 的宽或高是奇数：…在“<name>”上…"
inline constexpr texts::Message kOddMiddle{
    " 的宽或高是奇数：这里填的是实际像素，应为“看起来像”尺寸的两倍，在",
    " has an odd width or height. These are real pixels, twice the \"looks like\" size; on "};
inline constexpr texts::Message kOddTail{"上可能无法作为 HiDPI 模式使用。",
                                         " it may not work as a HiDPI mode."};

// The Apple Silicon limits, each opened by "<mode> 看起来像 <looks-like>".
inline constexpr texts::Message kLooksLike{" 看起来像 ", " looks like "};
inline constexpr texts::Message kLargerMiddle{"，比", ", larger than "};
inline constexpr texts::Message kLargerNative{"的原生分辨率 ", " (native resolution "};
inline constexpr texts::Message kLargerTail{
    " 还大；据报告 Apple 芯片的 Mac 不提供看起来比原生分辨率更大的模式。",
    "). Macs with Apple silicon are reported not to offer modes that look larger than native."};
inline constexpr texts::Message kEqualMiddle{"，正好等于", ", exactly the native resolution of "};
inline constexpr texts::Message kEqualNative{
    "的原生分辨率；据报告 Apple 芯片的 Mac 会拒绝这个 HiDPI "
    "模式，高度少一个像素则可以使用：请改用 ",
    ". Macs with Apple silicon are reported to refuse this HiDPI mode but to accept one a pixel "
    "shorter: use "};
inline constexpr texts::Message kEqualSuggestionOpen{"（看起来像 ", " (looks like "};
inline constexpr texts::Message kEqualSuggestionClose{"）。", ") instead."};
inline constexpr texts::Message kWideMiddle{
    "，宽度超过了据报告 Apple 芯片上可用的最大宽度 ",
    ", wider than the widest reported to work on Apple silicon, "};
inline constexpr texts::Message kWideTail{
    "（基础款芯片据报告的上限在 2560 到 3840 之间），这个模式在",
    " (base chips are reported to stop between 2560 and 3840); this mode may not appear on "};
inline constexpr texts::Message kWideEnd{"上可能不会出现。", "."};

// Past the chip's limit, opened by "<mode> 看起来像 <looks-like>":
// "：本机芯片的HiDPI上限为 W 像素宽（看起来像 W/2），此模式重启后不会出现。"
inline constexpr texts::Message kChipWidthHead{"：本机芯片的HiDPI上限为 ",
                                               ": this Mac's chip draws HiDPI up to "};
inline constexpr texts::Message kChipWidthMiddle{" 像素宽（看起来像 ", " pixels wide (looks like "};
inline constexpr texts::Message kChipWidthTail{"），此模式重启后不会出现。",
                                               "), so this mode will not appear after a restart."};
// The same for the most pixels: "：本机芯片的HiDPI上限为共 P 像素，此模式共 Q
// 像素，重启后不会出现。"
inline constexpr texts::Message kChipPixelsHead{"：本机芯片的HiDPI上限为共 ",
                                                ": this Mac's chip draws HiDPI up to "};
inline constexpr texts::Message kChipPixelsMiddle{" 像素，此模式共 ",
                                                  " pixels in all and this mode has "};
inline constexpr texts::Message kChipPixelsTail{" 像素，重启后不会出现。",
                                                " pixels, so it will not appear after a restart."};

// The refresh rate: "“<name>”的最高刷新率为 <hz> Hz；…"
inline constexpr texts::Message kRefreshMiddle{"的最高刷新率为 ", " refreshes at up to "};
inline constexpr texts::Message kRefreshTail{
    " Hz；据报告 macOS 15 及以后的系统可能只在 60 Hz 或关闭 HDR 时提供 HiDPI "
    "模式，重启后如果找不到新模式，请在显示器设置中把刷新率改为 60 Hz 或关闭 HDR。",
    " Hz. macOS 15 and later are reported to offer HiDPI modes only at 60 Hz or with HDR off; if "
    "the new modes are missing after a restart, set the refresh rate to 60 Hz or turn HDR off in "
    "Displays settings."};

// The mode picture.
inline constexpr texts::Message kUnknownNative{"未知原生分辨率", "native resolution unknown"};
inline constexpr texts::Message kPictureNative{"原生分辨率 ", "native resolution "};
inline constexpr texts::Message kPictureNoModes{"列表中还没有分辨率。",
                                                "No resolutions in the list yet."};
inline constexpr texts::Message kPictureModesIntro{"列表中的模式：", "Modes in the list: "};
inline constexpr texts::Message kPictureWarned{"（有提示）", " (see hint)"};
inline constexpr texts::Message kPictureSeparator{"；", "; "};
inline constexpr texts::Message kPictureEnd{"。", "."};
// The chip's limit as a line in the picture: "芯片上限 3072" (looks-like
// width), and in its description: "本机芯片的HiDPI上限为看起来像 3072 像素宽"。
inline constexpr texts::Message kPictureLimitLabel{"芯片上限 ", "chip limit "};
inline constexpr texts::Message kPictureLimitHead{
    "本机芯片的HiDPI上限为看起来像 ", "This Mac's chip draws HiDPI up to a looks-like width of "};
inline constexpr texts::Message kPictureLimitTail{" 像素宽", " pixels"};
inline constexpr texts::Message kPictureInstalledIntro{"刚安装的模式：", "Modes just installed: "};

// The last line of a hint cut short: "另有 K 条提示未显示".
inline constexpr texts::Message kMoreHintsHead{"另有 ", ""};
inline constexpr texts::Message kMoreHintsTail{" 条提示未显示", " more hints not shown"};

// The preset picker's first entry, which fills nothing.
inline constexpr texts::Message kPresetPrompt{"选择常用分辨率…", "Choose a common resolution…"};

}  // namespace crispen::resolutions
