/*
 * Lets a program running under an ordinary user have commands run with the rights of the session
 * process that started it. runSession opens a Unix socket, starts the program under its own user
 * and forks a handler for each connection. On the program's side startAsAdministrator sends the
 * command, environment, working directory and three descriptors, and waitAsAdministrator then
 * reads the exit status from the same connection. The handler runs the command directly on the
 * passed descriptors, so its input and output never travel through the socket.
 */
#include "admin_broker.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace macsim {
namespace {

// A request: argv words, an empty word, env entries, an empty word, the
// working directory; NUL-separated. The three descriptors ride along.
std::string encode(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  // For {"ls", "-l"}, {"A=1"} and /tmp the message is ls NUL -l NUL NUL A=1 NUL NUL /tmp. The
  // directory comes last and needs no terminator: decode takes all that remains.
  std::string m;
  for (const auto& a : argv) m += a + '\0';
  m += '\0';
  for (const auto& e : env) m += e + '\0';
  m += '\0';
  char cwd[4096];
  m += ::getcwd(cwd, sizeof cwd) ? cwd : "/";
  return m;
}

bool decode(const std::string& m, std::vector<std::string>* argv, std::vector<std::string>* env,
            std::string* cwd) {
  std::size_t at = 0;
  // Both passes share the read position, so the environment starts right after the empty word that
  // ends argv.
  for (auto* list : {argv, env}) {
    while (true) {
      const auto end = m.find('\0', at);
      // A list without its closing empty word means the message was cut short.
      if (end == std::string::npos) return false;
      if (end == at) {
        ++at;
        break;
      }
      list->push_back(m.substr(at, end - at));
      at = end + 1;
    }
  }
  *cwd = m.substr(at);
  return !argv->empty();
}

bool sendAll(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would kill
    // the process.
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// The result borrows the strings' buffers, so they must outlive it unchanged. The null at the end
// is what execvp and environ require.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Serves one connection in a child of the broker: runs the request and
// reports its status.
[[noreturn]] void serve(int connection) {
  std::string message(1 << 20, '\0');
  char control[CMSG_SPACE(3 * sizeof(int))];
  iovec iov{message.data(), message.size()};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  // The received descriptors are marked close-on-exec, while the copies dup2 makes on 0 to 2 are
  // not, so the command inherits them only as its standard streams.
  const ssize_t n = ::recvmsg(connection, &msg, MSG_CMSG_CLOEXEC);
  int fds[3] = {-1, -1, -1};
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS &&
        c->cmsg_len == CMSG_LEN(3 * sizeof(int))) {
      std::memcpy(fds, CMSG_DATA(c), sizeof fds);
    }
  }
  std::vector<std::string> argv, env;
  std::string cwd;
  // This stays the answer when the request cannot be read or the fork fails.
  int status = 126;
  // Descriptors are copied only as a full set of three, so checking the last one covers them all.
  if (n > 0 && fds[2] >= 0 &&
      decode(message.substr(0, static_cast<std::size_t>(n)), &argv, &env, &cwd)) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (int i = 0; i < 3; ++i) ::dup2(fds[i], i);
      if (::chdir(cwd.c_str()) != 0) (void)!::chdir("/");
      std::vector<char*> a = pointers(argv), e = pointers(env);
      // Set before execvp, which passes environ on and also searches the PATH found there.
      environ = e.data();
      ::execvp(a[0], a.data());
      std::fprintf(stderr, "sudo: %s: command not found\n", a[0]);
      ::_exit(errno == ENOENT ? 127 : 126);
    }
    // The handler drops its copies at once; otherwise a reader of the command's output pipe would
    // not see its end while the handler still lived.
    for (int fd : fds) ::close(fd);
    int raw = 0;
    while (pid > 0 && ::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    // Follows the shell's convention: a command killed by signal 9 gives 137.
    if (pid > 0) status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }
  sendAll(connection, &status, sizeof status);
  ::_exit(0);
}

}  // namespace

// Returns the open connection, which waitAsAdministrator later closes. An empty result means
// nothing was started through the broker: the caller is already root, no broker answers, or the
// request was not sent whole.
std::optional<int> startAsAdministrator(const std::vector<std::string>& argv,
                                        const std::vector<std::string>& env, int in, int out,
                                        int err) {
  if (::geteuid() == 0) return std::nullopt;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, kAdminSocket, sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  std::string message = encode(argv, env);
  const int fds[3] = {in, out, err};
  char control[CMSG_SPACE(sizeof fds)] = {};
  iovec iov{message.data(), message.size()};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof fds);
  // The kernel gives the receiver its own duplicates, so in, out and err still belong to the
  // caller.
  std::memcpy(CMSG_DATA(c), fds, sizeof fds);
  ssize_t sent;
  do {
    sent = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent != static_cast<ssize_t>(message.size())) {
    ::close(fd);
    return std::nullopt;
  }
  ::shutdown(fd, SHUT_WR);
  return fd;
}

int waitAsAdministrator(int connection) {
  int status = 126;
  std::size_t got = 0;
  char* p = reinterpret_cast<char*>(&status);
  // A stream may deliver the four bytes of the int in pieces, so reading goes on until all have
  // come.
  while (got < sizeof status) {
    const ssize_t r = ::recv(connection, p + got, sizeof status - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      // Part of the int may already have been overwritten, so the failure value is set again.
      status = 126;
      break;
    }
    got += static_cast<std::size_t>(r);
  }
  ::close(connection);
  return status;
}

// Returns the program's own exit status, or 128 plus the signal that ended it; 2 means no command
// was given and 70 that the session could not be set up.
int runSession(const std::vector<std::string>& command, const std::string& runtimeDir) {
  if (command.empty()) return 2;
  ::mkdir(kAdminSocketDir, 0755);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, kAdminSocket, sizeof addr.sun_path - 1);
  ::unlink(kAdminSocket);
  // A socket file left by an earlier session would make bind fail, hence the unlink before it.
  // Connecting needs write permission on the file, and the program runs as another user, hence the
  // chmod.
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::chmod(kAdminSocket, 0666) != 0 || ::listen(listener, 16) != 0) {
    std::perror("macsim-session: the administrator socket");
    return 70;
  }
  for (const std::string& own : {std::string(kProgramHome), runtimeDir}) {
    if (::chown(own.c_str(), kProgramUid, kProgramGid) != 0) {
      std::fprintf(stderr, "macsim-session: cannot give %s to %s: %s\n", own.c_str(), kProgramUser,
                   std::strerror(errno));
    }
  }
  // The socket is already listening here, so the program can connect from its first moment; early
  // connections wait in the queue.
  const pid_t program = ::fork();
  if (program == 0) {
    ::close(listener);
    const gid_t groups[] = {kProgramGid};
    // The order matters: once setuid has given up root, the groups can no longer be changed.
    if (::setgroups(1, groups) != 0 || ::setgid(kProgramGid) != 0 || ::setuid(kProgramUid) != 0) {
      std::perror("macsim-session: cannot become the program's user");
      ::_exit(70);
    }
    std::vector<std::string> args = command;
    std::vector<char*> a = pointers(args);
    ::execvp(a[0], a.data());
    std::fprintf(stderr, "macsim-session: cannot run %s: %s\n", a[0], std::strerror(errno));
    ::_exit(127);
  }
  if (program < 0) return 70;
  while (true) {
    int raw = 0;
    pid_t done;
    // Collects every child that has ended, so finished handlers do not pile up as zombies; only
    // the program's end finishes the session.
    while ((done = ::waitpid(-1, &raw, WNOHANG)) > 0) {
      // Handlers still running keep their requests' descriptors; they end
      // with the private root.
      if (done == program) return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    pollfd p{listener, POLLIN, 0};
    // The 100 ms limit brings the loop back to waitpid, so the program's exit is noticed soon even
    // when no request comes.
    if (::poll(&p, 1, 100) <= 0) continue;
    const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // One handler per request keeps a long command from holding up others. If the fork fails, the
    // connection is just closed and the waiting side gets 126.
    const pid_t handler = ::fork();
    if (handler == 0) {
      ::close(listener);
      serve(connection);
    }
    ::close(connection);
  }
}

}  // namespace macsim
