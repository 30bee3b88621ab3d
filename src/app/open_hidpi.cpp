#include <cstdint>
#include <optional>
#include <vector>

#include "app/backup_store.h"
#include "app/view_controller.h"
#include "displays/discovery.h"
#include "displays/edid.h"
#include "exec/text.h"
#include "override/hidpi_flow.h"
#include "override/install_plan.h"
#include "override/install_sources.h"
#include "override/installation.h"
#include "override/override_file.h"
#include "override/override_texts.h"
#include "override/restore.h"
#include "override/safety_texts.h"
#include "override/scale_resolution.h"
#include "texts/alert_texts.h"

namespace crispen::app {
namespace {

// The five controls a press of the HiDPI button must not see used while it
// runs: disabled for the guard's lifetime, enabled again however the press
// ends.
class ControlsDisabled {
 public:
  explicit ControlsDisabled(ViewController& c) : c_(c) { set(false); }
  ~ControlsDisabled() { set(true); }
  ControlsDisabled(const ControlsDisabled&) = delete;
  ControlsDisabled& operator=(const ControlsDisabled&) = delete;

 private:
  void set(bool enabled) {
    c_.addScernBtn.setEnabled(enabled);
    c_.delScernBtn.setEnabled(enabled);
    c_.xx.setEnabled(enabled);
    c_.yy.setEnabled(enabled);
    c_.openHidpiBtn.setEnabled(enabled);
  }
  ViewController& c_;
};

}  // namespace

override::InstallPlan ViewController::currentPlan() const {
  const displays::Display* d = chosenDisplay();
  return override::planFor(state_.osVersion,
                           d != nullptr && d->kind == displays::MacKind::appleSilicon);
}

void ViewController::openHidpiAct() {
  using namespace override;
  AppState& s = state_;

  openHidpiBtn.setEnabled(false);
  const auto refuse = [this](const std::string& body) {
    messageBox(texts::kErrorTitle, body, texts::kOkButton);
    openHidpiBtn.setEnabled(true);
  };
  // The plan says which preconditions this system has: from 11 on SIP may
  // stay enabled, and Apple Silicon ignores DisplayResolutionEnabled.
  const InstallPlan plan = currentPlan();
  if (plan.sipMustBeDisabled && !s.sipStat) return refuse(kSipOnBody);
  if (plan.displayResolutionRequired && !s.dreOpen) return refuse(kDrOffBody);
  if (s.scernList.empty()) return refuse(kNoResolutionBody);
  // Folder and file names are made from the IDs; without one readable
  // display there is nothing to name, so stop before anything changes.
  const std::optional<DisplayIds> ids = displayIds(s.DisplayVendorID, s.DisplayProductID);
  if (!ids) return refuse(*displayIdProblem(s.DisplayVendorID, s.DisplayProductID));

  const ControlsDisabled busy(*this);

  osInfo.setStringValue("");
  appendLog(kWelcome);
  appendLog(kTimeLabel);
  appendLog(logTime(clock_.now()) + "\n");

  std::string edid;
  if (plan.fileVariant == FileVariant::intel) {
    edid = syncShell(edidCommand(s.IODisplayEDID)).output;
    if (exec::trimmed(edid).empty()) {
      // An empty <data> would override the display's EDID with nothing.
      messageBox(texts::kErrorTitle, kNoEdidBody, texts::kOkButton);
      return;
    }
    // The file replaces the EDID the system sees: a truncated or foreign one
    // is refused; a wrong checksum is only reported, since the system reads
    // that same EDID from the display anyway.
    const std::optional<displays::Bytes> bytes = displays::hexToBytes(s.IODisplayEDID);
    const displays::EdidCheck check = bytes ? displays::checkEdid(*bytes) : displays::EdidCheck{};
    if (check.damaged) {
      messageBox(texts::kErrorTitle, safety_texts::kDamagedEdidBody, texts::kOkButton);
      return;
    }
    appendLog(kEdidDone);
    for (const int block : check.badChecksumBlocks) {
      appendLog(edidChecksumLog(static_cast<std::size_t>(block)));
    }
  } else {
    // The Apple Silicon file names the native size instead of the EDID.
    const displays::Display* d = chosenDisplay();
    if (d == nullptr || !d->native) {
      messageBox(texts::kErrorTitle, kNoNativeSizeBody, texts::kOkButton);
      return;
    }
    appendLog(safety_texts::kEdidNotNeeded);
    if (plan.fileMayBeIgnored) appendLog(safety_texts::kFileMayBeIgnored);
  }
  appendLog(idLine(kVendorLabel, ids->vendorText));
  appendLog(idLine(kProductLabel, ids->productText));
  appendLog(kResolutionLabel);
  // The list goes into the log in one append: the field lays out all of its
  // text on every write, so one write per resolution would make a long list
  // cost the square of its length. The text is the same.
  std::string listed;
  for (const std::string& resolution : s.scernList) listed += resolution + kResolutionSeparator;
  appendLog(listed);
  appendLog(kCreatingTmp);
  if (writeOverrideFile(*ids, plan, edid)) installOverride(*ids, plan);
}

bool ViewController::writeOverrideFile(const override::DisplayIds& ids,
                                       const override::InstallPlan& plan, const std::string& edid) {
  using namespace override;
  AppState& s = state_;

  // A fresh folder only this user can enter, so nobody can plant or swap
  // what is then copied as administrator; it is empty by construction, so no
  // earlier run's leftovers need removing. It stays after the run.
  const std::optional<std::string> folder = makePrivateFolder();
  bool ready = false;
  if (folder) {
    s.mkDirPath = vendorFolderPath(*folder, ids.vendor);
    s.mkFilePath = productFilePath(s.mkDirPath, ids.product);
    ready = makeVendorFolder(s.mkDirPath);
  } else {
    s.mkDirPath.clear();
    s.mkFilePath.clear();
  }

  appendLog(kWritingFile);

  std::vector<std::string> elements;
  elements.reserve(s.scernList.size());
  for (const std::string& resolution : s.scernList) {
    elements.push_back(scaleResolutionData(resolution));
  }
  if (plan.fileVariant == FileVariant::intel) {
    s.tmpFileContent = fileText(ids.productText, ids.vendorText, edid, elements);
  } else {
    const displays::Size native = *chosenDisplay()->native;
    s.tmpFileContent = appleSiliconFileText(ids.productText, ids.vendorText, native.width,
                                            native.height, elements);
  }

  if (!ready || !writeFileAtomically(s.mkFilePath, s.tmpFileContent)) {
    messageBox(texts::kErrorTitle, kWriteFailedBody, texts::kOkButton);
    return false;
  }
  return true;
}

void ViewController::installOverride(const override::DisplayIds& ids,
                                     const override::InstallPlan& plan) {
  using namespace override;
  AppState& s = state_;
  appendLog(kInstalling);

  if (plan.source == InstallSource::ownedCopy) {
    s.scriptCode = privilegedSource(ownedCopyCommand(s.filePath, s.mkDirPath, ids.product));
    diagnose(s.scriptCode);
  } else if (isFolder(s.filePath)) {
    s.scriptCode = copySource(s.mkDirPath, s.filePath);
    diagnose(s.scriptCode);
    if (plan.remountSystemVolume) s.scriptCode = copySource1015(s.mkDirPath, s.filePath);
  } else {
    // Without the folder, `cp -rf` would make the vendor folder the
    // overrides folder itself.
    s.scriptCode = privilegedSource(
        sudoCopyCreatingFolderCommand(s.mkDirPath, s.filePath, plan.remountSystemVolume));
    diagnose(s.scriptCode);
  }
  std::optional<std::string> backup;
  if (!backUpBeforeInstall(ids, plan, &backup)) return;

  // Both must hold: a cancelled prompt is a failure even when an identical
  // file is already there, and a file left by an earlier run must not pass
  // for this run's copy, so the installed file has to hold exactly what this
  // run wrote.
  const std::string installed = installedFilePath(s.filePath, ids.vendor, ids.product);
  const bool ran = executeAppleScript(s.scriptCode);
  if (ran && fileHolds(installed, s.tmpFileContent)) {
    const displays::Display* d = chosenDisplay();
    (void)backups_.append({isoTime(clock_.now()), ids.vendor, ids.product,
                           d != nullptr ? d->name : std::string(), installed,
                           sha256Hex(s.tmpFileContent), backup});
    appendLog(kInstalled);
    s.scernList.clear();
    showModes();
  } else {
    messageBox(kInstallFailedTitle, kInstallFailedBody, texts::kOkButton);
  }
  updateRestoreButton();
}

bool ViewController::backUpBeforeInstall(const override::DisplayIds& ids,
                                         const override::InstallPlan& plan,
                                         std::optional<std::string>* backup) {
  using namespace override;
  const BackupStore::Manifest manifest = backups_.load();
  if (manifest.damaged) {
    // Without a readable record this install could not be undone.
    messageBox(texts::kErrorTitle,
               restoreReportBody({RestoreAction::manifestDamaged, std::nullopt, true}, std::nullopt,
                                 backups_.manifestPath()),
               texts::kOkButton);
    return false;
  }
  // Our folder first, then the others the window server reads on this
  // system: a file of theirs for the same display may be the one in effect.
  std::vector<std::string> folders{state_.filePath};
  for (const std::string& f : plan.consultedFolders) {
    if (f != plan.overridesFolder && f != state_.filePath) folders.push_back(f);
  }
  const std::string stamp = backups_.freshStamp(stampTime(clock_.now()));
  for (const std::string& folder : folders) {
    const std::string path = installedFilePath(folder, ids.vendor, ids.product);
    // Something that stands there but cannot be read is not skipped: it
    // would be replaced without a way back.
    if (!pathExists(path)) continue;
    const std::optional<std::string> copy = backups_.backUp(path, stamp);
    if (!copy) {
      messageBox(texts::kErrorTitle, safety_texts::kBackupFailedBody, texts::kOkButton);
      return false;
    }
    appendLog(backedUpLog(path, backups_.root() + "/" + stamp));
    if (folder == state_.filePath) *backup = copy;
  }
  return true;
}

std::string ViewController::scaleResolutionData(const std::string& resolution) {
  using namespace override;
  const std::string core = entryCore(syncShell(entryCommand(resolution)).output);
  diagnose(core);
  return element(core);
}

}  // namespace crispen::app
