// A child process the program talks to while it runs: its standard input
// and output are pipes this process holds, its standard error is kept for
// the diagnostics. Reads wait with a time limit; the child ends with this
// object (its input closed, then killed and reaped), so that nothing it
// holds outlives the caller, and if this process dies the child's input
// closes by itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crispen::exec {

class PipeChild {
 public:
  // Starts `program` (an absolute path) with `arguments`, the parent's
  // environment with PATH fixed to kChildPath (exec/shell.h), and only its
  // three standard descriptors. Null with `error` set to the errno of the
  // call that failed when it did not start.
  static std::unique_ptr<PipeChild> start(const std::string& program,
                                          const std::vector<std::string>& arguments, int& error);

  // Closes the child's input, gives it a moment to finish, then kills and
  // reaps it.
  ~PipeChild();
  PipeChild(const PipeChild&) = delete;
  PipeChild& operator=(const PipeChild&) = delete;

  // Writes all of `text` to the child's input. 0, or the errno of the write
  // that failed (EPIPE once the child closed it; never a SIGPIPE).
  int write(std::string_view text);
  // Closes the child's input: it reads end of file. Idempotent.
  void closeInput();

  enum class Read { line, timedOut, ended };
  // The next line of the child's output, without its line feed, waiting at
  // most `timeout`. `ended` when its output closed and no whole line is
  // left (a last line without a line feed is returned first).
  Read readLine(std::string& line, std::chrono::milliseconds timeout);
  // The rest of the child's output, until it closes it or `timeout` passes;
  // whether it closed.
  bool readAll(std::string& out, std::chrono::milliseconds timeout);

  // The child's exit status once it has exited, waiting at most `timeout`
  // (-1 for a child ended by a signal); none while it still runs.
  std::optional<int> wait(std::chrono::milliseconds timeout);

  // What the child wrote to its standard error so far (the first 64 KiB).
  const std::string& errorOutput() const { return err_; }
  pid_t pid() const { return pid_; }

 private:
  PipeChild() = default;
  // Reads what arrives on the child's output and error until `until` (or
  // one read); closes each at its end of file.
  void pump(std::chrono::steady_clock::time_point until);

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int errFd_ = -1;
  std::string buffer_;
  std::string err_;
  std::optional<int> status_;
};

}  // namespace crispen::exec
