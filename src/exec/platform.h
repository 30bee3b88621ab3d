// The few calls the core needs that POSIX.1-2008 does not have. Each
// platform defines them in a file of its own (platform_linux.cpp,
// platform_macos.cpp); the build compiles only the one for its target, and
// every other source of the core is plain POSIX. A call that is not POSIX
// belongs here and nowhere else.
#pragma once

#include <spawn.h>

#include <string>

namespace crispen::exec::platform {

// Opens a pipe whose two ends are both close-on-exec, so that no child
// started meanwhile inherits either of them. Returns 0 and fills `fds`
// (read end first), or returns the errno of the failed call and opens
// nothing.
int openCloseOnExecPipe(int fds[2]);

// Adds to `actions` and `attributes` (both initialised by the caller) what
// makes a child started with them keep this process's descriptors 0 and 2,
// the descriptors the caller's own file actions put in place (its standard
// output, always through one), and nothing else: whatever this process
// inherited or opened without close-on-exec (libraries do) stays out.
// Returns 0, or the error number of the first posix_spawn* call that failed.
int keepOnlyStandardDescriptors(posix_spawn_file_actions_t& actions, posix_spawnattr_t& attributes);

// This process's environment, as `environ` holds it; library code cannot
// name that variable on every platform.
char** processEnvironment();

// Creates a new file, readable and writable by the owner alone and
// close-on-exec, from `pathTemplate`, whose last six characters must be
// "XXXXXX"; they are replaced by the name chosen. Returns the open
// descriptor, or -1 with errno set and the file not created.
int createPrivateFile(std::string& pathTemplate);

// The absolute path of this program's executable, links resolved (what a
// login agent's property list names to start it again); empty when the
// system does not tell.
std::string executablePath();

}  // namespace crispen::exec::platform
