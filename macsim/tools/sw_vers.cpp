// macsim's sw_vers: what the simulated Mac says it is.
#include "system_info.h"
#include "tool_main.h"

int main(int argc, char** argv) {
  const macsim::Host host = macsim::hostOrExit("sw_vers");
  return macsim::finish(macsim::runSwVers(macsim::argumentsOf(argc, argv), host));
}
