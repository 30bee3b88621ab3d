// One set of rules for a list of modes, whichever front end it came from:
// the window's two fields and crispenctl's --mode and --looks-like, what
// the engine is handed and the window's alert for each bad entry.
#include "service/modes.h"

#include <gtest/gtest.h>

#include "resolutions/texts.h"

namespace crispen::service {
namespace {

TEST(ModeList, LooksLikeDoublesAndModesStayAsTypedInOrder) {
  const ModeListResult r = modeList(
      {{false, "02560x1440"}, {true, "1920x1080"}, {false, "5120X2880"}, {true, "2147483647x1"}});
  ASSERT_TRUE(r.list) << r.body;
  const std::vector<std::string> entries{"02560x1440", "3840x2160", "5120x2880", "4294967294x2"};
  EXPECT_EQ(r.list->entries, entries);
  const std::vector<displays::Size> looksLike{{1920, 1080}, {2147483647, 1}};
  EXPECT_EQ(r.list->looksLike, looksLike);
}

TEST(ModeList, RefusesWhatTheWindowRefusesNamingTheArgument) {
  const std::string wrong = resolutions::kWrongInput;
  const ModeArgument cases[] = {
      {false, "1920"},        {false, "1920x"},       {false, "x1080"},
      {false, "1920x1080x2"}, {false, "-1920x1080"},  {false, " 1920x1080"},
      {false, "0x1080"},      {false, "1920x000"},    {false, "4294967296x1"},
      {false, "１920x1080"},  {true, "2147483648x1"}, {true, "0x0"},
  };
  for (const ModeArgument& c : cases) {
    const ModeListResult r = modeList({{false, "3840x2160"}, c});
    EXPECT_FALSE(r.list) << c.text;
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(*r.failed, c);
    EXPECT_EQ(r.body, wrong);
  }
}

// The window's two fields: the alert for each, in the order the user sees
// them, and the entry as typed.
TEST(ModeList, TypedFieldsMeetTheSameRules) {
  const std::string incomplete = resolutions::kIncompleteInput;
  const std::string wrong = resolutions::kWrongInput;
  const std::vector<std::string> list{"1920x1080"};
  const struct {
    const char* width;
    const char* height;
    std::string problem;  // "" for none
  } cases[] = {
      {"", "1080", incomplete},   {"19a0", "", incomplete},
      {"19a0", "1080", wrong},    {"0", "1080", wrong},
      {"4294967296", "1", wrong}, {"01920", "001080", " 01920x001080 已存在"},
      {"3840", "2160", ""},       {"03840", "2160", ""},
  };
  for (const auto& c : cases) {
    const Addition a = additionTo(list, c.width, c.height);
    SCOPED_TRACE(std::string(c.width) + "x" + c.height);
    EXPECT_EQ(a.problem.value_or(""), c.problem);
    if (!a.problem) {
      EXPECT_EQ(a.entry, std::string(c.width) + "x" + c.height);
    }
  }
  // Removing checks the shape only: an oversized entry simply is not listed.
  EXPECT_FALSE(typedProblem("4294967296", "1", false));
  EXPECT_EQ(typedProblem("", "1", false).value_or(""), incomplete);
}

TEST(ModeList, DuplicatesAreComparedAsNumbersWhicheverWayGiven) {
  for (const std::vector<ModeArgument>& list :
       std::vector<std::vector<ModeArgument>>{{{false, "3840x2160"}, {false, "03840x2160"}},
                                              {{false, "3840x2160"}, {true, "1920x1080"}},
                                              {{true, "1920x1080"}, {false, "3840X02160"}}}) {
    const ModeListResult r = modeList(list);
    EXPECT_FALSE(r.list) << list[1].text;
    EXPECT_EQ(r.body, "3840x2160 已存在");
  }
}

// One rule for a mode past the chip's limit, however it was given: a
// backing size typed or from --mode, or a looks-like size doubled.
TEST(ModeRules, OnlyALimitTheRegistryStatesRefusesAModePastIt) {
  displays::Display d;
  d.kind = displays::MacKind::appleSilicon;
  d.native = displays::Size{5120, 2880};
  EXPECT_FALSE(pastLimitRefusal({"5120x2880"}, d, std::nullopt));  // no limit known
  d.maxBackingWidth = 6144;
  EXPECT_FALSE(pastLimitRefusal({"6144x3456"}, d, std::nullopt));
  const std::optional<std::string> wide =
      pastLimitRefusal({"3840x2160", "6400x3600"}, d, std::nullopt);
  ASSERT_TRUE(wide);
  EXPECT_NE(wide->find("6400×3600"), std::string::npos) << *wide;
  d.maxBackingWidth.reset();
  d.maxBackingPixels = 3840ull * 2160;
  EXPECT_FALSE(pastLimitRefusal({"3840x2160"}, d, std::nullopt));
  EXPECT_TRUE(pastLimitRefusal({"03840x2400"}, d, std::nullopt));
  // Larger than twice the native size: the window's sentence for it.
  d.maxBackingPixels.reset();
  d.native = displays::Size{1920, 1080};
  const std::optional<std::string> large =
      pastLimitRefusal({"3840x2160", "5120x2880"}, d, std::nullopt);
  ASSERT_TRUE(large);
  EXPECT_NE(large->find("5120×2880"), std::string::npos) << *large;
  // Intel Macs draw what they are given: no refusal.
  d.kind = displays::MacKind::intel;
  EXPECT_FALSE(pastLimitRefusal({"5120x2880"}, d, std::nullopt));
}

}  // namespace
}  // namespace crispen::service
