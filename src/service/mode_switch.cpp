#include "service/mode_switch.h"

#include <utility>

#include "displays/mode_switch_texts.h"
#include "service/service_texts.h"
#include "texts/alert_texts.h"
#include "texts/say.h"

namespace crispen::service {
namespace {

using displays::ModeTrial;

Outcome refusedWith(std::string body) {
  Outcome o;
  o.ending = Ending::refused;
  o.step = override::Step::preconditions;
  o.headline = say(texts::kErrorTitle);
  o.body = std::move(body);
  o.exitStatus = kExitRefused;
  return o;
}

// What the user reads of a window server's error: a display or mode that
// went away is said in our words, anything else in the server's own.
std::string errorBody(const displays::ModeError& error) {
  switch (error.kind) {
    case displays::ModeError::Kind::unknownDisplay:
      return say(kDisplayNotOnline);
    case displays::ModeError::Kind::unknownMode:
      return say(kModeNoLongerOffered);
    case displays::ModeError::Kind::failed:
      break;
  }
  if (error.message.empty()) return say(kModeSwitchFailedTitle);
  return say(kWindowServerSaid, {{"message", error.message}});
}

Outcome failedWith(std::string headline, std::string body) {
  Outcome o;
  o.ending = Ending::failed;
  o.step = override::Step::finished;
  o.headline = std::move(headline);
  o.body = std::move(body);
  o.exitStatus = kExitFailed;
  return o;
}

std::string sizeText(const displays::Size& size) {
  return std::to_string(size.width) + displays::kModeSizeSeparator + std::to_string(size.height);
}

}  // namespace

ModeSwitch::ModeSwitch(displays::WindowServer* server, exec::SteadyClock& clock)
    : server_(server), clock_(&clock) {}

const displays::WindowServer::Listing& ModeSwitch::refresh() {
  if (server_) {
    listing_ = server_->list();
    listed_ = true;
  }
  return listing_;
}

void ModeSwitch::take(displays::WindowServer::Listing listing) {
  if (!server_) return;
  listing_ = std::move(listing);
  listed_ = true;
}

DisplayModes ModeSwitch::modesFor(const displays::Display& display) const {
  DisplayModes m;
  if (!listed()) return m;
  if (const displays::OnlineDisplay* online =
          displays::onlineDisplayFor(display, listing_.displays)) {
    m.online = *online;
    m.picker = displays::pickerModes(*online);
  }
  return m;
}

std::optional<std::string> ModeSwitch::whyUnavailable() const {
  if (!server_) return std::string(say(kNoWindowServer));
  if (listed_ && !listing_.error) return std::nullopt;
  if (listing_.error && !listing_.error->message.empty()) {
    // Two sentences, one a line: ours, then the window server's.
    return say(kWindowServerUnreadable) + std::string("\n") +
           say(kWindowServerSaid, {{"message", listing_.error->message}});
  }
  return std::string(say(kWindowServerUnreadable));
}

ModeChoice ModeSwitch::choose(const displays::Display& display, const ModeRequest& request) const {
  ModeChoice c;
  if (std::optional<std::string> why = whyUnavailable()) {
    c.refused = failedWith(say(kModeSwitchFailedTitle), std::move(*why));
    return c;
  }
  const displays::OnlineDisplay* online = displays::onlineDisplayFor(display, listing_.displays);
  if (!online) {
    c.refused = refusedWith(say(kDisplayNotOnline));
    return c;
  }
  c.display = *online;
  if (request.modeId) {
    for (const displays::DisplayMode& mode : online->modes) {
      if (mode.id == *request.modeId) {
        c.mode = mode;
        return c;
      }
    }
    c.refused = refusedWith(say(kNoModeWithId, {{"id", std::to_string(*request.modeId)}}));
    return c;
  }
  if (request.looksLike) {
    if (std::optional<displays::DisplayMode> mode = displays::modeForLooksLike(
            *online, request.looksLike->width, request.looksLike->height)) {
      c.mode = *mode;
      return c;
    }
    c.refused = refusedWith(say(kNoModeOfSize, {{"size", sizeText(*request.looksLike)}}));
    return c;
  }
  // Neither: the front ends always ask for one; a request of nothing is no mode.
  c.refused = refusedWith(say(kNoModeAsked));
  return c;
}

Outcome ModeSwitch::use(const ModeChoice& choice) {
  if (choice.refused) return *choice.refused;
  if (!server_) return failedWith(say(kModeSwitchFailedTitle), say(kNoWindowServer));
  if (displays::ModeResult error = server_->set(choice.display.id, choice.mode.id)) {
    return failedWith(say(kModeSwitchFailedTitle), errorBody(*error));
  }
  inUse(choice.display.id, choice.mode.id);
  Outcome o;
  o.ending = Ending::done;
  o.headline = ModeTrial::outcomeLine(ModeTrial::State::kept, choice.mode);
  o.exitStatus = kExitDone;
  return o;
}

bool ModeSwitch::follow(const RunningTrial& trial) {
  if (!trial.trial) return false;
  switch (trial.trial->state()) {
    case ModeTrial::State::kept:
      inUse(trial.display.id, trial.mode.id);
      return true;
    // A trial that went back may have gone back to a screen the user could
    // not see: what runs now is asked, not assumed.
    case ModeTrial::State::revertedByUser:
    case ModeTrial::State::revertedByTimer:
    case ModeTrial::State::notStarted:
    case ModeTrial::State::running:
    case ModeTrial::State::failed:
      break;
  }
  return false;
}

void ModeSwitch::inUse(std::uint64_t display, std::uint64_t mode) {
  for (displays::OnlineDisplay& d : listing_.displays) {
    if (d.id == display) d.currentModeId = mode;
  }
}

RunningTrial ModeSwitch::startTrial(const ModeChoice& choice, Outcome& failure,
                                    std::chrono::milliseconds length) {
  RunningTrial r;
  r.display = choice.display;
  r.mode = choice.mode;
  if (choice.refused) {
    failure = *choice.refused;
    return r;
  }
  if (!server_) {
    failure = failedWith(say(kModeSwitchFailedTitle), say(kNoWindowServer));
    return r;
  }
  auto trial = std::make_unique<ModeTrial>(*server_, *clock_, length);
  if (displays::ModeResult error = trial->start(choice.display.id, choice.mode.id)) {
    failure = failedWith(say(kModeSwitchFailedTitle), errorBody(*error));
    return r;
  }
  r.trial = std::move(trial);
  return r;
}

std::optional<Outcome> ModeSwitch::trialOutcome(const RunningTrial& trial) {
  if (!trial.trial) return std::nullopt;
  const ModeTrial::State state = trial.trial->state();
  Outcome o;
  switch (state) {
    case ModeTrial::State::notStarted:
    case ModeTrial::State::running:
      return std::nullopt;
    case ModeTrial::State::kept:
      o.ending = Ending::done;
      o.exitStatus = kExitDone;
      break;
    case ModeTrial::State::revertedByUser:
    case ModeTrial::State::revertedByTimer:
      o.ending = Ending::cancelled;
      o.exitStatus = kExitCancelled;
      break;
    case ModeTrial::State::failed:
      return failedWith(say(kModeSwitchFailedTitle), errorBody(trial.trial->error()));
  }
  o.headline = ModeTrial::outcomeLine(state, trial.mode);
  return o;
}

Remembered rememberKept(bool keepOn, const keep::KeptModesStore& store,
                        const displays::OnlineDisplay& display, const displays::DisplayMode& mode) {
  Remembered r;
  if (!keepOn) return r;
  r.write = store.keep(keep::keptModeOf(display, mode));
  r.written = r.write.error == 0;
  r.text = keep::keepWriteText(r.write);
  return r;
}

}  // namespace crispen::service
