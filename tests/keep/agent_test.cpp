// The agent that keeps a mode: which event sequences, kept modes and
// offered modes make it switch, when and how often; the quiet time on a
// clock the test moves; what it logs; and how its loop ends.
#include "keep/agent.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "keep/log.h"
#include "support/core_support.h"
#include "support/window_server_double.h"

namespace crispen::keep {
namespace {

using displays::DisplayEvent;
using displays::DisplayMode;
using displays::OnlineDisplay;
using testkit::ManualSteadyClock;
using testkit::ScriptStep;
using FakeWindowServer = testkit::FakeWindowServer;
using namespace std::chrono_literals;

// How the window server refuses in these tests.
const displays::ModeError kSetFails{displays::ModeError::Kind::failed,
                                    "CGCompleteDisplayConfiguration: 1000"};
const displays::ModeError kNoAnswer{displays::ModeError::Kind::failed, "no answer"};
using Kind = DisplayEvent::Kind;

constexpr std::uint64_t kDellId = 69733382;
constexpr std::uint64_t kLgId = 724062784;
const DisplayMode kNative{3001, 3840, 2160, 3840, 2160, 60, true};
const DisplayMode kHidpi{3002, 1920, 1080, 3840, 2160, 60, false};
const DisplayMode kOther{3003, 2560, 1440, 5120, 2880, 60, false};

OnlineDisplay dell() {
  OnlineDisplay d;
  d.id = kDellId;
  d.vendor = 0x10ac;
  d.product = 0x4048;
  d.serial = 808464432;
  d.modes = {kNative, kHidpi, kOther};
  d.currentModeId = kHidpi.id;  // the user kept it
  return d;
}

OnlineDisplay lg() {
  OnlineDisplay d;
  d.id = kLgId;
  d.vendor = 0x1e6d;
  d.product = 0x5b10;
  d.serial = 0;
  d.modes = {DisplayMode{4001, 3840, 2160, 3840, 2160, 60, true},
             DisplayMode{4002, 1920, 1080, 3840, 2160, 60, false}};
  d.currentModeId = 4002;
  return d;
}

const KeptMode kKept = keptModeOf(dell(), kHidpi);

ScriptStep removed(long long at, std::uint64_t id = kDellId) {
  return {at, {Kind::removed, id, 0}, std::nullopt, nullptr};
}
ScriptStep added(long long at, std::uint64_t backIn, std::uint64_t id = kDellId) {
  return {at, {Kind::added, id, 0}, backIn, nullptr};
}
ScriptStep mode(long long at, std::uint64_t modeId, std::uint64_t id = kDellId) {
  return {at, {Kind::modeChanged, id, modeId}, std::nullopt, nullptr};
}

// What an entry says became of the switch: the words after the kept mode.
std::string outcomeOf(const std::string& entry) {
  const std::size_t arrow = entry.find(" -> ");
  const std::size_t end = entry.find("Hz): ", arrow);
  return end == std::string::npos ? entry : entry.substr(end + 5);
}

struct ScriptRun {
  std::vector<FakeWindowServer::SetCall> sets;
  std::vector<std::string> entries;
  AgentEnd end;
  std::uint64_t dellMode = 0;
};

ScriptRun runScript(std::vector<ScriptStep> script, std::vector<KeptMode> kept, int failSets = 0,
                    bool dellOnlineAtStart = true) {
  ManualSteadyClock clock;
  std::vector<OnlineDisplay> online{lg()};
  if (dellOnlineAtStart) online.push_back(dell());
  FakeWindowServer server(clock, online);
  if (!dellOnlineAtStart) {
    OnlineDisplay d = dell();
    d.currentModeId = kNative.id;
    server.addOffline(d);
  }
  server.script = std::move(script);
  if (failSets > 0) {
    server.failSet = kSetFails;
    server.failSetCount = failSets;
  }
  ScriptRun run;
  const std::atomic<bool> stop{false};
  run.end = runAgent(
      server,
      [&] {
        return KeptModes{KeptModes::State::read, kept, 0};
      },
      clock, [&](const std::string& e) { run.entries.push_back(e); }, stop);
  run.sets = server.sets;
  run.dellMode = server.currentOf(kDellId);
  return run;
}

TEST(Agent, SwitchesOnlyWhenADisplayComesBackInAnotherModeAndTheKeptOneIsOffered) {
  KeptMode otherSize = kKept;
  otherSize.width = 1600;
  otherSize.height = 900;
  otherSize.pixelWidth = 3200;
  otherSize.pixelHeight = 1800;
  KeptMode otherRefresh = kKept;
  otherRefresh.refreshHz = 50;
  KeptMode otherSerial = kKept;
  otherSerial.serial += 1;
  const std::string notOffered = "the kept mode is not offered, left as it is";
  const std::string failed =
      "failed (try 1 of 3), will try again: CGCompleteDisplayConfiguration: 1000";

  struct Case {
    const char* name;
    std::vector<ScriptStep> script;
    std::vector<KeptMode> kept;
    int failSets;
    std::vector<long long> setsAt;  // each to the kept mode
    std::uint64_t dellModeAfter;
    std::vector<std::string> outcomes;
    bool dellOnlineAtStart = true;
  };
  const Case cases[] = {
      {"woken, back in the native mode",
       {removed(0), added(100, kNative.id), mode(150, kNative.id)},
       {kKept},
       0,
       {2150},
       kHidpi.id,
       {"switched"}},
      {"woken, back in the kept mode",
       {removed(0), added(100, kHidpi.id)},
       {kKept},
       0,
       {},
       kHidpi.id,
       {}},
      {"changed by the user while connected",
       {mode(1000, kOther.id)},
       {kKept},
       0,
       {},
       kOther.id,
       {}},
      {"woken, back in the mode the user had chosen",
       {mode(0, kOther.id), removed(5000), added(5100, kOther.id)},
       {kKept},
       0,
       {},
       kOther.id,
       {}},
      {"woken after the user's choice, back in the native mode",
       {mode(0, kOther.id), removed(5000), added(5100, kNative.id)},
       {kKept},
       0,
       {7100},
       kHidpi.id,
       {"switched"}},
      {"the kept size is not offered",
       {removed(0), added(100, kNative.id)},
       {otherSize},
       0,
       {},
       kNative.id,
       {notOffered}},
      {"the kept size is offered at another refresh rate only",
       {removed(0), added(100, kNative.id)},
       {otherRefresh},
       0,
       {},
       kNative.id,
       {notOffered}},
      {"kept for the same model with another serial",
       {removed(0), added(100, kNative.id)},
       {otherSerial},
       0,
       {},
       kNative.id,
       {}},
      {"nothing kept", {removed(0), added(100, kNative.id)}, {}, 0, {}, kNative.id, {}},
      {"a burst: the quiet time counts from its last event",
       {removed(0), added(100, kNative.id), mode(1000, kOther.id), mode(1900, kNative.id)},
       {kKept},
       0,
       {3900},
       kHidpi.id,
       {"switched"}},
      {"removed and not back", {removed(0)}, {kKept}, 0, {}, kHidpi.id, {}},
      {"a burst that flaps: it left in the mode it had before it",
       {removed(0), added(100, kNative.id), removed(500), added(600, kNative.id)},
       {kKept},
       0,
       {2600},
       kHidpi.id,
       {"switched"}},
      {"a burst that adds it twice",
       {removed(0), added(100, kNative.id), mode(200, kNative.id), added(300, kNative.id)},
       {kKept},
       0,
       {2300},
       kHidpi.id,
       {"switched"}},
      {"one failed switch, tried again after the quiet time",
       {removed(0), added(100, kNative.id)},
       {kKept},
       1,
       {2100, 4100},
       kHidpi.id,
       {failed, "switched (try 2 of 3)"}},
      {"every switch fails: three tries, then left",
       {removed(0), added(100, kNative.id)},
       {kKept},
       5,
       {2100, 4100, 6100},
       kNative.id,
       {failed, "failed (try 2 of 3), will try again: CGCompleteDisplayConfiguration: 1000",
        "failed (try 3 of 3), left as it is: CGCompleteDisplayConfiguration: 1000"}},
      {"the user's change after the agent's switch stays",
       {removed(0), added(100, kNative.id), mode(5000, kOther.id)},
       {kKept},
       0,
       {2100},
       kOther.id,
       {"switched"}},
      {"two wakes, one switch each",
       {removed(0), added(100, kNative.id), removed(10000), added(10100, kNative.id)},
       {kKept},
       0,
       {2100, 12100},
       kHidpi.id,
       {"switched", "switched"}},
      {"connected after the agent started",
       {added(0, kNative.id)},
       {kKept},
       0,
       {2000},
       kHidpi.id,
       {"switched"},
       false},
      {"removed again before it settled",
       {removed(0), added(100, kNative.id), removed(1000)},
       {kKept},
       0,
       {},
       kNative.id,
       {}},
      {"another display wakes, with nothing kept for it",
       {removed(0, kLgId), added(100, 4001, kLgId)},
       {kKept},
       0,
       {},
       kHidpi.id,
       {}},
      {"both wake, in one burst",
       {removed(0, kLgId), removed(10), added(100, 4001, kLgId), added(120, kNative.id),
        mode(130, 4001, kLgId)},
       {kKept},
       0,
       {2120},
       kHidpi.id,
       {"switched"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptRun run = runScript(c.script, c.kept, c.failSets, c.dellOnlineAtStart);
    std::vector<long long> at;
    for (const auto& s : run.sets) {
      at.push_back(s.atMs);
      EXPECT_EQ(s.display, kDellId);
      EXPECT_EQ(s.mode, kHidpi.id);
    }
    EXPECT_EQ(at, c.setsAt);
    EXPECT_EQ(run.dellMode, c.dellModeAfter);
    std::vector<std::string> outcomes;
    for (const std::string& e : run.entries) {
      if (e.rfind("display ", 0) == 0) outcomes.push_back(outcomeOf(e));
    }
    EXPECT_EQ(outcomes, c.outcomes);
    EXPECT_EQ(run.end.kind, AgentEnd::Kind::watchEnded);
  }
}

TEST(Agent, TheKeptModesAreReadAgainEachTimeItDecides) {
  ManualSteadyClock clock;
  FakeWindowServer server(clock, {dell()});
  KeptModes kept{KeptModes::State::damaged, {}, 0};
  const KeptMode other = keptModeOf(dell(), kOther);
  server.script = {removed(0),
                   added(100, kNative.id),
                   // The user repairs the file by keeping a mode...
                   {5000,
                    {Kind::modeChanged, kDellId, kHidpi.id},
                    {},
                    [&] {
                      kept = KeptModes{KeptModes::State::read, {kKept}, 0};
                    }},
                   removed(6000),
                   added(6100, kNative.id),
                   // ...and keeps another one later.
                   {10000,
                    {Kind::modeChanged, kDellId, kOther.id},
                    {},
                    [&] {
                      kept = KeptModes{KeptModes::State::read, {other}, 0};
                    }},
                   removed(11000),
                   added(11100, kNative.id)};
  std::vector<std::string> entries;
  const std::atomic<bool> stop{false};
  runAgent(
      server, [&] { return kept; }, clock, [&](const std::string& e) { entries.push_back(e); },
      stop);
  ASSERT_EQ(server.sets.size(), 2u);
  EXPECT_EQ(server.sets[0].atMs, 8100);
  EXPECT_EQ(server.sets[0].mode, kHidpi.id);
  EXPECT_EQ(server.sets[1].atMs, 13100);
  EXPECT_EQ(server.sets[1].mode, kOther.id);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0], "keep.json is damaged: no mode is kept");
  EXPECT_EQ(entries[1], "keep.json reads again");
  EXPECT_EQ(outcomeOf(entries[2]), "switched");
  EXPECT_EQ(outcomeOf(entries[3]), "switched");
  EXPECT_EQ(entries[4], "the watch of the displays ended");
}

TEST(Agent, TheLoopEndsWhenStoppedWhenTheWatchFailsAndWhenListingKeepsFailing) {
  ManualSteadyClock clock;
  std::vector<std::string> entries;
  const auto log = [&](const std::string& e) { entries.push_back(e); };
  const auto kept = [] { return KeptModes{KeptModes::State::read, {kKept}, 0}; };
  {
    FakeWindowServer server(clock, {dell()});
    server.script = {removed(0), added(100, kNative.id)};
    const std::atomic<bool> stop{true};
    EXPECT_EQ(runAgent(server, kept, clock, log, stop).kind, AgentEnd::Kind::stopped);
    EXPECT_TRUE(server.sets.empty());
    EXPECT_TRUE(entries.empty());
  }
  {
    FakeWindowServer server(clock, {dell()});
    server.failWatch =
        displays::ModeError{displays::ModeError::Kind::failed, "windowserver watch: not found"};
    const std::atomic<bool> stop{false};
    const AgentEnd end = runAgent(server, kept, clock, log, stop);
    EXPECT_EQ(end.kind, AgentEnd::Kind::watchFailed);
    EXPECT_EQ(end.message, "windowserver watch: not found");
    EXPECT_EQ(entries,
              std::vector<std::string>{"cannot watch the displays: windowserver watch: not found"});
  }
  {
    entries.clear();
    ManualSteadyClock fresh;
    FakeWindowServer server(fresh, {dell()});
    server.script = {removed(0), added(100, kNative.id)};
    server.failList = kNoAnswer;
    const std::atomic<bool> stop{false};
    EXPECT_EQ(runAgent(server, kept, fresh, log, stop).kind, AgentEnd::Kind::watchEnded);
    EXPECT_TRUE(server.sets.empty());
    // The one at the start and three tries.
    EXPECT_EQ(server.lists, 4);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2],
              "display 0000:0000:0 (id 69733382): mode unknown -> kept mode unknown: failed (try 3 "
              "of 3), left as it is: no answer");
    // Once listed, a display is named by its numbers when a listing fails.
    entries.clear();
    ManualSteadyClock later;
    FakeWindowServer listed(later, {dell()});
    listed.script = {{0, {Kind::removed, kDellId, 0}, {}, [&] { listed.failList = kNoAnswer; }},
                     added(100, kNative.id)};
    runAgent(listed, kept, later, log, stop);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0],
              "display 10ac:4048:808464432 (id 69733382): mode unknown -> kept mode unknown: "
              "failed (try 1 of 3), will try again: no answer");
  }
}

TEST(ModeKeeper, ADisplaySettlesAfterTheQuietTimeWithoutAnEventForIt) {
  const TimePoint t0{};
  ModeKeeper keeper(2000ms);
  keeper.start({dell(), lg()});
  EXPECT_FALSE(keeper.nextDecision());
  // The user's own change while connected: nothing to decide.
  keeper.onEvent({Kind::modeChanged, kDellId, kOther.id}, t0);
  EXPECT_FALSE(keeper.nextDecision());

  keeper.onEvent({Kind::removed, kDellId, 0}, t0 + 100ms);
  EXPECT_FALSE(keeper.nextDecision());
  keeper.onEvent({Kind::added, kDellId, 0}, t0 + 200ms);
  EXPECT_EQ(keeper.nextDecision(), t0 + 2200ms);
  keeper.onEvent({Kind::modeChanged, kDellId, kNative.id}, t0 + 2100ms);
  EXPECT_EQ(keeper.nextDecision(), t0 + 4100ms);
  // Another display's event does not move this one's quiet time.
  keeper.onEvent({Kind::modeChanged, kLgId, 4001}, t0 + 3000ms);
  EXPECT_EQ(keeper.nextDecision(), t0 + 4100ms);

  OnlineDisplay back = dell();
  back.currentModeId = kNative.id;
  // A moment early: not settled, still waiting.
  ModeKeeper::Decision early = keeper.decide({back, lg()}, {kKept}, t0 + 4099ms);
  EXPECT_TRUE(early.switches.empty());
  EXPECT_EQ(keeper.nextDecision(), t0 + 4100ms);
  ModeKeeper::Decision due = keeper.decide({back, lg()}, {kKept}, t0 + 4100ms);
  ASSERT_EQ(due.switches.size(), 1u);
  EXPECT_EQ(due.switches[0].displayId, kDellId);
  EXPECT_EQ(due.switches[0].modeId, kHidpi.id);
  EXPECT_EQ(due.switches[0].action.attempt, 1);
  // While the switch is made nothing else is decided for it.
  EXPECT_FALSE(keeper.nextDecision());
  const AgentAction done = keeper.report(due.switches[0], std::nullopt, t0 + 4150ms);
  EXPECT_EQ(done.outcome, AgentAction::Outcome::switched);
  EXPECT_FALSE(keeper.nextDecision());
  // The window server's report of that switch is not a return.
  keeper.onEvent({Kind::modeChanged, kDellId, kHidpi.id}, t0 + 4200ms);
  EXPECT_FALSE(keeper.nextDecision());
}

TEST(AgentLog, EachActionIsOneLineWithTheTimeAndItsOffset) {
  ::setenv("TZ", "CST-8", 1);
  ::tzset();
  EXPECT_EQ(isoTime(1798679503), "2026-12-31T09:11:43+08:00");
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  EXPECT_EQ(isoTime(1798679503), "2026-12-31T01:11:43+00:00");

  AgentAction a;
  a.displayId = kDellId;
  a.vendor = 0x10ac;
  a.product = 0x4048;
  a.serial = 808464432;
  a.from = kNative;
  a.to = kKept;
  a.attempt = 1;
  EXPECT_EQ(actionEntry(a),
            "display 10ac:4048:808464432 (id 69733382): 3840x2160 (3840x2160 px, 60 Hz) -> "
            "1920x1080 (3840x2160 px, 60 Hz): switched");
  a.outcome = AgentAction::Outcome::gaveUp;
  a.attempt = 3;
  a.from.reset();
  a.to->refreshHz = 59.94;
  a.message = "windowserver: exit 1\nno such mode\n";
  EXPECT_EQ(actionEntry(a),
            "display 10ac:4048:808464432 (id 69733382): mode unknown -> 1920x1080 (3840x2160 px, "
            "59.94 Hz): failed (try 3 of 3), left as it is: windowserver: exit 1 no such mode ");

  testkit::ScratchFolder scratch;
  exec::PosixDisk disk;
  struct Fixed : exec::Clock {
    std::time_t now() override { return 1798679503; }
  } clock;
  const std::string path = scratch.path() + "/Logs/Crispen/keep.log";
  AgentLogFile file(disk, clock, path);
  file.write("first");
  file.write("second");
  EXPECT_EQ(file.lastError(), 0);
  EXPECT_EQ(testkit::readFile(path),
            "2026-12-31T01:11:43+00:00 first\n2026-12-31T01:11:43+00:00 second\n");
  EXPECT_EQ(testkit::modeOf(scratch.path() + "/Logs/Crispen"), 0700);
}

}  // namespace
}  // namespace crispen::keep
