#include "exec/disk.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace crispen::exec {
namespace {

// A short pause (POSIX has nanosleep, not usleep), finished after a signal.
void pauseBriefly() {
  timespec left{0, 50000000};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int closeChecked(int fd) {
  // After EINTR the descriptor's state is unspecified; it is not retried.
  return ::close(fd) == 0 ? 0 : errno;
}

// Flushes the folder entry of a rename; a file system that cannot flush
// folders (EINVAL) has nothing more to do.
int syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  const int closed = closeChecked(fd);
  return error != 0 ? error : closed;
}

}  // namespace

FileLock::FileLock(const std::string& path, bool wait) {
  // O_NONBLOCK: a FIFO planted there must not hang the open.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = EISDIR;
    return;
  }
  held_ = tryOnce(wait);
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds limit,
                   const std::function<void()>& waiting)
    : FileLock(path, false) {
  if (held_ || fd_ < 0 || error_ != EWOULDBLOCK) return;
  if (waiting) waiting();
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!held_ && std::chrono::steady_clock::now() < until) {
    pauseBriefly();
    held_ = tryOnce(false);
  }
}

bool FileLock::tryOnce(bool wait) {
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  int r;
  do {
    r = ::fcntl(fd_, wait ? F_SETLKW : F_SETLK, &l);
  } while (r != 0 && errno == EINTR);
  if (r == 0) {
    error_ = 0;
    return true;
  }
  // fcntl says EACCES or EAGAIN for a lock held elsewhere.
  error_ = errno == EACCES || errno == EAGAIN ? EWOULDBLOCK : errno;
  return false;
}

std::optional<std::string> normalisedAbsolutePath(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  std::string out;
  bool up = false;
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t next = std::min(path.find('/', at), path.size());
    const std::string_view part = path.substr(at, next - at);
    if (part == "..") up = true;
    if (!part.empty() && part != ".") {
      out += '/';
      out.append(part.data(), part.size());
    }
    at = next + 1;
  }
  if (out.empty()) out = "/";
  if (!up) return out;
  // ".." means what the disk says it means.
  const std::unique_ptr<char, void (*)(void*)> real(::realpath(out.c_str(), nullptr), &::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

std::optional<std::vector<std::string>> Disk::namesIn(const std::string&) { return std::nullopt; }
bool Disk::ownedByMe(const std::string&) { return false; }
int Disk::moveEntry(const std::string&, const std::string&) { return ENOSYS; }
std::optional<unsigned long long> Disk::sizeOf(const std::string&) { return std::nullopt; }

std::optional<std::time_t> Disk::modifiedAt(const std::string&) { return std::nullopt; }

std::optional<std::time_t> PosixDisk::modifiedAt(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return st.st_mtime;
}

std::optional<unsigned long long> PosixDisk::sizeOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<unsigned long long>(st.st_size);
}

std::optional<std::vector<std::string>> PosixDisk::namesIn(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    // Unreadable either way; a failed close adds nothing to say.
    if (closeChecked(fd) != 0) return std::nullopt;
    return std::nullopt;
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(d, &::closedir);
  std::vector<std::string> names;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return std::nullopt;
      break;
    }
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  return names;
}

bool PosixDisk::ownedByMe(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && st.st_uid == ::geteuid();
}

int PosixDisk::moveEntry(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

FileLock::~FileLock() {
  // Closing the descriptor releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

std::string folderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string lastName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

EntryKind PosixDisk::kindOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return EntryKind::none;
  if (S_ISLNK(st.st_mode)) return EntryKind::link;
  if (S_ISREG(st.st_mode)) return EntryKind::file;
  if (S_ISDIR(st.st_mode)) return EntryKind::folder;
  return EntryKind::other;
}

ReadResult PosixDisk::readFile(const std::string& path) {
  ReadResult r;
  // O_NONBLOCK: a FIFO planted at the path must not hang the read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    r.error = errno;
    return r;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    r.error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    r.error = EISDIR;
  } else {
    std::string bytes;
    char buffer[65536];
    while (true) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        bytes.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0) {
        r.bytes = std::move(bytes);
        break;
      } else if (errno != EINTR) {
        r.error = errno;
        break;
      }
    }
  }
  const int closed = closeChecked(fd);
  if (r.bytes && closed != 0) {
    r.bytes.reset();
    r.error = closed;
  }
  return r;
}

int PosixDisk::writeFile(const std::string& path, std::string_view bytes, unsigned mode) {
  const std::string folder = folderOf(path);
  std::string aux = folder + "/.crispen-XXXXXX";
  const int fd = ::mkstemp(aux.data());
  if (fd < 0) return errno;
  int error = ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0 ? 0 : errno;
  if (error == 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) error = errno;
  if (error == 0) error = writeAll(fd, bytes);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  const int closed = closeChecked(fd);
  if (error == 0) error = closed;
  if (error == 0 && ::rename(aux.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(aux.c_str());
    return error;
  }
  return syncFolder(folder);
}

int PosixDisk::makeFolders(const std::string& path, unsigned mode) {
  if (path.empty()) return ENOENT;
  switch (kindOf(path)) {
    case EntryKind::folder:
      return 0;
    case EntryKind::none:
      break;
    default:
      return ENOTDIR;
  }
  const std::string parent = folderOf(path);
  if (parent != path && parent != "." && parent != "/") {
    if (const int e = makeFolders(parent, mode); e != 0) return e;
  }
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) {
    if (errno == EEXIST && kindOf(path) == EntryKind::folder) return 0;
    return errno;
  }
  return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

std::optional<std::string> PosixDisk::makePrivateFolder(const std::string& pattern) {
  std::string path = pattern;
  if (::mkdtemp(path.data()) == nullptr) return std::nullopt;
  return path;
}

int PosixDisk::removeAll(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), &::closedir);
  if (!dir) return errno;
  int error = 0;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0 && error == 0) error = errno;
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (const int e = removeAll(path + "/" + name); e != 0 && error == 0) error = e;
  }
  if (error != 0) return error;
  return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

std::optional<std::string> PosixDisk::resolved(const std::string& path) {
  const std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), &::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

}  // namespace crispen::exec
