// The note under the display picker after the restart and the reinstall
// button, over the real window with the doubles: system_profiler's answer,
// the install record and its copy in a scratch home.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <filesystem>

#include "app/mode_picture.h"
#include "displays/mode_reading.h"
#include "exec/time_limit.h"
#include "override/backup_store.h"
#include "override/status_texts.h"
#include "support/doubles.h"

namespace crispen::testkit {
namespace {

namespace fs = std::filesystem;
namespace texts = override::status_texts;

const std::string kModesCommand = displays::currentModesScript();

std::string profilerJson(const char* pixels, const char* looks) {
  return std::string(R"({"SPDisplaysDataType":[{"spdisplays_ndrvs":[{"_name":"Cinema HD",)") +
         R"("_spdisplays_display-vendor-id":"610","_spdisplays_display-product-id":"c106",)" +
         R"("_spdisplays_pixels":")" + pixels + R"(","_spdisplays_resolution":")" + looks +
         R"( @ 60.00Hz"}]}]})";
}

class RestartNote : public ::testing::Test {
 protected:
  void SetUp() override {
    h.state.sipStat = true;
    h.state.dreOpen = true;
    h.state.osVersion = "10.15.7";
    h.showDisplays(intelDisplayXml(edidSample("APP-c106-128.bin")));
    h.state.filePath = overrides.path();
    h.scripts.handler = [this](const std::string& source) {
      if (!allow) return false;
      runFolders.push_back(privateVendorFolderIn(source));
      fs::copy(runFolders.back(), fs::path(h.state.filePath) / "DisplayVendorID-610",
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      return true;
    };
    answerModes(0, profilerJson("2560 x 1600", "2560 x 1600"));
  }
  void TearDown() override {
    for (const std::string& f : runFolders) removeRunFolder(f);
  }
  void answerModes(std::intptr_t status, const std::string& json) {
    h.shell.commands[kModesCommand] = {status, json, 0};
    h.controller.readCurrentModes();
  }
  std::string installed() const {
    return overrides.path() + "/DisplayVendorID-610/DisplayProductID-c106";
  }
  void install() {
    h.state.scernList = {"1920x1080"};
    h.controller.openHidpiAct();
    ASSERT_TRUE(h.alerts.alerts.empty()) << h.alerts.alerts[0].messageText;
  }
  std::string note() { return h.text("restartNote"); }

  bool allow = true;
  std::vector<std::string> runFolders;
  exec::PosixDisk disk;
  ScratchFolder overrides;
  Harness h;
};

TEST_F(RestartNote, FollowsTheInstallAndTheButtonPutsTheRecordedFileBack) {
  h.controller.showRestartNote();
  EXPECT_TRUE(h.hidden("restartNote"));
  EXPECT_TRUE(h.hidden("reinstallBtn"));

  install();
  const std::string bytes = readFile(installed());
  EXPECT_EQ(note(), std::string(texts::kNotInUseHead) + texts::kWherePreferences);
  EXPECT_FALSE(h.hidden("restartNote"));
  // Read as shown: no accessible name hides the text.
  EXPECT_TRUE(h.find<QLabel>("restartNote")->accessibleName().isEmpty());
  EXPECT_TRUE(h.hidden("reinstallBtn"));

  fs::remove(installed());
  h.controller.showRestartNote();
  EXPECT_EQ(note(), std::string(texts::kMissingHead) + texts::kReinstallTail);
  auto* button = h.find<QAbstractButton>("reinstallBtn");
  EXPECT_FALSE(h.hidden("reinstallBtn"));
  EXPECT_EQ(button->text().toStdString(), "重新安装");
  EXPECT_EQ(button->accessibleName().toStdString(), "重新安装");

  button->click();
  EXPECT_TRUE(h.alerts.alerts.empty()) << h.alerts.alerts[0].messageText;
  EXPECT_EQ(readFile(installed()), bytes);
  EXPECT_EQ(note(), std::string(texts::kNotInUseHead) + texts::kWherePreferences);
  EXPECT_TRUE(h.hidden("reinstallBtn"));
  // Recorded as a new install, with its own backup folder and copy.
  EXPECT_EQ(override::BackupStore(disk, h.backupRoot()).load().records.size(), 2u);
  EXPECT_TRUE(h.enabled("restoreBtn"));
}

TEST_F(RestartNote, AReinstallEndsAsTheHidpiButtonsInstallWouldAndNeverUsesAnAlteredCopy) {
  install();
  writeFile(installed(), "changed by hand\n");
  h.controller.showRestartNote();
  EXPECT_EQ(note(), std::string(texts::kDamagedHead) + texts::kReinstallTail);

  allow = false;
  h.find<QAbstractButton>("reinstallBtn")->click();
  ASSERT_EQ(h.alerts.alerts.size(), 1u);
  EXPECT_EQ(h.alerts.alerts[0].text, "开启失败");
  EXPECT_EQ(readFile(installed()), "changed by hand\n");
  EXPECT_FALSE(h.hidden("reinstallBtn"));

  // The kept copy altered: nothing is offered, and a press made before the
  // note caught up installs nothing.
  const auto record = override::BackupStore(disk, h.backupRoot()).load().records.back();
  writeFile(*record.installedCopy, "not what was installed\n");
  h.find<QAbstractButton>("reinstallBtn")->click();
  EXPECT_EQ(h.scripts.sources.size(), 2u);
  EXPECT_TRUE(h.hidden("reinstallBtn"));
  EXPECT_EQ(note(), std::string(texts::kDamagedHead) + texts::kNoCopyTail);
}

TEST_F(RestartNote, SaysWhatSystemProfilerSaidOrThatItSaidNothing) {
  answerModes(0, profilerJson("3840 x 2160", "1920 x 1080"));
  h.controller.showRestartNote();
  EXPECT_EQ(note(), "在用 HiDPI：看起来像 1920×1080");
  // The picture marks it too: what is in effect, not only what is listed.
  const auto* picture = static_cast<app::ModePicture*>(h.controller.modePicture.widget());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->model().inUseLooksLike, (displays::Size{1920, 1080}));

  answerModes(exec::kTimeLimitStatus, "");
  h.controller.showRestartNote();
  EXPECT_EQ(note(), texts::kModesUnavailable);
  EXPECT_FALSE(picture->model().inUseLooksLike.has_value());
  EXPECT_TRUE(h.alerts.alerts.empty());
  EXPECT_NE(h.diagnostics.str().find("no answer (status 143)"), std::string::npos);

  // Before 10.15 the tool is not asked.
  h.state.osVersion = "10.14.6";
  h.shell.calls.clear();
  h.controller.readCurrentModes();
  h.controller.showRestartNote();
  EXPECT_TRUE(h.shell.calls.empty());
  EXPECT_TRUE(h.hidden("restartNote"));
}

}  // namespace
}  // namespace crispen::testkit
