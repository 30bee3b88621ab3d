#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace crispen::bench {
namespace {

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

pid_t waitFor(pid_t pid, int* status) {
  pid_t got;
  do {
    got = ::waitpid(pid, status, 0);
  } while (got < 0 && errno == EINTR);
  return got;
}

bool exitedWell(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

bool readAll(int fd, void* into, std::size_t size) {
  auto* at = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t n = ::read(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool writeAll(int fd, const void* from, std::size_t size) {
  const auto* at = static_cast<const char*>(from);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string readToEnd(int fd) {
  std::string out;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return out;
    }
  }
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::pair<int, int>>& fds,
            const std::vector<std::string>& env) {
  std::vector<std::string> args = argv;
  std::vector<std::string> envCopy = env;
  std::vector<char*> argPtrs = pointers(args);
  std::vector<char*> envPtrs = pointers(envCopy);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const auto& [from, to] : fds) posix_spawn_file_actions_adddup2(&actions, from, to);
  int highest = 2;
  for (const auto& fd : fds) highest = std::max(highest, fd.second);
  posix_spawn_file_actions_addclosefrom_np(&actions, highest + 1);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argPtrs.data(),
                                  env.empty() ? environ : envPtrs.data());
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

LineWorker::~LineWorker() {
  if (pid_ < 0) return;
  ::close(requests_);  // end of input: the worker ends
  ::close(replies_);
  int status = 0;
  waitFor(pid_, &status);
}

bool LineWorker::start() {
  int requests[2];
  int replies[2];
  if (::pipe2(requests, O_CLOEXEC) != 0) return false;
  if (::pipe2(replies, O_CLOEXEC) != 0) {
    ::close(requests[0]);
    ::close(requests[1]);
    return false;
  }
  pid_ = spawn(argv_, {{requests[0], 0}, {replies[1], 1}});
  ::close(requests[0]);
  ::close(replies[1]);
  requests_ = requests[1];
  replies_ = replies[0];
  // A worker that went away must fail the next request, not end this
  // process.
  ::signal(SIGPIPE, SIG_IGN);
  return pid_ > 0;
}

bool LineWorker::readLine(std::string* line) {
  while (true) {
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      *line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return true;
    }
    char buffer[4096];
    const ssize_t n = ::read(replies_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string LineWorker::ask(const std::string& request) {
  if (failed_) return "error: the worker is gone (" + argv_[0] + ")";
  if (pid_ < 0 && !start()) {
    failed_ = true;
    return "error: cannot start " + argv_[0];
  }
  const std::string line = request + "\n";
  std::string answer;
  if (!writeAll(requests_, line.data(), line.size()) || !readLine(&answer)) {
    failed_ = true;
    return "error: the worker ended (" + argv_[0] + "; see its messages above)";
  }
  return answer;
}

std::optional<double> numberIn(const std::string& answer) {
  if (answer.empty() || answer.rfind("error", 0) == 0) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(answer.c_str(), &end);
  if (end == answer.c_str()) return std::nullopt;
  return value;
}

}  // namespace crispen::bench
