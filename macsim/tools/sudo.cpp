// macsim's sudo: records the command in the administrator log and runs it
// as root. Where the launcher was root the program is an ordinary user and
// the command goes to the broker that kept root; otherwise the simulated Mac
// has one user only and the command runs as it. Nothing is asked: the
// simulated Mac has no password.
#include "sudo.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "admin_broker.h"
#include "host.h"
#include "tool_main.h"

extern char** environ;

int main(int argc, char** argv) {
  const macsim::SudoPlan plan = macsim::planSudo(macsim::argumentsOf(argc, argv));
  if (plan.status != 0) {
    std::fputs(plan.error.c_str(), stderr);
    return plan.status;
  }
  macsim::appendAdminLog(plan.logLine);
  std::vector<std::string> env;
  for (char** p = environ; p && *p; ++p) env.emplace_back(*p);
  if (const auto connection = macsim::startAsAdministrator(plan.command, env, STDIN_FILENO,
                                                           STDOUT_FILENO, STDERR_FILENO)) {
    return macsim::waitAsAdministrator(*connection);
  }
  const int first = argc - static_cast<int>(plan.command.size());
  ::execvp(argv[first], argv + first);
  std::fprintf(stderr, "sudo: %s: command not found\n", argv[first]);
  return errno == ENOENT ? 127 : 126;
}
