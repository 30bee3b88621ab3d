// Process plumbing the benchmarks share: reaping, whole reads and writes,
// spawning a child with chosen descriptors, and a line-based conversation
// with a long-lived worker process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace crispen::bench {

// waitpid, retried on EINTR.
pid_t waitFor(pid_t pid, int* status);
bool exitedWell(int status);

// Reads or writes exactly `size` bytes, retrying on EINTR and short counts.
bool readAll(int fd, void* into, std::size_t size);
bool writeAll(int fd, const void* from, std::size_t size);
// Everything until end of file.
std::string readToEnd(int fd);

// Seconds since `start` on the monotonic clock.
double secondsSince(std::chrono::steady_clock::time_point start);

// posix_spawn of `argv[0]` (a full path) with `argv` and `env` (the
// caller's own environment when empty). Each pair of `fds` puts the
// descriptor `first` of this process at `second` in the child; every other
// descriptor above 2 is closed in the child. Returns the child's pid, or -1.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::pair<int, int>>& fds,
            const std::vector<std::string>& env = {});

// A process that answers one line for each request line: requests go to
// its standard input, answers come from its standard output. Started on
// first use; a worker that failed to start or died answers every request
// with "error: ...".
class LineWorker {
 public:
  explicit LineWorker(std::vector<std::string> argv) : argv_(std::move(argv)) {}
  ~LineWorker();
  LineWorker(const LineWorker&) = delete;
  LineWorker& operator=(const LineWorker&) = delete;

  std::string ask(const std::string& request);

 private:
  bool start();
  bool readLine(std::string* line);

  std::vector<std::string> argv_;
  pid_t pid_ = -1;
  int requests_ = -1;
  int replies_ = -1;
  bool failed_ = false;
  std::string pending_;
};

// "error: ..." answers of a worker carry the reason; anything else is a
// number.
std::optional<double> numberIn(const std::string& answer);

}  // namespace crispen::bench
