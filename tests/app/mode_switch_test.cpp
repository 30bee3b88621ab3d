// The window's mode switch over a window server double: the picker, the
// trial's alert (its real buttons pressed), its countdown on a test clock,
// the log lines, and the check box that keeps the mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <string>
#include <vector>

#include "app/seams.h"
#include "keep/kept_modes.h"
#include "keep/launch_agent.h"
#include "keep/paths.h"
#include "support/doubles.h"
#include "support/window_server_double.h"

namespace crispen::testkit {
namespace {

using displays::DisplayMode;
using displays::OnlineDisplay;

constexpr std::uint64_t kDisplayId = 0x4e5a1c3b07;
constexpr std::uint64_t kNative = 0x9a000102;
constexpr std::uint64_t k1080Hidpi = 0x9a000101;
constexpr std::uint64_t k1440Hidpi = 0x9a000103;

OnlineDisplay fourK() {
  OnlineDisplay d;
  d.id = kDisplayId;
  d.vendor = 1552;
  d.product = 49414;
  d.currentModeId = kNative;
  d.modes = {{k1080Hidpi, 1920, 1080, 3840, 2160, 60, false},
             {kNative, 3840, 2160, 3840, 2160, 60, true},
             {k1440Hidpi, 2560, 1440, 5120, 2880, 60, false}};
  return d;
}

const std::vector<std::string> kLabels{"看起来像 2560×1440（HiDPI）", "看起来像 1920×1080（HiDPI）",
                                       "看起来像 3840×2160（当前）"};

std::vector<std::string> items(QComboBox* c) {
  std::vector<std::string> out;
  for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
  return out;
}

// The alert the trial shows, while it is up.
QMessageBox* trialAlert() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == app::kOpenAlertName && w->isVisible()) {
      return qobject_cast<QMessageBox*>(w);
    }
  }
  return nullptr;
}

QAbstractButton* alertButton(QMessageBox* box, const char* title) {
  for (QAbstractButton* b : box->buttons()) {
    if (b->text().toStdString() == title) return b;
  }
  return nullptr;
}

std::string launchctl(const std::string& args) {
  return std::string(keep::kLaunchctl) + " " + args;
}

class ModeSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    server.displays = {fourK()};
    const keep::AgentSetup setup{paths, static_cast<unsigned>(::getuid()), kCrispenctl};
    printCall = launchctl("print " + setup.service());
    bootstrapCall = launchctl("bootstrap " + setup.domain() + " " + setup.plistPath());
    bootoutCall = launchctl("bootout " + setup.service());
    // Not loaded until bootstrap.
    h.shell.programs[printCall] = {113, ""};
    h.shell.programs[bootstrapCall] = {0, ""};
    h.shell.programs[bootoutCall] = {0, ""};
    h.controller.setModeSwitch(&server, clock, paths, kCrispenctl);
    h.showDisplays(intelDisplayXml(1552, 49414, ""));
    h.controller.osInfo.setStringValue("");
  }
  void TearDown() override {
    // No alert outlives its test.
    if (QMessageBox* box = trialAlert()) box->close();
  }

  QComboBox* picker() { return h.find<QComboBox>("modePicker"); }
  std::string log() { return h.text("osInfo"); }
  // Chooses the picker's entry `index` and presses the button: the alert is up.
  QMessageBox* tryEntry(int index) {
    picker()->setCurrentIndex(index);
    h.find<QAbstractButton>("useModeBtn")->click();
    QMessageBox* box = trialAlert();
    EXPECT_NE(box, nullptr);
    return box;
  }
  // Lets the countdown's timer fire once, `by` after the last tick.
  void tickAfter(std::chrono::milliseconds by) {
    clock.advance(by);
    auto* timer = h.controller.findChild<QTimer*>("trialTimer");
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->isActive());
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
  }

  static constexpr const char* kCrispenctl = "/usr/local/bin/crispenctl";
  Harness h;
  FakeWindowServer server;
  ManualSteadyClock clock;
  exec::PosixDisk disk;
  keep::KeepPaths paths{h.home.path()};
  std::string printCall, bootstrapCall, bootoutCall;
};

TEST_F(ModeSwitch, ThePickerListsHidpiFirstWithTheCurrentModeSelected) {
  EXPECT_FALSE(h.hidden("modePicker"));
  EXPECT_EQ(items(picker()), kLabels);
  EXPECT_EQ(picker()->currentIndex(), 2);
  EXPECT_FALSE(h.hidden("useModeBtn"));
  EXPECT_TRUE(h.enabled("useModeBtn"));
  EXPECT_FALSE(h.hidden("keepModeBox"));
  EXPECT_EQ(h.text("keepModeLine"), "唤醒或重新连接后自动恢复此模式");
  EXPECT_FALSE(h.find<QCheckBox>("keepModeBox")->isChecked());

  // Native modes only: said, nothing to press.
  server.displays[0].modes = {{kNative, 3840, 2160, 3840, 2160, 60, true},
                              {0x9a000104, 1920, 1080, 1920, 1080, 60, false}};
  h.controller.readDisplays();
  EXPECT_EQ(items(picker()), std::vector<std::string>{"没有可用的HiDPI模式"});
  EXPECT_FALSE(h.enabled("useModeBtn"));
  EXPECT_TRUE(h.hidden("keepModeBox"));

  // One mode, or a display the window server does not list: nothing shown.
  server.displays[0].modes = {{kNative, 3840, 2160, 3840, 2160, 60, true}};
  h.controller.readDisplays();
  EXPECT_TRUE(h.hidden("modePicker"));
  EXPECT_TRUE(h.hidden("useModeBtn"));
  server.displays[0].vendor = 4268;
  h.controller.readDisplays();
  EXPECT_TRUE(h.hidden("modePicker"));
}

TEST_F(ModeSwitch, NothingIsShownWhereTheWindowServerIsUnknown) {
  Harness plain;
  plain.showDisplays(intelDisplayXml(1552, 49414, ""));
  for (const char* control : {"modePicker", "useModeBtn", "keepModeBox", "keepModeLine"}) {
    EXPECT_TRUE(plain.hidden(control)) << control;
  }
}

TEST_F(ModeSwitch, KeepMakesTheTrialPermanentLogsItAndThePickerFollows) {
  QMessageBox* box = tryEntry(1);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text().toStdString(), "保留此显示模式？");
  EXPECT_EQ(box->informativeText().toStdString(), "15 秒后恢复为原来的模式");
  EXPECT_EQ(server.find(kDisplayId)->currentModeId, k1080Hidpi);
  // Nothing else is started while the alert is up.
  EXPECT_FALSE(h.enabled("useModeBtn"));
  EXPECT_FALSE(h.enabled("modePicker"));

  alertButton(box, "保留")->click();
  EXPECT_EQ(trialAlert(), nullptr);
  EXPECT_EQ(server.find(kDisplayId)->currentModeId, k1080Hidpi);
  EXPECT_NE(std::find(server.calls.begin(), server.calls.end(), "keep"), server.calls.end());
  EXPECT_EQ(log(), "已切换到 看起来像 1920×1080（HiDPI）\n");
  EXPECT_EQ(items(picker())[1], "看起来像 1920×1080（HiDPI）（当前）");
  EXPECT_EQ(picker()->currentIndex(), 1);
  // The window server's "kept" is the answer: no listing after it.
  EXPECT_EQ(server.calls.back(), "keep");
  EXPECT_TRUE(h.enabled("useModeBtn"));
  // The box was off: nothing kept past a wake, no agent.
  EXPECT_EQ(keep::KeptModesStore(disk, paths.keptModes()).load().state,
            keep::KeptModes::State::missing);
  EXPECT_EQ(h.shell.count(bootstrapCall), 0u);
}

TEST_F(ModeSwitch, RevertByItsButtonOrByClosingTheAlertGoesBackWithOneLine) {
  for (const bool closeIt : {false, true}) {
    SCOPED_TRACE(closeIt ? "closed" : "恢复");
    // The line stands on its own after what the log showed.
    h.controller.osInfo.setStringValue("使用步骤：");
    QMessageBox* box = tryEntry(0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(server.find(kDisplayId)->currentModeId, k1440Hidpi);
    if (closeIt) {
      box->close();
    } else {
      alertButton(box, "恢复")->click();
    }
    EXPECT_EQ(trialAlert(), nullptr);
    EXPECT_EQ(server.find(kDisplayId)->currentModeId, kNative);
    EXPECT_EQ(log(), "使用步骤：\n已恢复为原来的模式\n");
    EXPECT_EQ(picker()->currentIndex(), 2);
    EXPECT_TRUE(h.enabled("useModeBtn"));
  }
}

TEST_F(ModeSwitch, FifteenSecondsWithoutAnAnswerRevert) {
  QMessageBox* box = tryEntry(1);
  ASSERT_NE(box, nullptr);
  tickAfter(std::chrono::seconds(5));
  EXPECT_EQ(box->informativeText().toStdString(), "10 秒后恢复为原来的模式");
  tickAfter(std::chrono::milliseconds(9999));
  EXPECT_EQ(box->informativeText().toStdString(), "1 秒后恢复为原来的模式");
  EXPECT_EQ(server.find(kDisplayId)->currentModeId, k1080Hidpi);
  tickAfter(std::chrono::milliseconds(1));
  EXPECT_EQ(trialAlert(), nullptr);
  EXPECT_EQ(server.find(kDisplayId)->currentModeId, kNative);
  EXPECT_EQ(log(), "已恢复为原来的模式\n");
  EXPECT_EQ(server.calls.back(), "list");
}

TEST_F(ModeSwitch, TheCheckBoxKeepsTheKeptModeAndSwitchesTheAgent) {
  h.find<QCheckBox>("keepModeBox")->click();
  EXPECT_EQ(h.shell.count(bootoutCall), 0u);
  // A trial reverted keeps nothing.
  alertButton(tryEntry(1), "恢复")->click();
  EXPECT_EQ(keep::KeptModesStore(disk, paths.keptModes()).load().state,
            keep::KeptModes::State::missing);

  alertButton(tryEntry(1), "保留")->click();
  const keep::KeptModes kept = keep::KeptModesStore(disk, paths.keptModes()).load();
  ASSERT_EQ(kept.state, keep::KeptModes::State::read);
  ASSERT_EQ(kept.entries.size(), 1u);
  EXPECT_EQ(kept.entries[0], keep::keptModeOf(fourK(), fourK().modes[0]));
  EXPECT_EQ(h.shell.count(bootstrapCall), 1u);
  EXPECT_EQ(
      readFile(keep::AgentSetup{paths, static_cast<unsigned>(::getuid()), kCrispenctl}.plistPath()),
      keep::agentPlist({paths, static_cast<unsigned>(::getuid()), kCrispenctl}));
  EXPECT_EQ(log(), "已恢复为原来的模式\n已切换到 看起来像 1920×1080（HiDPI）\n");

  // Off: the agent goes, the record stays the user's.
  h.shell.programs[printCall] = {0, ""};
  h.find<QCheckBox>("keepModeBox")->click();
  EXPECT_EQ(h.shell.count(bootoutCall), 1u);
  EXPECT_EQ(keep::KeptModesStore(disk, paths.keptModes()).load().entries.size(), 1u);

  // On again while a HiDPI mode runs: that mode is kept at once.
  server.displays[0].currentModeId = k1440Hidpi;
  h.controller.readDisplays();
  h.find<QCheckBox>("keepModeBox")->click();
  EXPECT_EQ(h.shell.count(bootstrapCall), 2u);
  const keep::KeptModes now = keep::KeptModesStore(disk, paths.keptModes()).load();
  ASSERT_EQ(now.entries.size(), 1u);
  EXPECT_EQ(now.entries[0], keep::keptModeOf(fourK(), fourK().modes[2]));
}

TEST_F(ModeSwitch, ASwitchTheWindowServerRefusesIsSaidAndNothingRuns) {
  server.failTry = displays::ModeError{displays::ModeError::Kind::failed, "CGError 1001"};
  picker()->setCurrentIndex(0);
  h.find<QAbstractButton>("useModeBtn")->click();
  EXPECT_EQ(trialAlert(), nullptr);
  ASSERT_EQ(h.alerts.alerts.size(), 1u);
  EXPECT_EQ(h.alerts.alerts[0].text, "切换显示模式失败");
  EXPECT_NE(h.alerts.alerts[0].messageText.find("CGError 1001"), std::string::npos);
  EXPECT_EQ(h.controller.modeTrial(), nullptr);
  EXPECT_TRUE(h.enabled("useModeBtn"));
}

}  // namespace
}  // namespace crispen::testkit
