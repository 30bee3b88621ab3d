// The agent's log, ~/Library/Logs/Crispen/keep.log: one line per thing it
// did, appended, each "TIME ENTRY" with the local time in ISO 8601 and its
// offset from UTC. The entries are in plain English in every language, the
// same words whoever reads them: the display (vendor:product in hex, the
// serial, the window server's ID), the mode it came back in, the kept mode
// and what became of the switch.
#pragma once

#include <ctime>
#include <string>

#include "exec/clock.h"
#include "exec/disk.h"
#include "keep/agent.h"

namespace crispen::keep {

// "2026-12-31T09:11:43+08:00": `when` in the local time zone.
std::string isoTime(std::time_t when);

// The entry for `action`, such as
//   display 10ac:4048:12345 (id 724123): 3840x2160 (3840x2160 px, 60 Hz) ->
//   1920x1080 (3840x2160 px, 60 Hz): switched
// on one line (a window server's message has its line breaks replaced).
std::string actionEntry(const AgentAction& action);

// Entries for what is no display's action.
std::string keptModesEntry(const KeptModes& kept);  // damaged or unreadable
std::string endEntry(const AgentEnd& end);

// Appends "isoTime(now) ENTRY\n" to the log file, making its folder (0700)
// when missing. A line that cannot be written is lost (the agent goes on);
// lastError() keeps the errno of the last failure.
class AgentLogFile {
 public:
  AgentLogFile(exec::Disk& disk, exec::Clock& clock, std::string path);
  void write(const std::string& entry);
  int lastError() const { return lastError_; }

 private:
  exec::Disk* disk_;
  exec::Clock* clock_;
  std::string path_;
  int lastError_ = 0;
};

}  // namespace crispen::keep
