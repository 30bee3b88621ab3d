#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <regex>
#include <set>

#include "exec/disk.h"
#include "override/privileged_sources.h"
#include "override/safety_texts.h"
#include "override/sha256.h"
#include "support/core_support.h"
#include "support/doubles.h"

namespace crispen::testkit {
namespace {

namespace fs = std::filesystem;

const std::string kWelcome =
    "很高兴使用本工具，现在为您自动开启hipdi,程序如果有错误，请与我联系，go...  "
    "✌️ "
    "\n "
    "\n";
const std::string kHeader = kWelcome + "操作时间：2024年03月07日 09时05分02秒\n";
// The run for APP-c106-128 with the list 1920x1080, 2560x1440, up to the
// installation's outcome.
const std::string kLogUntilOutcome =
    kHeader +
    "IODisplayEDID：成功  ✌️ \n"
    "DisplayVendorID：1552  ✌️\n"
    "DisplayProductID：49414  ✌️\n"
    "分辨率:   1920x1080   2560x1440    ✌️\n正在创建tmp文件...."
    " ✌️ \n正在写入配置文件..."
    " ✌️ \n准备安装配置文件到系统...";
const std::string kSuccessLog =
    kLogUntilOutcome + " ✌️ \n恭喜您，开启成功，重启计算机后生效！...";

const Alert kInstallFailed{"开启失败", "很遗憾，开启失败了，请多试几次！", "好的"};
const Alert kInstallCancelled{"开启失败", "已取消管理员授权，未做任何改动", "好的"};

// addScernBtn, delScernBtn, xx, yy, openHidpiBtn.
using Controls = std::array<bool, 5>;
const Controls kAllEnabled{true, true, true, true, true};
const Controls kAllDisabled{false, false, false, false, false};

class FlowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TZ", "CST-8", 1);
    ::tzset();
  }

  void SetUp() override {
    AppState& s = h.state;
    showDisplay(intelDisplayXml(edidSample("APP-c106-128.bin")));
    s.sipStat = true;
    s.dreOpen = true;
    s.scernList = {"1920x1080", "2560x1440"};
    h.clock.at = 1709773502;  // 2024-03-07 09:05:02 in UTC+8
    h.controller.osInfo.setStringValue("1920x1080\n2560x1440\n");
    h.scripts.handler = [this](const std::string& source) {
      duringScript = controls();
      switch (admin) {
        case Admin::copies: {
          // What `cp -rf <vendor folder> <overrides>` does.
          const std::string vendorFolder = privateVendorFolderIn(source);
          fs::copy(vendorFolder, fs::path(h.state.filePath) / fs::path(vendorFolder).filename(),
                   fs::copy_options::recursive | fs::copy_options::overwrite_existing);
          return true;
        }
        case Admin::refuses:
          return false;
        case Admin::saysYesButCopiesNothing:
          return true;
      }
      return false;
    };
    h.alerts.onAlert = [this](const Alert&) { duringAlert = controls(); };
  }

  void TearDown() override {
    for (const auto& p : runFolders) removeRunFolder(p);
  }

  // The picker lists what `xml` holds; the file goes into the scratch folder.
  void showDisplay(const std::string& xml) {
    h.showDisplays(xml);
    h.state.filePath = overridesDir.path();
    h.shell.calls.clear();
  }

  void run() {
    h.controller.openHidpiAct();
    const std::string& folder = h.controller.lastPress().privateVendorFolder;
    if (!folder.empty()) runFolders.push_back(folder);
  }
  // The private folder (/tmp/crispen-XXXXXX) of the last press.
  std::string runFolder() const {
    return fs::path(h.controller.lastPress().privateVendorFolder).parent_path().string();
  }

  Controls controls() {
    return {h.enabled("addScernBtn"), h.enabled("delScernBtn"), h.enabled("xx"), h.enabled("yy"),
            h.enabled("openHidpiBtn")};
  }

  std::string installedPath(const std::string& vendorHex, const std::string& productHex) {
    return h.state.filePath + "/DisplayVendorID-" + vendorHex + "/DisplayProductID-" + productHex;
  }

  enum class Admin { copies, refuses, saysYesButCopiesNothing };
  Admin admin = Admin::copies;
  ScratchFolder overridesDir;
  Harness h;
  std::optional<Controls> duringScript, duringAlert;
  std::vector<std::string> runFolders;
};

TEST_F(FlowTest, SuccessfulRunLogsInstallsAndEmptiesTheList) {
  h.diagnostics.str("");
  run();
  const std::string diagnostics = h.diagnostics.str();

  const AppState& s = h.state;
  const override::Outcome& press = h.controller.lastPress();
  override::InstallPlan plan = h.controller.currentPlan();
  plan.overridesFolder = s.filePath;
  const std::string source =
      override::installScript(plan, press.privateVendorFolder, s.filePath, 0xc106, true,
                              override::sha256Hex(press.fileText))
          .source;
  EXPECT_EQ(h.text("osInfo"), kSuccessLog);
  EXPECT_TRUE(h.alerts.alerts.empty());
  EXPECT_EQ(h.scripts.sources, std::vector<std::string>{source});
  EXPECT_EQ(press.source, source);
  EXPECT_EQ(diagnostics, "AAAHgAAABDg\nAAAKAAAABaA\n" + source + "\n");
  EXPECT_EQ(duringScript, kAllDisabled);
  EXPECT_EQ(controls(), kAllEnabled);
  EXPECT_TRUE(s.scernList.empty());
  EXPECT_EQ(s.IODisplayEDID, edidSample("APP-c106-128.bin").hex);
  EXPECT_EQ(readFile(installedPath("610", "c106")), press.fileText);
  EXPECT_EQ(press.installedPath, installedPath("610", "c106"));
  // The bytes are made in the program: the press runs no command.
  EXPECT_TRUE(h.shell.calls.empty());

  // The file was written into a fresh folder only this user can enter,
  // holding nothing else; a run that installed keeps it.
  EXPECT_TRUE(std::regex_match(press.privateVendorFolder,
                               std::regex("/tmp/crispen-[A-Za-z0-9]{6}/DisplayVendorID-610")))
      << press.privateVendorFolder;
  const std::string first = runFolder();
  EXPECT_EQ(modeOf(first), 0700);
  EXPECT_EQ(entriesOf(first), std::vector<std::string>{"DisplayVendorID-610"});
  EXPECT_EQ(modeOf(press.privateVendorFolder), 0755);
  EXPECT_EQ(entriesOf(press.privateVendorFolder),
            std::vector<std::string>{"DisplayProductID-c106"});
  EXPECT_EQ(modeOf(press.privateVendorFolder + "/DisplayProductID-c106"), 0644);
  EXPECT_EQ(readFile(press.privateVendorFolder + "/DisplayProductID-c106"), press.fileText);

  // With the list emptied, the next press stops at the third precondition.
  run();
  EXPECT_EQ(h.alerts.alerts, (std::vector<Alert>{{"错误提示", "你未添加有效的分辨率", "好的"}}));
  EXPECT_EQ(h.text("osInfo"), kSuccessLog);

  // Every run gets its own folder; the earlier one is left as it was.
  const std::string firstText = readFile(installedPath("610", "c106"));
  h.state.scernList = {"1x1"};
  run();
  ASSERT_EQ(h.alerts.alerts.size(), 1u);
  EXPECT_NE(runFolder(), first);
  EXPECT_EQ(readFile(first + "/DisplayVendorID-610/DisplayProductID-c106"), firstText);
  EXPECT_EQ(entriesOf(h.controller.lastPress().privateVendorFolder),
            std::vector<std::string>{"DisplayProductID-c106"});
}

TEST_F(FlowTest, TenFifteenRunsTheRemountSourceButPrintsTheNormalOne) {
  h.state.osVersion = "10.15.7";
  h.state.scernList = {"1280x800"};  // one entry is enough
  h.diagnostics.str("");
  run();
  const std::string diagnostics = h.diagnostics.str();
  // The remount first, in the same run; what is printed is what runs.
  const std::string source = h.controller.lastPress().source;
  EXPECT_EQ(h.scripts.sources, std::vector<std::string>{source});
  EXPECT_EQ(source.rfind("do shell script \"sudo mount -uw / ; umask 022 ; ", 0), 0u) << source;
  EXPECT_NE(source.find(override::sha256Hex(h.controller.lastPress().fileText)), std::string::npos);
  EXPECT_EQ(diagnostics, "AAAFAAAAAyA\n" + source + "\n");
  EXPECT_TRUE(h.alerts.alerts.empty());
}

TEST_F(FlowTest, RefusedInstallationAlertsAndKeepsTheList) {
  admin = Admin::refuses;
  h.diagnostics.str("");
  run();
  EXPECT_EQ(h.alerts.alerts, std::vector<Alert>{kInstallFailed});
  EXPECT_EQ(duringAlert, kAllDisabled);
  EXPECT_EQ(controls(), kAllEnabled);
  EXPECT_EQ(h.text("osInfo"), kLogUntilOutcome);
  EXPECT_EQ(h.state.scernList, (std::vector<std::string>{"1920x1080", "2560x1440"}));
  EXPECT_FALSE(fs::exists(installedPath("610", "c106")));
  // The script's own words go to whoever started the program.
  EXPECT_NE(h.diagnostics.str().find("osascript status 1: " + h.scripts.refusalErrors),
            std::string::npos)
      << h.diagnostics.str();
  // A failed run takes its private folder with it.
  EXPECT_FALSE(h.controller.lastPress().privateVendorFolder.empty());
  EXPECT_FALSE(fs::exists(runFolder()));

  // Pressing again converts the same EDID and, allowed this time, installs.
  const std::string firstContent = h.controller.lastPress().fileText;
  admin = Admin::copies;
  run();
  EXPECT_EQ(h.alerts.alerts.size(), 1u);
  EXPECT_EQ(h.text("osInfo"), kSuccessLog);
  EXPECT_EQ(h.controller.lastPress().fileText, firstContent);
  EXPECT_EQ(readFile(installedPath("610", "c106")), firstContent);
}

TEST_F(FlowTest, AnotherRunHoldingTheRecordIsSaidInTheLogAtOnceAndNothingChanges) {
  // Another Crispen (crispenctl, say) holds the record's lock for a while:
  // a process of its own, since a lock is the process's.
  fs::create_directories(h.backupRoot());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t other = ::fork();
  ASSERT_NE(other, -1);
  if (other == 0) {
    const exec::FileLock lock(h.backupRoot() + "/.lock", true);
    const char byte = lock.held() ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    ::sleep(3);
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(byte, 'y');

  h.controller.setLockWait(std::chrono::milliseconds(300));
  bool scriptRan = false;
  h.scripts.handler = [&](const std::string&) { return scriptRan = true; };
  run();
  ::kill(other, SIGKILL);
  int status = 0;
  ::waitpid(other, &status, 0);

  EXPECT_FALSE(scriptRan);
  EXPECT_NE(h.text("osInfo").find(std::string(override::safety_texts::kWaitingForOtherRun) + "\n"),
            std::string::npos)
      << h.text("osInfo");
  ASSERT_EQ(h.alerts.alerts.size(), 1u);
  EXPECT_EQ(h.alerts.alerts[0].messageText, override::safety_texts::kLockBusyBody);
  EXPECT_EQ(h.state.scernList.size(), 2u);
  EXPECT_FALSE(fs::exists(installedPath("610", "c106")));
}

TEST_F(FlowTest, ACancelledPromptSaysSoAndChangesNothing) {
  admin = Admin::refuses;
  h.scripts.refusalErrors = kCancelledErrors;
  run();
  EXPECT_EQ(h.alerts.alerts, std::vector<Alert>{kInstallCancelled});
  EXPECT_EQ(duringAlert, kAllDisabled);
  EXPECT_EQ(controls(), kAllEnabled);
  EXPECT_EQ(h.text("osInfo"), kLogUntilOutcome);
  EXPECT_EQ(h.state.scernList.size(), 2u);
  EXPECT_FALSE(fs::exists(installedPath("610", "c106")));
  EXPECT_FALSE(fs::exists(runFolder()));
  EXPECT_FALSE(h.enabled("restoreBtn"));
}

TEST_F(FlowTest, AFileFromAnEarlierRunDoesNotPassForThisRunsCopy) {
  fs::create_directories(h.state.filePath + "/DisplayVendorID-610");
  writeFile(installedPath("610", "c106"), "an override from another day\n");
  for (Admin a : {Admin::refuses, Admin::saysYesButCopiesNothing}) {
    admin = a;
    h.alerts.alerts.clear();
    h.state.scernList = {"1920x1080", "2560x1440"};
    run();
    EXPECT_EQ(h.alerts.alerts, std::vector<Alert>{kInstallFailed});
    EXPECT_EQ(h.state.scernList.size(), 2u);
  }
}

struct Refusal {
  const char* what;
  bool sip, dre;
  std::vector<std::string> list;
  std::string vendor, product;
  std::string body;
};

// Without a display in the picker the probe's texts only tell why: the
// press installs nothing for IDs the user could not choose.
TEST_F(FlowTest, PreconditionsRefuseInOrderAndChangeNothingElse) {
  showDisplay("");
  ASSERT_EQ(h.controller.chosenDisplay(), nullptr);
  const std::vector<std::string> one{"1920x1080"};
  const std::string several = "检测到多个显示器，请只保留需要开启HiDPI的显示器后重试";
  const std::string unreadable = "未能读取显示器信息，请检查显示器连接后重试";
  const std::vector<Refusal> cases = {
      {"SIP on, DR off", false, false, one, "1552", "49414", "SIP未关闭，请关闭后重试"},
      {"SIP on, bad IDs", false, true, one, "", "", "SIP未关闭，请关闭后重试"},
      {"DR off", true, false, one, "1552", "49414", "DisplayResolution 未开启，请开启后重试"},
      {"empty list", true, true, {}, "1552", "49414", "你未添加有效的分辨率"},
      {"empty list, bad IDs", true, true, {}, "", "", "你未添加有效的分辨率"},
      {"two displays", true, true, one, "1552\n4268", "49414\n16456", several},
      {"two products", true, true, one, "1552", "49414\n160", several},
      {"no display", true, true, one, "", "", unreadable},
      {"not a number", true, true, one, "1552", "4a", unreadable},
      {"too big", true, true, one, "4294967296", "160", unreadable},
      {"readable IDs, no display listed", true, true, one, "1552", "49414",
       "未能读取显示器列表，未做任何改动，请检查显示器连接后重试"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    h.alerts.alerts.clear();
    h.shell.calls.clear();
    h.state.sipStat = c.sip;
    h.state.dreOpen = c.dre;
    h.state.scernList = c.list;
    h.state.DisplayVendorID = c.vendor;
    h.state.DisplayProductID = c.product;
    h.controller.osInfo.setStringValue("1920x1080\n");
    // The editing controls keep whatever state they had.
    h.controller.addScernBtn.setEnabled(false);
    h.controller.yy.setEnabled(false);
    run();
    EXPECT_EQ(h.alerts.alerts, (std::vector<Alert>{{"错误提示", c.body, "好的"}}));
    EXPECT_EQ(duringAlert, (Controls{false, true, true, false, false}));
    EXPECT_EQ(controls(), (Controls{false, true, true, false, true}));
    EXPECT_EQ(h.text("osInfo"), "1920x1080\n");
    EXPECT_TRUE(h.shell.calls.empty());
    EXPECT_EQ(h.controller.lastPress().privateVendorFolder, "");
  }
  EXPECT_TRUE(h.scripts.sources.empty());
}

TEST_F(FlowTest, NoEdidWritesAndInstallsNothing) {
  // A display listed without an EDID, and one whose EDID is not data.
  for (const char* entry : {"", "<key>IODisplayEDID</key><string>AP///////wA=</string>"}) {
    SCOPED_TRACE(entry);
    showDisplay(intelDisplayXml(1552, 49414, entry));
    ASSERT_NE(h.controller.chosenDisplay(), nullptr);
    h.alerts.alerts.clear();
    run();
    EXPECT_EQ(
        h.alerts.alerts,
        (std::vector<Alert>{{"错误提示", "未能读取显示器的EDID，请检查显示器连接后重试", "好的"}}));
    EXPECT_EQ(duringAlert, kAllDisabled);
    EXPECT_EQ(controls(), kAllEnabled);
    EXPECT_EQ(h.text("osInfo"), kHeader);
    EXPECT_EQ(h.controller.lastPress().privateVendorFolder, "");
    EXPECT_EQ(h.state.scernList.size(), 2u);
  }
  EXPECT_TRUE(h.scripts.sources.empty());
}

TEST_F(FlowTest, IncompleteWriteStopsBeforeInstalling) {
  {
    FileSizeLimit limit(64);
    run();
  }
  EXPECT_EQ(h.alerts.alerts,
            (std::vector<Alert>{{"错误提示", "写入配置文件失败，请重试", "好的"}}));
  EXPECT_EQ(duringAlert, kAllDisabled);
  EXPECT_EQ(controls(), kAllEnabled);
  const std::string log = h.text("osInfo");
  EXPECT_EQ(log, kLogUntilOutcome.substr(0, kLogUntilOutcome.rfind(" ✌️ \n准备安装")));
  EXPECT_TRUE(h.scripts.sources.empty());
  EXPECT_EQ(h.state.scernList.size(), 2u);
  // Nothing of the half-written file is left.
  EXPECT_FALSE(h.controller.lastPress().privateVendorFolder.empty());
  EXPECT_FALSE(fs::exists(runFolder()));
}
// Every real EDID, from the registry's listing to the installed file, read
// back by a property-list parser.
TEST_F(FlowTest, RealEdidsGiveOverridesThatParseBackToTheDisplay) {
  const std::vector<std::string> list{"1920x1080", "1280x800", "3840x2160"};
  const std::vector<std::string> entries{
      "AAAHgAAABDgAAAABACAAAA==", "AAAFAAAAAyAAAAABACAAAA==", "AAAPAAAACHAAAAABACAAAA=="};
  std::set<int> sizes;
  for (const auto& e : edidSamples()) {
    SCOPED_TRACE(e.file);
    sizes.insert(e.size);
    showDisplay(intelDisplayXml(e));
    h.state.scernList = list;
    run();
    ASSERT_TRUE(h.alerts.alerts.empty()) << h.alerts.alerts[0].messageText;

    const std::string text = readFile(installedPath(e.vendorHex, e.productHex));
    EXPECT_EQ(text, expectedOverride(std::to_string(e.productId), std::to_string(e.vendorId),
                                     e.base64Line, entries));
    const auto parsed = parseOverride(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->keys, (std::vector<std::string>{"DisplayProductID", "DisplayVendorID",
                                                      "IODisplayEDID", "scale-resolutions"}));
    EXPECT_EQ(parsed->productId, e.productId);
    EXPECT_EQ(parsed->vendorId, e.vendorId);
    EXPECT_EQ(parsed->edid, e.bytes);
    EXPECT_TRUE(parsed->allDataItems);
    EXPECT_EQ(
        parsed->scaleResolutions,
        (std::vector<std::string>{record(1920, 1080), record(1280, 800), record(3840, 2160)}));
  }
  EXPECT_EQ(sizes, (std::set<int>{128, 256, 384}));
}

}  // namespace
}  // namespace crispen::testkit
