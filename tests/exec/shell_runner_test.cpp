// The shell runner against the real /bin/bash and real child processes.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "exec/shell.h"
#include "support/core_support.h"

namespace crispen::exec {
namespace {

// Sets (or, with nullptr, removes) an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ShellRunner, ReturnsStatusAndUntrimmedOutput) {
  PosixShell shell;
  EXPECT_EQ(shell.syncShell("echo hello"), (ShellResult{0, "hello\n"}));
  EXPECT_EQ(shell.syncShell("printf 'a\\n\\nb  '; exit 3"), (ShellResult{3, "a\n\nb  "}));
  EXPECT_EQ(shell.syncShell("printf 'two\\nlines\\n'\necho third"),
            (ShellResult{0, "two\nlines\nthird\n"}));
}

TEST(ShellRunner, LastPipelineStageDecidesStatus) {
  PosixShell shell;
  EXPECT_EQ(shell.syncShell("false | echo ok"), (ShellResult{0, "ok\n"}));
  EXPECT_EQ(shell.syncShell("echo ok | false").status, 1);
}

TEST(ShellRunner, CommandLineSeesFixedLangAndPathWhateverTheParentHas) {
  PosixShell shell;
  struct Case {
    const char* lang;
    const char* path;
  };
  for (const Case& c : {Case{"C", "/nowhere"}, Case{nullptr, nullptr},
                        Case{"zh_CN.GB18030", "/usr/bin:/opt/evil/bin"}}) {
    ScopedEnv lang("LANG", c.lang);
    ScopedEnv path("PATH", c.path);
    EXPECT_EQ(shell.syncShell("echo \"$LANG\"").output, "en_US.UTF-8\n");
    EXPECT_EQ(shell.syncShell("echo \"$PATH\"").output,
              "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin\n");
  }
}

TEST(ShellRunner, ProgramRunDirectlyKeepsParentLangAndOtherVariables) {
  PosixShell shell;
  ScopedEnv lang("LANG", "de_DE.UTF-8");
  ScopedEnv other("CRISPEN_TEST_VALUE", "kept = as is");
  ScopedEnv path("PATH", nullptr);
  EXPECT_EQ(
      shell.syncShell("/bin/bash", std::vector<std::string>{"-c", "echo \"$LANG|$PATH\""}).output,
      "de_DE.UTF-8|/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin\n");
  EXPECT_EQ(shell.syncShell("echo \"$CRISPEN_TEST_VALUE\"").output, "kept = as is\n");
}

TEST(ShellRunner, StandardErrorIsNotCollected) {
  PosixShell shell;
  EXPECT_EQ(shell.syncShell("echo only-on-stderr >&2; exit 1"), (ShellResult{1, ""}));
  // A real tool failing on its error stream only, as `defaults` does for a
  // missing key.
  EXPECT_EQ(shell.syncShell("ls /no/such/path/anywhere"), (ShellResult{2, ""}));
}

// Both pipes drained together: megabytes on each never block the child,
// and neither stream leaks into the other.
TEST(ShellRunner, CapturesStandardErrorBesideTheOutputWhenAsked) {
  PosixShell shell;
  const ShellResult r = shell.syncShellCapturingErrors(
      "/bin/bash",
      std::vector<std::string>{"-c",
                               "head -c 3000000 /dev/zero | tr '\\0' e >&2; echo out; "
                               "head -c 3000000 /dev/zero | tr '\\0' o; echo err >&2; exit 3"});
  EXPECT_EQ(r.status, 3);
  // Compared whole but reported by size: a failure must not print megabytes.
  EXPECT_TRUE(r.output == "out\n" + std::string(3000000, 'o')) << r.output.size();
  EXPECT_TRUE(r.errors == std::string(3000000, 'e') + "err\n") << r.errors.size();
  const ShellResult missing =
      shell.syncShellCapturingErrors("/nonexistent/tool", std::vector<std::string>{});
  EXPECT_EQ(missing.status, 127);
  EXPECT_EQ(missing.spawnError, ENOENT);
}

TEST(ShellRunner, AbsentArgumentsAndEmptyListBothGiveNoArguments) {
  PosixShell shell;
  // A script that reports how many arguments it got.
  char dir[] = "/tmp/crispen-shell-test-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string script = std::string(dir) + "/count";
  {
    const int fd = ::open(script.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0700);
    ASSERT_GE(fd, 0);
    const std::string body = "#!/bin/bash\necho \"$#:$0\"\n";
    ASSERT_EQ(::write(fd, body.data(), body.size()), static_cast<ssize_t>(body.size()));
    ::close(fd);
  }
  EXPECT_EQ(shell.syncShell(script, std::nullopt).output, "0:" + script + "\n");
  EXPECT_EQ(shell.syncShell(script, std::vector<std::string>{}).output, "0:" + script + "\n");
  EXPECT_EQ(shell.syncShell(script, std::vector<std::string>{""}).output, "1:" + script + "\n");
  ::unlink(script.c_str());
  ::rmdir(dir);
}

TEST(ShellRunner, ProgramThatCannotStartGives127NoOutputAndTheReason) {
  PosixShell shell;
  testkit::ScratchFolder folder;
  const std::string notExecutable = folder.path() + "/plain";
  const std::string noFormat = folder.path() + "/no-format";  // executable, but no #! line
  testkit::writeFile(notExecutable, "echo no\n");
  testkit::writeFile(noFormat, "echo no\n");
  ASSERT_EQ(::chmod(notExecutable.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(noFormat.c_str(), 0755), 0);
  const struct {
    std::string path;
    int error;
  } cases[] = {{"/no/such/program", ENOENT}, {notExecutable, EACCES}, {noFormat, ENOEXEC}};
  for (const auto& c : cases) {
    EXPECT_EQ(shell.syncShell(c.path, std::nullopt), (ShellResult{127, "", c.error})) << c.path;
  }
  // bash itself started: its 127 is a status like any other.
  EXPECT_EQ(shell.syncShell("no-such-command-anywhere"), (ShellResult{127, "", 0}));
}

TEST(ShellRunner, NoDescriptorLeftForThePipeGives127AndTheReason) {
  PosixShell shell;
  // The lowest free descriptor becomes the limit: the pipe cannot be made.
  const int lowestFree = ::dup(STDIN_FILENO);
  ASSERT_GE(lowestFree, 0);
  ASSERT_EQ(::close(lowestFree), 0);
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &previous), 0);
  rlimit exhausted = previous;
  exhausted.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);
  const ShellResult r = shell.syncShell("echo unreachable");
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &previous), 0);
  EXPECT_EQ(r, (ShellResult{127, "", EMFILE}));
}

TEST(ShellRunner, WaitsForABackgroundProcessThatHoldsThePipe) {
  PosixShell shell;
  // bash exits at once; its background child keeps standard output open and
  // writes later. The runner returns only after that child closed the pipe.
  const ShellResult r = shell.syncShell("(sleep 0.3; echo late) & echo early");
  EXPECT_EQ(r, (ShellResult{0, "early\nlate\n"}));
}

TEST(ShellRunner, ReadsLargeOutputWithoutDeadlock) {
  PosixShell shell;
  // Far more than a pipe buffer: the child would block forever if the
  // runner waited before reading.
  const ShellResult r = shell.syncShell("head -c 1048576 /dev/zero | tr '\\0' a");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, std::string(1048576, 'a'));
}

TEST(ShellRunner, InvalidUtf8BecomesReplacementCharacters) {
  PosixShell shell;
  EXPECT_EQ(shell.syncShell("printf 'ok\\xff\\xfe-\\xe4\\xb8\\xad\\xe4\\xb8'").output,
            "ok\xEF\xBF\xBD\xEF\xBF\xBD-\xE4\xB8\xAD\xEF\xBF\xBD");
}

TEST(ShellRunner, LeaksNoDescriptorIntoTheChild) {
  PosixShell shell;
  // Open a descriptor without close-on-exec, as a careless library might;
  // the child must still see only 0, 1 and 2 (plus the one ls opens itself).
  const int stray = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(stray, 0);
  const ShellResult r = shell.syncShell("ls /proc/self/fd | sort -n | tr '\\n' ' '");
  ::close(stray);
  // ls lists its own directory descriptor too, so allow exactly one extra.
  EXPECT_EQ(r.output.substr(0, 6), "0 1 2 ");
  EXPECT_LE(r.output.size(), std::string("0 1 2 3 ").size()) << r.output;
}

TEST(ShellRunner, RetriesReadsInterruptedBySignals) {
  PosixShell shell;
  // A timer signal with a handler that does not restart system calls hits
  // the runner while it reads and waits.
  struct sigaction sa {};
  sa.sa_handler = [](int) {};
  sa.sa_flags = 0;  // no SA_RESTART: read() and waitpid() fail with EINTR
  struct sigaction old {};
  ASSERT_EQ(sigaction(SIGALRM, &sa, &old), 0);
  ualarm(20000, 20000);
  const ShellResult r = shell.syncShell("sleep 0.2; echo done");
  ualarm(0, 0);
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_EQ(r, (ShellResult{0, "done\n"}));
}

}  // namespace
}  // namespace crispen::exec
