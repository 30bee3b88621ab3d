// A window server double and a steady clock moved by hand, for the tests
// of what sits over the seam (the trial's countdown, the front ends).
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "displays/window_server.h"
#include "exec/clock.h"

namespace crispen::testkit {

class ManualSteadyClock final : public exec::SteadyClock {
 public:
  TimePoint at{std::chrono::hours(1)};
  TimePoint now() override { return at; }
  void advance(std::chrono::milliseconds d) { at += d; }
};

// Holds displays and switches them as a window server would: a trial runs
// its mode until it is kept or reverted (or dropped: reverted); each call
// is logged ("list", "set D M", "try D M", "keep", "revert"). Failures are
// set per call.
class FakeWindowServer final : public displays::WindowServer {
 public:
  std::vector<displays::OnlineDisplay> displays;
  std::vector<std::string> calls;
  std::optional<displays::ModeError> failList, failSet, failTry, failKeep, failRevert;
  std::vector<displays::DisplayEvent> events;  // what the next watch() reports

  Listing list() override {
    calls.push_back("list");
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
    if (failSet) return failSet;
    displays::OnlineDisplay* d = find(display);
    if (!d) return displays::ModeError{displays::ModeError::Kind::unknownDisplay, "no display"};
    if (!offers(*d, mode)) {
      return displays::ModeError{displays::ModeError::Kind::unknownMode, "no mode"};
    }
    d->currentModeId = mode;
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

  std::unique_ptr<displays::Watch> watch(displays::ModeError&) override {
    return std::make_unique<FakeWatch>(events);
  }

  displays::OnlineDisplay* find(std::uint64_t id) {
    for (displays::OnlineDisplay& d : displays) {
      if (d.id == id) return &d;
    }
    return nullptr;
  }

 private:
  static bool offers(const displays::OnlineDisplay& d, std::uint64_t mode) {
    for (const displays::DisplayMode& m : d.modes) {
      if (m.id == mode) return true;
    }
    return false;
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
    explicit FakeWatch(std::vector<displays::DisplayEvent> events) : events_(std::move(events)) {}
    std::optional<displays::DisplayEvent> next(std::chrono::milliseconds, bool& ended) override {
      ended = at_ >= events_.size();
      if (ended) return std::nullopt;
      return events_[at_++];
    }

   private:
    std::vector<displays::DisplayEvent> events_;
    std::size_t at_ = 0;
  };
};

}  // namespace crispen::testkit
