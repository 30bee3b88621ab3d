// Which language the program speaks: the tags, the environment's order, the
// Mac's list as `defaults read -g AppleLanguages` prints it.
#include "texts/language.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "support/core_support.h"
#include "texts/say.h"

namespace crispen::texts {
namespace {

using L = Language;

TEST(Language, TheFirstChineseOrEnglishTagDecidesAndNoneIsEnglish) {
  struct Case {
    std::vector<std::string> tags;
    Language expected;
  };
  const Case cases[] = {
      {{"zh-Hans-CN", "en-US"}, L::zh},
      {{"fr-FR", "en-GB", "zh-Hans"}, L::en},
      {{"ja", "ZH_cn.UTF-8"}, L::zh},
      {{"C.UTF-8", "POSIX", "zh_TW"}, L::zh},
      {{"de", "fr"}, L::en},
      {{}, L::en},
      // A longer word that merely starts with the letters is no tag of it.
      {{"zhx", "english", "en@quot"}, L::en},
      {{"zhx", "zh"}, L::zh},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pickLanguage(c.tags), c.expected) << ::testing::PrintToString(c.tags);
  }
  EXPECT_FALSE(languageOfTag("english").has_value());
  EXPECT_FALSE(languageOfTag("zhuang").has_value());
}

std::map<std::string, std::string> gEnvironment;
std::optional<std::string> fakeEnvironment(const char* name) {
  const auto found = gEnvironment.find(name);
  if (found == gEnvironment.end()) return std::nullopt;
  return found->second;
}

TEST(Language, TheEnvironmentListsLanguageThenTheFirstSetLocaleVariable) {
  gEnvironment = {{"LANGUAGE", "fr:en_GB::zh_CN"},
                  {"LC_ALL", ""},
                  {"LC_MESSAGES", "zh_CN.UTF-8"},
                  {"LANG", "en_US.UTF-8"}};
  EXPECT_EQ(environmentLanguages(fakeEnvironment),
            (std::vector<std::string>{"fr", "en_GB", "zh_CN", "zh_CN.UTF-8"}));
  gEnvironment = {{"LC_ALL", "C"}, {"LANG", "zh_CN.UTF-8"}};
  // LC_ALL set overrides the others: "C" names no language.
  EXPECT_EQ(environmentLanguages(fakeEnvironment), (std::vector<std::string>{"C"}));
  gEnvironment = {};
  EXPECT_TRUE(environmentLanguages(fakeEnvironment).empty());
}

TEST(Language, TheMacsListAsDefaultsPrintsIt) {
  EXPECT_EQ(parseAppleLanguages("(\n    \"zh-Hans-CN\",\n    en,\n    \"en-GB\"\n)\n"),
            (std::vector<std::string>{"zh-Hans-CN", "en", "en-GB"}));
  EXPECT_EQ(parseAppleLanguages("(\n)\n"), std::vector<std::string>{});
  for (const char* notAList : {"", "zh-Hans\n", "(\n    en,\n", "2026-01-01 The domain/default"}) {
    EXPECT_TRUE(parseAppleLanguages(notAList).empty()) << notAList;
  }
}

TEST(Language, TheEnvironmentComesBeforeTheSystemsListWhichFillsIn) {
  testkit::FakeShell shell;
  shell.programs["/usr/bin/defaults read -g AppleLanguages"] = {0, "(\n    \"zh-Hans\"\n)\n"};
  gEnvironment = {{"LANG", "C.UTF-8"}};
  EXPECT_EQ(preferredLanguage(shell, fakeEnvironment), L::zh);
  gEnvironment = {{"LANG", "en_US.UTF-8"}};
  EXPECT_EQ(preferredLanguage(shell, fakeEnvironment), L::en);
  // No list (not a Mac, or the key unset): the environment alone, else English.
  shell.programs["/usr/bin/defaults read -g AppleLanguages"] = {1, ""};
  gEnvironment = {{"LANG", "zh_CN.UTF-8"}};
  EXPECT_EQ(preferredLanguage(shell, fakeEnvironment), L::zh);
  gEnvironment = {};
  EXPECT_EQ(preferredLanguage(shell, fakeEnvironment), L::en);
  // The per-app language setting (the program's own domain) comes first.
  shell.programs["/usr/bin/defaults read -g AppleLanguages"] = {0, "(\n    \"zh-Hans\"\n)\n"};
  shell.programs["/usr/bin/defaults read app.crispen.Crispen AppleLanguages"] = {0,
                                                                                 "(\n    en\n)\n"};
  EXPECT_EQ(systemLanguages(shell), (std::vector<std::string>{"en", "zh-Hans"}));
  gEnvironment = {{"LANG", "C.UTF-8"}};
  EXPECT_EQ(preferredLanguage(shell, fakeEnvironment), L::en);
  // A source is asked only while none before it decided: each is a process.
  shell.calls.clear();
  gEnvironment = {{"LANG", "zh_CN.UTF-8"}};
  EXPECT_EQ(preferredLanguage(shell, fakeEnvironment), L::zh);
  EXPECT_TRUE(shell.calls.empty());
  gEnvironment = {{"LANG", "C.UTF-8"}};
  EXPECT_EQ(preferredLanguage(shell, fakeEnvironment), L::en);
  EXPECT_EQ(shell.calls,
            std::vector<std::string>{"/usr/bin/defaults read app.crispen.Crispen AppleLanguages"});
}

// A Mac whose language list answers only once the test lets it.
class HeldLanguageList final : public exec::Shell {
 public:
  using exec::Shell::syncShell;
  exec::ShellResult syncShell(const std::string&,
                              const std::optional<std::vector<std::string>>&) override {
    std::unique_lock<std::mutex> lock(mutex_);
    asked_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
    return {0, "(\n    en\n)\n"};
  }
  void releaseOnceAsked() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return asked_; });
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool asked_ = false;
  bool released_ = false;
};

// The environment names no language while `body` runs, so that the Mac's
// list decides.
template <typename Body>
void withoutEnvironmentLanguages(Body body) {
  std::map<std::string, std::string> saved;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(name)) saved[name] = value;
    ::unsetenv(name);
  }
  body();
  for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
}

TEST(Language, ReadAsideTheFirstTextWaitsForTheAnswerAndAChoiceMadeMeanwhileWins) {
  withoutEnvironmentLanguages([] {
    ASSERT_EQ(currentLanguage(), L::zh);
    {
      HeldLanguageList mac;
      readPreferredLanguageAside(mac);
      std::thread letGo([&mac] { mac.releaseOnceAsked(); });
      // Asked before the list has answered: the answer, never the old one.
      EXPECT_EQ(currentLanguage(), L::en);
      letGo.join();
      settleLanguage();  // nothing left to wait for
    }
    {
      HeldLanguageList mac;
      readPreferredLanguageAside(mac);
      std::thread letGo([&mac] { mac.releaseOnceAsked(); });
      setLanguage(L::zh);  // --lang: waits for the read, then decides
      letGo.join();
      EXPECT_EQ(currentLanguage(), L::zh);
    }
  });
}

TEST(Language, SayGivesTheCurrentLanguagesText) {
  EXPECT_EQ(currentLanguage(), L::zh);  // until someone chooses
  // The form's texts stay keyed by their Chinese.
  const char* zh = "清空";
  EXPECT_EQ(say(zh), zh);
  setLanguage(L::en);
  EXPECT_STREQ(say(zh), "Clear");
  EXPECT_EQ(say(std::string_view("添加分辨率")), "Add");
  // Kept in Chinese by design, and anything the catalog does not know.
  EXPECT_STREQ(say("分辨率示意图"), "分辨率示意图");
  EXPECT_STREQ(say("LG UltraFine"), "LG UltraFine");
  setLanguage(L::zh);
  EXPECT_EQ(say(std::string_view("添加分辨率")), "添加分辨率");
}

}  // namespace
}  // namespace crispen::texts
