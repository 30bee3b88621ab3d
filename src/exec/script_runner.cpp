#include "exec/script_runner.h"

#include <cstring>

#include "exec/platform.h"

namespace crispen::exec {

bool ScriptResult::cancelled() const {
  return status != 0 && errors.find("(-128)") != std::string::npos;
}

std::vector<std::string> adminEnvironment() {
  std::vector<std::string> env{std::string("PATH=") + kChildPath, "LANG=en_US.UTF-8"};
  static const char* const kPromptPlace[] = {
      "DISPLAY=", "WAYLAND_DISPLAY=", "XAUTHORITY=", "XDG_RUNTIME_DIR=", "QT_QPA_PLATFORM="};
  for (char** e = platform::processEnvironment(); e != nullptr && *e != nullptr; ++e) {
    for (const char* name : kPromptPlace) {
      const std::size_t n = std::strlen(name);
      // "() {" is how bash reads a function out of a variable.
      if (std::strncmp(*e, name, n) == 0 && std::strncmp(*e + n, "()", 2) != 0) {
        env.emplace_back(*e);
      }
    }
  }
  return env;
}

ScriptResult OsascriptRunner::runAppleScript(const std::string& code) {
  // The script's result value arrives on standard output; it is not needed.
  const ShellResult r = shell_.syncShellCapturingErrorsIn(
      kOsascriptPath, std::vector<std::string>{"-e", code}, adminEnvironment());
  return {static_cast<int>(r.status), r.errors};
}

}  // namespace crispen::exec
