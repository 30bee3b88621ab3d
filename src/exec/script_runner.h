// Running privileged AppleScript sources: the ScriptRunner seam.
#pragma once

#include <string>

#include "exec/shell.h"

namespace crispen::exec {

inline constexpr const char* kOsascriptPath = "/usr/bin/osascript";

class ScriptRunner {
 public:
  virtual ~ScriptRunner() = default;
  // Runs one AppleScript source; true exactly when it compiled, was
  // authorised and ran to its end without error.
  virtual bool executeAppleScript(const std::string& code) = 0;
};

// Runs the source with `/usr/bin/osascript -e SOURCE`, with no shell in
// between, so nothing in the source is interpreted twice. On macOS that is the
// system's scripting service with its administrator prompt; in macsim, its
// stand-in.
class OsascriptRunner final : public ScriptRunner {
 public:
  explicit OsascriptRunner(Shell& shell) : shell_(shell) {}
  bool executeAppleScript(const std::string& code) override;

 private:
  Shell& shell_;
};

}  // namespace crispen::exec
