// The install's resolution list from --mode and --looks-like: what the
// engine is handed, and the window's alert for each bad entry.
#include "cli/mode_list.h"

#include <gtest/gtest.h>

#include "resolutions/texts.h"

namespace crispen::cli {
namespace {

TEST(ModeList, LooksLikeDoublesAndModesStayAsTypedInOrder) {
  const ModeListResult r = modeList(
      {{false, "02560x1440"}, {true, "1920x1080"}, {false, "5120X2880"}, {true, "2147483647x1"}});
  ASSERT_TRUE(r.list) << r.error;
  const std::vector<std::string> entries{"02560x1440", "3840x2160", "5120x2880", "4294967294x2"};
  EXPECT_EQ(r.list->entries, entries);
  const std::vector<displays::Size> looksLike{{1920, 1080}, {2147483647, 1}};
  EXPECT_EQ(r.list->looksLike, looksLike);
}

TEST(ModeList, RefusesWhatTheWindowRefusesNamingTheArgument) {
  const std::string wrong = resolutions::kWrongInput;
  const struct {
    ModeArgument argument;
    std::string error;
  } cases[] = {
      {{false, "1920"}, "--mode 1920：" + wrong},
      {{false, "1920x"}, "--mode 1920x：" + wrong},
      {{false, "x1080"}, "--mode x1080：" + wrong},
      {{false, "1920x1080x2"}, "--mode 1920x1080x2：" + wrong},
      {{false, "-1920x1080"}, "--mode -1920x1080：" + wrong},
      {{false, " 1920x1080"}, "--mode  1920x1080：" + wrong},
      {{false, "0x1080"}, "--mode 0x1080：" + wrong},
      {{false, "1920x000"}, "--mode 1920x000：" + wrong},
      {{false, "4294967296x1"}, "--mode 4294967296x1：" + wrong},
      {{false, "１920x1080"}, "--mode １920x1080：" + wrong},
      {{true, "2147483648x1"}, "--looks-like 2147483648x1：" + wrong},
      {{true, "0x0"}, "--looks-like 0x0：" + wrong},
  };
  for (const auto& c : cases) {
    const ModeListResult r = modeList({{false, "3840x2160"}, c.argument});
    EXPECT_FALSE(r.list) << c.argument.text;
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(ModeList, DuplicatesAreComparedAsNumbersWhicheverWayGiven) {
  for (const std::vector<ModeArgument>& list :
       std::vector<std::vector<ModeArgument>>{{{false, "3840x2160"}, {false, "03840x2160"}},
                                              {{false, "3840x2160"}, {true, "1920x1080"}},
                                              {{true, "1920x1080"}, {false, "3840X02160"}}}) {
    const ModeListResult r = modeList(list);
    EXPECT_FALSE(r.list) << list[1].text;
    EXPECT_NE(r.error.find("：3840x2160 已存在"), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace crispen::cli
