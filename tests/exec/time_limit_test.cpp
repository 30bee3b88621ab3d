// The time limit, kept by bash (timeLimited) and by the runner itself
// (syncShellWithin), against the real /bin/bash: what a finished command
// left, and that a command that ignores TERM, or a child that keeps the
// output open, does not hold the caller past the limit.
#include "exec/time_limit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "exec/shell.h"

namespace crispen::exec {
namespace {

struct Form {
  const char* name;
  std::function<ShellResult(PosixShell&, const std::string&, unsigned)> run;
};
const Form kForms[] = {
    {"bash watchdog", [](PosixShell& s, const std::string& c,
                         unsigned n) { return s.syncShell(timeLimited(c, n)); }},
    {"runner",
     [](PosixShell& s, const std::string& c, unsigned n) { return s.syncShellWithin(c, n); }},
};

TEST(TimeLimit, PassesOnWhatAFinishedCommandPrintsAndItsStatus) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.name);
    PosixShell shell;
    // The quote checks the command reaches its own bash as one word; the
    // long limit that the watchdog neither holds the output open nor
    // changes the status once the command is done.
    const ShellResult r = f.run(shell, "printf '%s|' \"it's\" \"$((1 + 1))\"; exit 3", 600);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.output, "it's|2|");
  }
}

// Each of these would hold the caller for the whole sleep (or for ever)
// without the group, the KILL after TERM and the end of reading.
TEST(TimeLimit, StopsWhatWouldHoldTheCallerKeepingWhatItPrinted) {
  struct Case {
    const char* name;
    const char* command;
    bool runnerOnly;
  };
  const Case cases[] = {
      {"sleeps", "echo started; exec sleep 600", false},
      {"ignores TERM", "trap '' TERM; echo started; while :; do sleep 1; done", false},
      {"a child of its own ignores TERM",
       "echo started; bash -c 'trap \"\" TERM; while :; do sleep 1; done'", false},
      // Only the runner can stop reading a pipe that a process outside the
      // group holds.
      {"a child in a session of its own keeps the output",
       "echo started; setsid sh -c 'echo $$ > \"$CRISPEN_ESCAPED\"; exec sleep 600' "
       "2>/dev/null & wait",
       true},
  };
  char folder[] = "/tmp/crispen-time-limit-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string pidFile = std::string(folder) + "/escaped";
  ::setenv("CRISPEN_ESCAPED", pidFile.c_str(), 1);
  for (const Form& f : kForms) {
    for (const Case& c : cases) {
      if (c.runnerOnly && std::string(f.name) != "runner") continue;
      SCOPED_TRACE(std::string(f.name) + ": " + c.name);
      PosixShell shell;
      const ShellResult r = f.run(shell, c.command, 1);
      EXPECT_EQ(r.status, kTimeLimitStatus);
      EXPECT_EQ(r.output, "started\n");
      // What escaped the group is the test's to stop.
      std::ifstream escaped(pidFile);
      pid_t pid = 0;
      if (escaped >> pid && pid > 0) ::kill(pid, SIGKILL);
      std::remove(pidFile.c_str());
    }
  }
  ::unsetenv("CRISPEN_ESCAPED");
  ::rmdir(folder);
}

TEST(TimeLimit, ABackgroundChildLeftHoldingTheOutputEndsWithTheCommand) {
  PosixShell shell;
  const ShellResult r = shell.syncShell(timeLimited("echo started; sleep 600 &", 600));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "started\n");
}

TEST(OutputCap, AHugeAnswerIsCutAtTheCapAndTheChildStillEnds) {
  PosixShell shell;
  const ShellResult r = shell.syncShell("head -c 80000000 /dev/zero | tr '\\0' a; echo; exit 4");
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.output.size(), kOutputCap);
  EXPECT_EQ(r.output.find_first_not_of('a'), std::string::npos);
}

}  // namespace
}  // namespace crispen::exec
