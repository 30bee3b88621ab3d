// The countdown of a display-mode trial, for both front ends: the switch,
// the seconds left ("15 秒后恢复为原来的模式"), keep, revert, and the revert
// when the time is up. Plain code over the window server and a steady
// clock; the front end only calls tick() from its timer and shows texts.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "displays/window_server.h"
#include "exec/clock.h"

namespace crispen::displays {

// How long a trial lasts without an answer, from the moment of the switch.
inline constexpr std::chrono::seconds kTrialLength{15};

class ModeTrial {
 public:
  enum class State {
    notStarted,
    running,          // switched; waiting for keep or revert
    kept,             // the mode is permanent
    revertedByUser,   // revert() while running
    revertedByTimer,  // the time ran out (tick(), or a keep() that came too late)
    failed,           // the switch, the keep or the revert did not happen (see error())
  };

  // Both must outlive the trial.
  ModeTrial(WindowServer& server, exec::SteadyClock& clock,
            std::chrono::milliseconds length = kTrialLength);
  // A trial still running is reverted (the window server's Trial does it).
  ~ModeTrial() = default;
  ModeTrial(const ModeTrial&) = delete;
  ModeTrial& operator=(const ModeTrial&) = delete;

  // Switches `display` to `mode` and starts the countdown when the switch is
  // done. Only from notStarted; the error when the switch did not happen
  // (state failed).
  ModeResult start(std::uint64_t display, std::uint64_t mode);

  // Makes the mode permanent; after the deadline it reverts instead (state
  // revertedByTimer, no error): an answer that came too late is no answer.
  // If the window server fails to keep it, the trial is reverted and the
  // error returned (state failed). An error when no trial is running.
  ModeResult keep();
  // Switches back (state revertedByUser). An error when no trial is
  // running, or the window server failed (state failed).
  ModeResult revert();
  // Reverts when the deadline has passed (state revertedByTimer); returns
  // whether it did so now. The front end calls it from its timer.
  bool tick();

  State state() const { return state_; }
  bool running() const { return state_ == State::running; }
  // The last failure, for the diagnostics.
  const ModeError& error() const { return error_; }

  // Whole seconds left, rounded up: the full length right after the
  // switch, 1 in the last second, 0 once the deadline has passed or the
  // trial is not running.
  int secondsLeft();
  // How long until secondsLeft() changes (at most a second, zero when not
  // running): when the front end's timer should fire next.
  std::chrono::milliseconds untilNextChange();
  // "15 秒后恢复为原来的模式", in the current language, for secondsLeft().
  std::string countdownText();

  // The log line of how a trial of `mode` ended: "已切换到 看起来像
  // 1920×1080（HiDPI）" when kept, "已恢复为原来的模式" when reverted (by
  // the user or the timer); empty while it runs or when it failed (the
  // front end says why). In the current language.
  static std::string outcomeLine(State state, const DisplayMode& mode);

 private:
  ModeResult finish(State end);
  bool expired();

  WindowServer& server_;
  exec::SteadyClock& clock_;
  std::chrono::milliseconds length_;
  exec::SteadyClock::TimePoint deadline_{};
  std::unique_ptr<Trial> trial_;
  State state_ = State::notStarted;
  ModeError error_;
};

}  // namespace crispen::displays
