#include "exec/time_limit.h"

#include "exec/text.h"

namespace crispen::exec {

std::string timeLimited(std::string_view command, unsigned seconds) {
  const std::string limit = std::to_string(seconds);
  // The watchdog's sleep runs in the background of the watchdog so that its
  // trap runs at once when the command ends first; without the trap the
  // sleep would outlive everything for the rest of the limit.
  return "/bin/bash -c " + shellQuoted(command) +
         " &\n"
         "crispen_cmd=$!\n"
         "( trap 'kill \"$crispen_nap\" 2>/dev/null; exit 0' TERM\n"
         "  sleep " +
         limit +
         " & crispen_nap=$!\n"
         "  wait \"$crispen_nap\"\n"
         "  kill -TERM \"$crispen_cmd\" 2>/dev/null ) </dev/null >/dev/null 2>&1 &\n"
         "crispen_dog=$!\n"
         "wait \"$crispen_cmd\"\n"
         "crispen_status=$?\n"
         "kill -TERM \"$crispen_dog\" 2>/dev/null\n"
         "wait \"$crispen_dog\" 2>/dev/null\n"
         "exit \"$crispen_status\"";
}

}  // namespace crispen::exec
