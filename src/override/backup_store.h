// The user's own folder of backups and the install record:
// ~/Library/Application Support/Crispen/Backups, holding manifest.json and
// one folder per install named by its date and time, in which each
// backed-up file sits under its full path and a copy of the installed file
// under "installed/". Nothing here needs administrator rights: the files it
// backs up are world-readable.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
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

// No install writes a manifest this large (records are bounded per
// display); one that is, written by hand or by another program, reads as
// damaged without being parsed, so that it cannot make every start slow.
inline constexpr unsigned long long kManifestMaxBytes = 16ull << 20;
// Records kept per display: past this, append() drops the oldest but the
// first (whose backup is the file that stood there before any install),
// so that undoing goes back to that file after the last ones kept.
inline constexpr std::size_t kRecordsKeptPerDisplay = 100;

// A private folder of the template's form that no record names is swept
// only once it is this old: a run with another Backups folder (another
// HOME) holds another lock, and its folder must outlive its prompt.
inline constexpr std::time_t kLeftoverAge = 24 * 60 * 60;

// How long a run waits for another Crispen run that holds the lock.
inline constexpr std::chrono::seconds kLockWait{120};

class BackupStore {
 public:
  // `root`: the Backups folder (made on first write), normalised once
  // (exec::normalisedAbsolutePath), so that every path made from it reads
  // back as the manifest's parser wants it.
  BackupStore(exec::Disk& disk, std::string root);

  // The Backups folder of the user: $HOME's when it is an absolute path,
  // else the account's home from the user database, never a folder of the
  // system's own; normalised ("/Users/a/", "//Users/a", "/Users/./a" are
  // all "/Users/a").
  static std::string defaultRoot();

  // Where runs make their private folders (override_file.h's template by
  // default): settle() removes dead runs' folders there, and only those.
  void setPrivateFolderTemplate(std::string pattern) { privateTemplate_ = std::move(pattern); }
  const std::string& privateFolderTemplate() const { return privateTemplate_; }
  // How long a run waits for the lock (kLockWait unless a test says less).
  void setLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }
  std::chrono::milliseconds lockWait() const { return lockWait_; }

  // True when the Backups folder, or the folder holding it, is a symbolic
  // link: nothing is written there then.
  bool rootIsLink() const;

  // Moves a damaged manifest aside, byte for byte, to
  // "<root>/manifest-damaged-<stamp>.json" (or -2, -3...), so that a new one
  // can be started; its new path, or none when it could not be moved.
  std::optional<std::string> setAsideDamaged(const std::string& stamp) const;

  const std::string& root() const { return root_; }
  std::string manifestPath() const;

  // An unreadable manifest, or one past kManifestMaxBytes, counts as
  // damaged.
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
  // Marks the last settled record for that display as being restored, or
  // as installed again (`restoring` false), so that a restore that does not
  // end leaves a record the disk can settle.
  [[nodiscard]] int markRestoring(std::uint32_t vendorId, std::uint32_t productId,
                                  bool restoring) const;

  // The lock every writer of the manifest holds (installs and restores from
  // their first read of it to their last write, and settle()), so that
  // there is one writer at a time and settle() never takes a live run's
  // record for a dead one's.
  std::string lockPath() const;

  // Settles what runs that ended before they could left behind. First the
  // privileged step of a dead run is made impossible: its private folder
  // goes (its prompt may still be up). Then the disk decides: a pending
  // record whose file is there as recorded is confirmed; one whose target
  // holds what stood there before (or nothing, where nothing did) is
  // dropped with its own stamp folder; any other keeps its record and its
  // backup. A restore that did not end is settled the same way. Then what
  // dead runs left is swept, inside the folders the store owns only: this
  // user's private folders of the template's form, stamp folders no record
  // names, and ".crispen-" files of the Backups folder. (Private folders no
  // record names go only after kLeftoverAge.) The count of
  // settled records, or none when the manifest could not be written or a
  // folder not removed. While another program holds the lock, or the
  // manifest is damaged, nothing is done (0).
  std::optional<std::size_t> settle() const;

  // True when `path` lies inside the Backups folder once every link and
  // ".." of both is resolved.
  bool holds(const std::string& path) const;

  exec::Disk& disk() const { return *disk_; }

 private:
  [[nodiscard]] int save(const std::vector<InstallRecord>& records) const;
  [[nodiscard]] StoredCopy storeVerified(const std::string& copy, const std::string& bytes) const;
  // The stamp folder a path of a record lies in ("<root>/<stamp>"), when it
  // lies in one.
  std::optional<std::string> stampFolderOf(const std::string& path) const;
  bool isDeadRunsPrivateFolder(const std::string& path) const;
  [[nodiscard]] bool sweep(const std::vector<InstallRecord>& records) const;
  exec::Disk* disk_;
  std::string root_;
  std::string privateTemplate_;
  std::chrono::milliseconds lockWait_ = kLockWait;
};

}  // namespace crispen::override
