// The private root's first process when the launcher is root:
//   macsim-session RUNTIME_DIR -- COMMAND [ARG...]
// keeps root to serve sudo and osascript's administrator requests and runs
// COMMAND as the program's ordinary user.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "admin_broker.h"

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
    std::fputs("usage: macsim-session RUNTIME_DIR -- COMMAND [ARG...]\n", stderr);
    return 2;
  }
  return macsim::runSession(std::vector<std::string>(argv + 3, argv + argc), argv[1]);
}
