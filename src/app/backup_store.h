// The user's own record of what the program installed, and the copies of
// the files it replaced: ~/Library/Application Support/Crispen/Backups,
// holding manifest.json (every install, oldest first) and one folder per
// install named by its date and time, in which each backed-up file sits
// under its full path. Nothing here needs administrator rights: the files
// it backs up are world-readable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "override/restore.h"

namespace crispen::app {

class BackupStore {
 public:
  // `root`: the Backups folder (made on first write).
  explicit BackupStore(std::string root);

  // The Backups folder of the user whose home is $HOME.
  static std::string defaultRoot();

  const std::string& root() const { return root_; }
  std::string manifestPath() const;

  struct Manifest {
    std::vector<override::InstallRecord> records;
    // The file is there but does not read as a manifest: it is reported and
    // never written over.
    bool damaged = false;
  };
  // No file yet: no records, not damaged.
  Manifest load() const;

  // The last record for that display, none when there is none (or the
  // manifest is damaged).
  static std::optional<override::InstallRecord> lastFor(const Manifest& manifest,
                                                        std::uint32_t vendorId,
                                                        std::uint32_t productId);

  // `base`, or base-2, base-3... : the first that names no folder yet, so
  // that two installs in one second never share a backup folder.
  std::string freshStamp(const std::string& base) const;

  // Copies the file at `path` into "<root>/<stamp>/<path>"; the copy's path,
  // or none when it could not be made.
  std::optional<std::string> backUp(const std::string& path, const std::string& stamp) const;

  // Appends `record`; false when the manifest is damaged or cannot be
  // written.
  bool append(const override::InstallRecord& record) const;
  // Removes the last record for that display (after it was undone).
  bool removeLast(std::uint32_t vendorId, std::uint32_t productId) const;

 private:
  bool save(const std::vector<override::InstallRecord>& records) const;
  std::string root_;
};

// Lowercase hexadecimal SHA-256 of `bytes`.
std::string sha256Hex(const std::string& bytes);
// The file's bytes; none when it cannot be read as a regular file.
std::optional<std::string> fileBytes(const std::string& path);
// True when anything stands at `path` (a dangling symbolic link too).
bool pathExists(const std::string& path);

}  // namespace crispen::app
