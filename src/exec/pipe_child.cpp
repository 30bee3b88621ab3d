#include "exec/pipe_child.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "exec/platform.h"
#include "exec/shell.h"
#include "exec/spawn.h"

namespace crispen::exec {
namespace {

using spawn::closeOnce;

constexpr std::size_t kMaxErrorBytes = 64 * 1024;
// How long a child whose input closed may take to finish before it is
// killed: a trial's holder reverts in that time.
constexpr std::chrono::milliseconds kGrace{2000};

int remainingMs(std::chrono::steady_clock::time_point until) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  return left.count() > 60000 ? 60000 : static_cast<int>(left.count());
}

}  // namespace

std::unique_ptr<PipeChild> PipeChild::start(const std::string& program,
                                            const std::vector<std::string>& arguments, int& error) {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  error = platform::openCloseOnExecPipe(in);
  if (error == 0) error = platform::openCloseOnExecPipe(out);
  if (error == 0) error = platform::openCloseOnExecPipe(err);
  pid_t pid = -1;
  if (error == 0) {
    error = spawn::startChild(program, arguments, {in[0], out[1], err[1]}, nullptr, false, pid);
  }
  // Only the child holds its ends now: its output ends when it closes them.
  closeOnce(in[0]);
  closeOnce(out[1]);
  closeOnce(err[1]);
  if (error != 0) {
    closeOnce(in[1]);
    closeOnce(out[0]);
    closeOnce(err[0]);
    return nullptr;
  }
  std::unique_ptr<PipeChild> child(new PipeChild);
  child->pid_ = pid;
  child->in_ = in[1];
  child->out_ = out[0];
  child->errFd_ = err[0];
  return child;
}

PipeChild::~PipeChild() {
  closeInput();
  if (!wait(kGrace)) {
    if (::kill(pid_, SIGKILL) == 0 || errno == ESRCH) {
      int wstatus = 0;
      while (::waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
      }
    }
  }
  closeOnce(out_);
  closeOnce(errFd_);
}

int PipeChild::write(std::string_view text) {
  if (in_ < 0) return EPIPE;
  // A child that closed its input must not end this process with SIGPIPE:
  // the signal is held back while writing, and a pending one taken away.
  sigset_t pipeOnly, before;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  if (::pthread_sigmask(SIG_BLOCK, &pipeOnly, &before) != 0) return EINVAL;
  int result = 0;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (result == EPIPE) {
    sigset_t pending;
    int taken = 0;
    // Taking the signal cannot fail for a pending, blocked one; if it did,
    // the write's own error is still the one to report.
    if (::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1 &&
        ::sigwait(&pipeOnly, &taken) != 0) {
      result = EPIPE;
    }
  }
  if (::pthread_sigmask(SIG_SETMASK, &before, nullptr) != 0) return result ? result : EINVAL;
  return result;
}

void PipeChild::closeInput() { closeOnce(in_); }

void PipeChild::pump(std::chrono::steady_clock::time_point until) {
  if (out_ < 0) return;
  pollfd fds[2] = {{out_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  const nfds_t count = errFd_ >= 0 ? 2 : 1;
  // EINTR: the caller's loop polls again.
  if (::poll(fds, count, remainingMs(until)) < 0) return;
  char chunk[4096];
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].revents == 0) continue;
    int& fd = i == 0 ? out_ : errFd_;
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      if (i == 0) {
        buffer_.append(chunk, static_cast<std::size_t>(n));
      } else if (err_.size() < kMaxErrorBytes) {
        err_.append(chunk, std::min(static_cast<std::size_t>(n), kMaxErrorBytes - err_.size()));
      }
    } else if (n == 0 || errno != EINTR) {
      closeOnce(fd);
    }
  }
}

PipeChild::Read PipeChild::readLine(std::string& line, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  // Even with no time to wait, what has arrived already is read once.
  bool looked = false;
  for (;;) {
    const std::size_t feed = buffer_.find('\n');
    if (feed != std::string::npos) {
      line = buffer_.substr(0, feed);
      buffer_.erase(0, feed + 1);
      return Read::line;
    }
    if (out_ < 0) {
      if (buffer_.empty()) return Read::ended;
      line.swap(buffer_);
      buffer_.clear();
      return Read::line;
    }
    if (looked && std::chrono::steady_clock::now() >= until) return Read::timedOut;
    pump(until);
    looked = true;
  }
}

bool PipeChild::readAll(std::string& out, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (out_ >= 0 && std::chrono::steady_clock::now() < until) pump(until);
  out += buffer_;
  buffer_.clear();
  return out_ < 0;
}

std::optional<int> PipeChild::wait(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int wstatus = 0;
    const pid_t waited = ::waitpid(pid_, &wstatus, WNOHANG);
    if (waited == pid_) {
      status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
      return status_;
    }
    if (waited < 0 && errno != EINTR) {
      // Not our child any more (reaped elsewhere): nothing to wait for.
      status_ = -1;
      return status_;
    }
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    // Keep draining the child's output meanwhile, so that a child blocked
    // on a full pipe can finish.
    if (out_ >= 0) {
      pump(std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(10)));
    } else {
      const timespec pause{0, 5 * 1000 * 1000};
      while (::nanosleep(&pause, nullptr) != 0 && errno == EINTR) {
      }
    }
  }
}

}  // namespace crispen::exec
