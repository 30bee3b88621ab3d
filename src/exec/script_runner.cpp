#include "exec/script_runner.h"

namespace crispen::exec {

bool ScriptResult::cancelled() const {
  return status != 0 && errors.find("(-128)") != std::string::npos;
}

std::vector<std::string> adminEnvironment() {
  return {std::string("PATH=") + kChildPath, "LANG=en_US.UTF-8"};
}

ScriptResult OsascriptRunner::runAppleScript(const std::string& code) {
  // The script's result value arrives on standard output; it is not needed.
  const ShellResult r = shell_.syncShellCapturingErrorsIn(
      kOsascriptPath, std::vector<std::string>{"-e", code}, adminEnvironment());
  return {static_cast<int>(r.status), r.errors};
}

}  // namespace crispen::exec
