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

// One sentence per state and remedy (a recorded copy to put back or not)
// or per state and where the modes are chosen: System Settings took over
// from System Preferences in macOS 13.
struct Remedies {
  const crispen::texts::Message& reinstall;
  const crispen::texts::Message& noCopy;
};
struct Places {
  const crispen::texts::Message& settings;
  const crispen::texts::Message& preferences;
};

std::string lineFor(const InstallStatus& s, const InstallPlan& plan) {
  const auto fix = [&](const Remedies& r) {
    return std::string(say(s.recordedFile ? r.reinstall : r.noCopy));
  };
  const Remedies missing{texts::kMissingReinstall, texts::kMissingNoCopy};
  const Remedies changed{texts::kChangedReinstall, texts::kChangedNoCopy};
  const Remedies damaged{texts::kDamagedReinstall, texts::kDamagedNoCopy};
  switch (s.state) {
    case FileState::unreadable:
      return say(texts::kUnreadable, {{"path", s.path}});
    case FileState::missing:
      return fix(missing);
    case FileState::changed:
      return fix(s.wellFormed ? changed : damaged);
    case FileState::matches:
    case FileState::notRecorded:
      if (!s.wellFormed) return fix(damaged);
      break;
    case FileState::none:
      break;
  }
  if (s.hidpiInUse) return say(texts::kInUse, {{"size", sizeText(s.current->looksLike)}});
  if (s.state == FileState::none) {
    return s.modes == displays::ModesResult::unavailable ? say(texts::kModesUnavailable) : "";
  }
  const Places notInUse{texts::kNotInUseSettings, texts::kNotInUsePreferences};
  const Places installed{texts::kInstalledSettings, texts::kInstalledPreferences};
  const Places unknown{texts::kModeUnknownSettings, texts::kModeUnknownPreferences};
  const Places& place = s.current                                    ? notInUse
                        : s.modes == displays::ModesResult::notAsked ? installed
                                                                     : unknown;
  const bool preferences = plan.version && plan.version->major < 13;
  return say(preferences ? place.preferences : place.settings);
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
