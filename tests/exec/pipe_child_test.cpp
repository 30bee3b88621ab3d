// A child on pipes: lines in and out with a time limit, its end of output,
// a write to a child that is gone, its exit status, what reaches it (only
// the standard descriptors, the fixed PATH) and its end with the object.
#include "exec/pipe_child.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <thread>

#include "exec/shell.h"

namespace crispen::exec {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<PipeChild> bash(const std::string& script) {
  int error = 0;
  std::unique_ptr<PipeChild> child = PipeChild::start("/bin/bash", {"-c", script}, error);
  EXPECT_TRUE(child) << std::strerror(error);
  return child;
}

TEST(PipeChild, TalksInLinesAndTellsATimeoutFromTheEnd) {
  auto child = bash("echo ready; read -r a; echo \"got $a\"; printf 'last'; echo oops >&2");
  ASSERT_TRUE(child);
  std::string line;
  ASSERT_EQ(child->readLine(line, 5s), PipeChild::Read::line);
  EXPECT_EQ(line, "ready");
  EXPECT_EQ(child->readLine(line, 50ms), PipeChild::Read::timedOut);
  EXPECT_EQ(child->write("keep\n"), 0);
  ASSERT_EQ(child->readLine(line, 5s), PipeChild::Read::line);
  EXPECT_EQ(line, "got keep");
  ASSERT_EQ(child->readLine(line, 5s), PipeChild::Read::line);
  EXPECT_EQ(line, "last");
  EXPECT_EQ(child->readLine(line, 5s), PipeChild::Read::ended);
  EXPECT_EQ(child->wait(5s), 0);
  EXPECT_EQ(child->errorOutput(), "oops\n");
}

TEST(PipeChild, AReadWithNoTimeLeftStillTakesWhatHasArrived) {
  auto child = bash("echo here; exec sleep 5");
  ASSERT_TRUE(child);
  std::string line;
  PipeChild::Read r = PipeChild::Read::timedOut;
  for (int i = 0; i < 500 && r == PipeChild::Read::timedOut; ++i) {
    r = child->readLine(line, 0ms);
    // Not wait(): it reads the output meanwhile.
    if (r == PipeChild::Read::timedOut) std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(r, PipeChild::Read::line);
  EXPECT_EQ(line, "here");
}

TEST(PipeChild, ClosingTheInputIsEndOfFileAndTheStatusComesBack) {
  auto child = bash("cat; exit 3");
  ASSERT_TRUE(child);
  EXPECT_EQ(child->write("a\nb\n"), 0);
  EXPECT_FALSE(child->wait(20ms));
  child->closeInput();
  child->closeInput();
  std::string out;
  EXPECT_TRUE(child->readAll(out, 5s));
  EXPECT_EQ(out, "a\nb\n");
  EXPECT_EQ(child->wait(5s), 3);
  EXPECT_EQ(child->write("late\n"), EPIPE);
}

TEST(PipeChild, AWriteToAChildThatClosedItsInputIsAnErrorNotASignal) {
  auto child = bash("exec 0<&-; echo closed; sleep 5");
  ASSERT_TRUE(child);
  std::string line;
  ASSERT_EQ(child->readLine(line, 5s), PipeChild::Read::line);
  EXPECT_EQ(child->write("anyone?\n"), EPIPE);
  sigset_t pending;
  ASSERT_EQ(::sigpending(&pending), 0);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST(PipeChild, TheChildGetsOnlyItsStandardDescriptorsAndTheFixedPath) {
  auto child = bash("ls /proc/self/fd | sort -n | tr '\\n' ' '; echo; echo \"$PATH\"");
  ASSERT_TRUE(child);
  std::string fds, path;
  ASSERT_EQ(child->readLine(fds, 5s), PipeChild::Read::line);
  ASSERT_EQ(child->readLine(path, 5s), PipeChild::Read::line);
  // 0 to 2, and the descriptor ls reads the folder with.
  EXPECT_EQ(fds, "0 1 2 3 ");
  EXPECT_EQ(path, kChildPath);
}

TEST(PipeChild, AChildThatIgnoresItsInputIsKilledWithTheObject) {
  pid_t pid = -1;
  {
    auto child = bash("trap '' TERM; exec sleep 60");
    ASSERT_TRUE(child);
    pid = child->pid();
  }
  EXPECT_NE(::kill(pid, 0), 0) << "reaped and gone";
  int error = 0;
  EXPECT_FALSE(PipeChild::start("/nonexistent/tool", {}, error));
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
}  // namespace crispen::exec
