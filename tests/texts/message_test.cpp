// Messages: both languages in one constant, placeholders checked while the
// program is compiled and filled in the current language.
#include "texts/message.h"

#include <gtest/gtest.h>

#include <string>

#include "displays/display_texts.h"
#include "override/safety_texts.h"
#include "resolutions/mode_texts.h"
#include "status/probe.h"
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
  const std::string copy = kTwo.zh();
  EXPECT_TRUE(kTwo == copy.c_str());  // the text, not where it is stored
  EXPECT_TRUE(kSame == "分辨率示意图");
  EXPECT_TRUE(kTwo != kSame);
  EXPECT_TRUE(std::string_view(copy) == kTwo);
}

// Sentences that were glued from English pieces read as they did.
TEST(Message, TheCoreSentencesReadAsBeforeInEnglish) {
  setLanguage(Language::en);
  const struct {
    std::string said;
    const char* english;
  } cases[] = {
      {say(override::safety_texts::kChecksumExtensionBlock, {{"block", "2"}}),
       "IODisplayEDID: extension block 2 has a wrong checksum; take note  ⚠️ \n"},
      {say(override::safety_texts::kRecoveryPutBackStep, {{"command", "sudo cp a b"}}),
       " 2. Open Terminal, enter sudo cp a b and press Return, enter your administrator password "
       "(it is not shown) and press Return to put the original file back\n\n"},
      {say(resolutions::kMoreHints, {{"count", "3"}}), "3 more hints not shown"},
      {say(displays::kUnitLabel, {{"label", "X — 1:2"}, {"unit", "1"}, {"units", "2"}}),
       "X — 1:2 — unit 1/2"},
      {say(status::kVersionLabel, {{"version", "10.14.6"}, {"build", "18G103"}}),
       "10.14.6 (18G103) \n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.said, c.english);
  setLanguage(Language::zh);
}

}  // namespace
}  // namespace crispen::texts
