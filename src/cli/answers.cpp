#include "cli/answers.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

namespace crispen::cli {

Answers::Got DescriptorAnswers::next(std::chrono::milliseconds timeout, std::string& line) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return Got::line;
    }
    if (ended_) {
      // A last line without its line feed still counts as an answer.
      if (pending_.empty()) return Got::ended;
      line.swap(pending_);
      pending_.clear();
      return Got::line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return Got::timedOut;
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0) {
      if (errno == EINTR) continue;
      ended_ = true;
      continue;
    }
    if (ready == 0) return Got::timedOut;
    char buffer[256];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      continue;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

Answers::Got StreamAnswers::next(std::chrono::milliseconds, std::string& line) {
  return std::getline(in_, line) ? Got::line : Got::ended;
}

}  // namespace crispen::cli
