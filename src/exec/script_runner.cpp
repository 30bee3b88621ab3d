#include "exec/script_runner.h"

namespace crispen::exec {

bool OsascriptRunner::executeAppleScript(const std::string& code) {
  // The script's result value arrives on standard output; it is not needed.
  return shell_.syncShell(kOsascriptPath, std::vector<std::string>{"-e", code}).status == 0;
}

}  // namespace crispen::exec
