// Linux (glibc 2.34 or later): the GNU forms of the calls, which glibc
// declares only under _GNU_SOURCE, so this file alone is compiled with it.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>

#include "exec/platform.h"

extern char** environ;

namespace crispen::exec::platform {

int openCloseOnExecPipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC) == 0 ? 0 : errno; }

int keepOnlyStandardDescriptors(posix_spawn_file_actions_t& actions, posix_spawnattr_t&) {
  return ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
}

char** processEnvironment() { return environ; }

int createPrivateFile(std::string& pathTemplate) {
  return ::mkostemp(pathTemplate.data(), O_CLOEXEC);
}

std::string executablePath() {
  char resolved[PATH_MAX];
  return ::realpath("/proc/self/exe", resolved) != nullptr ? std::string(resolved) : std::string();
}

}  // namespace crispen::exec::platform
