// Running host tools: the Shell seam and its posix_spawn implementation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace crispen::exec {

// What a child process left behind: its exit status and its whole standard
// output, untrimmed, as UTF-8 (ill-formed bytes become U+FFFD). A child that
// could not be started leaves status 127, no output and, in `spawnError`,
// the errno of the call that failed (ENOENT for a missing program, EACCES
// for one that may not be run, ...); it is 0 whenever the child started,
// whatever its status.
struct ShellResult {
  std::intptr_t status = 0;
  std::string output;
  int spawnError = 0;

  bool operator==(const ShellResult& o) const {
    return status == o.status && output == o.output && spawnError == o.spawnError;
  }
};

// The search path every child gets, whatever the application's own is.
inline constexpr const char* kChildPath = "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";
// Put in front of every command line.
inline constexpr const char* kLangExport = "export LANG=en_US.UTF-8\n";
inline constexpr const char* kBashPath = "/bin/bash";

// Seam over process launching. One production implementation (PosixShell);
// tests substitute doubles that answer from recorded host output.
class Shell {
 public:
  virtual ~Shell() = default;

  // Runs the program at `shellPath` (no PATH search) with `arguments`
  // (absent: no arguments at all). The child gets this process's environment
  // with PATH set to kChildPath, its standard output on a pipe that is read
  // to end of file before the child is reaped, and this process's standard
  // input and error, and no other descriptor of this process. Never fails:
  // a program that cannot be started gives status 127 and empty output, as
  // a shell would, with the reason in spawnError.
  virtual ShellResult syncShell(const std::string& shellPath,
                                const std::optional<std::vector<std::string>>& arguments) = 0;

  // Runs one bash command line: `/bin/bash -c "export LANG=en_US.UTF-8\n" + command`.
  ShellResult syncShell(const std::string& command);

  // The script text that syncShell(command) hands to bash.
  static std::string scriptFor(const std::string& command);
};

class PosixShell final : public Shell {
 public:
  using Shell::syncShell;
  ShellResult syncShell(const std::string& shellPath,
                        const std::optional<std::vector<std::string>>& arguments) override;
};

}  // namespace crispen::exec
