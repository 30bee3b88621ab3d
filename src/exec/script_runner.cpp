#include "exec/script_runner.h"

namespace crispen::exec {

bool ScriptResult::cancelled() const {
  return status != 0 && errors.find("(-128)") != std::string::npos;
}

ScriptResult OsascriptRunner::runAppleScript(const std::string& code) {
  // The script's result value arrives on standard output; it is not needed.
  const ShellResult r =
      shell_.syncShellCapturingErrors(kOsascriptPath, std::vector<std::string>{"-e", code});
  return {static_cast<int>(r.status), r.errors};
}

}  // namespace crispen::exec
