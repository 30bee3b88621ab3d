// The install record: manifest.json in the user's Backups folder, every
// install the program made, oldest first. Its text is read and written here;
// the store (override/backup_store.h) puts it on the disk.
//
// The file lives in the user's home, so anything running as the user can
// edit it: what it says is a claim. Parsing refuses what no install of ours
// writes (relative paths, "." or ".." components, IDs past 32 bits), and the
// restore checks every path against what the IDs and the system's folders
// say before it acts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crispen::override {

inline constexpr int kManifestVersion = 1;

struct InstallRecord {
  std::string when;  // ISO 8601, local time
  std::uint32_t vendorId = 0;
  std::uint32_t productId = 0;
  std::string displayName;
  std::string installedPath;
  std::string installedSha256;  // lowercase hex (made so when read)
  // Where the file that stood at installedPath before the install was
  // copied; none when there was no file there.
  std::optional<std::string> backupPath;
  // A copy of the installed file's bytes, kept so that exactly this file can
  // be installed again; none in records of older versions.
  std::optional<std::string> installedCopy;
  // Written before the privileged copy and cleared once the copy was seen on
  // the disk: a record still pending at the next start is settled by looking
  // at the disk.
  bool pending = false;
  // The SHA-256 (lowercase hex) of the backup's bytes when it was made:
  // what a restore may put back; none in records of older versions.
  std::optional<std::string> backupSha256;
  // The private folder the install copied from, while the record is
  // pending: settling a dead run's record removes it first, so that the
  // run's prompt, still up, can no longer install anything.
  std::optional<std::string> privateFolder;
  // Set while its restore runs: a restore that did not end is settled by
  // the disk, as a pending install is.
  bool restoring = false;
};

struct Manifest {
  std::vector<InstallRecord> records;
  // The file is there but does not read as a manifest: it is reported and
  // never written over.
  bool damaged = false;
};

// The records of a manifest's text. Any entry that does not read makes the
// whole manifest damaged (with no records): a record that cannot be trusted
// must not be half used. Digests are read in lowercase, so that every
// comparison of them is a plain one.
Manifest parseManifest(std::string_view json);

// The manifest's text for `records` (indented, ending in a line feed).
std::string manifestText(const std::vector<InstallRecord>& records);

// True for an absolute path without empty, "." or ".." components.
bool isPlainAbsolutePath(std::string_view path);

// The last settled (not pending) record for that display, a restore that
// did not end included; none when there is none or the manifest is
// damaged.
std::optional<InstallRecord> lastFor(const Manifest& manifest, std::uint32_t vendorId,
                                     std::uint32_t productId);

}  // namespace crispen::override
