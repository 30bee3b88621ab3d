// macsim's uname: what the simulated Mac says it is.
#include "system_info.h"
#include "tool_main.h"

int main(int argc, char** argv) {
  const macsim::Host host = macsim::hostOrExit("uname");
  return macsim::finish(macsim::runUname(macsim::argumentsOf(argc, argv), host));
}
