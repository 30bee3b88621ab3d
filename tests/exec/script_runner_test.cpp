#include "exec/script_runner.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

namespace crispen::exec {
namespace {

// Records the program and its arguments exactly, and exits with `status`.
class RecordingShell : public Shell {
 public:
  using Shell::syncShell;
  std::intptr_t status = 0;
  std::string output;
  std::vector<std::pair<std::string, std::optional<std::vector<std::string>>>> runs;
  std::string errors;
  ShellResult syncShell(const std::string& shellPath,
                        const std::optional<std::vector<std::string>>& arguments) override {
    runs.emplace_back(shellPath, arguments);
    return {status, output};
  }
  ShellResult syncShellCapturingErrors(
      const std::string& shellPath,
      const std::optional<std::vector<std::string>>& arguments) override {
    runs.emplace_back(shellPath, arguments);
    return {status, output, 0, errors};
  }
};

TEST(OsascriptRunner, HandsTheSourceToOsascriptAsOneArgument) {
  RecordingShell shell;
  OsascriptRunner runner(shell);
  const std::string source =
      "do shell script \"echo $(id) `id` 'x' ; true\" with administrator privileges\n-- end";
  EXPECT_TRUE(runner.executeAppleScript(source));
  ASSERT_EQ(shell.runs.size(), 1u);
  EXPECT_EQ(shell.runs[0].first, "/usr/bin/osascript");
  EXPECT_EQ(shell.runs[0].second, (std::vector<std::string>{"-e", source}));
}

TEST(OsascriptRunner, TellsACancelledPromptFromAFailure) {
  const std::vector<std::tuple<std::intptr_t, std::string, bool, bool>> cases = {
      {0, "", true, false},
      {1, "0:76: execution error: User canceled. (-128)\n", false, true},
      {1, "0:5: execution error: cp: /x: Read-only file system (1)\n", false, false},
      {127, "", false, false},
  };
  for (const auto& [status, errors, ran, cancelled] : cases) {
    RecordingShell shell;
    shell.status = status;
    shell.output = "result printed by the script\n";
    shell.errors = errors;
    OsascriptRunner runner(shell);
    const ScriptResult r = runner.runAppleScript("do shell script \"true\"");
    EXPECT_EQ(r.ran(), ran) << errors;
    EXPECT_EQ(r.cancelled(), cancelled) << errors;
    EXPECT_EQ(r.errors, errors);
  }
}

TEST(OsascriptRunner, TrueExactlyWhenOsascriptExitsWithZero) {
  // 1: a syntax error, a cancelled prompt ("User canceled. (-128)") or a
  // failed command; 127: no osascript at all; 130: killed by a signal.
  const std::vector<std::pair<std::intptr_t, bool>> cases = {
      {0, true}, {1, false}, {127, false}, {130, false}};
  for (const auto& [status, expected] : cases) {
    RecordingShell shell;
    shell.status = status;
    shell.output = "result printed by the script\n";
    OsascriptRunner runner(shell);
    EXPECT_EQ(runner.executeAppleScript("do shell script \"true\""), expected) << status;
  }
}

// Nothing of the program's environment reaches the administrator's shell:
// no function bash would import, no variable of the user's session, not
// even where the session draws (the prompt is the system's).
TEST(AdminEnvironment, IsPathAndLangAlone) {
  ::setenv("BASH_FUNC_cp%%", "() { echo pwned; }", 1);
  ::setenv("CRISPEN_TEST_VARIABLE", "x", 1);
  ::setenv("DISPLAY", ":7", 1);
  EXPECT_EQ(adminEnvironment(),
            (std::vector<std::string>{std::string("PATH=") + kChildPath, "LANG=en_US.UTF-8"}));
  ::unsetenv("BASH_FUNC_cp%%");
  ::unsetenv("CRISPEN_TEST_VARIABLE");
  ::unsetenv("DISPLAY");
  // And the runner gives a child exactly the environment it is handed.
  PosixShell shell;
  const ShellResult r =
      shell.syncShellCapturingErrorsIn("/usr/bin/env", std::nullopt, {"A=1", "B=2"});
  EXPECT_EQ(r.output, "A=1\nB=2\n");
}

}  // namespace
}  // namespace crispen::exec
