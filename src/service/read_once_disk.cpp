#include "service/read_once_disk.h"

namespace crispen::service {

exec::EntryKind ReadOnceDisk::kindOf(const std::string& path) {
  const Mutex::Lock lock(mutex_);
  const auto at = kinds_.find(path);
  if (at != kinds_.end()) return at->second;
  // A file already read is a file: its kind needs no second look.
  const auto read = reads_.find(path);
  if (read != reads_.end() && read->second.bytes) return exec::EntryKind::file;
  const exec::EntryKind kind = disk_.kindOf(path);
  kinds_.emplace(path, kind);
  return kind;
}

exec::ReadResult ReadOnceDisk::readFile(const std::string& path) {
  const Mutex::Lock lock(mutex_);
  const auto at = reads_.find(path);
  if (at != reads_.end()) return at->second;
  exec::ReadResult read = disk_.readFile(path);
  reads_.emplace(path, read);
  return read;
}

std::optional<std::string> ReadOnceDisk::resolved(const std::string& path) {
  const Mutex::Lock lock(mutex_);
  const auto at = resolved_.find(path);
  if (at != resolved_.end()) return at->second;
  std::optional<std::string> r = disk_.resolved(path);
  resolved_.emplace(path, r);
  return r;
}

void ReadOnceDisk::forget() {
  kinds_.clear();
  reads_.clear();
  resolved_.clear();
}

int ReadOnceDisk::writeFile(const std::string& path, std::string_view bytes, unsigned mode) {
  const Mutex::Lock lock(mutex_);
  forget();
  return disk_.writeFile(path, bytes, mode);
}

int ReadOnceDisk::makeFolders(const std::string& path, unsigned mode) {
  const Mutex::Lock lock(mutex_);
  forget();
  return disk_.makeFolders(path, mode);
}

std::optional<std::string> ReadOnceDisk::makePrivateFolder(const std::string& pattern) {
  const Mutex::Lock lock(mutex_);
  forget();
  return disk_.makePrivateFolder(pattern);
}

int ReadOnceDisk::removeAll(const std::string& path) {
  const Mutex::Lock lock(mutex_);
  forget();
  return disk_.removeAll(path);
}

}  // namespace crispen::service
