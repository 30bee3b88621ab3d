// Every text of the backup, restore and recovery help, byte for byte: the
// activity-log pieces (in the log's " ✌️ \n...…" manner) and the alerts.
// Texts that name paths are composed from these by the functions in
// override/restore.h. \n is a line feed, "✌️" is U+270C U+FE0F and "⚠️" is
// U+26A0 U+FE0F.
#pragma once

namespace crispen::override::safety_texts {

// Activity log: backup.
inline constexpr const char* kBackedUpHead = " ✌️ \n已将原有配置文件 ";
inline constexpr const char* kBackedUpMiddle = " 备份到 ";
inline constexpr const char* kLogTail = "...";
inline constexpr const char* kBackupFailedBody = "备份原有配置文件失败，未做任何改动，请重试";

// Activity log: the EDID.
// In place of "IODisplayEDID：成功  ✌️ \n" on a Mac that reads no EDID.
inline constexpr const char* kEdidNotNeeded = "IODisplayEDID：本机无需EDID  ✌️ \n";
inline constexpr const char* kChecksumHead = "IODisplayEDID：";
inline constexpr const char* kBaseBlock = "基本块";
inline constexpr const char* kExtensionBlockHead = "第";
inline constexpr const char* kExtensionBlockTail = "个扩展块";
inline constexpr const char* kChecksumTail = "校验和不正确，请留意  ⚠️ \n";
inline constexpr const char* kFileMayBeIgnored =
    " ✌️ \n注意：macOS 12.4 "
    "以前的系统可能不会读取该配置文件，升级系统后再试...";

// Alerts of the enable run.
inline constexpr const char* kInstallCancelledBody = "已取消管理员授权，未做任何改动";
inline constexpr const char* kManifestUnwritableBody =
    "无法写入安装记录，未做任何改动，请检查磁盘空间后重试";
inline constexpr const char* kLinkAtTargetHead = "配置文件的位置\n";
inline constexpr const char* kLinkAtTargetTail =
    "\n是一个符号链接，为安全起见未做任何改动，请检查后重试";
inline constexpr const char* kDisplayListUnreadableBody =
    "未能读取显示器列表，未做任何改动，请检查显示器连接后重试";
// Activity log: the install is done but its record could not be updated.
inline constexpr const char* kRecordNotConfirmedLog =
    " ✌️ "
    "\n注意：安装记录未能更新，下次启动时会按磁盘上的文件补记...";
inline constexpr const char* kDamagedEdidBody =
    "从显示器读取的EDID已损坏，未写入任何文件，请检查显示器连接后重试";

// Restore: the confirmation dialog.
inline constexpr const char* kRestoreTitle = "恢复配置文件";
inline constexpr const char* kRestoreContinueButton = "继续";
inline constexpr const char* kRestoreCancelButton = "取消";
inline constexpr const char* kChangedSinceHead = "配置文件\n";
inline constexpr const char* kChangedSinceTail = "\n在安装之后已被修改过，继续将覆盖这些修改。\n\n";
inline constexpr const char* kPutBackHead = "将用安装前备份的文件\n";
inline constexpr const char* kPutBackMiddle = "\n替换\n";
inline constexpr const char* kRemoveHead = "安装前这里没有配置文件，将删除\n";
inline constexpr const char* kConfirmTail = "\n重启计算机后生效，是否继续？";

// Restore: what is reported instead of restoring.
inline constexpr const char* kNothingToRestoreBody = "没有可以恢复的安装记录";
inline constexpr const char* kAlreadyGoneHead = "配置文件\n";
inline constexpr const char* kAlreadyGoneTail = "\n已不存在，无需恢复";
// The file is gone but the one it replaced was backed up: offered back.
inline constexpr const char* kGoneOfferTail = "\n已不存在（可能被系统更新或他人删除）。\n\n";
inline constexpr const char* kRecordRejectedHead = "安装记录中的路径\n";
inline constexpr const char* kRecordRejectedTail =
    "\n不是本程序安装或备份的位置，为安全起见未做任何改动，请手动检查安装记录文件";
inline constexpr const char* kManifestDamagedHead = "安装记录文件\n";
inline constexpr const char* kManifestDamagedTail =
    "\n已损坏，无法恢复。该文件会保持原样，请手动检查";
inline constexpr const char* kBackupMissingHead = "找不到安装前备份的文件\n";
inline constexpr const char* kBackupMissingMiddle = "\n无法恢复，配置文件\n";
inline constexpr const char* kBackupMissingTail = "\n保持不变";

// Restore: the outcome.
inline constexpr const char* kPutBackDoneHead = " ✌️ \n已将备份文件 ";
inline constexpr const char* kPutBackDoneMiddle = " 恢复到 ";
inline constexpr const char* kRemovedDoneHead = " ✌️ \n已删除配置文件 ";
inline constexpr const char* kRestoreDoneTail = "，重启计算机后生效！...";
inline constexpr const char* kRestoreFailedTitle = "恢复失败";
inline constexpr const char* kRestoreFailedBody = "很遗憾，恢复失败了，请多试几次！";
inline constexpr const char* kRestoreCancelledBody = "已取消管理员授权，未做任何改动";
inline constexpr const char* kRestoreNotRecordedBody =
    "恢复已完成，但安装记录未能更新，请检查磁盘空间后再操作";
inline constexpr const char* kRestoreNotRecordedLog =
    " ✌️ \n注意：恢复已完成，但安装记录未能更新，请检查磁盘空间...";

// What root refused to install or put back (the privileged script stopped
// before anything was written).
inline constexpr const char* kStagedNotOursBody =
    "要安装的文件在授权期间被替换或改动，为安全起见未做任何改动，请重试";
inline constexpr const char* kLinkedFolderBody =
    "配置文件所在的文件夹是一个符号链接，为安全起见未做任何改动，请检查后重试";
inline constexpr const char* kBackupChangedBody =
    "备份文件已不是安装时记录的文件，为安全起见未做任何改动，配置文件保持不变";

// One writer at a time.
inline constexpr const char* kWaitingForOtherRun = "正在等待另一个 Crispen 完成安装或恢复...";
inline constexpr const char* kLockBusyBody =
    "另一个 Crispen 正在安装或恢复，等待超时，未做任何改动，请稍后重试";
inline constexpr const char* kLockUnusableHead = "无法锁定安装记录：\n";
inline constexpr const char* kLockUnusableTail =
    "\n不是普通文件，为安全起见未做任何改动，请检查后重试";
inline constexpr const char* kBackupsLinkHead = "备份文件夹\n";
inline constexpr const char* kBackupsLinkTail = kLinkAtTargetTail;
inline constexpr const char* kRecordChangedBody =
    "安装记录已被另一个 Crispen 改动，未做任何改动，请重新查看后再试";
// Activity log: a damaged manifest was kept aside and a new one started.
inline constexpr const char* kDamagedSetAsideHead =
    " ✌️ \n安装记录文件已损坏，已原样保存为 ";
inline constexpr const char* kDamagedSetAsideTail =
    "，并开始新的记录（旧记录中的备份仍在备份文件夹中，可按其中的路径手动恢复）...";

// Recovery help: what to do when the display stays black after a restart.
inline constexpr const char* kRecoveryTitle = "黑屏恢复方法";
// Where the file goes when the display's IDs could not be read.
inline constexpr const char* kRecoveryUnknownFile =
    "/DisplayVendorID-（厂商ID）/DisplayProductID-（产品ID）";
// (Its button: texts::kOkButton.)
inline constexpr const char* kRecoveryIntro = "如果重启后显示器黑屏，可以这样恢复：\n\n";
inline constexpr const char* kRecoveryStartAppleSilicon =
    " 1. 关机后长按电源键，看到“选项”后进入恢复模式(或选择磁盘时按住shift键进安全模式)\n\n";
inline constexpr const char* kRecoveryStartIntel =
    " 1. 开机时按住command+R键进恢复模式(或按住shift键进安全模式)\n\n";
inline constexpr const char* kRecoveryTerminal = " 2. 打开终端";
inline constexpr const char* kRecoveryCommandHead = "，输入 ";
inline constexpr const char* kRecoveryCommandHeadAfterRemount =
    "，先输入 sudo mount -uw / 回车，再输入 ";
inline constexpr const char* kRecoveryCommandTail = " 回车，输入管理员密码(密码不可见)后回车，";
inline constexpr const char* kRecoveryPutBack = "放回原来的文件\n\n";
inline constexpr const char* kRecoveryRemove = "删除配置文件\n\n";
inline constexpr const char* kRecoveryRestart = " 3. 重启电脑\n\n";
inline constexpr const char* kRecoveryVolumesNote =
    " 在恢复模式中不需要 sudo，路径前要加上系统磁盘的位置，例如 /Volumes/Macintosh HD";

}  // namespace crispen::override::safety_texts
