// macsim's system_profiler: the modes the displays run, as the window
// server set them at the last start and switched them since.
#include "system_profiler.h"

#include "tool_main.h"
#include "window_server.h"

int main(int argc, char** argv) {
  const macsim::Host host = macsim::hostOrExit("system_profiler");
  return macsim::finish(
      macsim::runSystemProfiler(macsim::argumentsOf(argc, argv), host, macsim::currentModes(host)));
}
