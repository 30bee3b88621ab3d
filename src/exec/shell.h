// Running host tools: the Shell seam and its posix_spawn implementation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace crispen::exec {

// What a child process left behind: its exit status and its whole standard
// output, untrimmed, as UTF-8 (ill-formed bytes become U+FFFD). A child that
// could not be started leaves status 127, no output and, in `spawnError`,
// the errno of the call that failed (ENOENT for a missing program, EACCES
// for one that may not be run, ...); it is 0 whenever the child started,
// whatever its status.
struct ShellResult {
  ShellResult() = default;
  ShellResult(std::intptr_t status, std::string output, int spawnError = 0, std::string errors = {})
      : status(status),
        output(std::move(output)),
        spawnError(spawnError),
        errors(std::move(errors)) {}

  std::intptr_t status = 0;
  std::string output;
  int spawnError = 0;
  // The child's standard error, for syncShellCapturingErrors only (as
  // UTF-8, ill-formed bytes replaced); empty otherwise.
  std::string errors;

  bool operator==(const ShellResult& o) const {
    return status == o.status && output == o.output && spawnError == o.spawnError &&
           errors == o.errors;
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

  // The same, but the child's standard error goes to a second pipe, read as
  // it comes, into ShellResult::errors. By default the plain form answers
  // (errors empty), so doubles that only know syncShell still serve.
  virtual ShellResult syncShellCapturingErrors(
      const std::string& shellPath, const std::optional<std::vector<std::string>>& arguments) {
    return syncShell(shellPath, arguments);
  }

  // Runs one bash command line: `/bin/bash -c "export LANG=en_US.UTF-8\n" + command`.
  ShellResult syncShell(const std::string& command);

  // The script text that syncShell(command) hands to bash.
  static std::string scriptFor(const std::string& command);
};

class PosixShell final : public Shell {
 public:
  using Shell::syncShell;
  ShellResult syncShellCapturingErrors(
      const std::string& shellPath,
      const std::optional<std::vector<std::string>>& arguments) override;
  ShellResult syncShell(const std::string& shellPath,
                        const std::optional<std::vector<std::string>>& arguments) override;

 private:
  ShellResult run(const std::string& shellPath,
                  const std::optional<std::vector<std::string>>& arguments, bool captureErrors);
};

}  // namespace crispen::exec
