#include "override/restore.h"

#include <optional>
#include <string>

#include "app/backup_store.h"
#include "app/view_controller.h"
#include "displays/discovery.h"
#include "override/install_sources.h"
#include "override/installation.h"
#include "override/override_file.h"
#include "override/safety_texts.h"
#include "texts/alert_texts.h"

namespace crispen::app {
namespace {

namespace safety = override::safety_texts;

// What the restore button would do now for `ids`.
struct RestoreView {
  std::optional<override::InstallRecord> last;
  override::RestorePlan plan;
};

RestoreView restoreView(const BackupStore& backups, const override::DisplayIds& ids) {
  const BackupStore::Manifest manifest = backups.load();
  RestoreView v;
  v.last = BackupStore::lastFor(manifest, ids.vendor, ids.product);
  std::optional<std::string> current;
  bool backupReadable = false;
  if (v.last) {
    if (const auto bytes = fileBytes(v.last->installedPath)) current = sha256Hex(*bytes);
    backupReadable = v.last->backupPath && fileBytes(*v.last->backupPath).has_value();
  }
  v.plan = override::planRestore(v.last, manifest.damaged, current, backupReadable);
  return v;
}

}  // namespace

std::optional<override::DisplayIds> ViewController::restoreTarget() const {
  return override::displayIds(state_.DisplayVendorID, state_.DisplayProductID);
}

void ViewController::updateRestoreButton() {
  const std::optional<override::DisplayIds> ids = restoreTarget();
  restoreBtn.setEnabled(ids && restoreView(backups_, *ids).plan.buttonEnabled);
}

void ViewController::restoreAct() {
  using namespace override;
  const std::optional<DisplayIds> ids = restoreTarget();
  if (!ids) return;
  const RestoreView v = restoreView(backups_, *ids);
  if (!v.plan.change) {
    messageBox(safety::kRestoreTitle, restoreReportBody(v.plan, v.last, backups_.manifestPath()),
               texts::kOkButton);
    updateRestoreButton();
    return;
  }
  const InstallRecord& record = *v.last;
  if (!alerts_.confirm(safety::kRestoreTitle, restoreConfirmationBody(v.plan, record),
                       safety::kRestoreContinueButton, safety::kRestoreCancelButton)) {
    return;
  }

  const bool remount = currentPlan().remountSystemVolume;
  const bool putBack = *v.plan.change == RestoreAction::putBackupBack;
  state_.scriptCode = privilegedSource(
      putBack ? restoreBackupCommand(*record.backupPath, record.installedPath, remount)
              : removeInstalledCommand(record.installedPath, remount));
  diagnose(state_.scriptCode);
  const bool ran = executeAppleScript(state_.scriptCode);

  // Judged on disk, as the install is: the backup's bytes are back, or no
  // file is left.
  const std::optional<std::string> now = fileBytes(record.installedPath);
  const bool done =
      ran && (putBack ? now && now == fileBytes(*record.backupPath) : !now.has_value());
  if (done) {
    (void)backups_.removeLast(record.vendorId, record.productId);
    appendLog(restoreDoneLog(*v.plan.change, record));
  } else {
    messageBox(safety::kRestoreFailedTitle, safety::kRestoreFailedBody, texts::kOkButton);
  }
  updateRestoreButton();
}

void ViewController::recoveryAct() {
  using namespace override;
  const InstallPlan plan = currentPlan();
  const displays::Display* d = chosenDisplay();
  const bool appleSilicon = d != nullptr && d->kind == displays::MacKind::appleSilicon;
  // The file of the last install when there is one, else where this
  // display's file would go.
  std::string installed = state_.filePath + safety::kRecoveryUnknownFile;
  std::optional<std::string> backup;
  if (const std::optional<DisplayIds> ids = restoreTarget()) {
    installed = installedFilePath(state_.filePath, ids->vendor, ids->product);
    if (const auto last = BackupStore::lastFor(backups_.load(), ids->vendor, ids->product)) {
      installed = last->installedPath;
      backup = last->backupPath;
    }
  }
  messageBox(safety::kRecoveryTitle, recoveryHelpText(plan, installed, backup, appleSilicon),
             texts::kOkButton);
}

}  // namespace crispen::app
