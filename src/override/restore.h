// Undoing an install: the record the program keeps of its last install, the
// decision of what the restore button does with it, and the texts of backup,
// restore and recovery from a black screen. Pure values only: reading and
// writing the record, hashing and copying happen in the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "override/install_plan.h"
#include "override/manifest.h"

namespace crispen::override {

enum class RestoreAction {
  nothingToRestore,     // no record: the button is disabled
  putBackupBack,        // copy the backup over the installed file
  removeInstalledFile,  // there was no file before: remove ours
  alreadyGone,          // nothing stands at installedPath any more (a backup is offered back)
  changedSince,         // the file is not the one installed: tell, and ask
  manifestDamaged,      // the record cannot be read: report it, never overwrite it
  backupMissing,        // the backup cannot be read: change nothing
  recordRejected,       // a path of the record is not where we install or back up
};

struct RestorePlan {
  RestoreAction action = RestoreAction::nothingToRestore;
  // What the restore changes once the user confirms: putBackupBack or
  // removeInstalledFile, for those two actions and for changedSince; none
  // when the action only reports.
  std::optional<RestoreAction> change;
  bool buttonEnabled = false;
};

// The decision for the last install record. `manifestDamaged` wins over
// everything; a missing file at installedPath (`currentSha256` none) means
// there is nothing left to undo unless a readable backup can be put back;
// an unreadable backup stops a restore that
// needs it, even when the file changed since. Hashes are compared without
// regard to ASCII case.
RestorePlan planRestore(const std::optional<InstallRecord>& last, bool manifestDamaged,
                        std::optional<std::string> currentSha256, bool backupReadable);

// The confirmation dialog's body for a plan with a change: it names the
// installed file and, when putting back, the backup, and says what will
// happen (led by a warning when the file changed since). Empty for a plan
// without a change.
std::string restoreConfirmationBody(const RestorePlan& plan, const InstallRecord& record);

// The alert body for a plan that only reports (nothing to restore, already
// gone, manifest damaged — naming `manifestPath` —, backup missing). Empty
// for a plan with a change.
std::string restoreReportBody(const RestorePlan& plan, const std::optional<InstallRecord>& record,
                              std::string_view manifestPath);

// The activity-log line after a successful `change` (putBackupBack or
// removeInstalledFile); empty for any other action.
std::string restoreDoneLog(RestoreAction change, const InstallRecord& record);

// Activity-log line: the file that stood at the target was copied to `folder`.
std::string backedUpLog(std::string_view file, std::string_view folder);

// Activity-log line: the EDID block `block` (0 the base block, 1 and up the
// extension blocks) has a wrong checksum.
std::string edidChecksumLog(std::size_t block);

// The body of the help alert for a display that stays black after the
// restart (title kRecoveryTitle, button texts::kOkButton): how to start in
// Recovery or safe mode on this kind of Mac, then the one command that puts
// `backupPath` back over `installedPath`, or removes `installedPath` when
// there is no backup, with the paths quoted for the shell, preceded by the
// remount where `plan` needs it.
std::string recoveryHelpText(const InstallPlan& plan, std::string_view installedPath,
                             std::optional<std::string> backupPath, bool appleSilicon);

}  // namespace crispen::override
