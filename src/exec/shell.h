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
// The most of a child's standard output (and of its standard error) that a
// result holds: what comes after it is read and dropped, so that a tool
// that answers with hundreds of megabytes cannot take the memory with it.
inline constexpr std::size_t kOutputCap = std::size_t{64} << 20;
// How long a command stopped at its time limit is given between TERM and
// KILL.
inline constexpr unsigned kStopGraceSeconds = 1;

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

  // The same with exactly `environment` ("NAME=value" entries) instead of
  // this process's. By default the capturing form answers, so that doubles
  // need not know it.
  virtual ShellResult syncShellCapturingErrorsIn(
      const std::string& shellPath, const std::optional<std::vector<std::string>>& arguments,
      const std::vector<std::string>& /*environment*/) {
    return syncShellCapturingErrors(shellPath, arguments);
  }

  // Runs one bash command line: `/bin/bash -c "export LANG=en_US.UTF-8\n" + command`.
  ShellResult syncShell(const std::string& command);

  // Runs one bash command line under a time limit of `seconds`: its status
  // and output, or kTimeLimitStatus and what it printed until then. By
  // default the bash form of exec/time_limit.h (which doubles answer by its
  // text); PosixShell runs it in a process group of its own, sends the group
  // TERM at the limit and KILL after kStopGraceSeconds, and stops reading
  // then even if something outside the group still holds the pipe.
  virtual ShellResult syncShellWithin(const std::string& command, unsigned seconds);

  // The script text that syncShell(command) hands to bash.
  static std::string scriptFor(const std::string& command);
};

class PosixShell final : public Shell {
 public:
  using Shell::syncShell;
  ShellResult syncShellCapturingErrors(
      const std::string& shellPath,
      const std::optional<std::vector<std::string>>& arguments) override;
  ShellResult syncShellCapturingErrorsIn(const std::string& shellPath,
                                         const std::optional<std::vector<std::string>>& arguments,
                                         const std::vector<std::string>& environment) override;
  ShellResult syncShell(const std::string& shellPath,
                        const std::optional<std::vector<std::string>>& arguments) override;
  ShellResult syncShellWithin(const std::string& command, unsigned seconds) override;

  // How a child is run: which streams are read, in which environment, and
  // under which limit (0: none).
  struct Options {
    bool captureErrors = false;
    const std::vector<std::string>* environment = nullptr;
    unsigned limitSeconds = 0;
  };

 private:
  ShellResult run(const std::string& shellPath,
                  const std::optional<std::vector<std::string>>& arguments, const Options& how);
};

}  // namespace crispen::exec
