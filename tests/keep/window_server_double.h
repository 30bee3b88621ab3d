// A window server that plays a script of display events on a clock the
// test moves: the watch hands out each event at its time (moving the clock
// there), and waiting without an event moves the clock by the wait. The
// displays change as the events say, and a switch the agent makes is seen
// as the window server reports it: a mode event.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "displays/window_server.h"
#include "exec/clock.h"

namespace crispen::keep::doubles {

using namespace std::chrono_literals;
using displays::DisplayEvent;
using displays::DisplayMode;
using displays::OnlineDisplay;

class TestSteadyClock final : public exec::SteadyClock {
 public:
  TimePoint now() override { return now_; }
  void moveTo(TimePoint t) {
    if (t > now_) now_ = t;
  }
  void move(std::chrono::milliseconds by) { now_ += by; }
  // Milliseconds since the clock's start.
  long long ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - TimePoint{}).count();
  }

 private:
  TimePoint now_{};
};

// One step of the script, at `atMs` after the start.
struct Step {
  long long atMs = 0;
  DisplayEvent event;
  // For an added display: the mode it comes back in (else the one it had).
  std::optional<std::uint64_t> backIn;
  // Run just before the event is handed out (the user keeps another mode).
  std::function<void()> before;
};

class ScriptedWindowServer final : public displays::WindowServer {
 public:
  ScriptedWindowServer(TestSteadyClock& clock, std::vector<OnlineDisplay> displays)
      : clock_(&clock) {
    for (OnlineDisplay& d : displays) known_[d.id] = {std::move(d), true};
  }

  // Displays the window server knows but that are not connected at start.
  void addOffline(OnlineDisplay d) { known_[d.id] = {std::move(d), false}; }

  std::vector<Step> script;
  // The watch ends this long after the start.
  long long endMs = 60000;
  // The next `failSets` switches fail with `failMessage`.
  int failSets = 0;
  std::string failMessage = "CGCompleteDisplayConfiguration: 1000";
  bool failLists = false;
  bool failWatch = false;

  struct SetCall {
    long long atMs;
    std::uint64_t display;
    std::uint64_t mode;
  };
  std::vector<SetCall> sets;
  int lists = 0;

  std::uint64_t currentOf(std::uint64_t display) const {
    return known_.at(display).display.currentModeId;
  }

  Listing list() override {
    ++lists;
    Listing l;
    if (failLists) {
      l.error = displays::ModeError{displays::ModeError::Kind::failed, "no answer"};
      return l;
    }
    for (const auto& [id, k] : known_) {
      if (k.online) l.displays.push_back(k.display);
    }
    return l;
  }

  displays::ModeResult set(std::uint64_t display, std::uint64_t mode) override {
    sets.push_back({clock_->ms(), display, mode});
    if (failSets > 0) {
      --failSets;
      return displays::ModeError{displays::ModeError::Kind::failed, failMessage};
    }
    const auto it = known_.find(display);
    if (it == known_.end() || !it->second.online) {
      return displays::ModeError{displays::ModeError::Kind::unknownDisplay, "no such display"};
    }
    it->second.display.currentModeId = mode;
    reported_.push_back(DisplayEvent{DisplayEvent::Kind::modeChanged, display, mode});
    return std::nullopt;
  }

  std::unique_ptr<displays::Trial> tryMode(std::uint64_t, std::uint64_t,
                                           displays::ModeError& error) override {
    error = {displays::ModeError::Kind::failed, "not in this test"};
    return nullptr;
  }

  std::unique_ptr<displays::Watch> watch(displays::ModeError& error) override;

 private:
  friend class ScriptedWatch;
  struct Known {
    OnlineDisplay display;
    bool online = false;
  };
  void apply(const Step& s) {
    Known& k = known_.at(s.event.displayId);
    switch (s.event.kind) {
      case DisplayEvent::Kind::removed:
        k.online = false;
        break;
      case DisplayEvent::Kind::added:
        k.online = true;
        if (s.backIn) k.display.currentModeId = *s.backIn;
        break;
      case DisplayEvent::Kind::modeChanged:
        k.display.currentModeId = s.event.modeId;
        break;
    }
  }
  TestSteadyClock* clock_;
  std::map<std::uint64_t, Known> known_;
  std::deque<DisplayEvent> reported_;  // what set() made happen, due now
};

class ScriptedWatch final : public displays::Watch {
 public:
  explicit ScriptedWatch(ScriptedWindowServer& server) : server_(&server) {}
  std::optional<DisplayEvent> next(std::chrono::milliseconds timeout, bool& ended) override {
    ScriptedWindowServer& s = *server_;
    if (!s.reported_.empty()) {
      DisplayEvent e = s.reported_.front();
      s.reported_.pop_front();
      return e;
    }
    const long long until = s.clock_->ms() + timeout.count();
    if (at_ < s.script.size() && s.script[at_].atMs <= until) {
      const Step& step = s.script[at_++];
      s.clock_->moveTo(exec::SteadyClock::TimePoint{} + std::chrono::milliseconds(step.atMs));
      if (step.before) step.before();
      s.apply(step);
      return step.event;
    }
    if (at_ >= s.script.size() && until >= s.endMs) {
      s.clock_->moveTo(exec::SteadyClock::TimePoint{} + std::chrono::milliseconds(s.endMs));
      ended = true;
      return std::nullopt;
    }
    s.clock_->move(timeout);
    return std::nullopt;
  }

 private:
  ScriptedWindowServer* server_;
  std::size_t at_ = 0;
};

inline std::unique_ptr<displays::Watch> ScriptedWindowServer::watch(displays::ModeError& error) {
  if (failWatch) {
    error = {displays::ModeError::Kind::failed, "windowserver watch: not found"};
    return nullptr;
  }
  return std::make_unique<ScriptedWatch>(*this);
}

}  // namespace crispen::keep::doubles
