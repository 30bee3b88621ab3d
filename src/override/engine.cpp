#include "override/engine.h"

#include <errno.h>

#include "displays/edid.h"
#include "override/hidpi_flow.h"
#include "override/override_file.h"
#include "override/override_texts.h"
#include "override/privileged_sources.h"
#include "override/safety_texts.h"
#include "override/scale_resolution.h"
#include "override/sha256.h"
#include "resolutions/mode_checks.h"
#include "texts/alert_texts.h"
#include "texts/say.h"

namespace crispen::override {
namespace {

namespace safety = safety_texts;

Outcome ended(OutcomeKind kind, Step step, std::string body, int error = 0) {
  Outcome o;
  o.kind = kind;
  o.step = step;
  o.body = std::move(body);
  o.error = error;
  return o;
}

bool appleSiliconFile(const InstallRequest& r) {
  return r.plan.fileVariant == FileVariant::appleSilicon;
}

// The display-step refusal, none when the display can be written.
std::optional<Outcome> displayProblem(const InstallRequest& r) {
  const displays::Display& d = *r.display;
  if (appleSiliconFile(r)) {
    if (!d.native) return ended(OutcomeKind::refused, Step::display, say(kNoNativeSizeBody));
    return std::nullopt;
  }
  // An empty <data> would override the display's EDID with nothing; a
  // truncated or foreign one is refused; a wrong checksum is only
  // reported, since the system reads that same EDID from the display.
  if (d.edid.empty()) return ended(OutcomeKind::refused, Step::display, say(kNoEdidBody));
  if (displays::checkEdid(d.edid).damaged) {
    return ended(OutcomeKind::refused, Step::display, say(safety::kDamagedEdidBody));
  }
  return std::nullopt;
}

std::string composeFile(const InstallRequest& r, std::vector<std::string>* cores) {
  const displays::Display& d = *r.display;
  std::vector<std::string> elements;
  elements.reserve(r.modes.size());
  for (const std::string& mode : r.modes) {
    const displays::Size size = *resolutions::parseMode(mode);
    std::string core = entryCore(size.width, size.height);
    elements.push_back(element(core));
    if (cores != nullptr) cores->push_back(std::move(core));
  }
  const std::string vendor = std::to_string(d.vendorId);
  const std::string product = std::to_string(d.productId);
  if (appleSiliconFile(r)) {
    return appleSiliconFileText(product, vendor, d.native->width, d.native->height, elements);
  }
  return fileText(product, vendor, base64Line(d.edid), elements);
}

}  // namespace

const char* installAlertTitle(const Outcome& o) {
  const bool ownHeadline =
      o.kind == OutcomeKind::cancelled ||
      (o.kind == OutcomeKind::failed && (o.step == Step::copy || o.step == Step::check));
  return ownHeadline ? kInstallFailedTitle : texts::kErrorTitle;
}

std::optional<Outcome> Installer::refusal(const InstallRequest& r) const {
  const auto refused = [](const char* body) {
    return ended(OutcomeKind::refused, Step::preconditions, body);
  };
  // The plan says which preconditions this system has: from 11 on SIP may
  // stay enabled, and Apple Silicon ignores DisplayResolutionEnabled.
  if (r.plan.sipMustBeDisabled && !r.sipDisabled) return refused(say(kSipOnBody));
  if (r.plan.displayResolutionRequired && !r.displayResolutionEnabled)
    return refused(say(kDrOffBody));
  if (!r.exactFile) {
    if (r.modes.empty()) return refused(say(kNoResolutionBody));
    for (const std::string& mode : r.modes) {
      if (!resolutions::parseMode(mode)) return refused(say(kNoResolutionBody));
    }
  }
  if (!r.display) return ended(OutcomeKind::refused, Step::preconditions, r.noDisplayBody);
  // Override names hold 16-bit IDs; anything larger was not read from a
  // display.
  if (r.display->vendorId > 0xFFFF || r.display->productId > 0xFFFF) {
    return refused(say(kUnreadableDisplayBody));
  }
  return std::nullopt;
}

std::optional<std::string> Installer::fileFor(const InstallRequest& r) {
  if (r.exactFile) return r.exactFile;
  if (!r.display || displayProblem(r)) return std::nullopt;
  for (const std::string& mode : r.modes) {
    if (!resolutions::parseMode(mode)) return std::nullopt;
  }
  return composeFile(r, nullptr);
}

Outcome Installer::install(const InstallRequest& r) {
  if (std::optional<Outcome> no = refusal(r)) return *no;
  exec::Disk& disk = backups_.disk();
  const displays::Display& d = *r.display;
  const std::time_t now = clock_.now();

  observer_.begin();
  observer_.log(say(kWelcome));
  observer_.log(say(kTimeLabel));
  observer_.log(logTime(now) + "\n");

  // A recorded file was checked when it was first made.
  if (std::optional<Outcome> no = r.exactFile ? std::nullopt : displayProblem(r)) return *no;
  if (r.exactFile) {
    // Nothing to say about the EDID: the file is the recorded one.
  } else if (appleSiliconFile(r)) {
    observer_.log(say(safety::kEdidNotNeeded));
    if (r.plan.fileMayBeIgnored) observer_.log(say(safety::kFileMayBeIgnored));
  } else {
    observer_.log(say(kEdidDone));
    for (const int block : displays::checkEdid(d.edid).badChecksumBlocks) {
      observer_.log(edidChecksumLog(static_cast<std::size_t>(block)));
    }
  }
  observer_.log(idLine(say(kVendorLabel), std::to_string(d.vendorId)));
  observer_.log(idLine(say(kProductLabel), std::to_string(d.productId)));
  observer_.log(say(kResolutionLabel));
  // The list goes into the log in one text: a front end that lays out the
  // whole log on every append would otherwise pay the square of its length.
  std::string listed;
  for (const std::string& mode : r.modes) listed += mode + kResolutionSeparator;
  observer_.log(listed);
  observer_.log(say(kCreatingTmp));

  const std::string folder = r.plan.overridesFolder;
  Outcome out;
  out.installedPath = installedFilePath(folder, d.vendorId, d.productId);

  // A fresh folder only this user can enter, so nobody can plant or swap
  // what is then copied as administrator; empty by construction.
  const std::optional<std::string> privateFolder = disk.makePrivateFolder(kPrivateFolderTemplate);
  std::string vendorFolder;
  int folderError = privateFolder ? 0 : EIO;
  if (privateFolder) {
    vendorFolder = vendorFolderPath(*privateFolder, d.vendorId);
    // 0755 whatever the umask: the copy keeps the mode, and the installed
    // folder must be readable by the window server.
    folderError = disk.makeFolders(vendorFolder, 0755);
  }
  // Whatever ends the run before the install leaves nothing behind.
  std::optional<std::string> stamp;
  const auto cleanUp = [&] {
    if (privateFolder && disk.removeAll(*privateFolder) != 0) {
      observer_.diagnose("could not remove " + *privateFolder);
    }
    if (stamp && disk.removeAll(backups_.stampFolder(*stamp)) != 0) {
      observer_.diagnose("could not remove " + backups_.stampFolder(*stamp));
    }
  };
  const auto stop = [&](Outcome o) {
    o.installedPath = out.installedPath;
    o.privateVendorFolder = out.privateVendorFolder;
    o.fileText = out.fileText;
    o.source = out.source;
    cleanUp();
    return o;
  };

  observer_.log(say(kWritingFile));
  std::vector<std::string> cores;
  const std::string text = r.exactFile ? *r.exactFile : composeFile(r, &cores);
  for (const std::string& core : cores) observer_.diagnose(core);
  const std::string file = productFilePath(vendorFolder, d.productId);
  out.privateVendorFolder = vendorFolder;
  out.fileText = text;
  if (folderError == 0) folderError = disk.writeFile(file, text, 0644);
  if (folderError != 0) {
    return stop(ended(OutcomeKind::failed, Step::writeFile, say(kWriteFailedBody), folderError));
  }

  observer_.log(say(kInstalling));
  // Writing as administrator through a link would write wherever the link
  // points: refused before anything changes.
  const std::string installedVendor = vendorFolderPath(folder, d.vendorId);
  for (const std::string& p : {folder, installedVendor, out.installedPath}) {
    if (disk.kindOf(p) == exec::EntryKind::link) {
      return stop(ended(OutcomeKind::refused, Step::target,
                        say(safety::kLinkAtTargetHead) + p + say(safety::kLinkAtTargetTail)));
    }
  }
  const InstallScript script = installScript(r.plan, vendorFolder, folder, d.productId,
                                             disk.kindOf(folder) == exec::EntryKind::folder);
  observer_.diagnose(script.diagnostic);
  out.source = script.source;

  const Manifest manifest = backups_.load();
  if (manifest.damaged) {
    // Without a readable record this install could not be undone.
    return stop(ended(OutcomeKind::refused, Step::record,
                      restoreReportBody({RestoreAction::manifestDamaged, std::nullopt, true},
                                        std::nullopt, backups_.manifestPath())));
  }
  // Our folder first, then the others the window server reads on this
  // system: a file of theirs for the same display may be the one in effect.
  const std::vector<std::string> folders = readFolders(r.plan);
  // Held until the run ends: its record is pending meanwhile, and another
  // program settling the manifest must not take it for a dead run's.
  if (const int e = disk.makeFolders(backups_.root(), 0700); e != 0) {
    return stop(ended(OutcomeKind::failed, Step::record, say(safety::kManifestUnwritableBody), e));
  }
  const exec::FileLock running(backups_.lockPath(), true);
  stamp = backups_.freshStamp(stampTime(now));
  InstallRecord record;
  record.when = isoTime(now);
  record.vendorId = d.vendorId;
  record.productId = d.productId;
  record.displayName = d.name;
  record.installedPath = out.installedPath;
  record.installedSha256 = sha256Hex(text);
  record.pending = true;
  for (const std::string& f : folders) {
    const std::string path = installedFilePath(f, d.vendorId, d.productId);
    // Something that stands there but cannot be read is not skipped: it
    // would be replaced without a way back.
    if (disk.kindOf(path) == exec::EntryKind::none) continue;
    const exec::ReadResult original = disk.readFile(path);
    StoredCopy copy;
    if (original.bytes) {
      copy = backups_.backUp(path, *original.bytes, *stamp);
    } else {
      copy.error = original.error;
    }
    if (!copy.path) {
      return stop(
          ended(OutcomeKind::failed, Step::backup, say(safety::kBackupFailedBody), copy.error));
    }
    observer_.log(backedUpLog(path, backups_.stampFolder(*stamp)));
    if (f == folder) record.backupPath = copy.path;
  }
  const StoredCopy kept = backups_.keepInstalled(exec::lastName(file), text, *stamp);
  if (!kept.path) {
    return stop(
        ended(OutcomeKind::failed, Step::backup, say(safety::kBackupFailedBody), kept.error));
  }
  record.installedCopy = kept.path;
  // Recorded before the copy: a run killed after it leaves a pending record
  // that the next start settles by looking at the disk.
  const bool hadManifest = disk.kindOf(backups_.manifestPath()) != exec::EntryKind::none;
  if (const int e = backups_.append(record); e != 0) {
    return stop(ended(OutcomeKind::failed, Step::record, say(safety::kManifestUnwritableBody), e));
  }
  const auto forget = [&] {
    // The first record goes with the manifest it made.
    const int e = hadManifest ? backups_.dropPending(record.installedPath)
                              : disk.removeAll(backups_.manifestPath());
    if (e != 0) {
      observer_.diagnose("could not drop the pending record: " + std::to_string(e));
    }
  };

  const exec::ScriptResult ran = scripts_.runAppleScript(script.source);
  if (!ran.ran()) {
    forget();
    Outcome o = ran.cancelled()
                    ? ended(OutcomeKind::cancelled, Step::copy, say(safety::kInstallCancelledBody))
                    : ended(OutcomeKind::failed, Step::copy, say(kInstallFailedBody));
    o.status = ran.status;
    o.errors = ran.errors;
    return stop(o);
  }
  // A file left by an earlier run must not pass for this run's copy: the
  // installed file has to hold exactly what this run wrote.
  const exec::ReadResult installed = disk.readFile(out.installedPath);
  if (!installed.bytes || *installed.bytes != text) {
    forget();
    Outcome o = ended(OutcomeKind::failed, Step::check, say(kInstallFailedBody), installed.error);
    o.status = ran.status;
    return stop(o);
  }
  if (backups_.confirm(record.installedPath) != 0) {
    out.recordUpdated = false;
    observer_.log(say(safety::kRecordNotConfirmedLog));
  }
  observer_.log(say(kInstalled));
  out.kind = OutcomeKind::done;
  out.step = Step::finished;
  return out;
}

RestoreView Restorer::inspect(std::uint32_t vendorId, std::uint32_t productId,
                              const InstallPlan& plan) const {
  exec::Disk& disk = backups_.disk();
  RestoreView v;
  v.vendorId = vendorId;
  v.productId = productId;
  v.installedPath = installedFilePath(plan.overridesFolder, vendorId, productId);
  const Manifest manifest = backups_.load();
  v.last = lastFor(manifest, vendorId, productId);
  if (v.last && !manifest.damaged) {
    // The record is a claim: its file must be where this system's file for
    // those IDs goes, and its copies inside the Backups folder.
    bool ours = false;
    for (const std::string& f : readFolders(plan)) {
      if (v.last->installedPath == installedFilePath(f, vendorId, productId)) {
        ours = true;
        v.installedPath = v.last->installedPath;
      }
    }
    const std::string backupsPrefix = backups_.root() + "/";
    if (!ours) {
      v.rejectedPath = v.last->installedPath;
    } else if (v.last->backupPath && v.last->backupPath->rfind(backupsPrefix, 0) != 0) {
      v.rejectedPath = *v.last->backupPath;
    } else if (v.last->backupPath && disk.kindOf(*v.last->backupPath) != exec::EntryKind::none &&
               !backups_.holds(*v.last->backupPath)) {
      v.rejectedPath = *v.last->backupPath;
    } else if (v.last->backupPath && disk.kindOf(*v.last->backupPath) == exec::EntryKind::link) {
      v.rejectedPath = *v.last->backupPath;
    }
    if (!v.rejectedPath.empty()) {
      v.plan = {RestoreAction::recordRejected, std::nullopt, true};
      return v;
    }
  }
  std::optional<std::string> current;
  bool backupReadable = false;
  if (v.last) {
    if (const auto bytes = disk.readFile(v.installedPath).bytes) current = sha256Hex(*bytes);
    backupReadable = v.last->backupPath && disk.readFile(*v.last->backupPath).bytes.has_value();
  }
  v.plan = planRestore(v.last, manifest.damaged, current, backupReadable);
  return v;
}

std::string Restorer::reportBody(const RestoreView& v) const {
  if (v.plan.action == RestoreAction::recordRejected) {
    return say(safety::kRecordRejectedHead) + v.rejectedPath + say(safety::kRecordRejectedTail);
  }
  return restoreReportBody(v.plan, v.last, backups_.manifestPath());
}

std::string Restorer::confirmationBody(const RestoreView& v) {
  if (!v.last) return {};
  return restoreConfirmationBody(v.plan, *v.last);
}

Outcome Restorer::restore(const RestoreView& v, const InstallPlan& plan) {
  exec::Disk& disk = backups_.disk();
  Outcome out;
  out.installedPath = v.installedPath;
  if (!v.plan.change || !v.last) {
    return ended(OutcomeKind::refused, Step::preconditions, reportBody(v));
  }
  const InstallRecord& record = *v.last;
  const bool putBack = *v.plan.change == RestoreAction::putBackupBack;
  const bool remount = plan.remountSystemVolume;
  // The installed path is the derived one; the record's was only compared.
  const std::string source =
      privilegedSource(putBack ? restoreBackupCommand(*record.backupPath, v.installedPath, remount)
                               : removeInstalledCommand(v.installedPath, remount));
  observer_.diagnose(source);
  const exec::ScriptResult ran = scripts_.runAppleScript(source);
  if (!ran.ran()) {
    Outcome o = ran.cancelled()
                    ? ended(OutcomeKind::cancelled, Step::copy, say(safety::kRestoreCancelledBody))
                    : ended(OutcomeKind::failed, Step::copy, say(safety::kRestoreFailedBody));
    o.status = ran.status;
    o.errors = ran.errors;
    o.installedPath = v.installedPath;
    return o;
  }
  // Judged on disk, as the install is: the backup's bytes are back, or no
  // file is left.
  const exec::ReadResult now = disk.readFile(v.installedPath);
  const bool done = putBack ? now.bytes && now.bytes == disk.readFile(*record.backupPath).bytes
                            : disk.kindOf(v.installedPath) == exec::EntryKind::none;
  if (!done) {
    Outcome o = ended(OutcomeKind::failed, Step::check, say(safety::kRestoreFailedBody), now.error);
    o.installedPath = v.installedPath;
    return o;
  }
  InstallRecord shown = record;
  shown.installedPath = v.installedPath;
  observer_.log(restoreDoneLog(*v.plan.change, shown));
  if (backups_.removeLast(record.vendorId, record.productId) != 0) {
    out.recordUpdated = false;
    observer_.log(say(safety::kRestoreNotRecordedLog));
  }
  out.kind = OutcomeKind::done;
  out.step = Step::finished;
  return out;
}

}  // namespace crispen::override
