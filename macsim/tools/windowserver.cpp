// macsim's window server as a tool the program runs: the displays' modes
// (`list`), a permanent switch (`set`), a trial that lasts as long as its
// input stays open (`try`), the events of displays (`watch`) and a wake or
// reconnect of the displays (`simulate`). See macsim/core/window_server.h.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "tool_main.h"
#include "window_server.h"

namespace {

constexpr const char* kUsage =
    "usage: windowserver list\n"
    "       windowserver set DISPLAY MODE\n"
    "       windowserver try DISPLAY MODE\n"
    "       windowserver watch\n"
    "       windowserver simulate wake|reconnect [DISPLAY]\n";

int tryMode(const macsim::Host& host, const std::vector<std::string>& args) {
  macsim::ToolRun run;
  std::unique_ptr<macsim::RunningTrial> trial = macsim::RunningTrial::start(host, "", args, run);
  if (!trial) return macsim::finish(run);
  std::fputs(run.out.c_str(), stdout);
  std::fflush(stdout);
  // One line decides; the end of the input (the holder gone, however it
  // ended) is a revert.
  std::string line;
  const bool keep = static_cast<bool>(std::getline(std::cin, line)) && line == "keep";
  if (keep) {
    trial->keep();
  } else {
    trial->revert();
  }
  std::fputs(keep ? "kept\n" : "reverted\n", stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = macsim::argumentsOf(argc, argv);
  const macsim::Host host = macsim::hostOrExit("windowserver");
  const std::string command = args.empty() ? "" : args[0];
  const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
  if (command == "list" && rest.empty()) return macsim::finish(macsim::windowServerList(host, ""));
  if (command == "set") return macsim::finish(macsim::windowServerSet(host, "", rest));
  if (command == "try") return tryMode(host, rest);
  if (command == "watch" && rest.empty()) {
    return macsim::watchEvents("", STDIN_FILENO, STDOUT_FILENO);
  }
  if (command == "simulate") return macsim::finish(macsim::windowServerSimulate(host, "", rest));
  std::fputs(kUsage, stderr);
  return 1;
}
