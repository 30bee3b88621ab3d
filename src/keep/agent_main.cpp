#include "keep/agent_main.h"

#include <signal.h>

#include <atomic>

#include "exec/clock.h"
#include "exec/disk.h"
#include "keep/agent.h"
#include "keep/log.h"

namespace crispen::keep {
namespace {

// Lock-free, so that the handler may set it.
std::atomic<bool> stopRequested{false};

extern "C" void requestStop(int) { stopRequested.store(true); }

void stopOn(int signal) {
  struct sigaction action {};
  action.sa_handler = requestStop;
  sigemptyset(&action.sa_mask);
  if (::sigaction(signal, &action, nullptr) != 0) {
    // The default action ends the process as well; only less tidily.
  }
}

}  // namespace

int agentMain(displays::WindowServer& server, const KeepPaths& paths) {
  if (!paths.known()) return kAgentNoHome;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) stopOn(s);
  exec::PosixDisk disk;
  exec::SystemClock wallClock;
  exec::SystemSteadyClock clock;
  AgentLogFile log(disk, wallClock, paths.agentLog());
  const KeptModesStore store(disk, paths.keptModes());
  const AgentEnd end = runAgent(
      server, [&store] { return store.load(); }, clock,
      [&log](const std::string& entry) { log.write(entry); }, stopRequested);
  return end.kind == AgentEnd::Kind::stopped ? kAgentStopped : kAgentWatchLost;
}

}  // namespace crispen::keep
