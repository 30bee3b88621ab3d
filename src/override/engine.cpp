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

// The body for what the privileged script said when it refused; none when
// it did not refuse in one of its own ways.
std::optional<std::string> refusalOf(const exec::ScriptResult& ran) {
  const auto says = [&](const char* m) { return ran.errors.find(m) != std::string::npos; };
  if (says(kNotRegularRefused) || says(kDigestRefused)) return say(safety::kStagedNotOursBody);
  if (says(kLinkedFolderRefused)) return say(safety::kLinkedFolderBody);
  if (says(kBackupChangedRefused)) return say(safety::kBackupChangedBody);
  return std::nullopt;
}

// The refusal of a run whose lock could not be taken.
Outcome lockProblem(const exec::FileLock& lock, const std::string& path) {
  if (lock.error() == EWOULDBLOCK) {
    return ended(OutcomeKind::failed, Step::record, say(safety::kLockBusyBody), lock.error());
  }
  return ended(OutcomeKind::refused, Step::record, say(safety::kLockUnusable, {{"path", path}}),
               lock.error());
}

std::optional<std::string> digestAt(exec::Disk& disk, const std::string& path) {
  const exec::ReadResult r = disk.readFile(path);
  if (!r.bytes) return std::nullopt;
  return sha256Hex(*r.bytes);
}

}  // namespace

texts::Message installAlertTitle(const Outcome& o) {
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
  observer_.log(say(kVendorLine, {{"id", std::to_string(d.vendorId)}}));
  observer_.log(say(kProductLine, {{"id", std::to_string(d.productId)}}));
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
  const std::optional<std::string> privateFolder =
      disk.makePrivateFolder(backups_.privateFolderTemplate());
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
      return stop(
          ended(OutcomeKind::refused, Step::target, say(safety::kLinkAtTarget, {{"path", p}})));
    }
  }
  const std::string digest = sha256Hex(text);
  const InstallScript script =
      installScript(r.plan, vendorFolder, folder, d.productId,
                    disk.kindOf(folder) == exec::EntryKind::folder, digest);
  observer_.diagnose(script.diagnostic);
  out.source = script.source;

  if (backups_.rootIsLink()) {
    return stop(ended(OutcomeKind::refused, Step::record,
                      say(safety::kBackupsLink, {{"path", backups_.root()}})));
  }
  if (const int e = disk.makeFolders(backups_.root(), 0700); e != 0) {
    return stop(ended(OutcomeKind::failed, Step::record, say(safety::kManifestUnwritableBody), e));
  }
  // One writer at a time, from the first read of the record to the last
  // write: held until the run ends, so that its pending record is never
  // taken for a dead run's, and no other run reads a record this one is
  // about to change.
  const exec::FileLock running(backups_.lockPath(), backups_.lockWait(),
                               [&] { observer_.waiting(); });
  if (!running.held()) return stop(lockProblem(running, backups_.lockPath()));
  if (backups_.load().damaged) {
    // Kept aside byte for byte; without a readable record this install
    // could not be undone, with a new one it can.
    const std::optional<std::string> aside = backups_.setAsideDamaged(stampTime(now));
    if (!aside) {
      return stop(ended(OutcomeKind::refused, Step::record,
                        restoreReportBody({RestoreAction::manifestDamaged, std::nullopt, true},
                                          std::nullopt, backups_.manifestPath())));
    }
    observer_.log(say(safety::kDamagedSetAside, {{"path", *aside}}));
  }
  // Our folder first, then the others the window server reads on this
  // system: a file of theirs for the same display may be the one in effect.
  const std::vector<std::string> folders = readFolders(r.plan);
  stamp = backups_.freshStamp(stampTime(now));
  InstallRecord record;
  record.when = isoTime(now);
  record.vendorId = d.vendorId;
  record.productId = d.productId;
  record.displayName = d.name;
  record.installedPath = out.installedPath;
  record.installedSha256 = digest;
  record.privateFolder = privateFolder;
  record.pending = true;
  // What stands at the target now: a failed run gives up its backup only
  // when the target is still exactly that.
  std::optional<std::string> before;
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
    if (f == folder) {
      record.backupPath = copy.path;
      record.backupSha256 = sha256Hex(*original.bytes);
      before = record.backupSha256;
    }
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
  // After a run that did not end as it should: the record and the backup
  // go only when the disk shows the target as it was before the run. A
  // target that holds this run's file is installed (the record is
  // confirmed); anything else keeps the pending record and its backup for
  // the next start to settle and for a restore.
  const auto settleFailed = [&](Outcome o) {
    const std::optional<std::string> nowThere = digestAt(disk, out.installedPath);
    const bool asBefore =
        nowThere == before && (before || disk.kindOf(out.installedPath) == exec::EntryKind::none);
    if (asBefore) {
      forget();
      return stop(o);
    }
    if (nowThere == digest && backups_.confirm(record.installedPath) != 0) {
      o.recordUpdated = false;
    }
    stamp.reset();
    return stop(o);
  };

  const exec::ScriptResult ran = scripts_.runAppleScript(script.source);
  if (!ran.ran()) {
    Outcome o = ran.cancelled()
                    ? ended(OutcomeKind::cancelled, Step::copy, say(safety::kInstallCancelledBody))
                    : ended(OutcomeKind::failed, Step::copy, say(kInstallFailedBody));
    if (const std::optional<std::string> refused =
            ran.cancelled() ? std::nullopt : refusalOf(ran)) {
      o.body = *refused;
    }
    o.status = ran.status;
    o.errors = ran.errors;
    return settleFailed(o);
  }
  // A file left by an earlier run must not pass for this run's copy: the
  // installed file has to hold exactly what this run wrote.
  const exec::ReadResult installed = disk.readFile(out.installedPath);
  if (!installed.bytes || *installed.bytes != text) {
    Outcome o = ended(OutcomeKind::failed, Step::check, say(kInstallFailedBody), installed.error);
    o.status = ran.status;
    return settleFailed(o);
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
    return say(safety::kRecordRejected, {{"path", v.rejectedPath}});
  }
  return restoreReportBody(v.plan, v.last, backups_.manifestPath());
}

std::string Restorer::confirmationBody(const RestoreView& v) {
  if (!v.last) return {};
  return restoreConfirmationBody(v.plan, *v.last);
}

namespace {

bool sameRecord(const std::optional<InstallRecord>& a, const std::optional<InstallRecord>& b) {
  if (!a || !b) return !a && !b;
  return a->when == b->when && a->installedPath == b->installedPath &&
         a->installedSha256 == b->installedSha256 && a->backupPath == b->backupPath &&
         a->installedCopy == b->installedCopy && a->backupSha256 == b->backupSha256;
}

}  // namespace

Outcome Restorer::restore(const RestoreView& v, const InstallPlan& plan) {
  exec::Disk& disk = backups_.disk();
  Outcome out;
  out.installedPath = v.installedPath;
  if (!v.plan.change || !v.last) {
    return ended(OutcomeKind::refused, Step::preconditions, reportBody(v));
  }
  const auto failed = [&](OutcomeKind kind, Step step, std::string body, int error = 0) {
    Outcome o = ended(kind, step, std::move(body), error);
    o.installedPath = v.installedPath;
    return o;
  };
  if (backups_.rootIsLink()) {
    return failed(OutcomeKind::refused, Step::record,
                  say(safety::kBackupsLink, {{"path", backups_.root()}}));
  }
  // The same lock as installs: the record is read again under it, so that
  // two restores cannot both take the one record, and a restore beside an
  // install cannot lose the install's record.
  const exec::FileLock running(backups_.lockPath(), backups_.lockWait(),
                               [&] { observer_.waiting(); });
  if (!running.held()) {
    Outcome o = lockProblem(running, backups_.lockPath());
    o.installedPath = v.installedPath;
    return o;
  }
  const RestoreView again = inspect(v.vendorId, v.productId, plan);
  if (!sameRecord(again.last, v.last) || again.plan.change != v.plan.change ||
      again.installedPath != v.installedPath) {
    return failed(OutcomeKind::refused, Step::record, say(safety::kRecordChangedBody));
  }
  const InstallRecord& record = *v.last;
  const bool putBack = *v.plan.change == RestoreAction::putBackupBack;
  const bool remount = plan.remountSystemVolume;
  // What root may put back: the backup as it was recorded, or (records of
  // older versions) as it reads now, under the lock.
  std::optional<std::string> backupDigest = record.backupSha256;
  if (putBack && !backupDigest) backupDigest = digestAt(disk, *record.backupPath);
  if (putBack && !backupDigest) {
    return failed(OutcomeKind::failed, Step::backup, say(safety::kBackupChangedBody));
  }
  // The installed path is the derived one; the record's was only compared.
  const std::string source = privilegedSource(
      putBack ? restoreBackupCommand(*record.backupPath, v.installedPath, remount, *backupDigest)
              : removeInstalledCommand(v.installedPath, remount));
  observer_.diagnose(source);
  // Until the disk has been looked at, the record says a restore is under
  // way: a run killed meanwhile is settled by the disk at the next start.
  if (const int e = backups_.markRestoring(record.vendorId, record.productId, true); e != 0) {
    return failed(OutcomeKind::failed, Step::record, say(safety::kManifestUnwritableBody), e);
  }
  const auto unmark = [&] {
    if (backups_.markRestoring(record.vendorId, record.productId, false) != 0) {
      observer_.diagnose("could not clear the restoring mark of " + v.installedPath);
    }
  };
  const exec::ScriptResult ran = scripts_.runAppleScript(source);
  // Judged on disk, as the install is: the backup's bytes are back, or no
  // file is left.
  const std::optional<std::string> now = digestAt(disk, v.installedPath);
  const bool done =
      putBack ? now && now == backupDigest : disk.kindOf(v.installedPath) == exec::EntryKind::none;
  if (!ran.ran() || !done) {
    // The record says what is on the disk: still the install, the restore
    // done after all, or (neither) "restoring" until the next start
    // settles it.
    bool recorded = true;
    if (done) {
      recorded = backups_.removeLast(record.vendorId, record.productId) == 0;
    } else if (now == record.installedSha256) {
      unmark();
    } else {
      observer_.diagnose("the restore of " + v.installedPath + " left an unknown file; kept");
    }
    Outcome o = failed(OutcomeKind::failed, Step::check, say(safety::kRestoreFailedBody));
    if (!ran.ran()) {
      o = ran.cancelled()
              ? failed(OutcomeKind::cancelled, Step::copy, say(safety::kRestoreCancelledBody))
              : failed(OutcomeKind::failed, Step::copy, say(safety::kRestoreFailedBody));
      if (const std::optional<std::string> refused =
              ran.cancelled() ? std::nullopt : refusalOf(ran)) {
        o.body = *refused;
      }
      o.status = ran.status;
      o.errors = ran.errors;
    }
    o.recordUpdated = recorded;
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
