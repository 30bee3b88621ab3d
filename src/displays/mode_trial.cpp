#include "displays/mode_trial.h"

#include "displays/mode_choice.h"
#include "displays/mode_switch_texts.h"
#include "texts/say.h"

namespace crispen::displays {

ModeTrial::ModeTrial(WindowServer& server, exec::SteadyClock& clock,
                     std::chrono::milliseconds length)
    : server_(server), clock_(clock), length_(length) {}

ModeResult ModeTrial::start(std::uint64_t display, std::uint64_t mode) {
  if (state_ != State::notStarted) {
    return ModeError{ModeError::Kind::failed, "the trial was started before"};
  }
  ModeError error;
  trial_ = server_.tryMode(display, mode, error);
  if (!trial_) {
    state_ = State::failed;
    error_ = error;
    return error;
  }
  // The user gets the whole length to see the new mode: it counts from
  // the moment the switch is done.
  deadline_ = clock_.now() + length_;
  state_ = State::running;
  return std::nullopt;
}

bool ModeTrial::expired() { return clock_.now() >= deadline_; }

ModeResult ModeTrial::finish(State end) {
  const ModeResult result = end == State::kept ? trial_->keep() : trial_->revert();
  if (result) {
    error_ = *result;
    state_ = State::failed;
    // A mode that could not be kept must not stay on: dropping the trial
    // switches back where the window server still can.
    trial_.reset();
    return result;
  }
  trial_.reset();
  state_ = end;
  return std::nullopt;
}

ModeResult ModeTrial::keep() {
  if (!running()) return ModeError{ModeError::Kind::failed, "no trial is running"};
  if (expired()) return finish(State::revertedByTimer);
  return finish(State::kept);
}

ModeResult ModeTrial::revert() {
  if (!running()) return ModeError{ModeError::Kind::failed, "no trial is running"};
  return finish(State::revertedByUser);
}

bool ModeTrial::tick() {
  if (!running() || !expired()) return false;
  // A failed revert is reported through state() and error().
  return !finish(State::revertedByTimer).has_value();
}

int ModeTrial::secondsLeft() {
  if (!running()) return 0;
  const auto left = deadline_ - clock_.now();
  if (left <= exec::SteadyClock::TimePoint::duration::zero()) return 0;
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(left);
  return static_cast<int>(whole.count()) + (left > whole ? 1 : 0);
}

std::chrono::milliseconds ModeTrial::untilNextChange() {
  if (!running()) return std::chrono::milliseconds::zero();
  const auto left = deadline_ - clock_.now();
  if (left <= exec::SteadyClock::TimePoint::duration::zero()) {
    return std::chrono::milliseconds::zero();
  }
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(left);
  auto rest = std::chrono::ceil<std::chrono::milliseconds>(left - whole);
  if (rest == std::chrono::milliseconds::zero()) rest = std::chrono::seconds(1);
  return rest;
}

std::string ModeTrial::countdownText() {
  return say(kTrialCountdown, {{"seconds", std::to_string(secondsLeft())}});
}

std::string ModeTrial::outcomeLine(State state, const DisplayMode& mode) {
  switch (state) {
    case State::kept:
      return say(kSwitchedTo, {{"mode", modeLabel(mode, false)}});
    case State::revertedByUser:
    case State::revertedByTimer:
      return say(kRevertedToPrevious);
    case State::notStarted:
    case State::running:
    case State::failed:
      break;
  }
  return {};
}

}  // namespace crispen::displays
