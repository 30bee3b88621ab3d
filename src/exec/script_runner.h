// Running privileged AppleScript sources: the ScriptRunner seam.
#pragma once

#include <string>

#include "exec/shell.h"

namespace crispen::exec {

inline constexpr const char* kOsascriptPath = "/usr/bin/osascript";

// How one source ended.
struct ScriptResult {
  // osascript's exit status: 0 when the source compiled, was authorised and
  // ran to its end; 127 when it could not be started.
  int status = 0;
  // What it wrote on standard error (the error message and number).
  std::string errors;

  bool ran() const { return status == 0; }
  // The user refused the administrator prompt: AppleScript's error -128,
  // "User canceled.".
  bool cancelled() const;
};

class ScriptRunner {
 public:
  virtual ~ScriptRunner() = default;
  virtual ScriptResult runAppleScript(const std::string& code) = 0;
  // True exactly when it ran (ScriptResult::ran).
  bool executeAppleScript(const std::string& code) { return runAppleScript(code).ran(); }
};

// Runs the source with `/usr/bin/osascript -e SOURCE`, with no shell in
// between, so nothing in the source is interpreted twice; its standard
// error (the error message and number) is read on a pipe of its own. On
// macOS that is the system's scripting service with its administrator
// prompt; in macsim, its stand-in.
//
// osascript, and the shell it runs as administrator, get a fixed
// environment (adminEnvironment()), never this program's: bash imports
// functions from its environment, and nothing the user's session put there
// may run as root.
// PATH and LANG, nothing else: on a Mac the prompt is the login session's,
// drawn wherever the session draws, not where this program's environment
// points (macsim's stand-in reads the session's display likewise).
std::vector<std::string> adminEnvironment();

class OsascriptRunner final : public ScriptRunner {
 public:
  explicit OsascriptRunner(Shell& shell) : shell_(shell) {}
  ScriptResult runAppleScript(const std::string& code) override;

 private:
  Shell& shell_;
};

}  // namespace crispen::exec
