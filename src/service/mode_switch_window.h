// What the window adds to the mode switch (service/mode_switch.h): the
// current modes of a listing in the form the line after the restart is made
// from, and the login agent that "keep this mode" switches on and off.
#pragma once

#include <optional>
#include <string>

#include "displays/mode_reading.h"
#include "displays/window_server.h"
#include "exec/disk.h"
#include "exec/shell.h"
#include "keep/launch_agent.h"
#include "keep/paths.h"

namespace crispen::service {

// The current mode of every online display, in the window server's order,
// as system_profiler's reading has it: read when the listing answered,
// else unavailable.
displays::ModeReading modeReadingOf(const displays::WindowServer::Listing& listing);
// The same where the line after the restart tells the mode on `version`
// (from 10.15); none before, where it never did.
std::optional<displays::ModeReading> modeReadingOn(const std::string& version,
                                                   const displays::WindowServer::Listing& listing);

// Keeping a mode past a wake or a reconnect: keep.json and the login agent.
// Texts in the user's language; empty when all went well.
class KeepSwitch {
 public:
  // `crispenctl` is what the login agent runs; empty, or a home that is not
  // known: nothing can be kept.
  KeepSwitch(exec::Shell& shell, exec::Disk& disk, keep::KeepPaths paths, std::string crispenctl);

  bool possible() const { return paths_.known() && !crispenctl_.empty(); }
  const keep::KeepPaths& paths() const { return paths_; }

  // After a kept trial with the box on: the mode into keep.json, then the
  // agent on (a mode that could not be recorded gets no agent).
  std::string keep(const displays::OnlineDisplay& display, const displays::DisplayMode& mode);
  // The box off: the agent off; keep.json stays the user's.
  std::string off();
  // The agent runs as keep() leaves it.
  bool on();

 private:
  keep::LaunchAgent agent();

  exec::Shell& shell_;
  exec::Disk& disk_;
  keep::KeepPaths paths_;
  std::string crispenctl_;
};

}  // namespace crispen::service
