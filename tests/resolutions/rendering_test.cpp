#include "resolutions/rendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resolutions/expected_rendering.h"

namespace crispen::resolutions {
namespace {

using testkit::expectedRendering;

TEST(RenderedList, EmptyListIsTheFrameAndTheClosingText) {
  const std::string expected =
      std::string(34, '-') + "\n" + "|" + std::string(14, ' ') + "请输入转换后的分辨率" +
      std::string(13, ' ') + "| \n" + std::string(34, '-') + "\n" + "\n" + "\n" +
      "结束,如果添加完毕\xEF\xBC\x8C你现在可以进行下一步了\xE2\x9C\x8C\xEF\xB8\x8F";
  EXPECT_EQ(renderedList({}), expected);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 5);  // 6 lines, last one open
}

TEST(RenderedList, OneAndTwoEntriesByteForByte) {
  const std::vector<std::vector<std::string>> lists = {
      {"1920x1080"},
      {"1920x1080", "2560x1440"},
      {"01920x1080", "0x0"},  // shown exactly as stored, no padding
  };
  for (const auto& list : lists) {
    const std::string text = renderedList(list);
    EXPECT_EQ(text, expectedRendering(list));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5 + static_cast<long>(list.size()));
  }
}

TEST(RenderedList, TwoEntryLinesSpelledOut) {
  const std::string text = renderedList({"1920x1080", "2560x1440"});
  const std::string entries =
      "            @\xEF\xBC\x9A 1920x1080         \xF0\x9F\x86\x97 \n"
      "            @\xEF\xBC\x9A 2560x1440         \xF0\x9F\x86\x97 \n";
  EXPECT_NE(text.find("----------------------------------\n\n" + entries + "\n\xE7\xBB\x93"),
            std::string::npos);
}

TEST(RenderedList, EndsWithTheVariationSelectorAndNoLineFeed) {
  for (const auto& list : {std::vector<std::string>{}, std::vector<std::string>{"1x1"}}) {
    const std::string text = renderedList(list);
    ASSERT_GE(text.size(), 6u);
    EXPECT_EQ(text.substr(text.size() - 6), "\xE2\x9C\x8C\xEF\xB8\x8F");
  }
}

}  // namespace
}  // namespace crispen::resolutions
