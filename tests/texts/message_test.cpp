// Messages: both languages in one constant, placeholders checked while the
// program is compiled and filled in the current language.
#include "texts/message.h"

#include <gtest/gtest.h>

#include <string>

#include "texts/language.h"
#include "texts/say.h"

namespace crispen::texts {
namespace {

// The same names, each as often, in any order; a brace that opens none is
// doubled; anything else fails the constant's compilation.
static_assert(samePlaceholders("{a}与{b}", "{b} and {a}"));
static_assert(samePlaceholders("无", "none"));
static_assert(samePlaceholders("{{不是}}", "{{not}}"));
static_assert(samePlaceholders("{a}{a}", "{a} {a}"));
static_assert(!samePlaceholders("{a}", "{b}"));
static_assert(!samePlaceholders("{a}", "none"));
static_assert(!samePlaceholders("{a}{a}", "{a}"));
static_assert(!samePlaceholders("{a", "{a"));
static_assert(!samePlaceholders("{A}", "{A}"));
static_assert(!samePlaceholders("}", "}"));

constexpr Message kTwo{"将 {from} 恢复到 {to}", "Put {from} back at {to}"};
constexpr Message kSame = sameInBoth("分辨率示意图");

TEST(Message, SaysItsTextInTheCurrentLanguage) {
  ASSERT_EQ(currentLanguage(), Language::zh);
  EXPECT_STREQ(say(kTwo), "将 {from} 恢复到 {to}");
  EXPECT_EQ(say(kTwo, {{"to", "/b"}, {"from", "/a"}}), "将 /a 恢复到 /b");
  setLanguage(Language::en);
  EXPECT_EQ(say(kTwo, {{"to", "/b"}, {"from", "/a"}}), "Put /a back at /b");
  EXPECT_STREQ(say(kSame), "分辨率示意图");
  setLanguage(Language::zh);
}

TEST(Message, FillsEachPlaceholderAndNothingElse) {
  EXPECT_EQ(fill("{a}-{a} {{a}} {b}", {{"a", "{b}"}}), "{b}-{b} {a} {b}");
  EXPECT_EQ(fill("没有{", {}), "没有{");
}

TEST(Message, StandsInForItsChineseWhereOlderCodeWantsIt) {
  const char* zh = kTwo;
  EXPECT_STREQ(zh, kTwo.zh());
  const std::string s = kTwo;
  EXPECT_EQ(s, kTwo);
  EXPECT_EQ(std::string("·") + kTwo, std::string("·") + kTwo.zh());
  EXPECT_NE(std::string("x"), kTwo);
}

}  // namespace
}  // namespace crispen::texts
