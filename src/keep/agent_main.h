// What `crispenctl keep --agent` runs: the agent over the window server,
// with the user's keep.json and keep.log, until launchd stops it.
#pragma once

#include "displays/window_server.h"
#include "keep/paths.h"

namespace crispen::keep {

// The agent's exit statuses. A clean stop (SIGTERM from `launchctl bootout`,
// SIGINT, SIGHUP) is success, so that launchd does not start it again; a
// watch that failed or ended is not, so that launchd does (KeepAlive
// SuccessfulExit false), after its throttle interval.
inline constexpr int kAgentStopped = 0;
inline constexpr int kAgentWatchLost = 1;
// No home folder: nothing to keep and nowhere to log.
inline constexpr int kAgentNoHome = 2;

// Runs the agent in this process until one of those signals comes: it
// installs their handlers (the process is the agent's alone). Logs to
// paths.agentLog(), reads paths.keptModes() whenever it decides.
int agentMain(displays::WindowServer& server, const KeepPaths& paths);

}  // namespace crispen::keep
