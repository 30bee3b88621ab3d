// The time limit kept by bash, against the real /bin/bash.
#include "exec/time_limit.h"

#include <gtest/gtest.h>

#include "exec/shell.h"

namespace crispen::exec {
namespace {

TEST(TimeLimit, PassesOnWhatAFinishedCommandPrintsAndItsStatus) {
  PosixShell shell;
  // The quote checks the command reaches its own bash as one word; the long
  // limit that the watchdog neither holds the output open nor changes the
  // status once the command is done.
  const ShellResult r =
      shell.syncShell(timeLimited("printf '%s|' \"it's\" \"$((1 + 1))\"; exit 3", 600));
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.output, "it's|2|");
}

TEST(TimeLimit, StopsACommandAtItsLimitKeepingWhatItPrinted) {
  PosixShell shell;
  const ShellResult r = shell.syncShell(timeLimited("echo started; exec sleep 600", 1));
  EXPECT_EQ(r.status, kTimeLimitStatus);
  EXPECT_EQ(r.output, "started\n");
}

}  // namespace
}  // namespace crispen::exec
