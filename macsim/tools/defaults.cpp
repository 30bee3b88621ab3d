// macsim's defaults: reads and writes property lists. Needs no host
// description: it works on whatever files it is given.
#include "defaults.h"

#include <cstdlib>

#include "tool_main.h"

int main(int argc, char** argv) {
  const char* home = std::getenv("HOME");
  return macsim::finish(macsim::runDefaults(macsim::argumentsOf(argc, argv), home ? home : "/"));
}
