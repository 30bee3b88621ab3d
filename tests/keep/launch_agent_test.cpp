// The login agent: its property list byte for byte, and the launchctl
// command lines of on, off and status with what each makes of launchctl's
// answers.
#include "keep/launch_agent.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>

#include "keep/keep_texts.h"
#include "plist_walk.h"
#include "support/core_support.h"
#include "texts/language.h"

namespace crispen::keep {
namespace {

using exec::ShellResult;
using testkit::readFile;

// launchctl as a script of answers: each call takes the next answer for its
// arguments, or status 0 and nothing said when none is left.
class LaunchctlDouble : public exec::Shell {
 public:
  using exec::Shell::syncShell;
  std::map<std::string, std::deque<ShellResult>> answers;
  std::vector<std::string> calls;
  bool missing = false;

  ShellResult syncShell(const std::string& path,
                        const std::optional<std::vector<std::string>>& arguments) override {
    std::string call = path;
    for (const std::string& a : arguments.value_or(std::vector<std::string>{})) call += " " + a;
    calls.push_back(call);
    if (missing) return ShellResult(127, "", ENOENT);
    const std::string key = call.substr(call.find(' ') + 1);
    auto& queue = answers[key];
    if (queue.empty()) return ShellResult(0, "");
    ShellResult r = queue.front();
    queue.pop_front();
    return r;
  }
  ShellResult syncShellCapturingErrors(
      const std::string& path, const std::optional<std::vector<std::string>>& arguments) override {
    return syncShell(path, arguments);
  }
};

const ShellResult kNotLoaded(113, "", 0,
                             "Could not find service \"app.crispen.Crispen.keep\" in domain for "
                             "user gui: 501\n");
const ShellResult kLoaded(0, "gui/501/app.crispen.Crispen.keep = {\n\tstate = running\n}\n");

class LaunchAgentTest : public ::testing::Test {
 protected:
  void SetUp() override { crispen::texts::setLanguage(crispen::texts::Language::zh); }
  void TearDown() override { crispen::texts::setLanguage(crispen::texts::Language::zh); }

  testkit::ScratchFolder scratch;
  exec::PosixDisk disk;
  LaunchctlDouble shell;
  AgentSetup setup{KeepPaths{scratch.path() + "/Users/ming"}, 501, "/usr/local/bin/crispenctl"};
  LaunchAgent agent{shell, disk, setup};
  std::string list() const { return setup.plistPath(); }
  std::string print() const { return "print gui/501/app.crispen.Crispen.keep"; }
  std::string bootout() const { return "bootout gui/501/app.crispen.Crispen.keep"; }
  std::string bootstrap() const { return "bootstrap gui/501 " + list(); }
  std::string called(const std::string& args) const { return std::string(kLaunchctl) + " " + args; }
};

TEST_F(LaunchAgentTest, ThePropertyListByteForByte) {
  AgentSetup odd = setup;
  odd.paths.home = "/Users/A&B <x>";
  odd.crispenctl = "/Applications/Crispen & Co.app/Contents/MacOS/crispenctl";
  EXPECT_EQ(agentLabel(), "app.crispen.Crispen.keep");
  EXPECT_EQ(odd.plistPath(), "/Users/A&B <x>/Library/LaunchAgents/app.crispen.Crispen.keep.plist");
  const std::string bytes = agentPlist(odd);
  EXPECT_EQ(bytes,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n"
            "<dict>\n"
            "\t<key>KeepAlive</key>\n"
            "\t<dict>\n"
            "\t\t<key>SuccessfulExit</key>\n"
            "\t\t<false/>\n"
            "\t</dict>\n"
            "\t<key>Label</key>\n"
            "\t<string>app.crispen.Crispen.keep</string>\n"
            "\t<key>ProgramArguments</key>\n"
            "\t<array>\n"
            "\t\t<string>/Applications/Crispen &amp; Co.app/Contents/MacOS/crispenctl</string>\n"
            "\t\t<string>keep</string>\n"
            "\t\t<string>--agent</string>\n"
            "\t</array>\n"
            "\t<key>RunAtLoad</key>\n"
            "\t<true/>\n"
            "\t<key>StandardErrorPath</key>\n"
            "\t<string>/Users/A&amp;B &lt;x&gt;/Library/Logs/Crispen/keep-agent.log</string>\n"
            "</dict>\n"
            "</plist>\n");
  // A property-list reader sees the same values.
  const macsim::PlistPtr root = macsim::parsePlist(bytes);
  ASSERT_TRUE(root);
  EXPECT_EQ(macsim::dictKeys(root.get()),
            (std::vector<std::string>{"KeepAlive", "Label", "ProgramArguments", "RunAtLoad",
                                      "StandardErrorPath"}));
  char* text = nullptr;
  plist_get_string_val(plist_array_get_item(plist_dict_get_item(root.get(), "ProgramArguments"), 0),
                       &text);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "/Applications/Crispen & Co.app/Contents/MacOS/crispenctl");
  std::free(text);
}

TEST_F(LaunchAgentTest, OnWritesTheListAndLoadsItOnceAndAgainOnlyWhenItChanged) {
  shell.answers[print()] = {kNotLoaded};
  AgentOutcome o = agent.on();
  EXPECT_TRUE(o.done());
  EXPECT_EQ(shell.calls, (std::vector<std::string>{called(print()), called(bootstrap())}));
  EXPECT_EQ(readFile(list()), agentPlist(setup));
  EXPECT_EQ(testkit::modeOf(list()), 0644);
  EXPECT_EQ(testkit::modeOf(setup.paths.launchAgents()), 0755);
  EXPECT_EQ(testkit::modeOf(setup.paths.logFolder()), 0700);
  EXPECT_EQ(onText(o), texts::kOnDone);

  // On again: loaded from the same list, left running.
  shell.calls.clear();
  shell.answers[print()] = {kLoaded};
  EXPECT_TRUE(agent.on().done());
  EXPECT_EQ(shell.calls, std::vector<std::string>{called(print())});

  // crispenctl moved: the new list replaces the loaded one.
  shell.calls.clear();
  shell.answers[print()] = {kLoaded};
  AgentSetup moved = setup;
  moved.crispenctl = "/opt/crispen/crispenctl";
  LaunchAgent again(shell, disk, moved);
  EXPECT_TRUE(again.on().done());
  EXPECT_EQ(shell.calls,
            (std::vector<std::string>{called(print()), called(bootout()), called(bootstrap())}));
  EXPECT_EQ(readFile(list()), agentPlist(moved));
}

TEST_F(LaunchAgentTest, AFailedLoadLeavesNoListBehindAndSaysWhatLaunchctlSaid) {
  shell.answers[print()] = {kNotLoaded};
  shell.answers[bootstrap()] = {ShellResult(5, "", 0, "Bootstrap failed: 5: Input/output error\n")};
  const AgentOutcome o = agent.on();
  EXPECT_EQ(o.failedAt, AgentOutcome::Step::load);
  EXPECT_EQ(o.run.status, 5);
  EXPECT_FALSE(o.listLeft);
  EXPECT_EQ(disk.kindOf(list()), exec::EntryKind::none);
  // A list that was there already stays: the next login loads it.
  ASSERT_EQ(disk.writeFile(list(), agentPlist(setup), 0644), 0);
  shell.answers[print()] = {kNotLoaded};
  shell.answers[bootstrap()] = {ShellResult(5, "", 0, "Bootstrap failed: 5: Input/output error\n")};
  EXPECT_EQ(agent.on().failedAt, AgentOutcome::Step::load);
  EXPECT_EQ(readFile(list()), agentPlist(setup));
  EXPECT_EQ(onText(o),
            "未能开启“保持此模式”：launchctl bootstrap 失败，退出状态 5：Bootstrap failed: 5: "
            "Input/output error");
  crispen::texts::setLanguage(crispen::texts::Language::en);
  EXPECT_EQ(onText(o),
            "Could not turn on “Keep this mode”: launchctl bootstrap failed with status 5: "
            "Bootstrap failed: 5: Input/output error");

  // No launchctl at all.
  shell.missing = true;
  const AgentOutcome none = agent.on();
  EXPECT_EQ(none.failedAt, AgentOutcome::Step::load);
  EXPECT_EQ(none.run.spawnError, ENOENT);
  EXPECT_EQ(onText(none),
            std::string("Could not turn on “Keep this mode”: Cannot run launchctl: ") +
                ::strerror(ENOENT));
  EXPECT_FALSE(agent.status().known);

  // The folder cannot be made: a file stands where LaunchAgents goes.
  shell.missing = false;
  ASSERT_EQ(disk.removeAll(setup.paths.launchAgents()), 0);
  ASSERT_EQ(disk.writeFile(setup.paths.launchAgents(), "", 0600), 0);
  const AgentOutcome blocked = agent.on();
  EXPECT_EQ(blocked.failedAt, AgentOutcome::Step::makeFolder);
  EXPECT_EQ(blocked.path, setup.paths.launchAgents());
  EXPECT_EQ(blocked.error, ENOTDIR);
}

TEST_F(LaunchAgentTest, OffUnloadsThenRemovesTheListAndNothingLoadedIsDone) {
  struct Case {
    const char* name;
    std::deque<ShellResult> prints;
    std::deque<ShellResult> bootouts;
    bool listThere;
    AgentOutcome::Step failedAt;
    std::vector<std::string> calls;
  };
  const ShellResult refused(3, "", 0, "Boot-out failed: 3: No such process\n");
  const Case cases[] = {
      {"loaded", {kLoaded}, {}, true, AgentOutcome::Step::none, {"print", "bootout"}},
      {"not loaded, list there", {kNotLoaded}, {}, true, AgentOutcome::Step::none, {"print"}},
      {"nothing at all", {kNotLoaded}, {}, false, AgentOutcome::Step::none, {"print"}},
      {"gone between print and bootout",
       {kLoaded, kNotLoaded},
       {refused},
       true,
       AgentOutcome::Step::none,
       {"print", "bootout", "print"}},
      {"bootout refused, still loaded",
       {kLoaded, kLoaded},
       {refused},
       true,
       AgentOutcome::Step::unload,
       {"print", "bootout", "print"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell.calls.clear();
    shell.answers.clear();
    shell.answers[print()] = c.prints;
    shell.answers[bootout()] = c.bootouts;
    ASSERT_EQ(disk.makeFolders(setup.paths.launchAgents(), 0755), 0);
    if (c.listThere) {
      ASSERT_EQ(disk.writeFile(list(), agentPlist(setup), 0644), 0);
    }
    const AgentOutcome o = agent.off();
    EXPECT_EQ(o.failedAt, c.failedAt);
    std::vector<std::string> expected;
    for (const std::string& verb : c.calls) {
      expected.push_back(called(verb == "bootout" ? bootout() : print()));
    }
    EXPECT_EQ(shell.calls, expected);
    // The list goes only once nothing is loaded.
    EXPECT_EQ(disk.kindOf(list()) == exec::EntryKind::file, c.failedAt != AgentOutcome::Step::none);
    if (o.done()) {
      EXPECT_EQ(offText(o), texts::kOffDone);
    }
    ASSERT_EQ(disk.removeAll(list()), 0);
  }
}

TEST_F(LaunchAgentTest, StatusIsWhatLaunchdRunsAndWhatListIsThere) {
  struct Case {
    const char* name;
    ShellResult print;
    const char* list;  // null: none
    bool on;
    AgentStatus::List kind;
    std::string text;
  };
  const std::string ours = agentPlist(setup);
  const Case cases[] = {
      {"on", kLoaded, ours.c_str(), true, AgentStatus::List::ours, texts::kStatusOn},
      {"off", kNotLoaded, nullptr, false, AgentStatus::List::missing, texts::kStatusOff},
      {"list there, not loaded", kNotLoaded, ours.c_str(), false, AgentStatus::List::ours,
       texts::kStatusNotLoaded},
      {"loaded, list gone", kLoaded, nullptr, false, AgentStatus::List::missing,
       std::string(texts::kStatusListMissing) + list()},
      {"loaded, another list", kLoaded, "<plist/>", false, AgentStatus::List::other,
       std::string(texts::kStatusListOther) + list()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(disk.removeAll(list()), 0);
    if (c.list) {
      ASSERT_EQ(disk.makeFolders(setup.paths.launchAgents(), 0755), 0);
      ASSERT_EQ(disk.writeFile(list(), c.list, 0644), 0);
    }
    shell.calls.clear();
    shell.answers[print()] = {c.print};
    const AgentStatus s = agent.status();
    EXPECT_EQ(shell.calls, std::vector<std::string>{called(print())});
    EXPECT_TRUE(s.known);
    EXPECT_EQ(s.loaded, c.print.status == 0);
    EXPECT_EQ(s.on(), c.on);
    EXPECT_EQ(s.list, c.kind);
    EXPECT_EQ(s.print, c.print);
    EXPECT_EQ(statusText(s, setup), c.text);
  }
}

}  // namespace
}  // namespace crispen::keep
