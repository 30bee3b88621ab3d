// Where keeping a mode lives in the user's home: the kept modes in
// Crispen's folder beside the Backups, the agent's log in the Logs folder,
// the login agent's property list in LaunchAgents. All of it belongs to
// the user: nothing here needs administrator rights.
#pragma once

#include <string>

namespace crispen::keep {

// The user's home: $HOME, else the account's home from the user database
// (an agent started by launchd has $HOME; a bare environment may not), the
// rule the Backups folder follows; empty when neither is known.
std::string userHome();

struct KeepPaths {
  std::string home;

  // False when no home was found (or it is not absolute): then every path
  // below would name a folder of the system's own, and nothing may use them.
  bool known() const { return !home.empty() && home.front() == '/'; }

  // ~/Library/Application Support/Crispen/keep.json
  std::string keptModes() const;
  // ~/Library/Logs/Crispen: the folder of both logs below.
  std::string logFolder() const;
  // One line per thing the agent did.
  std::string agentLog() const;
  // What the agent itself writes on standard error (launchd's
  // StandardErrorPath): a crash's last words.
  std::string agentErrors() const;
  // ~/Library/LaunchAgents
  std::string launchAgents() const;
};

inline KeepPaths userKeepPaths() { return KeepPaths{userHome()}; }

}  // namespace crispen::keep
