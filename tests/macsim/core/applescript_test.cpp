// The AppleScript statement macsim's osascript understands.
#include "applescript.h"

#include <gtest/gtest.h>

#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

struct ParseCase {
  const char* source;
  const char* command;
  bool administrator;
};

TEST(AppleScript, ParsesTheDoShellScriptStatement) {
  const ParseCase cases[] = {
      {"do shell script \"true\"", "true", false},
      {"do shell script \"a b\" with administrator privileges", "a b", true},
      {"  DO Shell SCRIPT \"x\"   With Administrator Privileges  \n", "x", true},
      {"do shell script \"say \\\"hi\\\" \\\\ done\"", "say \"hi\" \\ done", false},
      {"do shell script \"a\\nb\\tc\\rd\"", "a\nb\tc\rd", false},
      {"do shell script \"cp ✌️ 中文\"", "cp ✌️ 中文", false},
      {"do shell script \"\"", "", false},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.source);
    const auto r = macsim::parseScript(c.source);
    ASSERT_TRUE(std::holds_alternative<macsim::ShellStatement>(r))
        << std::get<macsim::SyntaxError>(r).message;
    EXPECT_EQ(std::get<macsim::ShellStatement>(r).command, c.command);
    EXPECT_EQ(std::get<macsim::ShellStatement>(r).administrator, c.administrator);
  }
}

TEST(AppleScript, AnythingElseIsASyntaxError) {
  for (const char* source :
       {"", "do shell script", "do shell script \"open", "do shell scrip \"x\"",
        "display dialog \"x\"", "do shell script \"x\" with administrator",
        "do shell script \"x\" with privileges", "do shell script \"\\q\"",
        "do shell script \"x\" & \"y\"", "do shell script \"x\"\nbeep", "do shell script x"}) {
    SCOPED_TRACE(source);
    const auto r = macsim::parseScript(source);
    ASSERT_TRUE(std::holds_alternative<macsim::SyntaxError>(r));
    const std::string text = macsim::syntaxErrorText(std::get<macsim::SyntaxError>(r));
    EXPECT_NE(text.find(": syntax error: "), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 8), " (-2740)");
  }
}

}  // namespace
}  // namespace crispen::testkit
