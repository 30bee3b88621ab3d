// macsim's sysctl: what the simulated Mac says it is.
#include "system_info.h"
#include "tool_main.h"

int main(int argc, char** argv) {
  const macsim::Host host = macsim::hostOrExit("sysctl");
  return macsim::finish(macsim::runSysctl(macsim::argumentsOf(argc, argv), host));
}
