// macsim's ioreg: the I/O registry of the simulated displays.
#include <sys/ioctl.h>
#include <unistd.h>

#include "ioreg_listing.h"
#include "tool_main.h"

int main(int argc, char** argv) {
  const macsim::Host host = macsim::hostOrExit("ioreg");
  // Like the real tool, clip lines only for a terminal.
  int width = 0;
  if (::isatty(STDOUT_FILENO)) {
    winsize ws{};
    width = (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) ? ws.ws_col : 80;
  }
  return macsim::finish(macsim::runIoreg(macsim::argumentsOf(argc, argv), host, width));
}
