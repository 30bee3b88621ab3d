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
    t += say(texts::kChangedSince, {{"path", record.installedPath}});
  } else if (plan.action == RestoreAction::alreadyGone) {
    t += say(texts::kGoneOffer, {{"path", record.installedPath}});
  }
  if (*plan.change == RestoreAction::putBackupBack && record.backupPath) {
    t += say(texts::kPutBackConfirm,
             {{"backup", *record.backupPath}, {"path", record.installedPath}});
  } else {
    t += say(texts::kRemoveConfirm, {{"path", record.installedPath}});
  }
  return t;
}

std::string restoreReportBody(const RestorePlan& plan, const std::optional<InstallRecord>& record,
                              std::string_view manifestPath) {
  if (plan.change) return {};
  const std::string installed = record ? record->installedPath : std::string();
  switch (plan.action) {
    case RestoreAction::manifestDamaged:
      return say(texts::kManifestDamaged, {{"path", manifestPath}});
    case RestoreAction::alreadyGone:
      return say(texts::kAlreadyGone, {{"path", installed}});
    case RestoreAction::recordRejected:
      return say(texts::kRecordRejected, {{"path", installed}});
    case RestoreAction::backupMissing:
      return say(texts::kBackupMissing,
                 {{"backup", record && record->backupPath ? *record->backupPath : std::string()},
                  {"path", installed}});
    default:
      return say(texts::kNothingToRestoreBody);
  }
}

std::string restoreDoneLog(RestoreAction change, const InstallRecord& record) {
  if (change == RestoreAction::putBackupBack && record.backupPath) {
    return say(texts::kPutBackDone,
               {{"backup", *record.backupPath}, {"path", record.installedPath}});
  }
  if (change == RestoreAction::removeInstalledFile) {
    return say(texts::kRemovedDone, {{"path", record.installedPath}});
  }
  return {};
}

std::string backedUpLog(std::string_view file, std::string_view folder) {
  return say(texts::kBackedUp, {{"file", file}, {"folder", folder}});
}

std::string edidChecksumLog(std::size_t block) {
  if (block == 0) return say(texts::kChecksumBaseBlock);
  return say(texts::kChecksumExtensionBlock, {{"block", std::to_string(block)}});
}

std::string recoveryHelpText(const InstallPlan& plan, std::string_view installedPath,
                             std::optional<std::string> backupPath, bool appleSilicon) {
  std::string t = say(texts::kRecoveryIntro);
  t += appleSilicon ? say(texts::kRecoveryStartAppleSilicon) : say(texts::kRecoveryStartIntel);
  if (backupPath) {
    const std::string command =
        "sudo cp " + exec::shellQuoted(*backupPath) + " " + exec::shellQuoted(installedPath);
    t += say(plan.remountSystemVolume ? texts::kRecoveryPutBackStepAfterRemount
                                      : texts::kRecoveryPutBackStep,
             {{"command", command}});
  } else {
    const std::string command = "sudo rm " + exec::shellQuoted(installedPath);
    t += say(plan.remountSystemVolume ? texts::kRecoveryRemoveStepAfterRemount
                                      : texts::kRecoveryRemoveStep,
             {{"command", command}});
  }
  t += say(texts::kRecoveryRestart);
  t += say(texts::kRecoveryVolumesNote);
  return t;
}

}  // namespace crispen::override
