#include "exec/time_limit.h"

#include "exec/text.h"

namespace crispen::exec {

std::string timeLimited(std::string_view command, unsigned seconds) {
  const std::string limit = std::to_string(seconds);
  // `set -m` gives each background job a process group of its own, led by
  // the job's first process: "kill -SIG -<pid>" reaches everything the
  // command started. The watchdog's sleeps run in its background so that
  // its trap runs at once when the command ends first; it exits 1 when it
  // had to stop the command, which is how the script knows. What the
  // command left running in its group, holding the output open, ends with
  // it.
  // Job control reports every job's end on the script's standard error;
  // the command keeps the caller's, on a descriptor of its own meanwhile.
  return "exec 3>&2 2>/dev/null\n"
         "set -m\n"
         "/bin/bash -c " +
         shellQuoted(command) +
         " 2>&3 3>&- &\n"
         "crispen_cmd=$!\n"
         "( crispen_fired=0\n"
         "  trap 'kill \"$crispen_nap\" 2>/dev/null; exit \"$crispen_fired\"' TERM\n"
         "  sleep " +
         limit +
         " & crispen_nap=$!\n"
         "  wait \"$crispen_nap\"\n"
         "  crispen_fired=1\n"
         "  kill -TERM -\"$crispen_cmd\" 2>/dev/null\n"
         "  sleep 1 & crispen_nap=$!\n"
         "  wait \"$crispen_nap\"\n"
         "  kill -KILL -\"$crispen_cmd\" 2>/dev/null\n"
         "  exit 1 ) </dev/null >/dev/null 2>&1 3>&- &\n"
         "crispen_dog=$!\n"
         "wait \"$crispen_cmd\"\n"
         "crispen_status=$?\n"
         "kill -KILL -\"$crispen_cmd\" 2>/dev/null\n"
         "kill -TERM \"$crispen_dog\" 2>/dev/null\n"
         "wait \"$crispen_dog\" 2>/dev/null\n"
         "[ $? -eq 1 ] && crispen_status=143\n"
         "exit \"$crispen_status\"";
}

}  // namespace crispen::exec
