// crispenctl's mode switch and the agent that keeps it, in macsim: the real
// binary, macsim's window server and launchctl. A trial needs a terminal:
// the launcher runs on a pseudo-terminal of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "crispenctl_run.h"

namespace crispen::testkit {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kAgentList =
    "/Users/macsim/Library/LaunchAgents/app.crispen.Crispen.keep.plist";
constexpr const char* kKeepLog = "/Users/macsim/Library/Logs/Crispen/keep.log";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The launcher on a pseudo-terminal: standard input, output and error are
// the terminal's, as in a user's shell.
class Terminal {
 public:
  Terminal(const SimulatedMac& mac, const std::string& host, const std::string& script) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const std::string slave = ::ptsname(master_);
    const std::string launcher = MACSIM_LAUNCHER;
    const std::string hostFile = std::string(MACSIM_HOSTS) + "/" + host + ".host";
    const std::string state = mac.state().string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      const int fd = ::open(slave.c_str(), O_RDWR);
      if (fd < 0) ::_exit(127);
      for (int i = 0; i <= 2; ++i) ::dup2(fd, i);
      ::execl("/usr/bin/env", "env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", launcher.c_str(),
              "--host", hostFile.c_str(), "--state", state.c_str(), "--keep", "--", "/bin/sh", "-c",
              script.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Terminal() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  bool started() const { return pid_ > 0; }
  // Reads until `text` was written (true) or the time is up.
  bool waitFor(const std::string& text, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!has(output_, text)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !readSome(left)) return false;
    }
    return true;
  }
  void type(const std::string& text) {
    EXPECT_EQ(::write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // The launcher's exit status, everything written until then.
  int finish() {
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (!readSome(100ms)) std::this_thread::sleep_for(20ms);
    }
    while (readSome(50ms)) {
    }
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  const std::string& output() const { return output_; }

 private:
  bool readSome(std::chrono::milliseconds limit) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
    char buffer[512];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool waited_ = false;
  std::string output_;
};

// The first display's modes as crispenctl lists them.
json firstDisplay(const SimulatedMac& mac) {
  const CtlRun r = ctl(mac, {"modes", "--display", "1", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out, nullptr, false);
  if (!j.is_object() || j["displays"].empty()) return json::object();
  return j["displays"][0];
}

std::uint64_t modeId(const json& display, std::uint32_t width, bool hidpi) {
  for (const json& m : display["modes"]) {
    if (m["width"] == width && m["hidpi"] == hidpi) return m["id"].get<std::uint64_t>();
  }
  return 0;
}

std::uint64_t currentMode(const SimulatedMac& mac) {
  const json d = firstDisplay(mac);
  return d.contains("current") && d["current"].is_number() ? d["current"].get<std::uint64_t>() : 0;
}

// sequoia with the HiDPI 1920×1080 installed and the Mac restarted: the
// window server offers it, the native mode in use.
SimulatedMac installedSequoia() {
  SimulatedMac mac = SimulatedMac::shipped("sequoia");
  const CtlRun install =
      ctl(mac, {"install", "--display", "1", "--looks-like", "1920x1080", "--yes", "--quiet"},
          {"--answer", "allow"});
  EXPECT_EQ(install.status, 0) << install.err;
  return mac;
}

// crispenctl as the simulated Mac has it installed.
std::string ctlLine(const std::string& args) { return "/usr/local/bin/crispenctl " + args; }

TEST(UseSequoia, UseYesSwitchesForGoodAndSurvivesARestart) {
  SimulatedMac mac = installedSequoia();
  const json before = firstDisplay(mac);
  const std::uint64_t hidpi = modeId(before, 1920, true);
  ASSERT_NE(hidpi, 0u) << before.dump(2);
  ASSERT_NE(before["current"], hidpi);

  const CtlRun used = ctl(mac, {"use", "--display", "1", "--looks-like", "1920x1080", "--yes"});
  EXPECT_EQ(used.status, 0) << used.err;
  EXPECT_EQ(used.out, "已切换到 看起来像 1920×1080（HiDPI）\n");
  // Another start on the same disk: still in use.
  EXPECT_EQ(currentMode(mac), hidpi);

  // Refusals switch nothing.
  const struct {
    std::vector<std::string> args;
    int status;
  } refused[] = {
      {{"use", "--display", "1", "--looks-like", "1234x567", "--yes"}, 4},
      {{"use", "--display", "1", "--mode-id", "99", "--yes"}, 4},
      {{"use", "--display", "1", "--looks-like", "3840x2160"}, 4},  // no terminal, no --yes
      {{"use", "--display", "nothing-like-it", "--looks-like", "3840x2160", "--yes"}, 2},
  };
  for (const auto& r : refused) {
    const CtlRun run = ctl(mac, r.args);
    EXPECT_EQ(run.status, r.status) << ::testing::PrintToString(r.args) << run.err;
    EXPECT_EQ(run.err.rfind("crispenctl：", 0), 0u) << run.err;
  }
  EXPECT_EQ(currentMode(mac), hidpi);
}

TEST(UseSequoia, ATrialGoesBackWhenItsInputClosesOrItsProcessIsKilledAndStaysWhenKept) {
  SimulatedMac mac = installedSequoia();
  const std::uint64_t native = currentMode(mac);
  ASSERT_NE(native, 0u);
  const std::string use = ctlLine("use --display 1 --looks-like 1920x1080");

  {  // End of input (^D) at the question: back at once, exit 3.
    Terminal t(mac, "sequoia", use);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitFor("保留此显示模式？[y/N] ")) << t.output();
    EXPECT_TRUE(has(t.output(), "15 秒后恢复为原来的模式")) << t.output();
    t.type("\x04");
    EXPECT_EQ(t.finish(), 3) << t.output();
    EXPECT_TRUE(has(t.output(), "已恢复为原来的模式")) << t.output();
  }
  EXPECT_EQ(currentMode(mac), native);

  {  // SIGKILL during the trial: the window server goes back by itself.
    const std::string current =
        ctlLine("modes --display 1 --json") + " | grep -o '\"current\": [0-9]*' | head -1";
    Terminal t(mac, "sequoia",
               use + " </dev/tty & sleep 2; echo during; " + current +
                   "; kill -9 $!; wait $!; echo killed $?");
    ASSERT_TRUE(t.started());
    EXPECT_TRUE(t.waitFor("killed 137")) << t.output();
    EXPECT_TRUE(has(t.output(), "during\r\n\"current\": " +
                                    std::to_string(modeId(firstDisplay(mac), 1920, true))))
        << t.output();
    EXPECT_EQ(t.finish(), 0) << t.output();
  }
  EXPECT_EQ(currentMode(mac), native);

  {  // "y" keeps it.
    Terminal t(mac, "sequoia", use);
    ASSERT_TRUE(t.waitFor("[y/N] ")) << t.output();
    t.type("y\n");
    EXPECT_EQ(t.finish(), 0) << t.output();
    EXPECT_TRUE(has(t.output(), "已切换到 看起来像 1920×1080（HiDPI）")) << t.output();
  }
  EXPECT_EQ(currentMode(mac), modeId(firstDisplay(mac), 1920, true));

  {  // No answer in --keep-for seconds: back, exit 3.
    Terminal t(
        mac, "sequoia",
        ctlLine("use --display 1 --mode-id " + std::to_string(native) + " --keep-for 1 --json"));
    EXPECT_EQ(t.finish(), 3) << t.output();
    EXPECT_TRUE(has(t.output(), "\"trial\": \"reverted-by-timer\"")) << t.output();
  }
  EXPECT_NE(currentMode(mac), native);
}

// keep on, a kept HiDPI mode, a wake that drops it; the agent puts it back
// and logs it; a mode the user switches to while connected stays; keep off
// leaves no agent and no property list. One run: the agent lives as long
// as the simulated Mac does.
TEST(KeepSequoia, TheAgentPutsTheKeptModeBackAfterAWakeAndLeavesTheUsersChoice) {
  SimulatedMac mac = installedSequoia();
  const json before = firstDisplay(mac);
  const std::uint64_t display = before["id"].get<std::uint64_t>();
  const std::uint64_t native = before["current"].get<std::uint64_t>();
  const std::uint64_t hidpi = modeId(before, 1920, true);
  const std::uint64_t flat = modeId(before, 2560, false);
  ASSERT_NE(hidpi, 0u);
  ASSERT_NE(flat, 0u);
  const std::string current =
      ctlLine("modes --display 1 --json") + " | grep -o '\"current\": [0-9]*' | head -1";
  const std::string ws = "/usr/libexec/macsim/windowserver";
  const std::string script =
      ctlLine("keep on") + " && " + ctlLine("use --display 1 --looks-like 1920x1080 --yes") +
      " && " + ctlLine("keep status --json") + " && " + ws + " simulate wake && " +
      // Back within a few seconds (the quiet time is two).
      "for i in 1 2 3 4 5 6 7 8 9 10; do " + current + " | grep -q ' " + std::to_string(hidpi) +
      "$' && break; sleep 1; done; echo after-wake; " + current + "; " +
      // The user's own choice while connected.
      ws + " set " + std::to_string(display) + " " + std::to_string(flat) +
      " && sleep 4 && echo after-set && " + current + "; " + ctlLine("keep off") + " && " +
      ctlLine("keep status --json") +
      "; /bin/launchctl print gui/$(id -u)/app.crispen.Crispen.keep"
      " >/dev/null 2>&1; echo print $?";
  const ShellResult r = mac.launch({"--keep"}, {"/bin/sh", "-c", script});
  const std::string out = r.output;
  ASSERT_EQ(r.status, 0) << out;
  EXPECT_TRUE(has(out, "已开启：唤醒或重新连接后自动恢复保留的显示模式")) << out;
  EXPECT_TRUE(has(out, "已记住此模式")) << out;
  EXPECT_TRUE(has(out, "\"on\": true")) << out;
  EXPECT_TRUE(has(out, "after-wake\n\"current\": " + std::to_string(hidpi) + "\n")) << out;
  EXPECT_TRUE(has(out, "after-set\n\"current\": " + std::to_string(flat) + "\n")) << out;
  EXPECT_TRUE(has(out, "已关闭：不再自动恢复显示模式")) << out;
  EXPECT_TRUE(has(out, "\"on\": false")) << out;
  EXPECT_TRUE(has(out, "print 113")) << out;
  EXPECT_FALSE(fs::exists(mac.onDisk(kAgentList)));

  const std::string log = readFile(mac.onDisk(kKeepLog));
  EXPECT_TRUE(has(log, "-> 1920x1080 (3840x2160 px, 60 Hz): switched")) << log;
  // One switch: the user's own mode was not undone.
  EXPECT_EQ(log.find("switched"), log.rfind("switched")) << log;
  EXPECT_NE(native, hidpi);
}

}  // namespace
}  // namespace crispen::testkit
