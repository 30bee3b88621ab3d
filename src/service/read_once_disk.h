// The disk as one refresh sees it: every path is looked at and read through
// the real disk at most once, however many of the core's readers ask (the
// install status, the restore's inspection and crispenctl's listing all
// read the record and the same override files). A write or removal through
// it forgets what it had read, so nothing stale is ever acted on; the
// actions themselves go to the real disk.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "exec/disk.h"
#include "service/together.h"

namespace crispen::service {

class ReadOnceDisk final : public exec::Disk {
 public:
  explicit ReadOnceDisk(exec::Disk& disk) : disk_(disk) {}

  exec::EntryKind kindOf(const std::string& path) override;
  exec::ReadResult readFile(const std::string& path) override;
  std::optional<std::string> resolved(const std::string& path) override;

  int writeFile(const std::string& path, std::string_view bytes, unsigned mode) override;
  int makeFolders(const std::string& path, unsigned mode) override;
  std::optional<std::string> makePrivateFolder(const std::string& pattern) override;
  int removeAll(const std::string& path) override;

 private:
  void forget();

  exec::Disk& disk_;
  Mutex mutex_;
  std::map<std::string, exec::EntryKind> kinds_;
  std::map<std::string, exec::ReadResult> reads_;
  std::map<std::string, std::optional<std::string>> resolved_;
};

}  // namespace crispen::service
