#include "override/restore.h"

#include "exec/text.h"
#include "override/safety_texts.h"
#include "override/sha256.h"
#include "texts/say.h"

namespace crispen::override {

namespace {

namespace texts = safety_texts;

RestorePlan reporting(RestoreAction action) { return {action, std::nullopt, true}; }

}  // namespace

RestorePlan planRestore(const std::optional<InstallRecord>& last, bool manifestDamaged,
                        std::optional<std::string> currentSha256, bool backupReadable) {
  if (manifestDamaged) return reporting(RestoreAction::manifestDamaged);
  if (!last) return {RestoreAction::nothingToRestore, std::nullopt, false};
  if (!currentSha256) {
    if (last->backupPath && backupReadable) {
      return {RestoreAction::alreadyGone, RestoreAction::putBackupBack, true};
    }
    return reporting(RestoreAction::alreadyGone);
  }
  if (last->backupPath && !backupReadable) return reporting(RestoreAction::backupMissing);
  const RestoreAction change =
      last->backupPath ? RestoreAction::putBackupBack : RestoreAction::removeInstalledFile;
  if (!sameSha256(*currentSha256, last->installedSha256)) {
    return {RestoreAction::changedSince, change, true};
  }
  return {change, change, true};
}

std::string restoreConfirmationBody(const RestorePlan& plan, const InstallRecord& record) {
  if (!plan.change) return {};
  std::string t;
  if (plan.action == RestoreAction::changedSince) {
    t += std::string(say(texts::kChangedSinceHead)) + record.installedPath +
         say(texts::kChangedSinceTail);
  } else if (plan.action == RestoreAction::alreadyGone) {
    t += std::string(say(texts::kAlreadyGoneHead)) + record.installedPath +
         say(texts::kGoneOfferTail);
  }
  if (*plan.change == RestoreAction::putBackupBack && record.backupPath) {
    t += say(texts::kPutBackHead) + *record.backupPath + say(texts::kPutBackMiddle) +
         record.installedPath;
  } else {
    t += say(texts::kRemoveHead) + record.installedPath;
  }
  t += say(texts::kConfirmTail);
  return t;
}

std::string restoreReportBody(const RestorePlan& plan, const std::optional<InstallRecord>& record,
                              std::string_view manifestPath) {
  if (plan.change) return {};
  const std::string installed = record ? record->installedPath : std::string();
  switch (plan.action) {
    case RestoreAction::manifestDamaged:
      return say(texts::kManifestDamagedHead) + std::string(manifestPath) +
             say(texts::kManifestDamagedTail);
    case RestoreAction::alreadyGone:
      return say(texts::kAlreadyGoneHead) + installed + say(texts::kAlreadyGoneTail);
    case RestoreAction::recordRejected:
      return say(texts::kRecordRejectedHead) + installed + say(texts::kRecordRejectedTail);
    case RestoreAction::backupMissing:
      return say(texts::kBackupMissingHead) +
             (record && record->backupPath ? *record->backupPath : "") +
             say(texts::kBackupMissingMiddle) + installed + say(texts::kBackupMissingTail);
    default:
      return say(texts::kNothingToRestoreBody);
  }
}

std::string restoreDoneLog(RestoreAction change, const InstallRecord& record) {
  if (change == RestoreAction::putBackupBack && record.backupPath) {
    return say(texts::kPutBackDoneHead) + *record.backupPath + say(texts::kPutBackDoneMiddle) +
           record.installedPath + say(texts::kRestoreDoneTail);
  }
  if (change == RestoreAction::removeInstalledFile) {
    return say(texts::kRemovedDoneHead) + record.installedPath + say(texts::kRestoreDoneTail);
  }
  return {};
}

std::string backedUpLog(std::string_view file, std::string_view folder) {
  return say(texts::kBackedUpHead) + std::string(file) + say(texts::kBackedUpMiddle) +
         std::string(folder) + texts::kLogTail;
}

std::string edidChecksumLog(std::size_t block) {
  const std::string name = block == 0 ? std::string(say(texts::kBaseBlock))
                                      : say(texts::kExtensionBlockHead) + std::to_string(block) +
                                            say(texts::kExtensionBlockTail);
  return say(texts::kChecksumHead) + name + say(texts::kChecksumTail);
}

std::string recoveryHelpText(const InstallPlan& plan, std::string_view installedPath,
                             std::optional<std::string> backupPath, bool appleSilicon) {
  std::string t = say(texts::kRecoveryIntro);
  t += appleSilicon ? say(texts::kRecoveryStartAppleSilicon) : say(texts::kRecoveryStartIntel);
  t += say(texts::kRecoveryTerminal);
  t += plan.remountSystemVolume ? say(texts::kRecoveryCommandHeadAfterRemount)
                                : say(texts::kRecoveryCommandHead);
  if (backupPath) {
    t += "sudo cp " + exec::shellQuoted(*backupPath) + " " + exec::shellQuoted(installedPath);
    t += say(texts::kRecoveryCommandTail);
    t += say(texts::kRecoveryPutBack);
  } else {
    t += "sudo rm " + exec::shellQuoted(installedPath);
    t += say(texts::kRecoveryCommandTail);
    t += say(texts::kRecoveryRemove);
  }
  t += say(texts::kRecoveryRestart);
  t += say(texts::kRecoveryVolumesNote);
  return t;
}

}  // namespace crispen::override
