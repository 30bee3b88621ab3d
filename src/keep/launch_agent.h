// The login agent that runs `crispenctl keep --agent` for this user: a
// LaunchAgent property list in ~/Library/LaunchAgents, loaded into the
// user's GUI domain with launchctl. It starts at every login (RunAtLoad)
// and again after a crash, never after a clean exit (KeepAlive
// SuccessfulExit false). Nothing here needs administrator rights.
//
// launchctl is run with an argument vector, never through a shell; what it
// says is kept in the outcome, and the front ends word it (the texts are
// composed here, in the user's language, but nothing is printed).
#pragma once

#include <cstdint>
#include <string>

#include "exec/disk.h"
#include "exec/shell.h"
#include "keep/paths.h"

namespace crispen::keep {

inline constexpr const char* kLaunchctl = "/bin/launchctl";

// The bundle identifier's ".keep": "app.crispen.Crispen.keep".
std::string agentLabel();

struct AgentSetup {
  KeepPaths paths;
  unsigned uid = 0;
  // crispenctl's absolute path: what launchd runs.
  std::string crispenctl;

  // ~/Library/LaunchAgents/<label>.plist
  std::string plistPath() const;
  // "gui/UID" and "gui/UID/LABEL": launchctl's names of the user's domain
  // and of the agent in it.
  std::string domain() const;
  std::string service() const;
};

// This user's setup (their home, their uid) for `crispenctl`.
AgentSetup userAgentSetup(std::string crispenctl);

// The property list, byte for byte: Label, ProgramArguments (crispenctl,
// "keep", "--agent"), RunAtLoad, KeepAlive {SuccessfulExit: false} and
// StandardErrorPath (the agent's error log), keys in the order Apple's own
// tools write them.
std::string agentPlist(const AgentSetup& setup);

// What on() or off() did: done, or the step that failed.
struct AgentOutcome {
  enum class Step {
    none,
    makeFolder,  // LaunchAgents or the log folder (path, error)
    writeList,   // the property list (path, error)
    load,        // launchctl bootstrap, or launchctl could not be run (run)
    unload,      // launchctl bootout (run)
    removeList,  // the property list (path, error)
  };
  Step failedAt = Step::none;
  std::string path;
  int error = 0;
  // The launchctl run of a launchctl step: its status, standard output and
  // error, and spawnError when it could not be started.
  exec::ShellResult run;
  // After a failed bootstrap the property list on() wrote is removed (left
  // there it would start the agent at the next login, against the outcome):
  // true when it could not be. A list that was already there as on() would
  // write it stays.
  bool listLeft = false;

  bool done() const { return failedAt == Step::none; }
};

struct AgentStatus {
  // `launchctl print gui/UID/LABEL` answered 0.
  bool loaded = false;
  // launchctl could be run at all (else `loaded` says nothing).
  bool known = false;
  enum class List {
    missing,  // no property list
    ours,     // the one on() writes for this setup
    other,    // another (an older crispenctl's place, edited by hand)
  };
  List list = List::missing;
  // What print said: launchd's description of the agent when loaded.
  exec::ShellResult print;

  bool on() const { return loaded && list == List::ours; }
};

class LaunchAgent {
 public:
  LaunchAgent(exec::Shell& shell, exec::Disk& disk, AgentSetup setup);

  const AgentSetup& setup() const { return setup_; }

  // Writes the property list (atomically, 0644, only when it differs) and
  // loads it: `launchctl bootstrap gui/UID PLIST`. An agent already loaded
  // from the same list is left running; one loaded from another is
  // unloaded first, so that the list written is the one that runs.
  AgentOutcome on();
  // Unloads the agent (`launchctl bootout gui/UID/LABEL`, which stops it)
  // and removes the property list. Nothing loaded and no list is done.
  AgentOutcome off();
  AgentStatus status();

 private:
  exec::ShellResult launchctl(std::vector<std::string> arguments);
  exec::Shell* shell_;
  exec::Disk* disk_;
  AgentSetup setup_;
};

// The texts of an outcome and a status, in the user's language
// (keep/keep_texts.h).
std::string onText(const AgentOutcome& outcome);
std::string offText(const AgentOutcome& outcome);
std::string statusText(const AgentStatus& status, const AgentSetup& setup);

}  // namespace crispen::keep
