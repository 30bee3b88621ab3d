// Undoing what the program changes: the backup of a replaced file, the
// install record, the restore button, the refusal of a damaged EDID and a
// cancelled prompt reported as a failure.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <QAbstractButton>
#include <filesystem>

#include "app/backup_store.h"
#include "override/restore.h"
#include "support/doubles.h"

namespace crispen::testkit {
namespace {

namespace fs = std::filesystem;

const Alert kInstallFailed{"开启失败", "很遗憾，开启失败了，请多试几次！", "好的"};

class Safety : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TZ", "CST-8", 1);
    ::tzset();
  }
  void SetUp() override {
    h.shell.fallback = &posix;
    AppState& s = h.state;
    s.sipStat = true;
    s.dreOpen = true;
    s.filePath = overrides.path();
    s.DisplayVendorID = "1552";
    s.DisplayProductID = "49414";
    s.IODisplayEDID = edidSample("APP-c106-128.bin").hex;
    s.scernList = {"1920x1080"};
    h.clock.at = 1709773502;  // 2024-03-07 09:05:02 in UTC+8
    // The administrator steps as the privileged scripts would do them.
    h.scripts.handler = [this](const std::string& source) {
      if (!allow) return false;
      if (source.find("cp -rf ") != std::string::npos) {
        fs::copy(h.state.mkDirPath, fs::path(h.state.filePath) / "DisplayVendorID-610",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      } else if (source.find("rm -f ") != std::string::npos) {
        fs::remove(installed());
      } else if (const auto last = app::BackupStore::lastFor(store().load(), 1552, 49414);
                 last && last->backupPath) {
        fs::copy_file(*last->backupPath, installed(), fs::copy_options::overwrite_existing);
      }
      return true;
    };
  }
  void TearDown() override {
    if (!h.state.mkDirPath.empty()) removeRunFolder(h.state.mkDirPath);
  }

  std::string installed() const {
    return overrides.path() + "/DisplayVendorID-610/DisplayProductID-c106";
  }
  void plantEarlierFile(const std::string& bytes) {
    fs::create_directories(overrides.path() + "/DisplayVendorID-610");
    writeFile(installed(), bytes);
  }
  void press() {
    h.state.scernList = {"1920x1080"};
    h.controller.openHidpiAct();
  }
  bool restoreEnabled() { return h.enabled("restoreBtn"); }

  app::BackupStore store() const { return app::BackupStore(h.backupRoot()); }

  bool allow = true;
  PosixShell posix;
  ScratchFolder overrides;
  Harness h;
};

TEST_F(Safety, AReplacedFileIsBackedUpRecordedAndPutBackByRestore) {
  const std::string earlier = "a hand-tuned override\n";
  plantEarlierFile(earlier);
  h.controller.updateRestoreButton();
  EXPECT_FALSE(restoreEnabled());

  press();
  ASSERT_TRUE(h.alerts.alerts.empty()) << h.alerts.alerts[0].messageText;
  const std::string backup = h.backupRoot() + "/2024-03-07_09-05-02" + installed();
  EXPECT_EQ(readFile(backup), earlier);
  EXPECT_EQ(readFile(installed()), h.state.tmpFileContent);
  EXPECT_NE(h.text("osInfo").find(" ✌️ \n已将原有配置文件 " + installed() + " 备份到 " +
                                  h.backupRoot() + "/2024-03-07_09-05-02..."),
            std::string::npos)
      << h.text("osInfo");

  const auto manifest = store().load();
  ASSERT_FALSE(manifest.damaged);
  ASSERT_EQ(manifest.records.size(), 1u);
  const override::InstallRecord& r = manifest.records[0];
  EXPECT_EQ(r.when, "2024-03-07T09:05:02");
  EXPECT_EQ(r.vendorId, 1552u);
  EXPECT_EQ(r.productId, 49414u);
  EXPECT_EQ(r.installedPath, installed());
  EXPECT_EQ(r.installedSha256, app::sha256Hex(h.state.tmpFileContent));
  EXPECT_EQ(r.backupPath, backup);
  EXPECT_TRUE(restoreEnabled());

  // Restore: confirmed, the script copies the backup back, checked on disk.
  h.scripts.handler = [this, backup](const std::string& source) {
    EXPECT_NE(source.find("with administrator privileges"), std::string::npos);
    fs::copy_file(backup, installed(), fs::copy_options::overwrite_existing);
    return true;
  };
  h.find<QAbstractButton>("restoreBtn")->click();
  ASSERT_EQ(h.alerts.confirms.size(), 1u);
  EXPECT_NE(h.alerts.confirms[0].messageText.find(installed()), std::string::npos);
  EXPECT_EQ(h.alerts.confirms[0].btnText, "继续|取消");
  EXPECT_TRUE(h.alerts.alerts.empty());
  EXPECT_EQ(readFile(installed()), earlier);
  EXPECT_TRUE(store().load().records.empty());
  EXPECT_FALSE(restoreEnabled());
}

// What stands at the target but cannot be copied is not replaced.
TEST_F(Safety, AnEarlierFileThatCannotBeBackedUpStopsTheInstall) {
  fs::create_directories(overrides.path() + "/DisplayVendorID-610");
  fs::create_symlink(overrides.path() + "/nowhere", installed());
  press();
  ASSERT_EQ(h.alerts.alerts.size(), 1u);
  EXPECT_EQ(h.alerts.alerts[0].messageText, "备份原有配置文件失败，未做任何改动，请重试");
  EXPECT_TRUE(h.scripts.sources.empty());
  EXPECT_TRUE(fs::is_symlink(installed()));
  EXPECT_TRUE(store().load().records.empty());
}

TEST_F(Safety, WithNoEarlierFileRestoreRemovesTheInstalledOne) {
  press();
  ASSERT_TRUE(fs::exists(installed()));
  EXPECT_EQ(h.text("osInfo").find("备份到"), std::string::npos);
  ASSERT_EQ(store().load().records.size(), 1u);
  EXPECT_FALSE(store().load().records[0].backupPath);

  h.controller.restoreAct();
  EXPECT_FALSE(fs::exists(installed()));
  EXPECT_TRUE(store().load().records.empty());
}

TEST_F(Safety, AFileChangedSinceIsNamedAndCancellingTouchesNothing) {
  press();
  writeFile(installed(), "edited by hand afterwards\n");
  h.alerts.confirmAnswer = false;
  h.scripts.sources.clear();
  h.controller.restoreAct();
  ASSERT_EQ(h.alerts.confirms.size(), 1u);
  EXPECT_NE(h.alerts.confirms[0].messageText.find("已被修改过"), std::string::npos);
  EXPECT_TRUE(h.scripts.sources.empty());
  EXPECT_EQ(readFile(installed()), "edited by hand afterwards\n");
  EXPECT_EQ(store().load().records.size(), 1u);
}

TEST_F(Safety, ADamagedManifestIsReportedAndNeverOverwritten) {
  fs::create_directories(h.backupRoot());
  writeFile(store().manifestPath(), "{ not json");
  h.controller.updateRestoreButton();
  EXPECT_TRUE(restoreEnabled());  // so that the report can be read
  h.controller.restoreAct();
  ASSERT_EQ(h.alerts.alerts.size(), 1u);
  EXPECT_NE(h.alerts.alerts[0].messageText.find(store().manifestPath()), std::string::npos);

  // Nor does an install go on without a record to undo it by.
  press();
  EXPECT_EQ(h.alerts.alerts.size(), 2u);
  EXPECT_TRUE(h.scripts.sources.empty());
  EXPECT_EQ(readFile(store().manifestPath()), "{ not json");
}

TEST_F(Safety, ACancelledPromptIsAFailureEvenWithTheSameFileInstalled) {
  press();
  const std::string installedText = readFile(installed());
  allow = false;
  press();
  EXPECT_EQ(h.alerts.alerts, std::vector<Alert>{kInstallFailed});
  EXPECT_EQ(h.state.scernList, std::vector<std::string>{"1920x1080"});
  EXPECT_EQ(readFile(installed()), installedText);
  EXPECT_EQ(store().load().records.size(), 1u);
}

TEST_F(Safety, DamagedEdidsAreRefusedBeforeAnythingIsWritten) {
  const std::string edid = edidSample("APP-c106-128.bin").hex;
  for (const std::string& hex :
       {edid.substr(0, 2), edid + "00", std::string(256, 'a'), "11" + edid.substr(2)}) {
    h.alerts.alerts.clear();
    h.state.mkDirPath.clear();
    h.state.IODisplayEDID = hex;
    press();
    SCOPED_TRACE(hex.size());
    EXPECT_EQ(h.alerts.alerts,
              (std::vector<Alert>{
                  {"错误提示", "从显示器读取的EDID已损坏，未写入任何文件，请检查显示器连接后重试",
                   "好的"}}));
    EXPECT_EQ(h.state.mkDirPath, "");
    EXPECT_TRUE(h.scripts.sources.empty());
  }
}

TEST_F(Safety, AWrongChecksumIsLoggedAndTheFileStillWritten) {
  std::string edid = edidSample("APP-c106-128.bin").hex;
  edid.replace(edid.size() - 2, 2, edid.substr(edid.size() - 2) == "00" ? "01" : "00");
  h.state.IODisplayEDID = edid;
  press();
  EXPECT_TRUE(h.alerts.alerts.empty());
  EXPECT_NE(h.text("osInfo").find(
                "IODisplayEDID：成功  ✌️ \nIODisplayEDID：基本块校验和不正确"),
            std::string::npos)
      << h.text("osInfo");
  EXPECT_TRUE(fs::exists(installed()));
}

TEST_F(Safety, RecoveryHelpNamesThisMachinesFiles) {
  plantEarlierFile("old\n");
  press();
  h.controller.recoveryAct();
  ASSERT_EQ(h.alerts.alerts.size(), 1u);
  EXPECT_EQ(h.alerts.alerts[0].text, "黑屏恢复方法");
  EXPECT_NE(h.alerts.alerts[0].messageText.find(installed()), std::string::npos);
  EXPECT_NE(h.alerts.alerts[0].messageText.find(h.backupRoot()), std::string::npos);
}

TEST(BackupStoreFile, RoundTripAndFreshStamps) {
  ScratchFolder dir;
  const app::BackupStore store(dir.path() + "/Backups");
  EXPECT_FALSE(store.load().damaged);
  const override::InstallRecord a{
      "2024-03-07T09:05:02", 1552, 49414, "Color LCD", "/Library/x/DisplayProductID-c106", "ab12",
      std::nullopt};
  override::InstallRecord b = a;
  b.productId = 7;
  b.backupPath = "/Users/me/Backups/2024/x";
  ASSERT_TRUE(store.append(a));
  ASSERT_TRUE(store.append(b));
  const auto m = store.load();
  ASSERT_EQ(m.records.size(), 2u);
  EXPECT_EQ(m.records[0].displayName, "Color LCD");
  EXPECT_EQ(m.records[1].backupPath, b.backupPath);
  EXPECT_FALSE(m.records[0].backupPath);
  EXPECT_EQ(app::BackupStore::lastFor(m, 1552, 7)->backupPath, b.backupPath);
  EXPECT_FALSE(app::BackupStore::lastFor(m, 1, 1));
  ASSERT_TRUE(store.removeLast(1552, 49414));
  EXPECT_EQ(store.load().records.size(), 1u);

  fs::create_directories(dir.path() + "/Backups/s");
  EXPECT_EQ(store.freshStamp("s"), "s-2");
  EXPECT_EQ(store.freshStamp("t"), "t");
  // A record with a field of the wrong type makes the manifest damaged.
  writeFile(store.manifestPath(), R"({"version":1,"installs":[{"vendorId":"x"}]})");
  EXPECT_TRUE(store.load().damaged);
  EXPECT_FALSE(store.append(a));
}

}  // namespace
}  // namespace crispen::testkit
