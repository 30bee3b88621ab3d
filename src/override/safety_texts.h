// Every text of the backup, restore and recovery help, byte for byte: the
// activity-log lines (in the log's " ✌️ \n...…" manner) and the alerts.
// Texts that name paths are whole sentences with the paths as placeholders,
// filled by the functions in override/restore.h. \n is a line feed, "✌️" is U+270C U+FE0F and
// "⚠️" is U+26A0 U+FE0F.
#pragma once

#include "texts/message.h"

namespace crispen::override::safety_texts {

// Activity log: backup.
inline constexpr texts::Message kBackupFailedBody{
    "备份原有配置文件失败，未做任何改动，请重试",
    "Could not back up the existing override file. Nothing was changed; please try again"};

// Activity log: the EDID.
// In place of "IODisplayEDID：成功  ✌️ \n" on a Mac that reads no EDID.
inline constexpr texts::Message kEdidNotNeeded{"IODisplayEDID：本机无需EDID  ✌️ \n",
                                               "IODisplayEDID: not needed on this Mac  ✌️ \n"};
inline constexpr texts::Message kFileMayBeIgnored{
    " ✌️ \n注意：macOS 12.4 "
    "以前的系统可能不会读取该配置文件，升级系统后再试...",
    " ✌️ \nNote: macOS before 12.4 may not read this override file; update macOS and try "
    "again..."};

// Alerts of the enable run.
inline constexpr texts::Message kInstallCancelledBody{
    "已取消管理员授权，未做任何改动",
    "Administrator authorization was cancelled. Nothing was changed"};
inline constexpr texts::Message kManifestUnwritableBody{
    "无法写入安装记录，未做任何改动，请检查磁盘空间后重试",
    "Could not write the install record. Nothing was changed; check the free disk space and try "
    "again"};
inline constexpr texts::Message kDisplayListUnreadableBody{
    "未能读取显示器列表，未做任何改动，请检查显示器连接后重试",
    "Could not read the list of displays. Nothing was changed; check the display's connection and "
    "try again"};
// Activity log: the install is done but its record could not be updated.
inline constexpr texts::Message kRecordNotConfirmedLog{
    " ✌️ "
    "\n注意：安装记录未能更新，下次启动时会按磁盘上的文件补记...",
    " ✌️ \nNote: the install record could not be updated; it will be brought up to date from "
    "the "
    "disk at the next start..."};
inline constexpr texts::Message kDamagedEdidBody{
    "从显示器读取的EDID已损坏，未写入任何文件，请检查显示器连接后重试",
    "The EDID read from the display is damaged. No file was written; check the display's "
    "connection and try again"};

// Restore: the confirmation dialog.
inline constexpr texts::Message kRestoreTitle{"恢复配置文件", "Restore Override File"};
inline constexpr texts::Message kRestoreContinueButton{"继续", "Continue"};
inline constexpr texts::Message kRestoreCancelButton{"取消", "Cancel"};
// The head of kRemoveConfirm, which crispenctl's tests look for.
inline constexpr texts::Message kRemoveHead{
    "安装前这里没有配置文件，将删除\n",
    "There was no override file here before the install, so this will delete\n"};

// Restore: what is reported instead of restoring.
inline constexpr texts::Message kNothingToRestoreBody{"没有可以恢复的安装记录",
                                                      "There is no install to restore"};

// The head of kRemovedDone, which crispenctl's tests look for.
inline constexpr texts::Message kRemovedDoneHead{" ✌️ \n已删除配置文件 ",
                                                 " ✌️ \nDeleted the override file "};
inline constexpr texts::Message kRestoreFailedTitle{"恢复失败", "Could Not Restore"};
inline constexpr texts::Message kRestoreFailedBody{"很遗憾，恢复失败了，请多试几次！",
                                                   "Sorry, restoring failed. Please try again!"};
inline constexpr texts::Message kRestoreCancelledBody{
    "已取消管理员授权，未做任何改动",
    "Administrator authorization was cancelled. Nothing was changed"};
inline constexpr texts::Message kRestoreNotRecordedBody{
    "恢复已完成，但安装记录未能更新，请检查磁盘空间后再操作",
    "The restore is done, but the install record could not be updated. Check the free disk space "
    "before you go on"};
inline constexpr texts::Message kRestoreNotRecordedLog{
    " ✌️ \n注意：恢复已完成，但安装记录未能更新，请检查磁盘空间...",
    " ✌️ \nNote: the restore is done, but the install record could not be updated; check the "
    "free disk space..."};

// What root refused to install or put back (the privileged script stopped
// before anything was written).
inline constexpr texts::Message kStagedNotOursBody{
    "要安装的文件在授权期间被替换或改动，为安全起见未做任何改动，请重试",
    "The file to install was replaced or changed while the prompt was up. To be safe, nothing was "
    "changed; try again"};
inline constexpr texts::Message kLinkedFolderBody{
    "配置文件所在的文件夹是一个符号链接，为安全起见未做任何改动，请检查后重试",
    "A folder on the way to the override file is a symbolic link. To be safe, nothing was changed; "
    "check it and try again"};
inline constexpr texts::Message kBackupChangedBody{
    "备份文件已不是安装时记录的文件，为安全起见未做任何改动，配置文件保持不变",
    "The backup is no longer the file recorded at the install. To be safe, nothing was changed; "
    "the override file stays as it is"};

// One writer at a time.
inline constexpr texts::Message kWaitingForOtherRun{
    "正在等待另一个 Crispen 完成安装或恢复...",
    "Waiting for another Crispen to finish installing or restoring..."};
inline constexpr texts::Message kLockBusyBody{
    "另一个 Crispen 正在安装或恢复，等待超时，未做任何改动，请稍后重试",
    "Another Crispen is installing or restoring and did not finish in time. Nothing was changed; "
    "try again later"};
inline constexpr texts::Message kRecordChangedBody{
    "安装记录已被另一个 Crispen 改动，未做任何改动，请重新查看后再试",
    "Another Crispen changed the install record. Nothing was changed; look again and retry"};

// Recovery help: what to do when the display stays black after a restart.
inline constexpr texts::Message kRecoveryTitle{"黑屏恢复方法", "If Your Display Stays Black"};
// Where the file goes when the display's IDs could not be read.
inline constexpr texts::Message kRecoveryUnknownFile{
    "/DisplayVendorID-（厂商ID）/DisplayProductID-（产品ID）",
    "/DisplayVendorID-(vendor ID)/DisplayProductID-(product ID)"};
// (Its button: texts::kOkButton.)
inline constexpr texts::Message kRecoveryIntro{
    "如果重启后显示器黑屏，可以这样恢复：\n\n",
    "If the display stays black after a restart, undo the change like this:\n\n"};
inline constexpr texts::Message kRecoveryStartAppleSilicon{
    " 1. 关机后长按电源键，看到“选项”后进入恢复模式(或选择磁盘时按住shift键进安全模式)\n\n",
    " 1. Shut down, then press and hold the power button until you see \"Options\" to start up in "
    "Recovery (or hold Shift when you choose the disk, for safe mode)\n\n"};
inline constexpr texts::Message kRecoveryStartIntel{
    " 1. 开机时按住command+R键进恢复模式(或按住shift键进安全模式)\n\n",
    " 1. Hold Command-R while your Mac starts up to enter Recovery (or hold Shift for safe "
    "mode)\n\n"};
inline constexpr texts::Message kRecoveryRestart{" 3. 重启电脑\n\n", " 3. Restart your Mac\n\n"};
inline constexpr texts::Message kRecoveryVolumesNote{
    " 在恢复模式中不需要 sudo，路径前要加上系统磁盘的位置，例如 /Volumes/Macintosh HD",
    " In Recovery, leave out sudo and put the system disk's location in front of the paths, for "
    "example /Volumes/Macintosh HD"};

// Restore: the confirmation ({path} the installed file, {backup} its backup),
// what is reported instead, and the outcome.
inline constexpr texts::Message kChangedSince{
    "配置文件\n{path}\n在安装之后已被修改过，继续将覆盖这些修改。\n\n",
    "The override file\n{path}\nhas been changed since the install; continuing overwrites those "
    "changes.\n\n"};
inline constexpr texts::Message kGoneOffer{
    "配置文件\n{path}\n已不存在（可能被系统更新或他人删除）。\n\n",
    "The override file\n{path}\nno longer exists (a macOS update or someone else may have removed "
    "it).\n\n"};
inline constexpr texts::Message kPutBackConfirm{
    "将用安装前备份的文件\n{backup}\n替换\n{path}\n重启计算机后生效，是否继续？",
    "The file backed up before the install,\n{backup}\nwill replace\n{path}\nIt takes effect after "
    "you restart your Mac. Continue?"};
inline constexpr texts::Message kRemoveConfirm{
    "安装前这里没有配置文件，将删除\n{path}\n重启计算机后生效，是否继续？",
    "There was no override file here before the install, so this will delete\n{path}\nIt takes "
    "effect after you restart your Mac. Continue?"};
inline constexpr texts::Message kManifestDamaged{
    "安装记录文件\n{path}\n已损坏，无法恢复。该文件会保持原样，请手动检查",
    "The install record\n{path}\nis damaged, so nothing can be restored. It is left as it is; "
    "please check it yourself"};
inline constexpr texts::Message kAlreadyGone{
    "配置文件\n{path}\n已不存在，无需恢复",
    "The override file\n{path}\nno longer exists; there is nothing to restore"};
inline constexpr texts::Message kRecordRejected{
    "安装记录中的路径\n{path}"
    "\n不是本程序安装或备份的位置，为安全起见未做任何改动，请手动检查安装记录文件",
    "The path in the install record\n{path}\nis not a place Crispen installs or backs up to. To be "
    "safe, nothing was changed; please check the install record yourself"};
inline constexpr texts::Message kBackupMissing{
    "找不到安装前备份的文件\n{backup}\n无法恢复，配置文件\n{path}\n保持不变",
    "Cannot find the file backed up before the install,\n{backup}\nso nothing can be restored. The "
    "override file\n{path}\nstays as it is"};
inline constexpr texts::Message kPutBackDone{
    " ✌️ \n已将备份文件 {backup} 恢复到 {path}，重启计算机后生效！...",
    " ✌️ \nPut the backup {backup} back at {path}. Restart your Mac for it to take effect!..."};
inline constexpr texts::Message kRemovedDone{
    " ✌️ \n已删除配置文件 {path}，重启计算机后生效！...",
    " ✌️ \nDeleted the override file {path}. Restart your Mac for it to take effect!..."};
// Activity log: the backup and the EDID's checksums ({block} counts from 1).
inline constexpr texts::Message kBackedUp{
    " ✌️ \n已将原有配置文件 {file} 备份到 {folder}...",
    " ✌️ \nBacked up the existing override file {file} to {folder}..."};
inline constexpr texts::Message kChecksumBaseBlock{
    "IODisplayEDID：基本块校验和不正确，请留意  ⚠️ \n",
    "IODisplayEDID: the base block has a wrong checksum; take note  ⚠️ \n"};
inline constexpr texts::Message kChecksumExtensionBlock{
    "IODisplayEDID：第{block}个扩展块校验和不正确，请留意  ⚠️ \n",
    "IODisplayEDID: extension block {block} has a wrong checksum; take note  ⚠️ \n"};
// What was found where the program writes.
inline constexpr texts::Message kLinkAtTarget{
    "配置文件的位置\n{path}\n是一个符号链接，为安全起见未做任何改动，请检查后重试",
    "The override file's location\n{path}\nis a symbolic link. To be safe, nothing was changed; "
    "please check it and try again"};
inline constexpr texts::Message kBackupsLink{
    "备份文件夹\n{path}\n是一个符号链接，为安全起见未做任何改动，请检查后重试",
    "The Backups folder\n{path}\nis a symbolic link. To be safe, nothing was changed; please check "
    "it and try again"};
inline constexpr texts::Message kLockUnusable{
    "无法锁定安装记录：\n{path}\n不是普通文件，为安全起见未做任何改动，请检查后重试",
    "The install record cannot be locked:\n{path}\nis not a regular file. To be safe, nothing was "
    "changed; check it and try again"};
inline constexpr texts::Message kDamagedSetAside{
    " ✌️ \n安装记录文件已损坏，已原样保存为 "
    "{path}，并开始新的记录（旧记录中的备份仍在备份文件夹中，可按其中的路径手动恢复）...",
    " ✌️ \nThe install record was damaged; it was kept as it is in {path}, and a new record "
    "was "
    "started (the backups of the old records are still in the Backups folder; restore them by hand "
    "from the paths it names)..."};
// Recovery help: its second step, with the command to type.
inline constexpr texts::Message kRecoveryPutBackStep{
    " 2. 打开终端，输入 {command} 回车，输入管理员密码(密码不可见)后回车，放回原来的文件\n\n",
    " 2. Open Terminal, enter {command} and press Return, enter your administrator password (it is "
    "not shown) and press Return to put the original file back\n\n"};
inline constexpr texts::Message kRecoveryRemoveStep{
    " 2. 打开终端，输入 {command} 回车，输入管理员密码(密码不可见)后回车，删除配置文件\n\n",
    " 2. Open Terminal, enter {command} and press Return, enter your administrator password (it is "
    "not shown) and press Return to delete the override file\n\n"};
inline constexpr texts::Message kRecoveryPutBackStepAfterRemount{
    " 2. 打开终端，先输入 sudo mount -uw / 回车，再输入 {command} "
    "回车，输入管理员密码(密码不可见)后回车，放回原来的文件\n\n",
    " 2. Open Terminal, enter sudo mount -uw / and press Return, then enter {command} and press "
    "Return, enter your administrator password (it is not shown) and press Return to put the "
    "original file back\n\n"};
inline constexpr texts::Message kRecoveryRemoveStepAfterRemount{
    " 2. 打开终端，先输入 sudo mount -uw / 回车，再输入 {command} "
    "回车，输入管理员密码(密码不可见)后回车，删除配置文件\n\n",
    " 2. Open Terminal, enter sudo mount -uw / and press Return, then enter {command} and press "
    "Return, enter your administrator password (it is not shown) and press Return to delete the "
    "override file\n\n"};

}  // namespace crispen::override::safety_texts
