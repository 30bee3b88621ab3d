#include "keep/agent.h"

#include <algorithm>

#include "keep/log.h"

namespace crispen::keep {
namespace {

using displays::DisplayEvent;
using displays::OnlineDisplay;

const OnlineDisplay* findDisplay(const std::vector<OnlineDisplay>& listing, std::uint64_t id) {
  for (const OnlineDisplay& d : listing) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

}  // namespace

void ModeKeeper::start(const std::vector<OnlineDisplay>& online) {
  for (const OnlineDisplay& d : online) {
    Tracked& t = displays_[d.id];
    t.online = true;
    t.modeId = d.currentModeId;
    t.vendor = d.vendor;
    t.product = d.product;
    t.serial = d.serial;
  }
}

void ModeKeeper::onEvent(const DisplayEvent& e, TimePoint now) {
  Tracked& t = displays_[e.displayId];
  switch (e.kind) {
    case DisplayEvent::Kind::removed:
      // A display that flaps while it comes back left when the burst began,
      // in the mode it had then, not in one the burst passed through.
      if (t.online && !t.waiting) t.modeWhenItLeft = t.modeId;
      t.online = false;
      t.waiting = false;
      t.switching = false;
      break;
    case DisplayEvent::Kind::added:
      // Added without having left (a burst that skipped the removal): it
      // left in the mode it ran.
      if (t.online && !t.waiting) t.modeWhenItLeft = t.modeId;
      t.online = true;
      t.waiting = true;
      t.switching = false;
      t.attempts = 0;
      t.due = now + quiet_;
      break;
    case DisplayEvent::Kind::modeChanged:
      t.modeId = e.modeId;
      // Part of the burst of a display that came back: it has not settled
      // yet. Otherwise the user chose it, and it stays.
      if (t.waiting && !t.switching) t.due = now + quiet_;
      break;
  }
}

std::optional<TimePoint> ModeKeeper::nextDecision() const {
  std::optional<TimePoint> next;
  for (const auto& [id, t] : displays_) {
    if (t.waiting && !t.switching && (!next || t.due < *next)) next = t.due;
  }
  return next;
}

ModeKeeper::Decision ModeKeeper::decide(const std::vector<OnlineDisplay>& listing,
                                        const std::vector<KeptMode>& kept, TimePoint now) {
  Decision out;
  for (auto& [id, t] : displays_) {
    if (!t.waiting || t.switching || t.due > now) continue;
    t.waiting = false;
    const OnlineDisplay* d = findDisplay(listing, id);
    if (d == nullptr) continue;  // gone again: its next return decides
    t.modeId = d->currentModeId;
    t.vendor = d->vendor;
    t.product = d->product;
    t.serial = d->serial;
    const KeptMode* k = keptFor(kept, *d);
    if (k == nullptr) continue;
    const displays::DisplayMode* current = d->current();
    if (current != nullptr && isMode(*k, *current)) continue;
    if (t.modeWhenItLeft && *t.modeWhenItLeft == d->currentModeId) continue;
    AgentAction action;
    action.displayId = id;
    action.vendor = d->vendor;
    action.product = d->product;
    action.serial = d->serial;
    if (current != nullptr) action.from = *current;
    action.to = *k;
    const displays::DisplayMode* target = offered(*k, *d);
    if (target == nullptr) {
      action.outcome = AgentAction::Outcome::notOffered;
      out.actions.push_back(std::move(action));
      continue;
    }
    t.waiting = true;
    t.switching = true;
    action.attempt = t.attempts + 1;
    out.switches.push_back(SwitchRequest{id, target->id, std::move(action)});
  }
  return out;
}

AgentAction ModeKeeper::failedTry(Tracked& t, AgentAction action, TimePoint now) {
  t.switching = false;
  action.attempt = ++t.attempts;
  if (t.attempts < kMaxAttempts) {
    action.outcome = AgentAction::Outcome::failed;
    t.waiting = true;
    t.due = now + quiet_;
  } else {
    action.outcome = AgentAction::Outcome::gaveUp;
    t.waiting = false;
  }
  return action;
}

std::vector<AgentAction> ModeKeeper::listingFailed(const std::string& message, TimePoint now) {
  std::vector<AgentAction> out;
  for (auto& [id, t] : displays_) {
    if (!t.waiting || t.switching || t.due > now) continue;
    AgentAction action;
    action.displayId = id;
    action.vendor = t.vendor;
    action.product = t.product;
    action.serial = t.serial;
    action.message = message;
    out.push_back(failedTry(t, std::move(action), now));
  }
  return out;
}

AgentAction ModeKeeper::report(const SwitchRequest& request, const displays::ModeResult& result,
                               TimePoint now) {
  AgentAction action = request.action;
  if (result) action.message = result->message;
  const auto found = displays_.find(request.displayId);
  if (found == displays_.end() || !found->second.switching) {
    // Not a switch decide() asked for: nothing to try again.
    action.outcome = result ? AgentAction::Outcome::gaveUp : AgentAction::Outcome::switched;
    return action;
  }
  Tracked& t = found->second;
  if (!result) {
    t.switching = false;
    t.waiting = false;
    t.attempts += 1;
    t.modeId = request.modeId;
    action.attempt = t.attempts;
    action.outcome = AgentAction::Outcome::switched;
    return action;
  }
  return failedTry(t, std::move(action), now);
}

AgentEnd runAgent(displays::WindowServer& server, const KeptModesSource& keptModes,
                  exec::SteadyClock& clock, const AgentLogSink& log, const std::atomic<bool>& stop,
                  std::chrono::milliseconds quiet) {
  displays::ModeError error;
  const std::unique_ptr<displays::Watch> watch = server.watch(error);
  if (!watch) {
    AgentEnd end{AgentEnd::Kind::watchFailed, error.message};
    log(endEntry(end));
    return end;
  }
  ModeKeeper keeper(quiet);
  // What the displays run when they leave is known from here on; without a
  // listing a display that leaves is judged by its kept mode alone.
  const displays::WindowServer::Listing first = server.list();
  if (!first.error) keeper.start(first.displays);

  KeptModes::State fileState = KeptModes::State::read;
  while (!stop.load()) {
    const TimePoint now = clock.now();
    const std::optional<TimePoint> due = keeper.nextDecision();
    if (due && *due <= now) {
      const displays::WindowServer::Listing listing = server.list();
      if (listing.error) {
        for (const AgentAction& a : keeper.listingFailed(listing.error->message, clock.now())) {
          log(actionEntry(a));
        }
        continue;
      }
      const KeptModes kept = keptModes();
      const bool spoilt =
          kept.state == KeptModes::State::damaged || kept.state == KeptModes::State::unreadable;
      const bool wasSpoilt =
          fileState == KeptModes::State::damaged || fileState == KeptModes::State::unreadable;
      if (spoilt != wasSpoilt) log(keptModesEntry(kept));
      fileState = kept.state;
      ModeKeeper::Decision decision = keeper.decide(listing.displays, kept.entries, now);
      for (const AgentAction& a : decision.actions) log(actionEntry(a));
      for (const SwitchRequest& s : decision.switches) {
        const displays::ModeResult result = server.set(s.displayId, s.modeId);
        log(actionEntry(keeper.report(s, result, clock.now())));
      }
      continue;
    }
    std::chrono::milliseconds wait = kStopCheck;
    if (due) {
      // Rounded up: waking a moment early would only wait again.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - now);
      wait = std::min(wait, std::max(left, std::chrono::milliseconds(1)));
    }
    bool ended = false;
    const std::optional<displays::DisplayEvent> event = watch->next(wait, ended);
    if (event) {
      keeper.onEvent(*event, clock.now());
    } else if (ended) {
      AgentEnd end{AgentEnd::Kind::watchEnded, {}};
      log(endEntry(end));
      return end;
    }
  }
  return AgentEnd{AgentEnd::Kind::stopped, {}};
}

}  // namespace crispen::keep
