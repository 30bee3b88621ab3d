// The platform calls against the real system: the flags and modes they
// promise are the ones the kernel reports afterwards.
#include "exec/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/core_support.h"

namespace crispen::exec::platform {
namespace {

bool closeOnExec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

TEST(Platform, PipeEndsAreCloseOnExecAndConnected) {
  int fds[2] = {-1, -1};
  ASSERT_EQ(openCloseOnExecPipe(fds), 0);
  EXPECT_TRUE(closeOnExec(fds[0]));
  EXPECT_TRUE(closeOnExec(fds[1]));
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  char c = 0;
  EXPECT_EQ(::read(fds[0], &c, 1), 1);
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(::close(fds[0]), 0);
  EXPECT_EQ(::close(fds[1]), 0);
}

TEST(Platform, PrivateFileIsNewOwnerOnlyAndCloseOnExec) {
  testkit::ScratchFolder folder;
  std::string path = folder.path() + "/.file-XXXXXX";
  const int fd = createPrivateFile(path);
  ASSERT_GE(fd, 0);
  EXPECT_NE(path, folder.path() + "/.file-XXXXXX");  // the name chosen is handed back
  EXPECT_TRUE(closeOnExec(fd));
  struct stat st;
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(testkit::modeOf(path), 0600);
  EXPECT_EQ(::close(fd), 0);
}

TEST(Platform, PrivateFileInAMissingFolderFailsWithItsErrno) {
  testkit::ScratchFolder folder;
  std::string path = folder.path() + "/missing/.file-XXXXXX";
  errno = 0;
  EXPECT_EQ(createPrivateFile(path), -1);
  EXPECT_EQ(errno, ENOENT);
  std::string bad = folder.path() + "/no-template";  // not six X at the end
  EXPECT_EQ(createPrivateFile(bad), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_TRUE(testkit::entriesOf(folder.path()).empty());
}

TEST(Platform, EnvironmentIsThisProcesssOwn) {
  ASSERT_EQ(::setenv("CRISPEN_PLATFORM_TEST", "seen", 1), 0);
  bool found = false;
  for (char** e = processEnvironment(); e != nullptr && *e != nullptr; ++e) {
    if (std::string(*e) == "CRISPEN_PLATFORM_TEST=seen") found = true;
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(::unsetenv("CRISPEN_PLATFORM_TEST"), 0);
}

TEST(Platform, ExecutablePathIsThisTestProgramItself) {
  const std::string path = executablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  struct stat self {};
  struct stat named {};
  ASSERT_EQ(::stat("/proc/self/exe", &self), 0);
  ASSERT_EQ(::lstat(path.c_str(), &named), 0);
  EXPECT_TRUE(S_ISREG(named.st_mode));  // the file, not a link to it
  EXPECT_EQ(self.st_ino, named.st_ino);
}

}  // namespace
}  // namespace crispen::exec::platform
