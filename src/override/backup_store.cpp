#include "override/backup_store.h"

#include <errno.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "override/sha256.h"

namespace crispen::override {
namespace {

constexpr const char* kManifestName = "manifest.json";
constexpr unsigned kFolderMode = 0700;
constexpr unsigned kFileMode = 0600;

}  // namespace

BackupStore::BackupStore(exec::Disk& disk, std::string root)
    : disk_(&disk), root_(std::move(root)) {}

std::string BackupStore::defaultRoot() {
  std::string home;
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    home = pw->pw_dir;
  }
  return home + "/Library/Application Support/Crispen/Backups";
}

std::string BackupStore::manifestPath() const { return root_ + "/" + kManifestName; }

Manifest BackupStore::load() const {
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
  return save(m.records);
}

int BackupStore::confirm(const std::string& installedPath) const {
  Manifest m = load();
  if (m.damaged) return EILSEQ;
  for (auto it = m.records.rbegin(); it != m.records.rend(); ++it) {
    if (it->pending && it->installedPath == installedPath) {
      it->pending = false;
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

std::string BackupStore::lockPath() const { return root_ + "/.lock"; }

std::optional<std::size_t> BackupStore::settle() const {
  if (disk_->kindOf(root_) != exec::EntryKind::folder) return std::size_t{0};
  const exec::FileLock lock(lockPath(), false);
  if (!lock.held()) return std::size_t{0};
  Manifest m = load();
  if (m.damaged) return std::size_t{0};
  std::size_t settled = 0;
  std::vector<InstallRecord> kept, dropped;
  for (InstallRecord& r : m.records) {
    if (!r.pending) {
      kept.push_back(std::move(r));
      continue;
    }
    ++settled;
    const exec::ReadResult now = disk_->readFile(r.installedPath);
    if (now.bytes && sha256Hex(*now.bytes) == r.installedSha256) {
      r.pending = false;
      kept.push_back(std::move(r));
    } else {
      dropped.push_back(std::move(r));
    }
  }
  if (settled == 0) return settled;
  if (save(kept) != 0) return std::nullopt;
  // The copies of an install that never happened are nobody's: its folder
  // goes, and only when the record's paths name one inside the Backups
  // folder.
  for (const InstallRecord& r : dropped) {
    for (const std::optional<std::string>& p : {r.installedCopy, r.backupPath}) {
      const std::string prefix = root_ + "/";
      if (!p || p->compare(0, prefix.size(), prefix) != 0) continue;
      const std::size_t slash = p->find('/', prefix.size());
      if (slash == std::string::npos) continue;
      if (disk_->removeAll(p->substr(0, slash)) != 0) return std::nullopt;
    }
  }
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
