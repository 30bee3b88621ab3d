// macsim's window-server tool inside a simulated Mac: a trial whose holder
// is killed goes back by itself, a permanent switch survives a kept
// restart (and is what system_profiler reports), and `macsim --event wake`
// brings the display back native while a watcher in another run sees it.
#include <gtest/gtest.h>

#include <algorithm>

#include "displays/window_server_output.h"
#include "exec/pipe_child.h"
#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

using namespace std::chrono_literals;

constexpr const char* kTool = "/usr/libexec/macsim/windowserver";

displays::OnlineDisplay firstDisplay(const SimulatedMac& mac,
                                     const std::vector<std::string>& args) {
  const ShellResult r = mac.launch(args, {kTool, "list"});
  EXPECT_EQ(r.status, 0) << r.output;
  const auto listing = displays::parseWindowServerList(r.output);
  EXPECT_FALSE(listing.error) << r.output;
  return listing.displays.empty() ? displays::OnlineDisplay{} : listing.displays[0];
}

// The first display's mode that looks like w x h.
std::string modeId(const displays::OnlineDisplay& d, std::uint32_t w, std::uint32_t h) {
  for (const displays::DisplayMode& m : d.modes) {
    if (m.width == w && m.height == h) return std::to_string(m.id);
  }
  ADD_FAILURE() << "no mode " << w << "x" << h;
  return "0";
}

std::string looksLike(const SimulatedMac& mac) {
  const ShellResult r = mac.launch({"--keep"}, {"/bin/sh", "-c",
                                                "system_profiler SPDisplaysDataType | grep -m1 "
                                                "'Looks like'"});
  return r.output;
}

TEST(WindowServerTool, ATrialWhoseHolderIsKilledGoesBack) {
  SimulatedMac mac = SimulatedMac::shipped("sequoia");
  const displays::OnlineDisplay d = firstDisplay(mac, {});
  // The holder is a process of its own whose output is the trial's input:
  // SIGKILL closes it, as the death of the program holding the pipe would.
  const std::string script =
      "coproc HOLDER { exec sleep 60; }\n"
      // A coprocess's descriptors do not reach subshells; a copy does.
      "exec 5<&\"${HOLDER[0]}\"\n"
      "\"$0\" try \"$1\" \"$2\" <&5 > /tmp/try.out 2>&1 &\n"
      "TRY=$!\n"
      "exec 5<&-\n"
      "for ((i = 0; i < 400; i++)); do grep -q switched /tmp/try.out && break; sleep 0.05; done\n"
      "system_profiler SPDisplaysDataType | grep -m1 'Looks like'\n"
      "kill -9 \"$HOLDER_PID\"\n"
      "wait \"$TRY\"; echo \"try exited $?\"\n"
      "cat /tmp/try.out\n"
      "system_profiler SPDisplaysDataType -json | grep -m1 _spdisplays_resolution\n";
  const ShellResult r = mac.launch(
      {"--keep"}, {"/bin/bash", "-c", script, kTool, std::to_string(d.id), modeId(d, 2560, 1440)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output,
            "          UI Looks like: 2560 x 1440 @ 60.00Hz\n"
            "try exited 0\nswitched\nreverted\n"
            "          \"_spdisplays_resolution\" : \"3840 x 2160 @ 60.00Hz\",\n");
}

TEST(WindowServerTool, APermanentSwitchSurvivesAKeptRestartAndAWakeDropsIt) {
  SimulatedMac mac = SimulatedMac::shipped("sequoia");
  const displays::OnlineDisplay before = firstDisplay(mac, {});
  const std::string display = std::to_string(before.id);
  const std::string mode = modeId(before, 2560, 1440);
  ASSERT_EQ(mac.launch({"--keep"}, {kTool, "set", display, mode}).status, 0);
  ShellResult refused =
      mac.launch({"--keep"}, {"/bin/sh", "-c", std::string(kTool) + " set 1 2 2>&1"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output, "windowserver: no display 1\n");

  // The restart: same IDs, the mode still in use.
  const displays::OnlineDisplay restarted = firstDisplay(mac, {"--keep"});
  EXPECT_EQ(restarted.id, before.id);
  EXPECT_EQ(restarted.modes, before.modes);
  EXPECT_EQ(std::to_string(restarted.currentModeId), mode);
  EXPECT_EQ(looksLike(mac), "          UI Looks like: 2560 x 1440 @ 60.00Hz\n");

  // A watcher in a run of its own (the agent's, say) sees the wake that
  // `macsim --event wake` makes. It may start after the first wake: each
  // try switches again and wakes again until it has seen one.
  int error = 0;
  std::unique_ptr<exec::PipeChild> watcher =
      exec::PipeChild::start("/usr/bin/env",
                             {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", MACSIM_LAUNCHER, "--host",
                              std::string(MACSIM_HOSTS) + "/sequoia.host", "--state",
                              mac.state().string(), "--keep", "--", kTool, "watch"},
                             error);
  ASSERT_TRUE(watcher);
  const std::string native = std::to_string(before.modes.front().id);
  std::vector<std::string> seen;
  for (int attempt = 0; attempt < 20 && seen.empty(); ++attempt) {
    ASSERT_EQ(mac.launch({"--keep"}, {kTool, "set", display, mode}).status, 0);
    ASSERT_EQ(mac.launch({"--event", "wake"}, {}).status, 0);
    std::string line;
    std::vector<std::string> lines;
    while (watcher->readLine(line, 1s) == exec::PipeChild::Read::line) lines.push_back(line);
    const auto removed = std::find(lines.begin(), lines.end(), "removed " + display);
    if (removed != lines.end()) seen.assign(removed, lines.end());
  }
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], "removed " + display);
  EXPECT_EQ(seen[1], "added " + display);
  EXPECT_EQ(seen[2], "mode " + display + " " + native);
  EXPECT_EQ(looksLike(mac), "          UI Looks like: 3840 x 2160 @ 60.00Hz\n");
  watcher->closeInput();
  EXPECT_EQ(watcher->wait(10s), 0);

  // A start afresh forgets it all; the IDs stay.
  const displays::OnlineDisplay fresh = firstDisplay(mac, {});
  EXPECT_EQ(fresh.id, before.id);
  EXPECT_EQ(std::to_string(fresh.currentModeId), native);
  EXPECT_EQ(mac.launch({"--event", "wake", "--state", (mac.work() / "none").string()}, {}).status,
            2)
      << "no start there yet";
}

}  // namespace
}  // namespace crispen::testkit
