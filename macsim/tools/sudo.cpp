// macsim's sudo: records the command in the administrator log and runs it.
// Inside macsim everything already runs with the rights it will get, so
// there is nothing to ask and nothing to change.
#include "sudo.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host.h"
#include "tool_main.h"

int main(int argc, char** argv) {
  const macsim::SudoPlan plan = macsim::planSudo(macsim::argumentsOf(argc, argv));
  if (plan.status != 0) {
    std::fputs(plan.error.c_str(), stderr);
    return plan.status;
  }
  macsim::appendAdminLog(plan.logLine);
  const int first = argc - static_cast<int>(plan.command.size());
  ::execvp(argv[first], argv + first);
  std::fprintf(stderr, "sudo: %s: command not found\n", argv[first]);
  return errno == ENOENT ? 127 : 126;
}
