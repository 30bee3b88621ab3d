// macsim's sudo: records the command in the administrator log and runs it.
// Inside macsim everything already runs with the rights it will get, so
// there is nothing to ask and nothing to change.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host.h"

int main(int argc, char** argv) {
  int first = 1;
  if (first < argc && std::strcmp(argv[first], "--") == 0) ++first;
  if (first >= argc) {
    std::fprintf(stderr, "usage: sudo command [arg ...]\n");
    return 1;
  }
  if (argv[first][0] == '-') {
    std::fprintf(stderr, "sudo: macsim's sudo takes no options (%s)\n", argv[first]);
    return 1;
  }
  std::string line = "sudo:";
  for (int i = first; i < argc; ++i) line += std::string(" ") + argv[i];
  macsim::appendAdminLog(line);
  ::execvp(argv[first], argv + first);
  std::fprintf(stderr, "sudo: %s: command not found\n", argv[first]);
  return errno == ENOENT ? 127 : 126;
}
