#include "service/outcome.h"

#include "override/safety_texts.h"
#include "texts/alert_texts.h"
#include "texts/say.h"

namespace crispen::service {
namespace {

Ending endingOf(override::OutcomeKind kind) {
  switch (kind) {
    case override::OutcomeKind::done:
      return Ending::done;
    case override::OutcomeKind::cancelled:
      return Ending::cancelled;
    case override::OutcomeKind::failed:
      return Ending::failed;
    case override::OutcomeKind::refused:
      break;
  }
  return Ending::refused;
}

int exitStatusOf(Ending ending) {
  switch (ending) {
    case Ending::done:
      return kExitDone;
    case Ending::cancelled:
      return kExitCancelled;
    case Ending::failed:
      return kExitFailed;
    case Ending::refused:
      break;
  }
  return kExitRefused;
}

Outcome from(const override::Outcome& engine) {
  Outcome o;
  o.ending = endingOf(engine.kind);
  o.step = engine.step;
  o.body = engine.body;
  o.exitStatus = exitStatusOf(o.ending);
  o.engine = engine;
  return o;
}

}  // namespace

Outcome installOutcome(const override::Outcome& engine) {
  Outcome o = from(engine);
  if (o.ending == Ending::refused) {
    o.headline = say(texts::kErrorTitle);
  } else if (o.ending != Ending::done) {
    o.headline = say(override::installAlertTitle(engine));
  }
  return o;
}

Outcome restoreOutcome(const override::Outcome& engine) {
  namespace safety = override::safety_texts;
  Outcome o = from(engine);
  switch (o.ending) {
    case Ending::done:
      // Undone, but the record still names the install: the user is told.
      if (!engine.recordUpdated) {
        o.headline = say(safety::kRestoreTitle);
        o.body = say(safety::kRestoreNotRecordedBody);
      }
      break;
    case Ending::failed:
      o.headline = say(safety::kRestoreFailedTitle);
      break;
    case Ending::cancelled:
    case Ending::refused:
      o.headline = say(safety::kRestoreTitle);
      break;
  }
  return o;
}

}  // namespace crispen::service
