// The user's own folder of backups and the install record:
// ~/Library/Application Support/Crispen/Backups, holding manifest.json and
// one folder per install named by its date and time, in which each
// backed-up file sits under its full path and a copy of the installed file
// under "installed/". Nothing here needs administrator rights: the files it
// backs up are world-readable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exec/disk.h"
#include "override/manifest.h"

namespace crispen::override {

// What reading the manifest gave: its records, or that it is damaged, or
// (error) that it could not be read at all; a missing file is no records.
struct LoadedManifest {
  Manifest manifest;
  int error = 0;
};

// A copy the store made: where, or why not (errno; EIO when the bytes read
// back differ from what was written).
struct StoredCopy {
  std::optional<std::string> path;
  int error = 0;
};

class BackupStore {
 public:
  // `root`: the Backups folder (made on first write).
  BackupStore(exec::Disk& disk, std::string root);

  // The Backups folder of the user: $HOME's, else the account's home from
  // the user database, never a folder of the system's own.
  static std::string defaultRoot();

  const std::string& root() const { return root_; }
  std::string manifestPath() const;

  // An unreadable manifest counts as damaged.
  Manifest load() const;

  // `base`, or base-2, base-3... : the first that names nothing yet.
  std::string freshStamp(const std::string& base) const;
  std::string stampFolder(const std::string& stamp) const { return root_ + "/" + stamp; }

  // Copies `bytes`, the file that stood at the absolute `path`, to
  // "<root>/<stamp><path>" and reads the copy back: it counts only when its
  // size and SHA-256 equal the original's.
  [[nodiscard]] StoredCopy backUp(const std::string& path, const std::string& bytes,
                                  const std::string& stamp) const;
  // Keeps `bytes`, the file being installed as `name`, in
  // "<root>/<stamp>/installed/<name>", checked the same way.
  [[nodiscard]] StoredCopy keepInstalled(const std::string& name, const std::string& bytes,
                                         const std::string& stamp) const;

  // Each returns 0 or the errno of the failed write; a damaged manifest is
  // never written over (EILSEQ). A failed write leaves the manifest as it
  // was.
  [[nodiscard]] int append(const InstallRecord& record) const;
  // Marks the last pending record for that installed path as installed.
  [[nodiscard]] int confirm(const std::string& installedPath) const;
  // Removes the last pending record for that installed path (the install
  // did not happen).
  [[nodiscard]] int dropPending(const std::string& installedPath) const;
  // Removes the last settled record for that display (after it was undone).
  [[nodiscard]] int removeLast(std::uint32_t vendorId, std::uint32_t productId) const;

  // The lock a run holds while its record may be pending, so that another
  // program's settle() never takes a live run's record for a dead one's.
  std::string lockPath() const;

  // Settles records left pending by a run that ended before it could: a
  // record whose file is on the disk as recorded is confirmed, any other is
  // dropped with its backup folder. The count of settled records, or none
  // when the manifest could not be written or a folder not removed. While
  // another program holds the lock nothing is settled (0).
  std::optional<std::size_t> settle() const;

  // True when `path` lies inside the Backups folder once every link and
  // ".." of both is resolved.
  bool holds(const std::string& path) const;

  exec::Disk& disk() const { return *disk_; }

 private:
  [[nodiscard]] int save(const std::vector<InstallRecord>& records) const;
  [[nodiscard]] StoredCopy storeVerified(const std::string& copy, const std::string& bytes) const;
  exec::Disk* disk_;
  std::string root_;
};

}  // namespace crispen::override
