// The HiDPI press on the systems after 10.15 and on Apple Silicon: the plan
// decides the preconditions, the file and the privileged source.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <filesystem>

#include "app/mode_picture.h"
#include "override/override_file.h"
#include "override/privileged_sources.h"
#include "override/sha256.h"
#include "resolutions/mode_texts.h"
#include "support/doubles.h"

namespace crispen::testkit {
namespace {

namespace fs = std::filesystem;

class PlanFlow : public ::testing::Test {
 protected:
  // A Mac of that version whose registry lists `intelXml` or
  // `appleSiliconXml`; the privileged copy is done by hand.
  void start(const std::string& version, const char* csrutil, const std::string& intelXml,
             const std::string& appleSiliconXml) {
    h.shell.answerProbe("", "mac\n", version + "\n", "23G93\n", csrutil, "");
    h.shell.commands["ioreg -a -r -d 1 -c IODisplay"] = {0, intelXml};
    h.shell.commands["ioreg -a -r -d 1 -c IOMobileFramebuffer"] = {0, appleSiliconXml};
    h.controller.viewDidLoad();
    planFolder = h.state.filePath;
    h.state.filePath = overridesDir.path();
    h.state.scernList = {"3840x2160", "2560x1440"};
    h.scripts.handler = [this](const std::string& source) {
      const std::string vendorFolder = privateVendorFolderIn(source);
      fs::copy(vendorFolder, fs::path(h.state.filePath) / fs::path(vendorFolder).filename(),
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      return true;
    };
    probeCalls = h.shell.calls.size();
  }
  void TearDown() override { removeRunFolder(h.controller.lastPress().privateVendorFolder); }

  // The source the press must have run: the plan's, for its own private
  // folder and the state's folder.
  std::string expectedSource(std::uint32_t productId, bool folderExists) {
    override::InstallPlan plan = h.controller.currentPlan();
    plan.overridesFolder = h.state.filePath;
    return override::installScript(plan, h.controller.lastPress().privateVendorFolder,
                                   h.state.filePath, productId, folderExists,
                                   override::sha256Hex(h.controller.lastPress().fileText))
        .source;
  }

  ScratchFolder overridesDir;
  Harness h;
  std::string planFolder;
  std::size_t probeCalls = 0;
};

TEST_F(PlanFlow, AppleSiliconInstallsThePixelDimensionsFileWithSipOnAndNoPreference) {
  start("14.6.1", kSipEnabled, "", fixture("ioreg-a/apple-silicon-laptop.xml"));
  EXPECT_EQ(planFolder, "/Library/Displays/Contents/Resources/Overrides");
  EXPECT_EQ(h.text("tmpPath"),
            "配置文件会安装到 /Library/Displays/Contents/Resources/Overrides，重启后生效。");
  ASSERT_FALSE(h.state.sipStat);
  ASSERT_FALSE(h.state.dreOpen);

  h.controller.openHidpiAct();
  EXPECT_TRUE(h.alerts.alerts.empty()) << h.alerts.alerts[0].messageText;
  const std::string log = h.text("osInfo");
  EXPECT_NE(log.find("IODisplayEDID：本机无需EDID  ✌️ \nDisplayVendorID：7252  ✌️\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("IODisplayEDID：成功"), std::string::npos);
  EXPECT_NE(log.find("恭喜您，开启成功"), std::string::npos);

  const std::vector<std::string> elements{
      "         <data>\n         AAAPAAAACHAAAAABACAAAA==\n         </data>\n",
      "         <data>\n         AAAKAAAABaAAAAABACAAAA==\n         </data>\n"};
  const std::string expected =
      override::appleSiliconFileText("10240", "7252", 3840, 2160, elements);
  EXPECT_EQ(readFile(overridesDir.path() + "/DisplayVendorID-1c54/DisplayProductID-2800"),
            expected);
  ASSERT_EQ(h.scripts.sources.size(), 1u);
  EXPECT_EQ(h.scripts.sources[0], expectedSource(0x2800, true));
  EXPECT_EQ(h.controller.lastPress().source, h.scripts.sources[0]);
  // No command ran for the press: the file's bytes are made in the program.
  EXPECT_EQ(h.shell.calls.size(), probeCalls);
}

// Pixels of the picture in the colour the listed (unwarned) modes are drawn
// in.
int modePixels(QWidget* picture) {
  QImage image(picture->size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  picture->render(&image);
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == qRgb(0x1F, 0x6F, 0xD6);
  }
  return count;
}

TEST_F(PlanFlow, ThePictureShowsTheModesAtEveryStepAndWhatWasInstalledAfterwards) {
  start("15.1", kSipEnabled, "", fixture("ioreg-a/apple-silicon-laptop.xml"));
  h.state.scernList.clear();
  auto* picture = h.find<app::ModePicture>("modePicture");
  picture->resize(picture->sizeHint());
  h.controller.showModes();
  EXPECT_EQ(modePixels(picture), 0);
  for (const auto& [w, hgt] : {std::pair{"3840", "2160"}, std::pair{"5120", "2880"}}) {
    h.setText("xx", w);
    h.setText("yy", hgt);
    h.find<QAbstractButton>("addScernBtn")->click();
    EXPECT_GT(modePixels(picture), 100) << w;
  }
  const int listed = modePixels(picture);

  h.controller.openHidpiAct();
  ASSERT_TRUE(h.alerts.alerts.empty()) << h.alerts.alerts[0].messageText;
  EXPECT_TRUE(h.state.scernList.empty());
  // Emptied by the install, as ever; the picture still shows what went in.
  EXPECT_EQ(modePixels(picture), listed);
  EXPECT_EQ(picture->model().modes.size(), 2u);
  EXPECT_TRUE(picture->model().installed);
  // The probe run again (as switching DisplayResolution on does) finds the
  // same display: the picture stays.
  h.controller.checkOSinfo();
  EXPECT_EQ(picture->model().modes.size(), 2u);
  EXPECT_TRUE(picture->model().installed);
  const std::string description = picture->accessibleDescription().toStdString();
  EXPECT_NE(description.find(
                "刚安装的模式：看起来像 1920×1080（3840×2160）；看起来像 2560×1440（5120×2880）"),
            std::string::npos)
      << description;

  // A new list replaces it; emptying that list by hand leaves nothing.
  h.setText("xx", "2560");
  h.setText("yy", "1440");
  h.find<QAbstractButton>("addScernBtn")->click();
  EXPECT_FALSE(picture->model().installed);
  ASSERT_EQ(picture->model().modes.size(), 1u);
  h.setText("xx", "2560");
  h.setText("yy", "1440");
  h.find<QAbstractButton>("delScernBtn")->click();
  EXPECT_TRUE(picture->model().modes.empty());
  EXPECT_EQ(modePixels(picture), 0);
}

// A start on that system with one Intel display, or an Apple Silicon
// laptop's panel, and the preference unset.
void startOn(Harness& h, const char* version, const char* csrutil, bool appleSilicon) {
  h.shell.answerProbe("", "mac\n", std::string(version) + "\n", "X\n", csrutil, "");
  h.shell.commands["ioreg -a -r -d 1 -c IODisplay"] = {
      0, appleSilicon ? "" : fixture("ioreg-a/intel-one.xml")};
  h.shell.commands["ioreg -a -r -d 1 -c IOMobileFramebuffer"] = {
      0, appleSilicon ? fixture("ioreg-a/apple-silicon-laptop.xml") : ""};
  h.controller.viewDidLoad();
}

TEST_F(PlanFlow, SipLeftOnIsAFaultOnlyWhereTheInstallNeedsItOff) {
  const struct {
    const char* version;
    const char* csrutil;
    bool appleSilicon;
    const char* text;
    const char* image;
    bool guidanceShown;
  } cases[] = {
      {"10.14.6", kSipEnabled, false, "未关闭", "red", true},
      {"10.15.7", kSipEnabled, false, "未关闭", "red", true},
      {"11.7.10", kSipEnabled, false, "已开启，无需关闭", "green", false},
      {"15.1", kSipEnabled, true, "已开启，无需关闭", "green", false},
      {"15.1", kSipDisabled, true, "已关闭", "green", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.csrutil);
    Harness fresh;
    startOn(fresh, c.version, c.csrutil, c.appleSilicon);
    EXPECT_EQ(fresh.text("sipStatusLab"), c.text);
    EXPECT_EQ(fresh.imageOf("sipImgBtn"), c.image);
    EXPECT_EQ(fresh.hidden("sipOpenBtn"), !c.guidanceShown);
    const QColor color = fresh.find<QWidget>("sipStatusLab")->palette().color(QPalette::WindowText);
    EXPECT_EQ(color == QColor(0xd9, 0x30, 0x25), std::string(c.image) == "red");
  }
}

TEST_F(PlanFlow, DisplayResolutionOffIsAFaultOnlyWhereTheInstallNeedsIt) {
  const struct {
    const char* version;
    bool appleSilicon;
    const char* text;
    const char* image;
  } cases[] = {
      {"10.14.6", false, "未开启", "red"},
      {"11.7.10", false, "未开启", "red"},
      {"15.1", true, "未开启，本机无需开启", "green"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Harness fresh;
    startOn(fresh, c.version, kSipEnabled, c.appleSilicon);
    EXPECT_EQ(fresh.text("drStatusLab"), c.text);
    EXPECT_EQ(fresh.imageOf("drImgBtn"), c.image);
    // Switching it on stays offered.
    EXPECT_FALSE(fresh.hidden("openDrBtn"));
  }
}

TEST_F(PlanFlow, IntelOnElevenKeepsSipButStillAsksForTheDisplayResolutionPreference) {
  start("11.7.10", kSipEnabled, fixture("ioreg-a/intel-one.xml"), "");
  EXPECT_EQ(planFolder, "/Library/Displays/Contents/Resources/Overrides");
  h.controller.openHidpiAct();
  ASSERT_EQ(h.alerts.alerts.size(), 1u);
  EXPECT_EQ(h.alerts.alerts[0].messageText, "DisplayResolution 未开启，请开启后重试");

  h.alerts.alerts.clear();
  h.state.dreOpen = true;
  h.controller.openHidpiAct();
  EXPECT_TRUE(h.alerts.alerts.empty()) << h.alerts.alerts[0].messageText;
  EXPECT_NE(h.text("osInfo").find("IODisplayEDID：成功  ✌️ \n"), std::string::npos);
  ASSERT_EQ(h.scripts.sources.size(), 1u);
  EXPECT_EQ(h.scripts.sources[0], expectedSource(0x4073, true));
}

TEST_F(PlanFlow, TenFourteenWithoutTheOverridesFolderCreatesItBeforeCopying) {
  start("10.14.6", kSipDisabled, fixture("ioreg-a/intel-one.xml"), "");
  EXPECT_EQ(planFolder, "/System/Library/Displays/Contents/Resources/Overrides");
  h.state.sipStat = true;
  h.state.dreOpen = true;
  const std::string missing = overridesDir.path() + "/Overrides";
  h.state.filePath = missing;
  h.scripts.handler = [&](const std::string& source) {
    const std::string vendorFolder = privateVendorFolderIn(source);
    fs::create_directories(missing);
    fs::copy(vendorFolder, fs::path(missing) / fs::path(vendorFolder).filename(),
             fs::copy_options::recursive);
    return true;
  };
  h.controller.openHidpiAct();
  ASSERT_EQ(h.scripts.sources.size(), 1u);
  EXPECT_EQ(h.scripts.sources[0], expectedSource(0x4073, false));
  EXPECT_NE(h.scripts.sources[0].find("mkdir -p '" + missing + "/DisplayVendorID-"),
            std::string::npos)
      << h.scripts.sources[0];
  EXPECT_TRUE(h.alerts.alerts.empty());
}

// The first steps in the log field ask for what the system needs.
TEST_F(PlanFlow, FirstStepsAskToTurnSipOffOnlyWhereTheInstallNeedsIt) {
  const struct {
    const char* version;
    bool appleSilicon;
    const char* firstStep;
  } cases[] = {
      {"10.14.6", false, "1. 确认 SIP 已关闭、DisplayResolution 已开启"},
      {"11.7.10", false,
       "1. 确认 DisplayResolution 已开启（左侧状态为绿色）；macOS 11 及以后无需关闭 SIP。"},
      {"14.6.1", true, "1. 在“显示器”中选择要开启 HiDPI 的显示器；Apple 芯片的 Mac 无需关闭 SIP"},
  };
  for (const auto& c : cases) {
    Harness fresh;
    startOn(fresh, c.version, kSipEnabled, c.appleSilicon);
    const std::string log = fresh.text("osInfo");
    EXPECT_EQ(log.rfind("使用步骤：\n\n", 0), 0u) << c.version;
    EXPECT_NE(log.find(c.firstStep), std::string::npos) << c.version << "\n" << log;
  }
}

}  // namespace
}  // namespace crispen::testkit
