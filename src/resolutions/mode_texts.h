// Every text the mode checks and the mode picture show the user. Each hint
// is one sentence with the mode ("3840×2160"), what it looks like, the
// display's name (quoted by the sentence) and the numbers as placeholders;
// "×" is U+00D7.
#pragma once

#include "texts/message.h"

namespace crispen::resolutions {

// Stands for the display when its name is not known.
inline constexpr texts::Message kUnnamedDisplay{"这台显示器", "this display"};

// The mode picture: the chip's limit as a line in the picture ("芯片上限
// 3072", a looks-like width), and the picture's description, one sentence
// each (the modes are listed in one of them, joined by kPictureSeparator).
inline constexpr texts::Message kPictureLimitLabel{"芯片上限 {width}", "chip limit {width}"};
inline constexpr texts::Message kPictureNative{"“{name}”，原生分辨率 {native}。",
                                               "“{name}”, native resolution {native}."};
inline constexpr texts::Message kPictureUnknownNative{"“{name}”，未知原生分辨率。",
                                                      "“{name}”, native resolution unknown."};
// In place of the picture when the native size is not known.
inline constexpr texts::Message kUnknownNative{"未知原生分辨率", "native resolution unknown"};
inline constexpr texts::Message kPictureLimit{
    "本机芯片的HiDPI上限为看起来像 {width} 像素宽。",
    "This Mac's chip draws HiDPI up to a looks-like width of {width} pixels."};
inline constexpr texts::Message kPictureNoModes{"列表中还没有分辨率。",
                                                "No resolutions in the list yet."};
inline constexpr texts::Message kPictureModes{"列表中的模式：{modes}。",
                                              "Modes in the list: {modes}."};
inline constexpr texts::Message kPictureInstalled{"刚安装的模式：{modes}。",
                                                  "Modes just installed: {modes}."};
inline constexpr texts::Message kPictureMode{"看起来像 {looks}（{backing}）",
                                             "Looks like {looks} ({backing})"};
inline constexpr texts::Message kPictureWarnedMode{"看起来像 {looks}（{backing}）（有提示）",
                                                   "Looks like {looks} ({backing}) (see hint)"};
inline constexpr texts::Message kPictureSeparator{"；", "; "};
// Between two sentences of the description.
inline constexpr texts::Message kPictureSentenceGap{"", " "};

// The preset picker's first entry, which fills nothing.
inline constexpr texts::Message kPresetPrompt{"选择常用分辨率…", "Choose a common resolution…"};
// The hints, one per kind, and the last line of a list cut short.
inline constexpr texts::Message kAspectHint{
    "{mode} 的宽高比与“{name}”的原生分辨率 {native} 不同，这个模式可能不会出现，或者画面会被拉伸。",
    "{mode} does not match the aspect ratio of “{name}” (native resolution {native}). This mode "
    "may not appear, or the picture may be stretched."};
inline constexpr texts::Message kOddHint{
    "{mode} 的宽或高是奇数：这里填的是实际像素，应为“看起来像”尺寸的两倍，在“{name}”上可能无法作为 "
    "HiDPI 模式使用。",
    "{mode} has an odd width or height. These are real pixels, twice the \"looks like\" size; on "
    "“{name}” it may not work as a HiDPI mode."};
inline constexpr texts::Message kLargerHint{
    "{mode} 看起来像 {looks}，比“{name}”的原生分辨率 {native} 还大；据报告 Apple 芯片的 Mac "
    "不提供看起来比原生分辨率更大的模式。",
    "{mode} looks like {looks}, larger than “{name}” (native resolution {native}). Macs with Apple "
    "silicon are reported not to offer modes that look larger than native."};
inline constexpr texts::Message kEqualHint{
    "{mode} 看起来像 {looks}，正好等于“{name}”的原生分辨率；据报告 Apple 芯片的 Mac 会拒绝这个 "
    "HiDPI 模式，高度少一个像素则可以使用：请改用 ",
    "{mode} looks like {looks}, exactly the native resolution of “{name}”. Macs with Apple silicon "
    "are reported to refuse this HiDPI mode but to accept one a pixel shorter: use "};
inline constexpr texts::Message kEqualHintWithSuggestion{
    "{mode} 看起来像 {looks}，正好等于“{name}”的原生分辨率；据报告 Apple 芯片的 Mac 会拒绝这个 "
    "HiDPI 模式，高度少一个像素则可以使用：请改用 {suggestion}（看起来像 {suggested_looks}）。",
    "{mode} looks like {looks}, exactly the native resolution of “{name}”. Macs with Apple silicon "
    "are reported to refuse this HiDPI mode but to accept one a pixel shorter: use {suggestion} "
    "(looks like {suggested_looks}) instead."};
inline constexpr texts::Message kWideHint{
    "{mode} 看起来像 {looks}，宽度超过了据报告 Apple 芯片上可用的最大宽度 "
    "{width}（基础款芯片据报告的上限在 2560 到 3840 之间），这个模式在“{name}”上可能不会出现。",
    "{mode} looks like {looks}, wider than the widest reported to work on Apple silicon, {width} "
    "(base chips are reported to stop between 2560 and 3840); this mode may not appear on "
    "“{name}”."};
inline constexpr texts::Message kChipWidthHint{
    "{mode} 看起来像 {looks}：本机芯片的HiDPI上限为 {width} 像素宽（看起来像 "
    "{half}），此模式重启后不会出现。",
    "{mode} looks like {looks}: this Mac's chip draws HiDPI up to {width} pixels wide (looks like "
    "{half}), so this mode will not appear after a restart."};
inline constexpr texts::Message kChipPixelsHint{
    "{mode} 看起来像 {looks}：本机芯片的HiDPI上限为共 {limit} 像素，此模式共 {pixels} "
    "像素，重启后不会出现。",
    "{mode} looks like {looks}: this Mac's chip draws HiDPI up to {limit} pixels in all and this "
    "mode has {pixels} pixels, so it will not appear after a restart."};
inline constexpr texts::Message kRefreshHint{
    "“{name}”的最高刷新率为 {hz} Hz；据报告 macOS 15 及以后的系统可能只在 60 Hz 或关闭 HDR 时提供 "
    "HiDPI 模式，重启后如果找不到新模式，请在显示器设置中把刷新率改为 60 Hz 或关闭 HDR。",
    "“{name}” refreshes at up to {hz} Hz. macOS 15 and later are reported to offer HiDPI modes "
    "only at 60 Hz or with HDR off; if the new modes are missing after a restart, set the refresh "
    "rate to 60 Hz or turn HDR off in Displays settings."};
inline constexpr texts::Message kMoreHints{"另有 {count} 条提示未显示",
                                           "{count} more hints not shown"};

}  // namespace crispen::resolutions
