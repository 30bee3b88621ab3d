// Every text the resolution list shows the user, in one place so that tests
// can quote them.
#pragma once

#include <string>
#include <string_view>

#include "texts/message.h"
#include "texts/say.h"

namespace crispen::resolutions {

// Alerts of the add and remove actions.
// (Headline and button: texts/alert_texts.h.)
inline constexpr texts::Message kIncompleteInput{"请输入完整的分辨率",
                                                 "Enter both the width and the height"};
inline constexpr texts::Message kWrongInput{
    "输入了错误的分辨率\n 请检查后重试",
    "The resolution is not valid\n Please check it and try again"};

// The body of the duplicate alert.
inline constexpr texts::Message kDuplicate{" {mode} 已存在", " {mode} is already in the list"};
inline std::string duplicateMessage(std::string_view resolution) {
  return say(kDuplicate, {{"mode", resolution}});
}

// Written to standard output (with a line feed) when a resolution that is
// not listed is removed; the user sees nothing.
inline constexpr texts::Message kNotListed{"不存在列表内", "not in the list"};

// The pieces of the list drawn into the log field. Trailing spaces belong to
// the pieces.
inline constexpr const char* kFrameLine = "----------------------------------\n";
inline constexpr texts::Message kTitleLine{"|              请输入转换后的分辨率             | \n",
                                           "|     Resolutions to turn on     | \n"};
inline constexpr const char* kLowerFrame = "----------------------------------\n\n";
inline constexpr const char* kSpacer = "\n";
// Ends in U+270C U+FE0F and, deliberately, no line feed.
inline constexpr texts::Message kClosingText{
    "结束,如果添加完毕，你现在可以进行下一步了✌️",
    "Done. When you have added them all, you can go on to the next step✌️"};

inline constexpr texts::Message kEntryLine{"            @： {mode}         🆗 \n",
                                           "            @: {mode}         🆗 \n"};

}  // namespace crispen::resolutions
