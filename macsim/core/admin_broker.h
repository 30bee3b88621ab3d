// Administrator rights inside a simulated Mac whose launcher runs as root:
// the program runs as an ordinary user (kProgramUser), and what sudo and
// osascript's `with administrator privileges` run is started by a broker
// that stayed root, so that a file written as root is the program's no
// longer. Where the launcher is an ordinary user there is only one user in
// the private root and no broker: everything runs as that user.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace macsim {

// The program's user when the launcher is root: a Mac's first account.
inline constexpr uid_t kProgramUid = 501;
inline constexpr gid_t kProgramGid = 20;  // staff
inline constexpr const char* kProgramUser = "macsim";
inline constexpr const char* kProgramHome = "/Users/macsim";
// The broker's socket, on a tmpfs of the private root's own.
inline constexpr const char* kAdminSocketDir = "/var/run/macsim";
inline constexpr const char* kAdminSocket = "/var/run/macsim/admin.sock";

// Asks the broker to run `argv` (argv[0] a path or a name looked up on
// PATH) as root with `env`, in the current directory, with these three
// descriptors as its standard input, output and error. Returns the
// connection to wait on with waitAsAdministrator(); none when there is no
// broker (not inside a root-launched macsim, or already root).
std::optional<int> startAsAdministrator(const std::vector<std::string>& argv,
                                        const std::vector<std::string>& env, int in, int out,
                                        int err);

// The command's exit status (128 + signal when killed); closes the
// connection. 126 when the broker went away.
int waitAsAdministrator(int connection);

// The private root's first process when the launcher is root: serves
// administrator requests as root and runs `command` as kProgramUser, with
// its home and runtime folder made its own; returns `command`'s status once
// it ends. `runtimeDir` is the program's XDG_RUNTIME_DIR.
int runSession(const std::vector<std::string>& command, const std::string& runtimeDir);

}  // namespace macsim
