#include "override/restore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "override/safety_texts.h"

namespace crispen::override {
namespace {

const std::string kInstalled =
    "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-1c54/DisplayProductID-2800";
const std::string kBackup =
    "/Users/me/Library/Application Support/Crispen/backups/2025-01-02T03-04-05/"
    "DisplayProductID-2800";
const std::string kSha = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
const std::string kOtherSha = "60303ae22b998861bce3b28f33eec1be758a213c86c93c076dbe9f558c11c752";

InstallRecord record(std::optional<std::string> backup) {
  InstallRecord r;
  r.when = "2025-01-02T03:04:05+08:00";
  r.vendorId = 7252;
  r.productId = 10240;
  r.displayName = "M28U";
  r.installedPath = kInstalled;
  r.installedSha256 = kSha;
  r.backupPath = std::move(backup);
  return r;
}

TEST(PlanRestore, DecidesFromTheRecordTheFileNowAndTheBackup) {
  using A = RestoreAction;
  struct Case {
    std::string label;
    std::optional<InstallRecord> last;
    bool damaged;
    std::optional<std::string> current;
    bool backupReadable;
    A action;
    std::optional<A> change;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {"backup exists", record(kBackup), false, kSha, true, A::putBackupBack, A::putBackupBack,
       true},
      {"hash in capitals", record(kBackup), false,
       "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08", true, A::putBackupBack,
       A::putBackupBack, true},
      {"no file before", record(std::nullopt), false, kSha, false, A::removeInstalledFile,
       A::removeInstalledFile, true},
      {"changed since, backup", record(kBackup), false, kOtherSha, true, A::changedSince,
       A::putBackupBack, true},
      {"changed since, no backup", record(std::nullopt), false, kOtherSha, false, A::changedSince,
       A::removeInstalledFile, true},
      {"empty hash is a change", record(std::nullopt), false, "", false, A::changedSince,
       A::removeInstalledFile, true},
      {"no record", std::nullopt, false, std::nullopt, false, A::nothingToRestore, std::nullopt,
       false},
      {"manifest damaged", std::nullopt, true, std::nullopt, false, A::manifestDamaged,
       std::nullopt, true},
      {"damaged wins over a record", record(kBackup), true, kSha, true, A::manifestDamaged,
       std::nullopt, true},
      // The original is offered back when the file was removed by others.
      {"installed file gone", record(kBackup), false, std::nullopt, true, A::alreadyGone,
       A::putBackupBack, true},
      {"gone, backup unreadable", record(kBackup), false, std::nullopt, false, A::alreadyGone,
       std::nullopt, true},
      {"gone, no backup either", record(std::nullopt), false, std::nullopt, false, A::alreadyGone,
       std::nullopt, true},
      {"backup missing", record(kBackup), false, kSha, false, A::backupMissing, std::nullopt, true},
      {"backup missing, changed since", record(kBackup), false, kOtherSha, false, A::backupMissing,
       std::nullopt, true},
  };
  for (const Case& c : cases) {
    const RestorePlan plan = planRestore(c.last, c.damaged, c.current, c.backupReadable);
    EXPECT_EQ(plan.action, c.action) << c.label;
    EXPECT_EQ(plan.change, c.change) << c.label;
    EXPECT_EQ(plan.buttonEnabled, c.enabled) << c.label;
  }
}

TEST(RestoreTexts, ConfirmationNamesTheFilesAndWhatHappens) {
  const InstallRecord withBackup = record(kBackup);
  const InstallRecord without = record(std::nullopt);
  EXPECT_EQ(restoreConfirmationBody(planRestore(withBackup, false, kSha, true), withBackup),
            "将用安装前备份的文件\n" + kBackup + "\n替换\n" + kInstalled +
                "\n重启计算机后生效，是否继续？");
  EXPECT_EQ(restoreConfirmationBody(planRestore(without, false, kSha, false), without),
            "安装前这里没有配置文件，将删除\n" + kInstalled + "\n重启计算机后生效，是否继续？");
  EXPECT_EQ(restoreConfirmationBody(planRestore(withBackup, false, kOtherSha, true), withBackup),
            "配置文件\n" + kInstalled + "\n在安装之后已被修改过，继续将覆盖这些修改。\n\n" +
                "将用安装前备份的文件\n" + kBackup + "\n替换\n" + kInstalled +
                "\n重启计算机后生效，是否继续？");
  EXPECT_EQ(restoreConfirmationBody(planRestore(withBackup, false, std::nullopt, true), withBackup),
            "配置文件\n" + kInstalled + "\n已不存在（可能被系统更新或他人删除）。\n\n" +
                "将用安装前备份的文件\n" + kBackup + "\n替换\n" + kInstalled +
                "\n重启计算机后生效，是否继续？");
  EXPECT_EQ(
      restoreConfirmationBody(planRestore(withBackup, false, std::nullopt, false), withBackup), "");
}

TEST(RestoreTexts, ReportsNameWhatStopsTheRestore) {
  const InstallRecord withBackup = record(kBackup);
  const std::string manifest = "/Users/me/Library/Application Support/Crispen/installs.json";
  const auto report = [&](const RestorePlan& plan, const std::optional<InstallRecord>& r) {
    return restoreReportBody(plan, r, manifest);
  };
  EXPECT_EQ(report(planRestore(std::nullopt, true, std::nullopt, false), std::nullopt),
            "安装记录文件\n" + manifest + "\n已损坏，无法恢复。该文件会保持原样，请手动检查");
  EXPECT_EQ(report(planRestore(withBackup, false, std::nullopt, false), withBackup),
            "配置文件\n" + kInstalled + "\n已不存在，无需恢复");
  EXPECT_EQ(
      report(planRestore(withBackup, false, kSha, false), withBackup),
      "找不到安装前备份的文件\n" + kBackup + "\n无法恢复，配置文件\n" + kInstalled + "\n保持不变");
  EXPECT_EQ(report(planRestore(std::nullopt, false, std::nullopt, false), std::nullopt),
            "没有可以恢复的安装记录");
  EXPECT_EQ(report(planRestore(withBackup, false, kSha, true), withBackup), "");
}

TEST(RestoreTexts, LogLinesOfRestoreAndBackup) {
  EXPECT_EQ(restoreDoneLog(RestoreAction::putBackupBack, record(kBackup)),
            " ✌️ \n已将备份文件 " + kBackup + " 恢复到 " + kInstalled +
                "，重启计算机后生效！...");
  EXPECT_EQ(restoreDoneLog(RestoreAction::removeInstalledFile, record(std::nullopt)),
            " ✌️ \n已删除配置文件 " + kInstalled + "，重启计算机后生效！...");
  EXPECT_EQ(restoreDoneLog(RestoreAction::alreadyGone, record(kBackup)), "");

  EXPECT_EQ(backedUpLog(kInstalled, "/Users/me/backups"),
            " ✌️ \n已将原有配置文件 " + kInstalled + " 备份到 /Users/me/backups...");
  EXPECT_EQ(edidChecksumLog(0),
            "IODisplayEDID：基本块校验和不正确，请留意  ⚠️ \n");
  EXPECT_EQ(edidChecksumLog(2),
            "IODisplayEDID：第2个扩展块校验和不正确，请留意  ⚠️ \n");
}

TEST(RecoveryHelp, FillsInThisMachinesStartKeysAndCommand) {
  const std::string appleSiliconWithBackup =
      "如果重启后显示器黑屏，可以这样恢复：\n\n"
      " 1. 关机后长按电源键，看到“选项”后进入恢复模式(或选择磁盘时按住shift键进安全模式)\n\n"
      " 2. 打开终端，输入 sudo cp '" +
      kBackup + "' '" + kInstalled +
      "' 回车，输入管理员密码(密码不可见)后回车，放回原来的文件\n\n"
      " 3. 重启电脑\n\n"
      " 在恢复模式中不需要 sudo，路径前要加上系统磁盘的位置，例如 /Volumes/Macintosh HD";
  EXPECT_EQ(recoveryHelpText(planFor("14.6.1", true), kInstalled, kBackup, true),
            appleSiliconWithBackup);

  const std::string sys =
      "/System/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-610/"
      "DisplayProductID-a0";
  const std::string catalina =
      recoveryHelpText(planFor("10.15.7", false), sys, std::nullopt, false);
  EXPECT_NE(catalina.find(" 1. 开机时按住command+R键进恢复模式(或按住shift键进安全模式)\n\n"),
            std::string::npos);
  EXPECT_NE(catalina.find("，先输入 sudo mount -uw / 回车，再输入 sudo rm '" + sys +
                          "' 回车，输入管理员密码(密码不可见)后回车，删除配置文件\n\n"),
            std::string::npos)
      << catalina;
  const std::string quoted =
      recoveryHelpText(planFor("14.6.1", false), "/L/it's", std::nullopt, false);
  EXPECT_NE(quoted.find("，输入 sudo rm '/L/it'\\''s' 回车"), std::string::npos) << quoted;
}

}  // namespace
}  // namespace crispen::override
