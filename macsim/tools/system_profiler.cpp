// macsim's system_profiler: the modes the displays run, as the window
// server set them at the last start and switched them since.
#include "system_profiler.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "tool_main.h"
#include "window_server.h"

int main(int argc, char** argv) {
  const macsim::Host host = macsim::hostOrExit("system_profiler");
  if (host.profilerHangs) {
    // A tool that never answers and will not be stopped politely.
    ::signal(SIGTERM, SIG_IGN);
    std::fputs("{\n", stdout);
    std::fflush(stdout);
    while (true) ::pause();
  }
  return macsim::finish(
      macsim::runSystemProfiler(macsim::argumentsOf(argc, argv), host, macsim::currentModes(host)));
}
