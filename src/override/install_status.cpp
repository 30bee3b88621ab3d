#include "override/install_status.h"

#include <vector>

#include "displays/plist_xml.h"
#include "override/manifest.h"
#include "override/privileged_sources.h"
#include "override/sha256.h"
#include "override/status_texts.h"
#include "texts/say.h"

namespace crispen::override {
namespace {

namespace texts = status_texts;

// The record's copy of its file, when it is one the program kept: inside
// the Backups folder, a plain file, with the record's hash.
std::optional<std::string> recordedCopy(const BackupStore& backups, const InstallRecord& record) {
  if (!record.installedCopy || !isPlainAbsolutePath(*record.installedCopy) ||
      !backups.holds(*record.installedCopy)) {
    return std::nullopt;
  }
  std::optional<std::string> bytes = backups.disk().readFile(*record.installedCopy).bytes;
  if (!bytes || !sameSha256(sha256Hex(*bytes), record.installedSha256)) return std::nullopt;
  return bytes;
}

std::string sizeText(const displays::Size& s) {
  return std::to_string(s.width) + "×" + std::to_string(s.height);
}

const char* whereToChoose(const InstallPlan& plan) {
  // System Settings took over from System Preferences in macOS 13.
  return plan.version && plan.version->major < 13 ? say(texts::kWherePreferences)
                                                  : say(texts::kWhereSettings);
}

std::string lineFor(const InstallStatus& s, const InstallPlan& plan) {
  const std::string fix = s.recordedFile ? say(texts::kReinstallTail) : say(texts::kNoCopyTail);
  switch (s.state) {
    case FileState::unreadable:
      return say(texts::kUnreadableHead) + s.path;
    case FileState::missing:
      return say(texts::kMissingHead) + fix;
    case FileState::changed:
      return (s.wellFormed ? say(texts::kChangedHead) : say(texts::kDamagedHead)) + fix;
    case FileState::matches:
    case FileState::notRecorded:
      if (!s.wellFormed) return say(texts::kDamagedHead) + fix;
      break;
    case FileState::none:
      break;
  }
  if (s.hidpiInUse) return say(texts::kInUseHead) + sizeText(s.current->looksLike);
  if (s.state == FileState::none) {
    return s.modes == displays::ModesResult::unavailable ? say(texts::kModesUnavailable) : "";
  }
  const char* head = s.current                                    ? say(texts::kNotInUseHead)
                     : s.modes == displays::ModesResult::notAsked ? say(texts::kInstalledHead)
                                                                  : say(texts::kModeUnknownHead);
  return head + std::string(whereToChoose(plan));
}

}  // namespace

InstallStatus installStatus(const InstallPlan& plan, const BackupStore& backups,
                            std::uint32_t vendorId, std::uint32_t productId,
                            displays::ModesResult modes,
                            const std::optional<displays::CurrentMode>& current) {
  exec::Disk& disk = backups.disk();
  InstallStatus s;
  s.modes = modes;
  s.current = current;
  s.hidpiInUse = current && displays::hidpiInUse(*current);

  const std::vector<std::string> folders = readFolders(plan);
  // A record is a claim: only one about a place this system reads counts.
  std::optional<InstallRecord> record = lastFor(backups.load(), vendorId, productId);
  if (record) {
    bool ours = false;
    for (const std::string& f : folders) {
      ours = ours || record->installedPath == installedFilePath(f, vendorId, productId);
    }
    if (!ours) record.reset();
  }
  if (record) {
    s.path = record->installedPath;
  } else {
    s.path = installedFilePath(plan.overridesFolder, vendorId, productId);
    for (auto f = folders.rbegin(); f != folders.rend(); ++f) {
      const std::string p = installedFilePath(*f, vendorId, productId);
      if (disk.kindOf(p) != exec::EntryKind::none) s.path = p;
    }
  }

  if (disk.kindOf(s.path) == exec::EntryKind::none) {
    s.state = record ? FileState::missing : FileState::none;
  } else if (const std::optional<std::string> bytes = disk.readFile(s.path).bytes) {
    s.wellFormed = displays::parsePlistXml(*bytes).has_value();
    if (!record) {
      s.state = FileState::notRecorded;
    } else {
      s.state = sameSha256(sha256Hex(*bytes), record->installedSha256) ? FileState::matches
                                                                       : FileState::changed;
    }
  } else {
    s.state = FileState::unreadable;
  }
  if (record && (s.state == FileState::missing || s.state == FileState::changed)) {
    s.recordedFile = recordedCopy(backups, *record);
  }
  s.line = lineFor(s, plan);
  return s;
}

const char* fileStateName(FileState state) {
  switch (state) {
    case FileState::none:
      return "none";
    case FileState::matches:
      return "matches";
    case FileState::changed:
      return "changed";
    case FileState::missing:
      return "missing";
    case FileState::notRecorded:
      return "not-recorded";
    case FileState::unreadable:
      return "unreadable";
  }
  return "none";
}

}  // namespace crispen::override
