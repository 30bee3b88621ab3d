// macsim's csrutil: reports the simulated host's SIP state.
#include "csrutil.h"

#include "tool_main.h"

int main(int argc, char** argv) {
  const macsim::Host host = macsim::hostOrExit("csrutil");
  return macsim::finish(macsim::runCsrutil(macsim::argumentsOf(argc, argv), host));
}
