#include "override/backup_store.h"

#include <errno.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "override/override_file.h"
#include "override/sha256.h"

namespace crispen::override {
namespace {

constexpr const char* kManifestName = "manifest.json";
constexpr const char* kDamagedPrefix = "manifest-damaged-";
// What PosixDisk::writeFile leaves behind when it is stopped half-way.
constexpr const char* kTemporaryPrefix = ".crispen-";
constexpr const char* kLockName = ".lock";
constexpr unsigned kFolderMode = 0700;
constexpr unsigned kFileMode = 0600;

std::string normalisedOr(const std::string& path) {
  return exec::normalisedAbsolutePath(path).value_or(path);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "YYYY-MM-DD_HH-MM-SS", optionally "-<n>": the names freshStamp() gives.
bool looksLikeStamp(const std::string& name) {
  static const char kShape[] = "0000-00-00_00-00-00";
  const std::size_t n = sizeof kShape - 1;
  if (name.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (kShape[i] == '0' ? !isDigit(name[i]) : name[i] != kShape[i]) return false;
  }
  if (name.size() == n) return true;
  if (name[n] != '-' || name.size() == n + 1) return false;
  for (std::size_t i = n + 1; i < name.size(); ++i) {
    if (!isDigit(name[i])) return false;
  }
  return true;
}

}  // namespace

BackupStore::BackupStore(exec::Disk& disk, std::string root)
    : disk_(&disk), root_(normalisedOr(root)), privateTemplate_(kPrivateFolderTemplate) {}

std::string BackupStore::defaultRoot() {
  std::optional<std::string> home;
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
    home = exec::normalisedAbsolutePath(h);
  }
  if (!home) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
      home = exec::normalisedAbsolutePath(pw->pw_dir);
    }
  }
  const std::string base = home && *home != "/" ? *home : "";
  return base + "/Library/Application Support/Crispen/Backups";
}

bool BackupStore::rootIsLink() const {
  return disk_->kindOf(root_) == exec::EntryKind::link ||
         disk_->kindOf(exec::folderOf(root_)) == exec::EntryKind::link;
}

std::optional<std::string> BackupStore::setAsideDamaged(const std::string& stamp) const {
  std::string aside = root_ + "/" + kDamagedPrefix + stamp + ".json";
  for (int n = 2; disk_->kindOf(aside) != exec::EntryKind::none; ++n) {
    aside = root_ + "/" + kDamagedPrefix + stamp + "-" + std::to_string(n) + ".json";
  }
  if (disk_->moveEntry(manifestPath(), aside) != 0) return std::nullopt;
  return aside;
}

std::string BackupStore::manifestPath() const { return root_ + "/" + kManifestName; }

Manifest BackupStore::load() const {
  if (const auto size = disk_->sizeOf(manifestPath()); size && *size > kManifestMaxBytes) {
    Manifest m;
    m.damaged = true;
    return m;
  }
  const exec::ReadResult read = disk_->readFile(manifestPath());
  if (!read.bytes) {
    Manifest m;
    m.damaged = read.error != ENOENT;
    return m;
  }
  return parseManifest(*read.bytes);
}

std::string BackupStore::freshStamp(const std::string& base) const {
  std::string stamp = base;
  for (int n = 2; disk_->kindOf(stampFolder(stamp)) != exec::EntryKind::none; ++n) {
    stamp = base + "-" + std::to_string(n);
  }
  return stamp;
}

StoredCopy BackupStore::storeVerified(const std::string& copy, const std::string& bytes) const {
  StoredCopy out;
  out.error = disk_->makeFolders(exec::folderOf(copy), kFolderMode);
  if (out.error == 0) out.error = disk_->writeFile(copy, bytes, kFileMode);
  if (out.error == 0) {
    // A full disk can leave a short file that the writes did not report:
    // only what reads back whole is a backup.
    const exec::ReadResult back = disk_->readFile(copy);
    if (!back.bytes) {
      out.error = back.error != 0 ? back.error : EIO;
    } else if (back.bytes->size() != bytes.size() || sha256Hex(*back.bytes) != sha256Hex(bytes)) {
      out.error = EIO;
    }
  }
  if (out.error == 0) {
    out.path = copy;
  } else if (disk_->removeAll(copy) != 0) {
    // Nothing more can be done about a copy that cannot be removed; it is
    // not recorded anywhere, so it is never used.
  }
  return out;
}

StoredCopy BackupStore::backUp(const std::string& path, const std::string& bytes,
                               const std::string& stamp) const {
  return storeVerified(stampFolder(stamp) + path, bytes);
}

StoredCopy BackupStore::keepInstalled(const std::string& name, const std::string& bytes,
                                      const std::string& stamp) const {
  return storeVerified(stampFolder(stamp) + "/installed/" + name, bytes);
}

int BackupStore::save(const std::vector<InstallRecord>& records) const {
  if (const int e = disk_->makeFolders(root_, kFolderMode); e != 0) return e;
  return disk_->writeFile(manifestPath(), manifestText(records), kFileMode);
}

int BackupStore::append(const InstallRecord& record) const {
  Manifest m = load();
  if (m.damaged) return EILSEQ;
  m.records.push_back(record);
  // The oldest records of that display go past the bound, the first one
  // kept.
  std::size_t count = 0;
  for (const InstallRecord& r : m.records) {
    if (r.vendorId == record.vendorId && r.productId == record.productId) ++count;
  }
  bool first = true;
  for (auto it = m.records.begin(); it != m.records.end() && count > kRecordsKeptPerDisplay;) {
    const bool same = it->vendorId == record.vendorId && it->productId == record.productId;
    if (same && !first && !it->pending && !it->restoring) {
      it = m.records.erase(it);
      --count;
      continue;
    }
    if (same) first = false;
    ++it;
  }
  return save(m.records);
}

int BackupStore::confirm(const std::string& installedPath) const {
  Manifest m = load();
  if (m.damaged) return EILSEQ;
  for (auto it = m.records.rbegin(); it != m.records.rend(); ++it) {
    if (it->pending && it->installedPath == installedPath) {
      it->pending = false;
      it->privateFolder.reset();
      return save(m.records);
    }
  }
  return ENOENT;
}

int BackupStore::dropPending(const std::string& installedPath) const {
  Manifest m = load();
  if (m.damaged) return EILSEQ;
  for (auto it = m.records.rbegin(); it != m.records.rend(); ++it) {
    if (it->pending && it->installedPath == installedPath) {
      m.records.erase(std::next(it).base());
      return save(m.records);
    }
  }
  return ENOENT;
}

int BackupStore::removeLast(std::uint32_t vendorId, std::uint32_t productId) const {
  Manifest m = load();
  if (m.damaged) return EILSEQ;
  for (auto it = m.records.rbegin(); it != m.records.rend(); ++it) {
    if (!it->pending && it->vendorId == vendorId && it->productId == productId) {
      m.records.erase(std::next(it).base());
      return save(m.records);
    }
  }
  return ENOENT;
}

int BackupStore::markRestoring(std::uint32_t vendorId, std::uint32_t productId,
                               bool restoring) const {
  Manifest m = load();
  if (m.damaged) return EILSEQ;
  for (auto it = m.records.rbegin(); it != m.records.rend(); ++it) {
    if (!it->pending && it->vendorId == vendorId && it->productId == productId) {
      it->restoring = restoring;
      return save(m.records);
    }
  }
  return ENOENT;
}

std::string BackupStore::lockPath() const { return root_ + "/" + kLockName; }

std::optional<std::string> BackupStore::stampFolderOf(const std::string& path) const {
  const std::string prefix = root_ + "/";
  if (path.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::size_t slash = path.find('/', prefix.size());
  if (slash == std::string::npos) return std::nullopt;
  const std::string stamp = path.substr(prefix.size(), slash - prefix.size());
  if (!looksLikeStamp(stamp)) return std::nullopt;
  return prefix + stamp;
}

bool BackupStore::isDeadRunsPrivateFolder(const std::string& path) const {
  // Called with the lock held: every run that could still use its folder
  // holds the lock, so a folder of the template's form that this user owns
  // is a dead run's.
  const std::string folder = exec::folderOf(privateTemplate_);
  const std::string head = exec::lastName(privateTemplate_);
  const std::string prefix = head.substr(0, head.size() >= 6 ? head.size() - 6 : 0);
  const std::string name = exec::lastName(path);
  return exec::folderOf(path) == folder && name.size() == prefix.size() + 6 &&
         name.compare(0, prefix.size(), prefix) == 0 &&
         disk_->kindOf(path) == exec::EntryKind::folder && disk_->ownedByMe(path);
}

bool BackupStore::sweep(const std::vector<InstallRecord>& records) const {
  bool clean = true;
  const std::string tmp = exec::folderOf(privateTemplate_);
  if (const auto names = disk_->namesIn(tmp)) {
    for (const std::string& n : *names) {
      const std::string p = tmp + "/" + n;
      const std::optional<std::time_t> at = disk_->modifiedAt(p);
      if (!at || std::time(nullptr) - *at < kLeftoverAge || !isDeadRunsPrivateFolder(p)) continue;
      if (disk_->removeAll(p) != 0) clean = false;
    }
  }
  const auto names = disk_->namesIn(root_);
  if (!names) return clean;
  // A manifest kept aside may name any stamp folder: while one is there,
  // the user may still need them all to restore by hand.
  bool damagedAside = false;
  for (const std::string& n : *names) {
    if (n.compare(0, std::string(kDamagedPrefix).size(), kDamagedPrefix) == 0) damagedAside = true;
  }
  for (const std::string& n : *names) {
    const std::string p = root_ + "/" + n;
    if (n.compare(0, std::string(kTemporaryPrefix).size(), kTemporaryPrefix) == 0) {
      if (disk_->kindOf(p) == exec::EntryKind::file && disk_->removeAll(p) != 0) clean = false;
      continue;
    }
    if (damagedAside || !looksLikeStamp(n) || disk_->kindOf(p) != exec::EntryKind::folder) {
      continue;
    }
    bool named = false;
    for (const InstallRecord& r : records) {
      for (const std::optional<std::string>& q : {r.installedCopy, r.backupPath}) {
        if (q && stampFolderOf(*q) == p) named = true;
      }
    }
    if (!named && disk_->removeAll(p) != 0) clean = false;
  }
  return clean;
}

std::optional<std::size_t> BackupStore::settle() const {
  if (disk_->kindOf(root_) != exec::EntryKind::folder) return std::size_t{0};
  const exec::FileLock lock(lockPath(), false);
  if (!lock.held()) return std::size_t{0};
  Manifest m = load();
  if (m.damaged) return std::size_t{0};
  bool failed = false;
  std::size_t settled = 0;
  std::vector<InstallRecord> kept;
  std::vector<std::string> droppedStamps;
  const auto digestAt = [&](const std::string& path) -> std::optional<std::string> {
    const exec::ReadResult now = disk_->readFile(path);
    if (!now.bytes) return std::nullopt;
    return sha256Hex(*now.bytes);
  };
  // What stood at the target before the record's install, as the backup
  // shows it; none when that cannot be told.
  const auto isWhatWasThere = [&](const InstallRecord& r, const std::optional<std::string>& now) {
    if (!r.backupPath) return !now && disk_->kindOf(r.installedPath) == exec::EntryKind::none;
    if (!now) return false;
    if (r.backupSha256) return *now == *r.backupSha256;
    const exec::ReadResult backup = disk_->readFile(*r.backupPath);
    return backup.bytes && sha256Hex(*backup.bytes) == *now;
  };
  for (InstallRecord& r : m.records) {
    if (!r.pending && !r.restoring) {
      kept.push_back(std::move(r));
      continue;
    }
    if (r.pending && r.privateFolder) {
      // Without its file the dead run's prompt, if it is answered now,
      // copies nothing.
      if (isDeadRunsPrivateFolder(*r.privateFolder)) {
        if (disk_->removeAll(*r.privateFolder) != 0) {
          failed = true;
          kept.push_back(std::move(r));
          continue;
        }
      } else if (disk_->kindOf(*r.privateFolder) != exec::EntryKind::none) {
        // Not a folder this store may remove: the record waits.
        kept.push_back(std::move(r));
        continue;
      }
    }
    const std::optional<std::string> now = digestAt(r.installedPath);
    if (now && *now == r.installedSha256) {
      // The install is on the disk (or the restore never happened).
      ++settled;
      r.pending = false;
      r.restoring = false;
      r.privateFolder.reset();
      kept.push_back(std::move(r));
    } else if (isWhatWasThere(r, now)) {
      // The install never happened (or the restore did): the record goes,
      // and with an install's the copies it made.
      ++settled;
      if (r.pending) {
        for (const std::optional<std::string>& p : {r.installedCopy, r.backupPath}) {
          if (const auto stamp = p ? stampFolderOf(*p) : std::nullopt)
            droppedStamps.push_back(*stamp);
        }
      }
    } else {
      // Neither: which file is in place cannot be told, so nothing of the
      // record is given up.
      kept.push_back(std::move(r));
    }
  }
  if (settled > 0 && save(kept) != 0) return std::nullopt;
  for (const std::string& stamp : droppedStamps) {
    bool stillNamed = false;
    for (const InstallRecord& r : kept) {
      for (const std::optional<std::string>& p : {r.installedCopy, r.backupPath}) {
        if (p && stampFolderOf(*p) == stamp) stillNamed = true;
      }
    }
    if (!stillNamed && disk_->kindOf(stamp) == exec::EntryKind::folder &&
        disk_->removeAll(stamp) != 0) {
      failed = true;
    }
  }
  if (!sweep(kept)) failed = true;
  if (failed) return std::nullopt;
  return settled;
}

bool BackupStore::holds(const std::string& path) const {
  const std::optional<std::string> root = disk_->resolved(root_);
  const std::optional<std::string> real = disk_->resolved(path);
  if (!root || !real) return false;
  return real->size() > root->size() + 1 && real->compare(0, root->size(), *root) == 0 &&
         (*real)[root->size()] == '/';
}

}  // namespace crispen::override
