// How an action ended, with what the user is told: the headline (already
// in the current language), the body, and crispenctl's exit status.
#pragma once

#include <string>

#include "override/engine.h"

namespace crispen::service {

enum class Ending { done, cancelled, failed, refused };

// The exit status of each ending (and of a misused command line).
enum ExitStatus : int {
  kExitDone = 0,
  kExitFailed = 1,
  kExitUsage = 2,
  // At a question or the administrator prompt: nothing changed.
  kExitCancelled = 3,
  // A check stopped the run before anything changed.
  kExitRefused = 4,
};

struct Outcome {
  Ending ending = Ending::done;
  // Where a failure stopped (the engine's step; finished when done).
  override::Step step = override::Step::finished;
  std::string headline;
  std::string body;
  int exitStatus = kExitDone;
  // The engine's own account, where the engine ran.
  override::Outcome engine;
};

// The privileged script ran and failed: its own exit status and words are
// worth a diagnostic line.
inline bool failedInTheScript(const Outcome& o) {
  return o.ending == Ending::failed && o.step == override::Step::copy;
}

// The outcome of an install or reinstall run: refused ones under the common
// error headline, the others under the install's own.
Outcome installOutcome(const override::Outcome& engine);
// The outcome of a restore run.
Outcome restoreOutcome(const override::Outcome& engine);

}  // namespace crispen::service
