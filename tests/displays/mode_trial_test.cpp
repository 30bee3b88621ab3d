// A trial's countdown over a window-server double and a clock moved by
// hand: the switch, the seconds left and their text, keep, revert, the
// revert at the deadline, a keep that comes too late, and failures.
#include "displays/mode_trial.h"

#include <gtest/gtest.h>

#include "support/window_server_double.h"
#include "texts/language.h"

namespace crispen::displays {
namespace {

using namespace std::chrono_literals;
using testkit::FakeWindowServer;
using testkit::ManualSteadyClock;

constexpr std::uint64_t kDisplay = 0x41000001;
constexpr std::uint64_t kNative = 0x50000011;
constexpr std::uint64_t kHidpi = 0x50000016;

FakeWindowServer server() {
  FakeWindowServer s;
  OnlineDisplay d;
  d.id = kDisplay;
  d.currentModeId = kNative;
  d.modes = {{kNative, 3840, 2160, 3840, 2160, 60, true}, {kHidpi, 1920, 1080, 3840, 2160, 60}};
  s.displays.push_back(d);
  return s;
}

std::uint64_t current(FakeWindowServer& s) { return s.find(kDisplay)->currentModeId; }

TEST(ModeTrial, CountsDownFromTheSwitchAndRevertsAtTheDeadline) {
  FakeWindowServer s = server();
  ManualSteadyClock clock;
  ModeTrial trial(s, clock);
  EXPECT_EQ(trial.state(), ModeTrial::State::notStarted);
  EXPECT_EQ(trial.secondsLeft(), 0);
  ASSERT_FALSE(trial.start(kDisplay, kHidpi));
  EXPECT_EQ(current(s), kHidpi);
  EXPECT_TRUE(trial.running());
  texts::setLanguage(texts::Language::zh);
  EXPECT_EQ(trial.countdownText(), "15 秒后恢复为原来的模式");
  EXPECT_EQ(trial.untilNextChange(), 1000ms);
  const std::vector<std::pair<std::chrono::milliseconds, int>> steps = {
      {1ms, 15}, {999ms, 14}, {500ms, 14}, {12500ms, 1}, {999ms, 1}};
  for (const auto& [step, left] : steps) {
    clock.advance(step);
    EXPECT_EQ(trial.secondsLeft(), left);
    EXPECT_FALSE(trial.tick());
    EXPECT_EQ(current(s), kHidpi);
  }
  EXPECT_EQ(trial.untilNextChange(), 1ms);
  clock.advance(1ms);  // 15 s after the switch
  EXPECT_EQ(trial.secondsLeft(), 0);
  EXPECT_TRUE(trial.tick());
  EXPECT_EQ(trial.state(), ModeTrial::State::revertedByTimer);
  EXPECT_EQ(current(s), kNative);
  EXPECT_FALSE(trial.tick());
  EXPECT_TRUE(trial.keep()) << "over";
  EXPECT_EQ(s.calls, (std::vector<std::string>{"try 1090519041 1342177302", "revert"}));
  texts::setLanguage(texts::Language::en);
  EXPECT_EQ(trial.countdownText(), "0 seconds until the previous mode comes back");
  texts::setLanguage(texts::Language::zh);
}

TEST(ModeTrial, KeepAndRevertEndItOnce) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "keep" : "revert");
    FakeWindowServer s = server();
    ManualSteadyClock clock;
    ModeTrial trial(s, clock);
    ASSERT_FALSE(trial.start(kDisplay, kHidpi));
    clock.advance(14999ms);
    EXPECT_FALSE(keep ? trial.keep() : trial.revert());
    EXPECT_EQ(trial.state(), keep ? ModeTrial::State::kept : ModeTrial::State::revertedByUser);
    EXPECT_EQ(current(s), keep ? kHidpi : kNative);
    EXPECT_EQ(trial.secondsLeft(), 0);
    EXPECT_EQ(trial.untilNextChange(), 0ms);
    clock.advance(10s);
    EXPECT_FALSE(trial.tick());
    EXPECT_TRUE(trial.revert());
    EXPECT_TRUE(trial.start(kDisplay, kHidpi)) << "one trial, one switch";
    EXPECT_EQ(current(s), keep ? kHidpi : kNative);
  }
}

TEST(ModeTrial, AKeepAfterTheDeadlineRevertsAndALongerTrialCountsFromItsLength) {
  FakeWindowServer s = server();
  ManualSteadyClock clock;
  ModeTrial trial(s, clock);
  ASSERT_FALSE(trial.start(kDisplay, kHidpi));
  clock.advance(15s);
  EXPECT_FALSE(trial.keep());
  EXPECT_EQ(trial.state(), ModeTrial::State::revertedByTimer);
  EXPECT_EQ(current(s), kNative);

  ModeTrial longer(s, clock, 30s);
  ASSERT_FALSE(longer.start(kDisplay, kHidpi));
  EXPECT_EQ(longer.secondsLeft(), 30);
}

TEST(ModeTrial, OneLogLinePerOutcome) {
  const DisplayMode hidpi{kHidpi, 1920, 1080, 3840, 2160, 60, false};
  using S = ModeTrial::State;
  texts::setLanguage(texts::Language::zh);
  EXPECT_EQ(ModeTrial::outcomeLine(S::kept, hidpi), "已切换到 看起来像 1920×1080（HiDPI）");
  EXPECT_EQ(ModeTrial::outcomeLine(S::revertedByUser, hidpi), "已恢复为原来的模式");
  EXPECT_EQ(ModeTrial::outcomeLine(S::revertedByTimer, hidpi), "已恢复为原来的模式");
  for (const S s : {S::notStarted, S::running, S::failed}) {
    EXPECT_EQ(ModeTrial::outcomeLine(s, hidpi), "");
  }
  texts::setLanguage(texts::Language::en);
  EXPECT_EQ(ModeTrial::outcomeLine(S::kept, hidpi), "Switched to: Looks like 1920×1080 (HiDPI)");
  EXPECT_EQ(ModeTrial::outcomeLine(S::revertedByTimer, hidpi), "Went back to the previous mode");
  texts::setLanguage(texts::Language::zh);
}

TEST(ModeTrial, DroppingARunningTrialReverts) {
  FakeWindowServer s = server();
  ManualSteadyClock clock;
  {
    ModeTrial trial(s, clock);
    ASSERT_FALSE(trial.start(kDisplay, kHidpi));
    EXPECT_EQ(current(s), kHidpi);
  }
  EXPECT_EQ(current(s), kNative);
}

TEST(ModeTrial, FailuresKeepTheirCauseAndLeaveNoModeOn) {
  {
    FakeWindowServer s = server();
    ManualSteadyClock clock;
    ModeTrial trial(s, clock);
    const ModeResult r = trial.start(kDisplay, 12345);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, ModeError::Kind::unknownMode);
    EXPECT_EQ(trial.state(), ModeTrial::State::failed);
    EXPECT_FALSE(trial.running());
    EXPECT_FALSE(trial.tick());
  }
  {
    // The window server takes the switch but fails to keep it: the mode
    // goes back.
    FakeWindowServer s = server();
    s.failKeep = ModeError{ModeError::Kind::failed, "kCGErrorFailure"};
    ManualSteadyClock clock;
    ModeTrial trial(s, clock);
    ASSERT_FALSE(trial.start(kDisplay, kHidpi));
    const ModeResult r = trial.keep();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, "kCGErrorFailure");
    EXPECT_EQ(trial.state(), ModeTrial::State::failed);
    EXPECT_EQ(trial.error().message, "kCGErrorFailure");
    EXPECT_EQ(current(s), kNative);
  }
  {
    FakeWindowServer s = server();
    s.failRevert = ModeError{ModeError::Kind::failed, "gone"};
    ManualSteadyClock clock;
    ModeTrial trial(s, clock);
    ASSERT_FALSE(trial.start(kDisplay, kHidpi));
    clock.advance(20s);
    EXPECT_FALSE(trial.tick());
    EXPECT_EQ(trial.state(), ModeTrial::State::failed);
    EXPECT_EQ(trial.error().message, "gone");
  }
}

}  // namespace
}  // namespace crispen::displays
