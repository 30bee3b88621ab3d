#include "exec/shell.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "exec/text.h"

extern char** environ;

namespace crispen::exec {
namespace {

// The parent's environment with PATH replaced (or added).
std::vector<std::string> childEnvironment() {
  std::vector<std::string> env;
  bool replaced = false;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (std::strncmp(*e, "PATH=", 5) == 0) {
      if (replaced) continue;  // a duplicate PATH entry would shadow ours
      env.push_back(std::string("PATH=") + kChildPath);
      replaced = true;
    } else {
      env.emplace_back(*e);
    }
  }
  if (!replaced) env.push_back(std::string("PATH=") + kChildPath);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

void closeRetrying(int fd) {
  // On Linux close() releases the descriptor even when interrupted, so a
  // retry could close someone else's; one call is right.
  (void)::close(fd);
}

}  // namespace

std::string Shell::scriptFor(const std::string& command) { return kLangExport + command; }

ShellResult Shell::syncShell(const std::string& command) {
  return syncShell(kBashPath, std::vector<std::string>{"-c", scriptFor(command)});
}

ShellResult PosixShell::syncShell(const std::string& shellPath,
                                  const std::optional<std::vector<std::string>>& arguments) {
  int fds[2];
  // O_CLOEXEC on both ends: the child gets only the write end, as its
  // standard output, through dup2 (which clears the flag on the copy), and
  // no other child started meanwhile inherits either end.
  if (::pipe2(fds, O_CLOEXEC) != 0) return {127, ""};
  const int readEnd = fds[0];
  const int writeEnd = fds[1];

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, writeEnd, STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Descriptors that this process inherited or opened without close-on-exec
  // (libraries do) must not reach the child either: only 0, 1 and 2 go.
#if defined(__APPLE__)
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_CLOEXEC_DEFAULT);
  posix_spawn_file_actions_addinherit_np(&actions, STDIN_FILENO);
  posix_spawn_file_actions_addinherit_np(&actions, STDERR_FILENO);
#else
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif

  std::vector<std::string> argv{shellPath};
  if (arguments) argv.insert(argv.end(), arguments->begin(), arguments->end());
  std::vector<std::string> env = childEnvironment();
  std::vector<char*> argvPtrs = pointers(argv);
  std::vector<char*> envPtrs = pointers(env);

  pid_t pid = -1;
  const int spawnError = ::posix_spawn(&pid, shellPath.c_str(), &actions, &attributes,
                                       argvPtrs.data(), envPtrs.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // From here on only the child (and what it starts) holds the write end, so
  // the read below ends when they have all closed it.
  closeRetrying(writeEnd);

  if (spawnError != 0) {
    closeRetrying(readEnd);
    return {127, ""};
  }

  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      break;
    }
  }

  int wstatus = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &wstatus, 0);
  } while (waited < 0 && errno == EINTR);
  closeRetrying(readEnd);

  std::intptr_t status = 127;
  if (waited == pid) {
    if (WIFEXITED(wstatus)) {
      status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
      status = 128 + WTERMSIG(wstatus);  // as a shell reports it
    }
  }
  return {status, sanitizeUtf8(bytes)};
}

}  // namespace crispen::exec
