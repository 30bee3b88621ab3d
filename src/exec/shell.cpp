#include "exec/shell.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "exec/platform.h"
#include "exec/spawn.h"
#include "exec/text.h"
#include "exec/time_limit.h"

namespace crispen::exec {
namespace {

using spawn::closeOnce;

// A short pause (POSIX has nanosleep, not usleep), finished after a signal.
void pauseBriefly() {
  timespec left{0, 10000000};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

ShellResult notStarted(int error) { return {127, "", error}; }

using SteadyTime = std::chrono::steady_clock::time_point;

// Milliseconds from now until `t`, for poll(): at least 0.
int millisecondsUntil(SteadyTime t) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(t - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  return left.count() > 60000 ? 60000 : static_cast<int>(left.count());
}

void signalGroup(pid_t group, int signal) {
  // The group may be gone already (everything in it ended): nothing to do.
  if (::kill(-group, signal) != 0) return;
}

}  // namespace

std::string Shell::scriptFor(const std::string& command) { return kLangExport + command; }

ShellResult Shell::syncShell(const std::string& command) {
  return syncShell(kBashPath, std::vector<std::string>{"-c", scriptFor(command)});
}

ShellResult Shell::syncShellWithin(const std::string& command, unsigned seconds) {
  return syncShell(timeLimited(command, seconds));
}

ShellResult PosixShell::syncShell(const std::string& shellPath,
                                  const std::optional<std::vector<std::string>>& arguments) {
  return run(shellPath, arguments, Options{});
}

ShellResult PosixShell::syncShellCapturingErrors(
    const std::string& shellPath, const std::optional<std::vector<std::string>>& arguments) {
  Options how;
  how.captureErrors = true;
  return run(shellPath, arguments, how);
}

ShellResult PosixShell::syncShellCapturingErrorsIn(
    const std::string& shellPath, const std::optional<std::vector<std::string>>& arguments,
    const std::vector<std::string>& environment) {
  Options how;
  how.captureErrors = true;
  how.environment = &environment;
  return run(shellPath, arguments, how);
}

ShellResult PosixShell::syncShellWithin(const std::string& command, unsigned seconds) {
  Options how;
  how.limitSeconds = seconds;
  return run(kBashPath, std::vector<std::string>{"-c", scriptFor(command)}, how);
}

ShellResult PosixShell::run(const std::string& shellPath,
                            const std::optional<std::vector<std::string>>& arguments,
                            const Options& how) {
  const bool captureErrors = how.captureErrors;
  const bool limited = how.limitSeconds > 0;
  int out[2];
  int err[2] = {-1, -1};
  // Both ends close-on-exec: no other child started meanwhile inherits one.
  if (const int error = platform::openCloseOnExecPipe(out); error != 0) return notStarted(error);
  if (captureErrors) {
    if (const int error = platform::openCloseOnExecPipe(err); error != 0) {
      closeOnce(out[0]);
      closeOnce(out[1]);
      return notStarted(error);
    }
  }

  pid_t pid = -1;
  const int spawnError =
      spawn::startChild(shellPath, arguments, {-1, out[1], err[1]}, how.environment, limited, pid);
  // From here on only the child (and what it starts) holds the write ends,
  // so the reads below end when they have all closed them.
  closeOnce(out[1]);
  if (err[1] >= 0) closeOnce(err[1]);
  if (spawnError != 0) {
    closeOnce(out[0]);
    if (err[0] >= 0) closeOnce(err[0]);
    return notStarted(spawnError);
  }

  // Both pipes are drained together: a child that fills one while the
  // other is being waited on would otherwise block for ever.
  std::string bytes[2];
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  nfds_t watched = captureErrors ? 2 : 1;
  char buffer[65536];
  // Under a limit: TERM to the group at the limit, KILL after the grace,
  // and then no more reading, whoever still holds the pipe.
  const SteadyTime started = std::chrono::steady_clock::now();
  const SteadyTime termAt = started + std::chrono::seconds(how.limitSeconds);
  const SteadyTime killAt = termAt + std::chrono::seconds(kStopGraceSeconds);
  int stage = 0;  // 0 running, 1 sent TERM, 2 sent KILL
  bool stopped = false;
  while (fds[0].fd >= 0 || (watched == 2 && fds[1].fd >= 0)) {
    int timeout = -1;
    if (limited) {
      if (stage == 0 && millisecondsUntil(termAt) == 0) {
        signalGroup(pid, SIGTERM);
        stage = 1;
        stopped = true;
      }
      if (stage == 1 && millisecondsUntil(killAt) == 0) {
        signalGroup(pid, SIGKILL);
        stage = 2;
        break;
      }
      timeout = millisecondsUntil(stage == 0 ? termAt : killAt);
    }
    const int ready = ::poll(fds, watched, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < watched; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        // Past the cap the bytes are drained and dropped: the child is not
        // left blocked on a full pipe.
        const std::size_t room = kOutputCap - std::min(kOutputCap, bytes[i].size());
        bytes[i].append(buffer, std::min(room, static_cast<std::size_t>(n)));
      } else if (n == 0 || errno != EINTR) {
        closeOnce(fds[i].fd);
        // poll() passes over negative descriptors.
        fds[i].fd = -1;
      }
    }
  }
  for (nfds_t i = 0; i < watched; ++i) {
    if (fds[i].fd >= 0) closeOnce(fds[i].fd);
  }

  int wstatus = 0;
  pid_t waited;
  if (limited) {
    // The limit holds for the child's life too, not only for its output:
    // it is looked at without reaping it, so that its group id stays its
    // own until the group has been signalled.
    while (true) {
      siginfo_t info;
      info.si_pid = 0;
      const int w = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
      if (w == 0 && info.si_pid == pid) break;
      if (w != 0 && errno != EINTR) break;
      if (stage == 0 && millisecondsUntil(termAt) == 0) {
        signalGroup(pid, SIGTERM);
        stage = 1;
        stopped = true;
      }
      if (stage == 1 && millisecondsUntil(killAt) == 0) {
        signalGroup(pid, SIGKILL);
        stage = 2;
      }
      pauseBriefly();
    }
    // What a stopped command left in its group goes with it.
    if (stopped) signalGroup(pid, SIGKILL);
  }
  do {
    waited = ::waitpid(pid, &wstatus, 0);
  } while (waited < 0 && errno == EINTR);

  std::intptr_t status = 127;
  if (waited == pid) {
    if (WIFEXITED(wstatus)) {
      status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
      status = 128 + WTERMSIG(wstatus);  // as a shell reports it
    }
  }
  if (stopped) status = kTimeLimitStatus;
  return {status, sanitizeUtf8(bytes[0]), 0, sanitizeUtf8(bytes[1])};
}

}  // namespace crispen::exec
