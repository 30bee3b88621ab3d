// The file system as the install engine touches it itself, without
// administrator rights: the private folder the override is written into, the
// backups and the install record, and what it reads back to judge an
// install. One production implementation over POSIX calls; tests may
// substitute one that fails on purpose.
//
// No operation follows a symbolic link at the path it is given: a link is
// reported as a link, is not read through and is never written through.
// Results are errno values (0 for success), never thrown.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace crispen::exec {

enum class EntryKind { none, file, folder, link, other };

struct ReadResult {
  // The bytes of a regular file; none when it could not be read.
  std::optional<std::string> bytes;
  // Why not: ENOENT when nothing stands there, ELOOP for a link, EISDIR for
  // a folder or anything else that is not a regular file, or the call's own.
  int error = 0;
};

class Disk {
 public:
  virtual ~Disk() = default;

  // What stands at `path` itself (lstat); none when nothing does or when it
  // cannot be told.
  [[nodiscard]] virtual EntryKind kindOf(const std::string& path) = 0;

  [[nodiscard]] virtual ReadResult readFile(const std::string& path) = 0;

  // Writes `bytes` to a new file beside `path` with `mode`, checks every
  // write, flushes it to the disk, renames it onto `path` and flushes the
  // folder. On failure nothing of the new file is left and whatever stood at
  // `path` is as it was.
  [[nodiscard]] virtual int writeFile(const std::string& path, std::string_view bytes,
                                      unsigned mode) = 0;

  // Makes `path` and its missing parents as folders with exactly `mode`
  // (whatever the umask); a folder that is already there is fine, anything
  // else there (a link, a file) is ENOTDIR.
  [[nodiscard]] virtual int makeFolders(const std::string& path, unsigned mode) = 0;

  // A new folder, mode 0700, named after `pattern` whose last six
  // characters are "XXXXXX"; none when it could not be made.
  [[nodiscard]] virtual std::optional<std::string> makePrivateFolder(
      const std::string& pattern) = 0;

  // Removes `path` and, for a folder, everything in it; links are removed,
  // never followed. Nothing there is success.
  [[nodiscard]] virtual int removeAll(const std::string& path) = 0;

  // `path` with every link, "." and ".." resolved; none when it does not
  // exist.
  [[nodiscard]] virtual std::optional<std::string> resolved(const std::string& path) = 0;
};

class PosixDisk : public Disk {
 public:
  EntryKind kindOf(const std::string& path) override;
  ReadResult readFile(const std::string& path) override;
  int writeFile(const std::string& path, std::string_view bytes, unsigned mode) override;
  int makeFolders(const std::string& path, unsigned mode) override;
  std::optional<std::string> makePrivateFolder(const std::string& pattern) override;
  int removeAll(const std::string& path) override;
  std::optional<std::string> resolved(const std::string& path) override;
};

// An advisory write lock (POSIX fcntl) on the file at `path`, made if
// missing, held until destruction; `held()` tells whether it was taken. Two
// programs that take it around the same work never overlap; a program that
// died has let go.
class FileLock {
 public:
  // `wait`: block until the lock is free; else give up at once.
  FileLock(const std::string& path, bool wait);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// The folder part of `path` ("." when it has none, "/" for a name at the
// root).
std::string folderOf(std::string_view path);
// The last name of `path`.
std::string lastName(std::string_view path);

}  // namespace crispen::exec
