// Where the window server is known, a refresh takes the current modes from
// its listing and asks system_profiler nothing.
#include "service/mode_switch_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "displays/mode_reading.h"
#include "service/service.h"
#include "status/probe.h"
#include "support/core_support.h"
#include "support/window_server_double.h"

namespace crispen::testkit {
namespace {

displays::OnlineDisplay runningHidpi() {
  displays::OnlineDisplay d;
  d.id = 0x51a0c3;
  d.vendor = 0x1e6d;
  d.product = 0x5b10;
  d.currentModeId = 0x77;
  d.modes = {{0x76, 3840, 2160, 3840, 2160, 60, true}, {0x77, 1920, 1080, 3840, 2160, 60, false}};
  return d;
}

TEST(RefreshWithAWindowServer, ReadsTheModesFromItsListingInsteadOfSystemProfiler) {
  FakeWindowServer server;
  server.displays = {runningHidpi()};
  for (const char* version : {"15.1", "10.15.7", "10.14.6"}) {
    SCOPED_TRACE(version);
    FakeShell shell;
    shell.commands[status::kVersionCommand] = {0, std::string(version) + "\n"};
    const service::HostRead read = service::readHost(shell, service::Reading::everything, &server);
    EXPECT_EQ(shell.count(displays::currentModesScript()), 0u);
    ASSERT_TRUE(read.snapshot.windowServer);
    EXPECT_EQ(read.snapshot.windowServer->displays.size(), 1u);
    if (std::string(version) == "10.14.6") {
      // Where the line after the restart never told the mode, it still does not.
      EXPECT_EQ(read.snapshot.modes.result, displays::ModesResult::notAsked);
      continue;
    }
    ASSERT_EQ(read.snapshot.modes.result, displays::ModesResult::read);
    ASSERT_EQ(read.snapshot.modes.modes.size(), 1u);
    const displays::CurrentMode& m = read.snapshot.modes.modes[0];
    EXPECT_EQ(m.vendorId, 0x1e6du);
    EXPECT_EQ(m.productId, 0x5b10u);
    EXPECT_EQ(m.looksLike, (displays::Size{1920, 1080}));
    EXPECT_EQ(m.backing, (displays::Size{3840, 2160}));
    EXPECT_TRUE(displays::hidpiInUse(m));
  }
  // Without one, system_profiler is asked as before.
  FakeShell shell;
  shell.commands[status::kVersionCommand] = {0, "15.1\n"};
  const service::HostRead read = service::readHost(shell, service::Reading::everything);
  EXPECT_EQ(shell.count(displays::currentModesScript()), 1u);
  EXPECT_FALSE(read.snapshot.windowServer);
}

// What listing or switching a mode needs, read at once: the registry and
// the listing, and nothing of the system or the disk.
TEST(RefreshWithAWindowServer, AModeSwitchReadsTheRegistryAndTheListingOnly) {
  FakeWindowServer server;
  server.displays = {runningHidpi()};
  FakeShell shell;
  const service::HostRead read = service::readHost(shell, service::Reading::modeSwitch, &server);
  ASSERT_TRUE(read.snapshot.windowServer);
  EXPECT_EQ(read.snapshot.windowServer->displays.size(), 1u);
  std::vector<std::string> calls = shell.calls;
  std::sort(calls.begin(), calls.end());
  // An Intel answer (no arm64): the IODisplay read, then the framebuffers'
  // as the fallback of a registry with no IODisplay.
  std::vector<std::string> expected{service::kArm64Command, displays::kIntelDisplaysCommand,
                                    displays::kAppleSiliconDisplaysCommand};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(calls, expected);
}

TEST(RefreshWithAWindowServer, AListingThatFailedIsNoAnswerAndAModeItDoesNotListIsLeftOut) {
  displays::WindowServer::Listing failed;
  failed.error = displays::ModeError{displays::ModeError::Kind::failed, "no tool"};
  EXPECT_EQ(service::modeReadingOf(failed).result, displays::ModesResult::unavailable);

  displays::WindowServer::Listing listed;
  listed.displays = {runningHidpi(), runningHidpi()};
  listed.displays[1].currentModeId = 0x99;
  const displays::ModeReading reading = service::modeReadingOf(listed);
  EXPECT_EQ(reading.result, displays::ModesResult::read);
  EXPECT_EQ(reading.modes.size(), 1u);
}

}  // namespace
}  // namespace crispen::testkit
