// The mode switch over a window-server double: the choice of a mode and
// its refusals, a permanent switch, the ends of a trial with their
// headlines and exit statuses, and the record of a kept mode.
#include "service/mode_switch.h"

#include <gtest/gtest.h>

#include "service/service_texts.h"
#include "support/core_support.h"
#include "support/window_server_double.h"
#include "texts/language.h"

namespace crispen::service {
namespace {

using namespace std::chrono_literals;
using displays::DisplayMode;
using displays::ModeError;
using testkit::FakeWindowServer;
using testkit::ManualSteadyClock;

constexpr std::uint64_t kDisplay = 0x41000001;
constexpr std::uint64_t kNative = 0x50000011;
constexpr std::uint64_t kHidpi = 0x50000016;
constexpr std::uint64_t kLowFlat = 0x50000020;

FakeWindowServer server() {
  FakeWindowServer s;
  displays::OnlineDisplay d;
  d.id = kDisplay;
  d.vendor = 0x10ac;
  d.product = 0xa0c4;
  d.serial = 7;
  d.currentModeId = kNative;
  d.modes = {{kNative, 3840, 2160, 3840, 2160, 60, true},
             {kLowFlat, 1920, 1080, 1920, 1080, 60},
             {kHidpi, 1920, 1080, 3840, 2160, 60}};
  s.displays.push_back(d);
  return s;
}

displays::Display registryDisplay() {
  displays::Display d;
  d.vendorId = 0x10ac;
  d.productId = 0xa0c4;
  d.serial = "7";
  d.name = "U2720Q";
  return d;
}

struct Fixture : ::testing::Test {
  void SetUp() override { texts::setLanguage(texts::Language::zh); }
  FakeWindowServer ws = server();
  ManualSteadyClock clock;
  ModeSwitch modes{&ws, clock};
};

using ModeSwitchTest = Fixture;

TEST_F(ModeSwitchTest, OneListingPerRefreshAndEachDisplaysPicker) {
  EXPECT_TRUE(modes.known());
  EXPECT_FALSE(modes.listed());
  modes.refresh();
  const DisplayModes m = modes.modesFor(registryDisplay());
  ASSERT_TRUE(m.online);
  EXPECT_EQ(m.online->id, kDisplay);
  ASSERT_FALSE(m.picker.entries.empty());
  EXPECT_EQ(m.picker.entries.front().mode.id, kHidpi);
  const ModeChoice c = modes.choose(registryDisplay(), {displays::Size{1920, 1080}, {}});
  EXPECT_FALSE(c.refused);
  EXPECT_EQ(ws.calls, std::vector<std::string>{"list"});

  displays::Display other = registryDisplay();
  other.productId = 1;
  EXPECT_FALSE(modes.modesFor(other).online);
}

TEST_F(ModeSwitchTest, ChoosesByLooksLikeHidpiFirstOrByIdAndRefusesTheRest) {
  modes.refresh();
  displays::Display offline = registryDisplay();
  offline.productId = 0x1234;
  const struct {
    const char* name;
    displays::Display display;
    ModeRequest request;
    std::optional<std::uint64_t> mode;
    std::string body;
  } cases[] = {
      {"looks like takes HiDPI", registryDisplay(), {displays::Size{1920, 1080}, {}}, kHidpi, ""},
      {"by ID, not HiDPI", registryDisplay(), {{}, kLowFlat}, kLowFlat, ""},
      {"native by size", registryDisplay(), {displays::Size{3840, 2160}, {}}, kNative, ""},
      {"unknown size",
       registryDisplay(),
       {displays::Size{1280, 720}, {}},
       std::nullopt,
       "这台显示器没有这个尺寸的模式：看起来像 1280×720"},
      {"unknown ID", registryDisplay(), {{}, 99}, std::nullopt, "这台显示器没有这个 ID 的模式：99"},
      {"display not online",
       offline,
       {displays::Size{1920, 1080}, {}},
       std::nullopt,
       "这台显示器现在没有连接"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    const ModeChoice c = modes.choose(t.display, t.request);
    if (t.mode) {
      ASSERT_FALSE(c.refused);
      EXPECT_EQ(c.mode.id, *t.mode);
      EXPECT_EQ(c.display.id, kDisplay);
    } else {
      ASSERT_TRUE(c.refused);
      EXPECT_EQ(c.refused->ending, Ending::refused);
      EXPECT_EQ(c.refused->exitStatus, kExitRefused);
      EXPECT_EQ(c.refused->body, t.body);
    }
  }
}

TEST_F(ModeSwitchTest, NoWindowServerOrAFailedListingFails) {
  ModeSwitch none{nullptr, clock};
  EXPECT_FALSE(none.known());
  none.refresh();
  ModeChoice c = none.choose(registryDisplay(), {displays::Size{1920, 1080}, {}});
  ASSERT_TRUE(c.refused);
  EXPECT_EQ(c.refused->exitStatus, kExitFailed);
  EXPECT_EQ(c.refused->body, kNoWindowServer);

  ws.failList = ModeError{ModeError::Kind::failed, "windowserver: cannot read state"};
  modes.refresh();
  EXPECT_FALSE(modes.listed());
  c = modes.choose(registryDisplay(), {displays::Size{1920, 1080}, {}});
  ASSERT_TRUE(c.refused);
  EXPECT_EQ(c.refused->exitStatus, kExitFailed);
  EXPECT_EQ(c.refused->body,
            std::string(kWindowServerUnreadable) + "\n窗口服务器：windowserver: cannot read state");
}

TEST_F(ModeSwitchTest, UseSetsForGoodAndSaysSo) {
  modes.refresh();
  const ModeChoice c = modes.choose(registryDisplay(), {displays::Size{1920, 1080}, {}});
  Outcome o = modes.use(c);
  EXPECT_EQ(o.ending, Ending::done);
  EXPECT_EQ(o.exitStatus, kExitDone);
  EXPECT_EQ(o.headline, "已切换到 看起来像 1920×1080（HiDPI）");
  EXPECT_EQ(ws.find(kDisplay)->currentModeId, kHidpi);
  EXPECT_EQ(ws.calls.back(), "set " + std::to_string(kDisplay) + " " + std::to_string(kHidpi));

  ws.failSet = ModeError{ModeError::Kind::unknownMode, "no such mode"};
  o = modes.use(c);
  EXPECT_EQ(o.ending, Ending::failed);
  EXPECT_EQ(o.exitStatus, kExitFailed);
  EXPECT_EQ(o.body, kModeNoLongerOffered);
}

TEST_F(ModeSwitchTest, ATrialsEndsEachTakeTheirHeadlineAndStatus) {
  enum class End { keep, revert, timer, keepFails };
  const struct {
    End end;
    Ending ending;
    int status;
    std::string headline;
    std::uint64_t after;
  } cases[] = {
      {End::keep, Ending::done, kExitDone, "已切换到 看起来像 1920×1080（HiDPI）", kHidpi},
      {End::revert, Ending::cancelled, kExitCancelled, "已恢复为原来的模式", kNative},
      {End::timer, Ending::cancelled, kExitCancelled, "已恢复为原来的模式", kNative},
      {End::keepFails, Ending::failed, kExitFailed, "切换显示模式失败", kNative},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(static_cast<int>(t.end));
    FakeWindowServer s = server();
    ModeSwitch m{&s, clock};
    m.refresh();
    const ModeChoice c = m.choose(registryDisplay(), {displays::Size{1920, 1080}, {}});
    Outcome failure;
    RunningTrial trial = m.startTrial(c, failure, 5s);
    ASSERT_TRUE(trial.trial);
    EXPECT_EQ(s.find(kDisplay)->currentModeId, kHidpi);
    EXPECT_FALSE(ModeSwitch::trialOutcome(trial));
    switch (t.end) {
      case End::keep:
        EXPECT_FALSE(trial.trial->keep());
        break;
      case End::revert:
        EXPECT_FALSE(trial.trial->revert());
        break;
      case End::timer:
        clock.advance(5s);
        EXPECT_TRUE(trial.trial->tick());
        break;
      case End::keepFails:
        s.failKeep = ModeError{ModeError::Kind::failed, "lost"};
        EXPECT_TRUE(trial.trial->keep());
        break;
    }
    const std::optional<Outcome> o = ModeSwitch::trialOutcome(trial);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->ending, t.ending);
    EXPECT_EQ(o->exitStatus, t.status);
    EXPECT_EQ(o->headline, t.headline);
    EXPECT_EQ(s.find(kDisplay)->currentModeId, t.after);
  }
}

TEST_F(ModeSwitchTest, ATrialThatCannotStartSaysWhy) {
  modes.refresh();
  ModeChoice c = modes.choose(registryDisplay(), {displays::Size{1920, 1080}, {}});
  ws.failTry = ModeError{ModeError::Kind::failed, "busy"};
  Outcome failure;
  RunningTrial trial = modes.startTrial(c, failure);
  EXPECT_FALSE(trial.trial);
  EXPECT_EQ(failure.exitStatus, kExitFailed);
  EXPECT_EQ(failure.body, "窗口服务器：busy");

  c = modes.choose(registryDisplay(), {{}, 99});
  trial = modes.startTrial(c, failure);
  EXPECT_FALSE(trial.trial);
  EXPECT_EQ(failure.exitStatus, kExitRefused);
}

TEST_F(ModeSwitchTest, RemembersTheKeptModeOnlyWhenKeepIsOn) {
  testkit::ScratchFolder home;
  exec::PosixDisk disk;
  const keep::KeptModesStore store(disk, home.path() + "/Crispen/keep.json");
  const displays::OnlineDisplay& d = ws.displays.front();
  const DisplayMode& hidpi = d.modes[2];

  Remembered r = rememberKept(false, store, d, hidpi);
  EXPECT_FALSE(r.written);
  EXPECT_EQ(store.load().state, keep::KeptModes::State::missing);

  r = rememberKept(true, store, d, hidpi);
  EXPECT_TRUE(r.written);
  EXPECT_EQ(r.text, "");
  const keep::KeptModes kept = store.load();
  ASSERT_EQ(kept.state, keep::KeptModes::State::read);
  EXPECT_EQ(kept.entries, std::vector<keep::KeptMode>{keep::keptModeOf(d, hidpi)});
}

}  // namespace
}  // namespace crispen::service
