// The HiDPI press on the systems after 10.15 and on Apple Silicon: the plan
// decides the preconditions, the file and the privileged source.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>

#include "override/install_sources.h"
#include "override/override_file.h"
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
    h.shell.fallback = &posix;
    h.shell.answerProbe("", "mac\n", version + "\n", "23G93\n", csrutil, "");
    h.shell.commands["ioreg -a -r -d 1 -c IODisplay"] = {0, intelXml};
    h.shell.commands["ioreg -a -r -d 1 -c IOMobileFramebuffer"] = {0, appleSiliconXml};
    h.controller.viewDidLoad();
    planFolder = h.state.filePath;
    h.state.filePath = overridesDir.path();
    h.state.scernList = {"3840x2160", "2560x1440"};
    h.scripts.handler = [this](const std::string&) {
      fs::copy(h.state.mkDirPath,
               fs::path(h.state.filePath) / fs::path(h.state.mkDirPath).filename(),
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      return true;
    };
  }
  void TearDown() override {
    if (!h.state.mkDirPath.empty()) removeRunFolder(h.state.mkDirPath);
  }

  PosixShell posix;
  ScratchFolder overridesDir;
  Harness h;
  std::string planFolder;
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
  EXPECT_EQ(h.scripts.sources[0], override::privilegedSource(override::ownedCopyCommand(
                                      overridesDir.path(), h.state.mkDirPath, 0x2800)));
  // No EDID conversion ran: the Apple Silicon registry has none.
  for (const auto& call : h.shell.calls) EXPECT_NE(call.rfind("printf '%s' ", 0), 0u) << call;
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
  EXPECT_NE(h.scripts.sources[0].find("chown -R root:wheel"), std::string::npos);
}

TEST_F(PlanFlow, TenFourteenWithoutTheOverridesFolderCreatesItBeforeCopying) {
  start("10.14.6", kSipDisabled, fixture("ioreg-a/intel-one.xml"), "");
  EXPECT_EQ(planFolder, "/System/Library/Displays/Contents/Resources/Overrides");
  h.state.sipStat = true;
  h.state.dreOpen = true;
  const std::string missing = overridesDir.path() + "/Overrides";
  h.state.filePath = missing;
  h.scripts.handler = [&](const std::string&) {
    fs::create_directories(missing);
    fs::copy(h.state.mkDirPath, fs::path(missing) / fs::path(h.state.mkDirPath).filename(),
             fs::copy_options::recursive);
    return true;
  };
  h.controller.openHidpiAct();
  ASSERT_EQ(h.scripts.sources.size(), 1u);
  EXPECT_EQ(h.scripts.sources[0],
            override::privilegedSource(
                override::sudoCopyCreatingFolderCommand(h.state.mkDirPath, missing, false)));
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
    fresh.shell.answerProbe("", "mac\n", std::string(c.version) + "\n", "X\n", kSipEnabled, "");
    fresh.shell.commands["ioreg -a -r -d 1 -c IODisplay"] = {
        0, c.appleSilicon ? "" : fixture("ioreg-a/intel-one.xml")};
    fresh.shell.commands["ioreg -a -r -d 1 -c IOMobileFramebuffer"] = {
        0, c.appleSilicon ? fixture("ioreg-a/apple-silicon-laptop.xml") : ""};
    fresh.controller.viewDidLoad();
    const std::string log = fresh.text("osInfo");
    EXPECT_EQ(log.rfind("使用步骤：\n\n", 0), 0u) << c.version;
    EXPECT_NE(log.find(c.firstStep), std::string::npos) << c.version << "\n" << log;
  }
}

}  // namespace
}  // namespace crispen::testkit
