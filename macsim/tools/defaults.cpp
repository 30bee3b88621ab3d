// macsim's defaults: reads and writes property lists. Works on whatever
// files it is given; the host description, when there is one, gives the
// user's languages.
#include "defaults.h"

#include <cstdlib>

#include "tool_main.h"

int main(int argc, char** argv) {
  const char* home = std::getenv("HOME");
  std::string error;
  const auto host = macsim::loadHost(macsim::kHostConfPath, &error);
  const std::vector<std::string> languages = host ? host->languages : std::vector<std::string>();
  return macsim::finish(
      macsim::runDefaults(macsim::argumentsOf(argc, argv), home ? home : "/", languages));
}
