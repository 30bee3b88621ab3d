// The login agent's switch as the front ends will call it, run inside the
// simulated Mac by launchctl_test.cpp: keep_switch on|off|status CRISPENCTL.
// Prints the outcome's text (and for status what it found); exit 0 when done.
#include <cstdio>
#include <string>

#include "exec/disk.h"
#include "exec/shell.h"
#include "keep/launch_agent.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string verb = argv[1];
  crispen::exec::PosixShell shell;
  crispen::exec::PosixDisk disk;
  crispen::keep::LaunchAgent agent(shell, disk, crispen::keep::userAgentSetup(argv[2]));
  if (verb == "status") {
    const crispen::keep::AgentStatus s = agent.status();
    const char* lists[] = {"missing", "ours", "other"};
    std::printf("loaded=%d list=%s on=%d\n%s\n", s.loaded ? 1 : 0, lists[static_cast<int>(s.list)],
                s.on() ? 1 : 0, crispen::keep::statusText(s, agent.setup()).c_str());
    return 0;
  }
  const crispen::keep::AgentOutcome o = verb == "on" ? agent.on() : agent.off();
  const std::string text = verb == "on" ? crispen::keep::onText(o) : crispen::keep::offText(o);
  std::printf("%s\n", text.c_str());
  return o.done() ? 0 : 1;
}
