// The command line as crispenctl reads it: what each accepted form means,
// and the usage error of each malformed one.
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include "cli/cli_texts.h"
#include "texts/language.h"

namespace crispen::cli {
namespace {

using Args = std::vector<std::string>;

Invocation parsed(const Args& args) {
  const ParsedArguments p = parseArguments(args);
  EXPECT_TRUE(p.invocation.has_value()) << p.error;
  return p.invocation.value_or(Invocation{});
}

TEST(Arguments, InstallKeepsEveryModeInCommandLineOrderWithItsKind) {
  const Invocation inv =
      parsed({"install", "--mode", "3840x2160", "--display=2", "--looks-like=1920x1080", "--mode",
              "5120x2880", "--dry-run", "--yes", "--force", "--verbose"});
  EXPECT_EQ(inv.command, Command::install);
  EXPECT_EQ(inv.display, "2");
  const std::vector<ModeArgument> expected{
      {false, "3840x2160"}, {true, "1920x1080"}, {false, "5120x2880"}};
  EXPECT_EQ(inv.modes, expected);
  EXPECT_TRUE(inv.dryRun && inv.yes && inv.force && inv.verbose);
  EXPECT_FALSE(inv.json);
}

TEST(Arguments, ReadOnlyCommandsTakeJsonAndRestoreItsDisplay) {
  for (const auto& [name, command] :
       std::vector<std::pair<std::string, Command>>{{"displays", Command::displays},
                                                    {"status", Command::status},
                                                    {"backups", Command::backups}}) {
    EXPECT_EQ(parsed({name}).command, command);
    EXPECT_TRUE(parsed({name, "--json"}).json) << name;
  }
  const Invocation r = parsed({"restore", "--display", "DELL U2312HM", "--yes"});
  EXPECT_EQ(r.command, Command::restore);
  EXPECT_EQ(r.display, "DELL U2312HM");
  EXPECT_TRUE(r.yes);
}

TEST(Arguments, HelpWinsOverOtherMistakesAndVersionStandsAlone) {
  EXPECT_TRUE(parsed({"--help"}).help);
  EXPECT_TRUE(parsed({"-h"}).help);
  const Invocation h = parsed({"install", "--bogus", "--help"});
  EXPECT_TRUE(h.help);
  EXPECT_EQ(h.command, Command::install);
  EXPECT_TRUE(parsed({"--version"}).version);
}

TEST(Arguments, MalformedCommandLinesAreUsageErrors) {
  const struct {
    Args args;
    std::string error;
  } cases[] = {
      {{}, kNoCommand},
      {{"instal"}, "未知的命令：instal"},
      {{"--json"}, "未知的选项：--json"},
      {{"--version", "displays"}, "多余的参数：displays"},
      {{"displays", "--yes"}, "这个命令没有此选项：--yes"},
      {{"status", "--display", "1"}, "这个命令没有此选项：--display"},
      {{"restore", "--display", "1", "--mode", "1x1"}, "这个命令没有此选项：--mode"},
      {{"displays", "extra"}, "多余的参数：extra"},
      {{"displays", "--jsonx"}, "未知的选项：--jsonx"},
      {{"displays", "--json=1"}, "选项不带值：--json"},
      {{"install", "--mode", "1x1", "--display"}, "选项缺少值：--display"},
      {{"install", "--mode=", "--display", "1"}, "选项缺少值：--mode"},
      {{"install", "--display", "1", "--display", "2", "--mode", "1x1"}, kRepeatedDisplay},
      {{"install", "--mode", "1x1"}, kNoDisplayOption},
      {{"restore"}, kNoDisplayOption},
      {{"reinstall", "--yes"}, kNoDisplayOption},
      {{"reinstall", "--display", "1", "--force"}, "这个命令没有此选项：--force"},
      {{"install", "--display", "1", "--dry-run"}, kNoModeOption},
  };
  for (const auto& c : cases) {
    const ParsedArguments p = parseArguments(c.args);
    EXPECT_FALSE(p.invocation.has_value()) << c.error;
    EXPECT_EQ(p.error, c.error);
  }
}

// In English the argument stands where English puts it, after the words.
TEST(Arguments, UsageErrorsInEnglishNameTheArgumentAtTheEnd) {
  texts::setLanguage(texts::Language::en);
  const struct {
    Args args;
    std::string error;
  } cases[] = {
      {{"instal"}, "Unknown command: instal"},
      {{"displays", "--jsonx"}, "Unknown option: --jsonx"},
      {{"displays", "extra"}, "Unexpected argument: extra"},
      {{"displays", "--yes"}, "This command has no such option: --yes"},
      {{"install", "--mode", "1x1", "--display"}, "Option needs a value: --display"},
      {{"displays", "--json=1"}, "Option takes no value: --json"},
      {{"use", "--display", "1", "--mode-id", "0x3"}, "--mode-id takes decimal digits: 0x3"},
      {{"use", "--display", "1", "--mode-id", "3", "--keep-for", "0"},
       "--keep-for takes seconds from 1 to 3600: 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseArguments(c.args).error, c.error);
  const ParsedArguments size = parseArguments({"use", "--display", "1", "--looks-like", "12x"});
  EXPECT_EQ(size.error.rfind("--looks-like 12x: ", 0), 0u) << size.error;
  EXPECT_EQ(takeLanguage({"--lang", "fr"}).error, "--lang takes zh or en: fr");
  EXPECT_EQ(takeLanguage({"status", "--lang"}).error, "Option needs a value: --lang");
  texts::setLanguage(texts::Language::zh);
}

}  // namespace
}  // namespace crispen::cli
