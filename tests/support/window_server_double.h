// The window server double of the whole tree, and the steady clock a test
// moves by hand. The double holds displays and switches them as a window
// server would: a trial runs its mode until it is kept or reverted (or
// dropped: reverted); a permanent switch is reported to watchers as a mode
// event. Its watch hands out either a fixed list of events or a script of
// events at their times on the test's clock (moving the clock there; a wait
// without an event moves the clock by the wait), displays coming and going
// as the events say. Each call is logged ("list", "set D M", "try D M",
// "keep", "revert"); failures are set per call.
#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "displays/window_server.h"
#include "exec/clock.h"

namespace crispen::testkit {

class ManualSteadyClock final : public exec::SteadyClock {
 public:
  // Not the clock's epoch: a time point of zero means "never" to some code.
  static constexpr TimePoint kStart{std::chrono::hours(1)};
  TimePoint at = kStart;
  TimePoint now() override { return at; }
  void advance(std::chrono::milliseconds d) { at += d; }
  // Milliseconds since the start, and a move to such a time (never back).
  long long ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at - kStart).count();
  }
  void moveToMs(long long ms) {
    const TimePoint t = kStart + std::chrono::milliseconds(ms);
    if (t > at) at = t;
  }
};

// One step of a script, at `atMs` after the clock's start.
struct ScriptStep {
  long long atMs = 0;
  displays::DisplayEvent event;
  // For an added display: the mode it comes back in (else the one it had).
  std::optional<std::uint64_t> backIn;
  // Run just before the event is handed out (the user keeps another mode).
  std::function<void()> before;
};

class FakeWindowServer final : public displays::WindowServer {
 public:
  FakeWindowServer() = default;
  // A server whose watch plays `script` on `clock`.
  FakeWindowServer(ManualSteadyClock& clock, std::vector<displays::OnlineDisplay> online)
      : displays(std::move(online)), clock_(&clock) {
    byId(displays);
  }

  // The connected displays, and those the window server knows but that are
  // not connected now.
  std::vector<displays::OnlineDisplay> displays;
  std::vector<displays::OnlineDisplay> offline;
  void addOffline(displays::OnlineDisplay d) { offline.push_back(std::move(d)); }

  std::vector<std::string> calls;
  int lists = 0;
  struct SetCall {
    long long atMs;
    std::uint64_t display;
    std::uint64_t mode;
  };
  std::vector<SetCall> sets;

  std::optional<displays::ModeError> failList, failSet, failTry, failKeep, failRevert, failWatch;
  // How many set() calls fail with failSet; negative: every one.
  int failSetCount = -1;

  // What the next watch reports without a clock: these, then its end.
  std::vector<displays::DisplayEvent> events;
  // With a clock: this script, then its end at endMs.
  std::vector<ScriptStep> script;
  long long endMs = 60000;

  std::uint64_t currentOf(std::uint64_t display) {
    if (displays::OnlineDisplay* d = find(display)) return d->currentModeId;
    for (const displays::OnlineDisplay& d : offline) {
      if (d.id == display) return d.currentModeId;
    }
    return 0;
  }

  Listing list() override {
    calls.push_back("list");
    ++lists;
    Listing l;
    if (failList) {
      l.error = failList;
    } else {
      l.displays = displays;
    }
    return l;
  }

  displays::ModeResult set(std::uint64_t display, std::uint64_t mode) override {
    calls.push_back("set " + std::to_string(display) + " " + std::to_string(mode));
    sets.push_back({clock_ ? clock_->ms() : 0, display, mode});
    if (failSet && failSetCount != 0) {
      if (failSetCount > 0) --failSetCount;
      return failSet;
    }
    displays::OnlineDisplay* d = find(display);
    if (!d) return displays::ModeError{displays::ModeError::Kind::unknownDisplay, "no display"};
    if (!offers(*d, mode)) {
      return displays::ModeError{displays::ModeError::Kind::unknownMode, "no mode"};
    }
    d->currentModeId = mode;
    reported_.push_back({displays::DisplayEvent::Kind::modeChanged, display, mode});
    return std::nullopt;
  }

  std::unique_ptr<displays::Trial> tryMode(std::uint64_t display, std::uint64_t mode,
                                           displays::ModeError& error) override {
    calls.push_back("try " + std::to_string(display) + " " + std::to_string(mode));
    displays::OnlineDisplay* d = find(display);
    if (failTry || !d || !offers(*d, mode)) {
      error = failTry ? *failTry
                      : displays::ModeError{d ? displays::ModeError::Kind::unknownMode
                                              : displays::ModeError::Kind::unknownDisplay,
                                            "refused"};
      return nullptr;
    }
    const std::uint64_t before = d->currentModeId;
    d->currentModeId = mode;
    return std::make_unique<FakeTrial>(*this, display, before);
  }

  std::unique_ptr<displays::Watch> watch(displays::ModeError& error) override {
    if (failWatch) {
      error = *failWatch;
      return nullptr;
    }
    return std::make_unique<FakeWatch>(*this);
  }

  displays::OnlineDisplay* find(std::uint64_t id) {
    for (displays::OnlineDisplay& d : displays) {
      if (d.id == id) return &d;
    }
    return nullptr;
  }

 private:
  // A scripted window server lists its displays by ID, however they came.
  static void byId(std::vector<displays::OnlineDisplay>& list) {
    std::sort(list.begin(), list.end(),
              [](const displays::OnlineDisplay& a, const displays::OnlineDisplay& b) {
                return a.id < b.id;
              });
  }
  static bool offers(const displays::OnlineDisplay& d, std::uint64_t mode) {
    for (const displays::DisplayMode& m : d.modes) {
      if (m.id == mode) return true;
    }
    return false;
  }

  // A scripted event changes the displays as it says.
  void apply(const ScriptStep& s) {
    using Kind = displays::DisplayEvent::Kind;
    const std::uint64_t id = s.event.displayId;
    switch (s.event.kind) {
      case Kind::removed:
        for (auto it = displays.begin(); it != displays.end(); ++it) {
          if (it->id == id) {
            offline.push_back(*it);
            displays.erase(it);
            break;
          }
        }
        break;
      case Kind::added:
        for (auto it = offline.begin(); it != offline.end(); ++it) {
          if (it->id == id) {
            displays.push_back(*it);
            offline.erase(it);
            byId(displays);
            break;
          }
        }
        if (s.backIn) {
          if (displays::OnlineDisplay* d = find(id)) d->currentModeId = *s.backIn;
        }
        break;
      case Kind::modeChanged:
        if (displays::OnlineDisplay* d = find(id)) d->currentModeId = s.event.modeId;
        break;
    }
  }

  class FakeTrial final : public displays::Trial {
   public:
    FakeTrial(FakeWindowServer& server, std::uint64_t display, std::uint64_t before)
        : server_(server), display_(display), before_(before) {}
    ~FakeTrial() override {
      if (!over_) back();
    }
    displays::ModeResult keep() override {
      server_.calls.push_back("keep");
      if (over_) return displays::ModeError{displays::ModeError::Kind::failed, "over"};
      over_ = true;
      if (server_.failKeep) {
        back();
        return server_.failKeep;
      }
      return std::nullopt;
    }
    displays::ModeResult revert() override {
      server_.calls.push_back("revert");
      if (over_) return displays::ModeError{displays::ModeError::Kind::failed, "over"};
      over_ = true;
      if (server_.failRevert) return server_.failRevert;
      back();
      return std::nullopt;
    }

   private:
    void back() {
      if (displays::OnlineDisplay* d = server_.find(display_)) d->currentModeId = before_;
    }
    FakeWindowServer& server_;
    std::uint64_t display_;
    std::uint64_t before_;
    bool over_ = false;
  };

  class FakeWatch final : public displays::Watch {
   public:
    explicit FakeWatch(FakeWindowServer& server) : s_(server) {}
    std::optional<displays::DisplayEvent> next(std::chrono::milliseconds timeout,
                                               bool& ended) override {
      if (!s_.reported_.empty()) {
        const displays::DisplayEvent e = s_.reported_.front();
        s_.reported_.pop_front();
        return e;
      }
      if (!s_.clock_) {
        ended = at_ >= s_.events.size();
        if (ended) return std::nullopt;
        return s_.events[at_++];
      }
      ManualSteadyClock& clock = *s_.clock_;
      const long long until = clock.ms() + timeout.count();
      if (at_ < s_.script.size() && s_.script[at_].atMs <= until) {
        const ScriptStep& step = s_.script[at_++];
        clock.moveToMs(step.atMs);
        if (step.before) step.before();
        s_.apply(step);
        return step.event;
      }
      if (at_ >= s_.script.size() && until >= s_.endMs) {
        clock.moveToMs(s_.endMs);
        ended = true;
        return std::nullopt;
      }
      clock.advance(timeout);
      return std::nullopt;
    }

   private:
    FakeWindowServer& s_;
    std::size_t at_ = 0;
  };

  ManualSteadyClock* clock_ = nullptr;
  // What set() made happen, due to watchers now.
  std::deque<displays::DisplayEvent> reported_;
};

}  // namespace crispen::testkit
