#include "resolutions/validation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crispen::resolutions {
namespace {

struct Case {
  std::string text;
  bool expected;
};

TEST(CheckNumber, AcceptsExactlyTheTenAsciiDigits) {
  const std::vector<Case> cases = {
      {"1920", true},
      {"0", true},
      {"000", true},
      {"0800", true},
      {"", true},  // empty passes; the actions reject it earlier
      {"0123456789", true},
      {std::string(40, '9'), true},  // no bound on length here
      {" 1920", false},
      {"1920 ", false},
      {"19 20", false},
      {"-1", false},
      {"+1", false},
      {"1.5", false},
      {"1e3", false},
      {"1,920", false},
      {"1920x1080", false},
      {"\xEF\xBC\x91\xEF\xBC\x99\xEF\xBC\x92\xEF\xBC\x90", false},  // fullwidth 1920
      {"\xD9\xA1", false},                                          // Arabic-Indic one
      {"1920\n", false},
      {"\t", false},
      {std::string("19\0"
                   "20",
                   5),
       false},
      {"/", false},  // the neighbours of the digit range
      {":", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(checkNumber(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(CheckScernList, EmptyListHoldsNothing) {
  for (const char* value : {"1920x1080", "", "x", "0x0"}) {
    EXPECT_FALSE(checkScernList({}, value)) << value;
  }
}

TEST(CheckScernList, MatchesOnlyExactText) {
  const std::vector<std::string> list = {"1920x1080", "2560x1440"};
  const std::vector<Case> cases = {
      {"2560x1440", true},   {"1920x1080", true},   {"2560X1440", false}, {"02560x1440", false},
      {"2560x1440 ", false}, {" 1920x1080", false}, {"1920x108", false},  {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(checkScernList(list, c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(FitsDimension, BoundsTheValueNotTheLength) {
  const std::vector<Case> cases = {
      {"0", false},
      {"000", false},
      {"1", true},
      {"01", true},
      {"1920", true},
      {"00001920", true},
      {"4294967295", true},
      {"04294967295", true},
      {std::string(40, '0'), false},
      {std::string(30, '0') + "4294967295", true},
      {"4294967296", false},
      {"4294967300", false},
      {"5000000000", false},
      {"9999999999", false},
      {"10000000000", false},
      {std::string(40, '9'), false},
      {std::string(30, '0') + "4294967296", false},
      {"", false},
      {"12a", false},
      {" 1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fitsDimension(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(ListsSameMode, ComparesTheSidesAsNumbers) {
  const std::vector<std::string> list = {"1920x1080", "0002560x01440", "12ax7"};
  const struct {
    const char* value;
    bool listed;
  } cases[] = {
      {"1920x1080", true},   {"01920x001080", true}, {"2560x1440", true},  {"02560x1440", true},
      {"1920x10800", false}, {"19200x1080", false},  {"1080x1920", false}, {"2560X1440", false},
      {"12ax7", true},       {"012ax7", false},      {"x", false},         {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listsSameMode(list, c.value), c.listed) << '"' << c.value << '"';
  }
  // Sides past any integer type still compare.
  const std::string huge = std::string(30, '9');
  EXPECT_TRUE(listsSameMode({huge + "x1"}, "000" + huge + "x01"));
  EXPECT_FALSE(listsSameMode({}, "1920x1080"));
}

TEST(ResolutionText, JoinsWithLowercaseXAndKeepsTheDigitsAsTyped) {
  EXPECT_EQ(resolutionText("1920", "1080"), "1920x1080");
  EXPECT_EQ(resolutionText("01920", "0"), "01920x0");
}

}  // namespace
}  // namespace crispen::resolutions
