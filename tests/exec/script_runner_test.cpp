#include "exec/script_runner.h"

#include <gtest/gtest.h>

namespace crispen::exec {
namespace {

// Records the program and its arguments exactly, and exits with `status`.
class RecordingShell : public Shell {
 public:
  using Shell::syncShell;
  std::intptr_t status = 0;
  std::string output;
  std::vector<std::pair<std::string, std::optional<std::vector<std::string>>>> runs;
  ShellResult syncShell(const std::string& shellPath,
                        const std::optional<std::vector<std::string>>& arguments) override {
    runs.emplace_back(shellPath, arguments);
    return {status, output};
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

}  // namespace
}  // namespace crispen::exec
