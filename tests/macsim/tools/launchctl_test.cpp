// macsim's launchctl: bootstrap starts an agent inside the simulated Mac,
// print describes it (113 when it is not loaded), bootout stops it and
// forgets it; and a start on the kept disk starts the user's agents again,
// as a login does, while a fresh start knows none.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "sandbox.h"
#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

// An agent that notes each start in /tmp/agent.txt, says a word on its
// standard error and then waits.
const char* kAgent =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    "\t<key>Label</key>\n\t<string>test.agent</string>\n"
    "\t<key>ProgramArguments</key>\n\t<array>\n\t\t<string>/bin/sh</string>\n"
    "\t\t<string>-c</string>\n"
    "\t\t<string>echo \"started as $(id -u) home $HOME\" >> /tmp/agent.txt; echo hello >&amp;2; "
    "exec sleep 600</string>\n"
    "\t</array>\n\t<key>RunAtLoad</key>\n\t<true/>\n"
    "\t<key>KeepAlive</key>\n\t<dict>\n\t\t<key>SuccessfulExit</key>\n\t\t<false/>\n\t</dict>\n"
    "\t<key>StandardErrorPath</key>\n\t<string>/tmp/agent.err</string>\n"
    "</dict>\n</plist>\n";

// Runs a script on the simulated Mac, the agent's list on its standard
// input; its output and errors together.
std::string onMac(const SimulatedMac& mac, const std::string& script,
                  const std::vector<std::string>& launcherArgs = {}) {
  const fs::path list = mac.work() / "agent.plist";
  std::ofstream(list) << kAgent;
  return mac
      .launch(launcherArgs, {"/bin/sh", "-c", "exec 2>&1 < \"$1\"\n" + script, "sh", list.string()})
      .output;
}

// Puts the list in place and loads it.
const std::string kInstall =
    "mkdir -p $HOME/Library/LaunchAgents && cat > $HOME/Library/LaunchAgents/test.agent.plist\n"
    "U=$(id -u)\n"
    "/bin/launchctl bootstrap gui/$U $HOME/Library/LaunchAgents/test.agent.plist; echo load=$?\n";
// Waits (at most ten seconds) until the agent has started `n` times in all
// and said its word.
std::string waitForStarts(int n) {
  return "i=0; while [ $i -lt 100 ]; do [ \"$(grep -c started /tmp/agent.txt 2>/dev/null)\" = " +
         std::to_string(n) + " ] && [ -s /tmp/agent.err ] && break; sleep 0.1; i=$((i+1)); done\n";
}
const std::string kPid =
    "pid=$(launchctl print gui/$(id -u)/test.agent | sed -n 's/.*pid = //p')\n";

TEST(Launchctl, BootstrapStartsTheAgentPrintDescribesItBootoutStopsIt) {
  // The caller's own user and the Mac's ordinary user (uid 501).
  for (const char* host : {"", "program-user = standard\nauthorization = allow\n"}) {
    SCOPED_TRACE(host);
    SimulatedMac mac(host);
    const std::string out = onMac(mac, kInstall + waitForStarts(1) +
                                           "cat /tmp/agent.txt /tmp/agent.err\n"
                                           "launchctl bootstrap gui/$U "
                                           "$HOME/Library/LaunchAgents/test.agent.plist; "
                                           "echo again=$?\n" +
                                           kPid +
                                           "kill -0 $pid && echo running\n"
                                           "launchctl print gui/$U/test.agent | grep state\n"
                                           "launchctl bootout gui/$U/test.agent; echo unload=$?\n"
                                           "kill -0 $pid 2>/dev/null || echo stopped\n"
                                           "launchctl print gui/$U/test.agent; echo print=$?\n"
                                           "launchctl bootout gui/$U/test.agent; echo unload=$?\n");
    const std::string uid = *host ? "501" : "0";
    const std::string home = *host ? "/Users/macsim" : "/var/root";
    EXPECT_EQ(out, "load=0\nstarted as " + uid + " home " + home +
                       "\nhello\n"
                       "Bootstrap failed: 5: Input/output error\nagain=5\n"
                       "running\n\tstate = running\nunload=0\nstopped\n"
                       "Could not find service \"test.agent\" in domain for user gui: " +
                       uid +
                       "\nprint=113\n"
                       "Boot-out failed: 113: Could not find specified service\nunload=113\n");
  }
}

TEST(Launchctl, WhatPrintSaysOfALoadedAgent) {
  SimulatedMac mac("");
  const std::string out = onMac(
      mac, kInstall + kPid + "launchctl print gui/$U/test.agent | sed \"s/= $pid\\$/= PID/\"");
  EXPECT_EQ(out,
            "load=0\n"
            "gui/0/test.agent = {\n"
            "\tactive count = 1\n"
            "\tpath = /var/root/Library/LaunchAgents/test.agent.plist\n"
            "\tstate = running\n\n"
            "\tprogram = /bin/sh\n"
            "\targuments = {\n"
            "\t\t/bin/sh\n\t\t-c\n"
            "\t\techo \"started as $(id -u) home $HOME\" >> /tmp/agent.txt; echo hello >&2; exec "
            "sleep 600\n"
            "\t}\n\n"
            "\tpid = PID\n"
            "}\n");
}

TEST(Launchctl, AKeptStartLogsInAgainAFreshOneKnowsNoAgent) {
  SimulatedMac mac("program-user = standard\nauthorization = allow\n");
  ASSERT_EQ(onMac(mac, kInstall), "load=0\n");
  // The restart: the agent of the last run is gone, the list starts it again.
  const std::string check = "cat /tmp/agent.txt; launchctl print gui/501/test.agent | grep state\n";
  EXPECT_EQ(onMac(mac, waitForStarts(2) + check, {"--keep"}),
            "started as 501 home /Users/macsim\nstarted as 501 home /Users/macsim\n"
            "\tstate = running\n");
  // Without its list (keep off) nothing starts at the next login.
  EXPECT_EQ(
      onMac(mac,
            waitForStarts(3) +
                "launchctl bootout gui/501/test.agent; rm $HOME/Library/LaunchAgents/*.plist\n",
            {"--keep"}),
      "");
  EXPECT_EQ(onMac(mac, "sleep 0.5\n" + check, {"--keep"}),
            "started as 501 home /Users/macsim\nstarted as 501 home /Users/macsim\n"
            "started as 501 home /Users/macsim\n"
            "Could not find service \"test.agent\" in domain for user gui: 501\n");
  // A fresh disk: no list, nothing loaded.
  EXPECT_EQ(onMac(mac, "launchctl print gui/501/test.agent; echo print=$?\n"),
            "Could not find service \"test.agent\" in domain for user gui: 501\nprint=113\n");
}

// Runs a script with the login agent's switch as $1 and, as $2, a stand-in
// for crispenctl that notes each start of the agent in /tmp/agent.txt.
std::string switchOnMac(const SimulatedMac& mac, const std::string& script,
                        const std::vector<std::string>& launcherArgs = {}) {
  const fs::path fake = mac.work() / "crispenctl";
  std::ofstream(fake) << "#!/bin/sh\necho \"agent $*\" >> /tmp/agent.txt\nexec sleep 600\n";
  fs::permissions(fake, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  return mac
      .launch(launcherArgs,
              {"/bin/sh", "-c", "exec 2>&1\nS=$1; C=$HOME/crispenctl; cp \"$2\" $C\n" + script,
               "sh", KEEP_SWITCH, fake.string()})
      .output;
}

TEST(Launchctl, TheLoginAgentSwitchedOnAndOffThroughIt) {
  SimulatedMac mac("program-user = standard\nauthorization = allow\n");
  const std::string wait =
      "i=0; while [ $i -lt 100 ] && ! [ -s /tmp/agent.txt ]; do sleep 0.1; i=$((i+1)); done\n";
  EXPECT_EQ(switchOnMac(
                mac, "$S status $C\n$S on $C; echo on=$?\n" + wait +
                         "cat /tmp/agent.txt\n$S status $C\n$S on $C; echo again=$?\n"
                         "stat -c %a $HOME/Library/LaunchAgents/app.crispen.Crispen.keep.plist\n"),
            "loaded=0 list=missing on=0\n已关闭：不会自动恢复显示模式\n"
            "已开启：唤醒或重新连接后自动恢复保留的显示模式\non=0\n"
            "agent keep --agent\n"
            "loaded=1 list=ours on=1\n已开启：唤醒或重新连接后自动恢复保留的显示模式\n"
            "已开启：唤醒或重新连接后自动恢复保留的显示模式\nagain=0\n644\n");
  // The next login starts it again; off leaves no agent and no list.
  const std::string off =
      "pid=$(launchctl print gui/501/app.crispen.Crispen.keep | sed -n 's/.*pid = //p')\n"
      "$S off $C; echo off=$?\nkill -0 $pid 2>/dev/null || echo stopped\n"
      "ls $HOME/Library/LaunchAgents\n$S status $C\n";
  EXPECT_EQ(switchOnMac(mac, wait + "cat /tmp/agent.txt\n" + off, {"--keep"}),
            "agent keep --agent\nagent keep --agent\n"
            "已关闭：不再自动恢复显示模式\noff=0\nstopped\n"
            "loaded=0 list=missing on=0\n已关闭：不会自动恢复显示模式\n");
  EXPECT_EQ(switchOnMac(mac, "sleep 0.3; cat /tmp/agent.txt; $S off $C; echo off=$?\n", {"--keep"}),
            "agent keep --agent\nagent keep --agent\n已关闭：不再自动恢复显示模式\noff=0\n");
}

TEST(Launchctl, TheLauncherRunsTheLoginOnlyWhenTheUserHasAgents) {
  macsim::SandboxInputs in;
  in.state = "/work/state/default";
  in.toolsDir = "/build/macsim/tools";
  in.buildRoot = "/build";
  in.command = {"/usr/bin/true", "--flag"};
  using Args = std::vector<std::string>;
  const auto holds = [](const Args& a, const Args& run) {
    return std::search(a.begin(), a.end(), run.begin(), run.end()) != a.end();
  };
  const Args plain = macsim::bwrapArguments(in);
  EXPECT_TRUE(holds(plain, {"--ro-bind", "/build/macsim/tools/launchctl", "/usr/bin/launchctl"}));
  EXPECT_TRUE(holds(plain, {"--bind", "/work/state/default/var/db/launchd", "/var/db/launchd"}));
  EXPECT_TRUE(holds(plain, {"--", "/usr/bin/true", "--flag"}));
  in.loginAgents = true;
  EXPECT_TRUE(holds(macsim::bwrapArguments(in),
                    {"--", "/usr/bin/launchctl", "macsim-login", "/usr/bin/true", "--flag"}));
}

}  // namespace
}  // namespace crispen::testkit
