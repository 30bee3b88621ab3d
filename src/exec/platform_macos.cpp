// macOS (10.13 and later): no pipe call that sets close-on-exec and no
// spawn action that closes a range of descriptors, but a spawn flag that
// starts the child with only the descriptors the file actions name. mkostemp
// is in the C library from 10.12.
#include <crt_externs.h>
#include <errno.h>
#include <fcntl.h>
#include <mach-o/dyld.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "exec/platform.h"

namespace crispen::exec::platform {
namespace {

// Closes a descriptor that was never handed out, on a path that already
// failed: close() releases it whatever it reports, and the caller hears the
// first failure, so its result has nowhere to go.
void release(int fd) {
  if (::close(fd) != 0) return;
}

}  // namespace

int openCloseOnExecPipe(int fds[2]) {
  // Not atomic as Linux's call is: a fork elsewhere in between could
  // inherit the ends. Crispen's own children cannot, since each is started
  // with POSIX_SPAWN_CLOEXEC_DEFAULT (keepOnlyStandardDescriptors).
  if (::pipe(fds) != 0) return errno;
  // F_SETFD replaces the descriptor flags; close-on-exec is the only one.
  if (::fcntl(fds[0], F_SETFD, FD_CLOEXEC) == 0 && ::fcntl(fds[1], F_SETFD, FD_CLOEXEC) == 0) {
    return 0;
  }
  const int error = errno;
  release(fds[0]);
  release(fds[1]);
  return error;
}

int keepOnlyStandardDescriptors(posix_spawn_file_actions_t& actions,
                                posix_spawnattr_t& attributes) {
  short flags = 0;
  int error = ::posix_spawnattr_getflags(&attributes, &flags);
  if (error == 0) {
    error = ::posix_spawnattr_setflags(&attributes,
                                       static_cast<short>(flags | POSIX_SPAWN_CLOEXEC_DEFAULT));
  }
  // With that flag only the descriptors named by file actions reach the
  // child: standard input and error must be named too.
  if (error == 0) error = ::posix_spawn_file_actions_addinherit_np(&actions, STDIN_FILENO);
  if (error == 0) error = ::posix_spawn_file_actions_addinherit_np(&actions, STDERR_FILENO);
  return error;
}

// The environment variable of the C runtime is declared by no header and
// cannot be linked from a library on macOS; the runtime hands it out.
char** processEnvironment() { return *::_NSGetEnviron(); }

int createPrivateFile(std::string& pathTemplate) {
  return ::mkostemp(pathTemplate.data(), O_CLOEXEC);
}

// _NSGetExecutablePath (dyld(3)) gives the path the program was started
// by, which may hold links or "..": realpath makes it the file itself.
std::string executablePath() {
  std::uint32_t size = 0;
  if (::_NSGetExecutablePath(nullptr, &size) != -1 || size == 0) return {};
  std::vector<char> started(size + 1, '\0');
  if (::_NSGetExecutablePath(started.data(), &size) != 0) return {};
  char resolved[PATH_MAX];
  return ::realpath(started.data(), resolved) != nullptr ? std::string(resolved) : std::string();
}

}  // namespace crispen::exec::platform
