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

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

  // The names in the folder `path` ("." and ".." left out); none when it
  // is no folder (a link to one included) or cannot be read. (Defaults for
  // doubles that do not need them: nothing is listed, owned or moved.)
  [[nodiscard]] virtual std::optional<std::vector<std::string>> namesIn(const std::string& path);
  // True when what stands at `path` itself belongs to this process's user.
  [[nodiscard]] virtual bool ownedByMe(const std::string& path);
  // Renames `from` to `to` (a link at either is the link itself).
  [[nodiscard]] virtual int moveEntry(const std::string& from, const std::string& to);
  // The size in bytes of what stands at `path` itself; none when nothing
  // does or it cannot be told.
  [[nodiscard]] virtual std::optional<unsigned long long> sizeOf(const std::string& path);
  // When what stands at `path` itself was last modified; none when nothing
  // does or it cannot be told.
  [[nodiscard]] virtual std::optional<std::time_t> modifiedAt(const std::string& path);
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
  std::optional<std::vector<std::string>> namesIn(const std::string& path) override;
  bool ownedByMe(const std::string& path) override;
  int moveEntry(const std::string& from, const std::string& to) override;
  std::optional<unsigned long long> sizeOf(const std::string& path) override;
  std::optional<std::time_t> modifiedAt(const std::string& path) override;
};

// An advisory write lock (POSIX fcntl) on the file at `path`, made if
// missing, held until destruction; `held()` tells whether it was taken. Two
// programs that take it around the same work never overlap; a program that
// died has let go.
class FileLock {
 public:
  // `wait`: block until the lock is free; else give up at once.
  FileLock(const std::string& path, bool wait);
  // Tries at once; while another program holds it, calls `waiting` once and
  // tries again until `limit` has passed.
  FileLock(const std::string& path, std::chrono::milliseconds limit,
           const std::function<void()>& waiting);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return held_; }
  // Why it is not held: EWOULDBLOCK while another program holds it (at the
  // end of the wait), ELOOP for a link at `path`, or the call's errno.
  int error() const { return error_; }

 private:
  bool tryOnce(bool wait);
  int fd_ = -1;
  bool held_ = false;
  int error_ = 0;
};

// `path` made absolute once and for all: "//" and "/." taken out, no
// trailing slash; ".." resolved against the disk (links included) when it
// exists. None for a relative or empty path, or a ".." that cannot be
// resolved.
std::optional<std::string> normalisedAbsolutePath(std::string_view path);

// The folder part of `path` ("." when it has none, "/" for a name at the
// root).
std::string folderOf(std::string_view path);
// The last name of `path`.
std::string lastName(std::string_view path);

}  // namespace crispen::exec
