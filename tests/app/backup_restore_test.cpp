// Undoing what the program changes: the backup of a replaced file, the
// install record, the restore button, the refusal of a damaged EDID and a
// cancelled prompt that changes nothing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <QAbstractButton>
#include <filesystem>

#include "exec/disk.h"
#include "override/backup_store.h"
#include "override/manifest.h"
#include "override/restore.h"
#include "override/sha256.h"
#include "support/doubles.h"

namespace crispen::testkit {
namespace {

namespace fs = std::filesystem;

const Alert kInstallCancelled{"开启失败", "已取消管理员授权，未做任何改动", "好的"};

class Safety : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TZ", "CST-8", 1);
    ::tzset();
  }
  void SetUp() override {
    AppState& s = h.state;
    showEdid(edidSample("APP-c106-128.bin").bytes);
    s.sipStat = true;
    s.dreOpen = true;
    s.scernList = {"1920x1080"};
    h.clock.at = 1709773502;  // 2024-03-07 09:05:02 in UTC+8
    // The administrator steps as the privileged scripts would do them.
    h.scripts.handler = [this](const std::string& source) {
      if (!allow) return false;
      if (source.find("mktemp -d '/tmp/crispen-root.") != std::string::npos) {
        runFolders.push_back(privateVendorFolderIn(source));
        fs::copy(runFolders.back(), fs::path(h.state.filePath) / "DisplayVendorID-610",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      } else if (source.find("rmdir ") != std::string::npos) {
        fs::remove(installed());
      } else if (const auto last = override::lastFor(store().load(), 1552, 49414);
                 last && last->backupPath) {
        fs::copy_file(*last->backupPath, installed(), fs::copy_options::overwrite_existing);
      }
      return true;
    };
  }
  // The private folders of the runs that installed (the others remove
  // their own).
  void TearDown() override {
    for (const std::string& f : runFolders) removeRunFolder(f);
  }

  // The picker lists the display with that EDID; the file goes into the
  // scratch folder.
  void showEdid(const std::string& edid) {
    h.showDisplays(intelDisplayXml(edidSample("APP-c106-128.bin"), edid));
    h.state.filePath = overrides.path();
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

  override::BackupStore store() { return override::BackupStore(disk, h.backupRoot()); }

  bool allow = true;
  std::vector<std::string> runFolders;
  exec::PosixDisk disk;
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
  EXPECT_EQ(readFile(installed()), h.controller.lastPress().fileText);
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
  EXPECT_EQ(r.installedSha256, override::sha256Hex(h.controller.lastPress().fileText));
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

// What stands at the target but cannot be copied is not replaced, and a
// link there is not written through.
TEST_F(Safety, WhatCannotBeBackedUpOrIsALinkStopsTheInstall) {
  const struct {
    const char* what;
    bool link;
    std::string body;
  } cases[] = {
      {"a folder", false, "备份原有配置文件失败，未做任何改动，请重试"},
      {"a link", true,
       "配置文件的位置\n" + installed() + "\n是一个符号链接，为安全起见未做任何改动，请检查后重试"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(overrides.path() + "/DisplayVendorID-610");
    fs::create_directories(overrides.path() + "/DisplayVendorID-610");
    if (c.link) {
      fs::create_symlink(overrides.path() + "/nowhere", installed());
    } else {
      fs::create_directories(installed());
    }
    h.alerts.alerts.clear();
    press();
    ASSERT_EQ(h.alerts.alerts.size(), 1u);
    EXPECT_EQ(h.alerts.alerts[0].text, "错误提示");
    EXPECT_EQ(h.alerts.alerts[0].messageText, c.body);
    EXPECT_TRUE(h.scripts.sources.empty());
    EXPECT_EQ(fs::is_symlink(installed()), c.link);
    EXPECT_TRUE(fs::exists(fs::symlink_status(installed())));
    EXPECT_TRUE(store().load().records.empty());
    EXPECT_FALSE(fs::exists(h.backupRoot() + "/2024-03-07_09-05-02"));
  }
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

  // An install keeps it aside byte for byte, says where, and starts a new
  // record to undo it by.
  press();
  EXPECT_EQ(h.alerts.alerts.size(), 1u);
  EXPECT_EQ(readFile(h.backupRoot() + "/manifest-damaged-2024-03-07_09-05-02.json"), "{ not json");
  EXPECT_NE(h.text("osInfo").find("manifest-damaged-2024-03-07_09-05-02.json"), std::string::npos);
  EXPECT_EQ(store().load().records.size(), 1u);
}

TEST_F(Safety, ACancelledPromptChangesNothingEvenWithTheSameFileInstalled) {
  press();
  const std::string installedText = readFile(installed());
  allow = false;
  h.scripts.refusalErrors = kCancelledErrors;
  press();
  EXPECT_EQ(h.alerts.alerts, std::vector<Alert>{kInstallCancelled});
  EXPECT_EQ(h.state.scernList, std::vector<std::string>{"1920x1080"});
  EXPECT_EQ(readFile(installed()), installedText);
  EXPECT_EQ(store().load().records.size(), 1u);
}

TEST_F(Safety, DamagedEdidsAreRefusedBeforeAnythingIsWritten) {
  const std::string edid = edidSample("APP-c106-128.bin").bytes;
  for (const std::string& bytes : {edid.substr(0, 1), edid + std::string(1, '\0'),
                                   std::string(128, '\xaa'), "\x11" + edid.substr(1)}) {
    h.alerts.alerts.clear();
    showEdid(bytes);
    press();
    SCOPED_TRACE(bytes.size());
    EXPECT_EQ(h.alerts.alerts,
              (std::vector<Alert>{
                  {"错误提示", "从显示器读取的EDID已损坏，未写入任何文件，请检查显示器连接后重试",
                   "好的"}}));
    EXPECT_EQ(h.controller.lastPress().privateVendorFolder, "");
    EXPECT_TRUE(h.scripts.sources.empty());
  }
}

TEST_F(Safety, AWrongChecksumIsLoggedAndTheFileStillWritten) {
  std::string edid = edidSample("APP-c106-128.bin").bytes;
  edid.back() = static_cast<char>(edid.back() ^ 1);
  showEdid(edid);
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
  exec::PosixDisk disk;
  const override::BackupStore store(disk, dir.path() + "/Backups");
  EXPECT_FALSE(store.load().damaged);
  const override::InstallRecord a{"2024-03-07T09:05:02",
                                  1552,
                                  49414,
                                  "Color LCD",
                                  "/Library/x/DisplayProductID-c106",
                                  "ab12",
                                  std::nullopt,
                                  std::nullopt,
                                  false};
  override::InstallRecord b = a;
  b.productId = 7;
  b.backupPath = "/Users/me/Backups/2024/x";
  ASSERT_EQ(store.append(a), 0);
  ASSERT_EQ(store.append(b), 0);
  const auto m = store.load();
  ASSERT_EQ(m.records.size(), 2u);
  EXPECT_EQ(m.records[0].displayName, "Color LCD");
  EXPECT_EQ(m.records[1].backupPath, b.backupPath);
  EXPECT_FALSE(m.records[0].backupPath);
  EXPECT_EQ(override::lastFor(m, 1552, 7)->backupPath, b.backupPath);
  EXPECT_FALSE(override::lastFor(m, 1, 1));
  ASSERT_EQ(store.removeLast(1552, 49414), 0);
  EXPECT_EQ(store.load().records.size(), 1u);

  fs::create_directories(dir.path() + "/Backups/s");
  EXPECT_EQ(store.freshStamp("s"), "s-2");
  EXPECT_EQ(store.freshStamp("t"), "t");
  // A record with a field of the wrong type makes the manifest damaged.
  writeFile(store.manifestPath(), R"({"version":1,"installs":[{"vendorId":"x"}]})");
  EXPECT_TRUE(store.load().damaged);
  EXPECT_NE(store.append(a), 0);
  EXPECT_EQ(readFile(store.manifestPath()), R"({"version":1,"installs":[{"vendorId":"x"}]})");
}

}  // namespace
}  // namespace crispen::testkit
