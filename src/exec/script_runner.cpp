#include "exec/script_runner.h"

namespace crispen::exec {

bool ScriptResult::cancelled() const {
  return status != 0 && errors.find("(-128)") != std::string::npos;
}

ScriptResult OsascriptRunner::runAppleScript(const std::string& code) {
  const ShellResult r = shell_.syncShell(
      kBashPath,
      std::vector<std::string>{
          "-c", std::string("exec 2>&1 >/dev/null; exec ") + kOsascriptPath + " -e \"$1\"",
          "osascript", code});
  return {static_cast<int>(r.status), r.output};
}

}  // namespace crispen::exec
