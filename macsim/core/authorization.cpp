#include "authorization.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace macsim {

Policy policyForPrompt(const std::vector<Policy>& steps, std::size_t index) {
  if (steps.empty()) return Policy::ask;
  return steps[index < steps.size() ? index : steps.size() - 1];
}

std::size_t nextPromptIndex(const std::string& counterPath) {
  const int fd = ::open(counterPath.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  std::size_t index = 0;
  if (::flock(fd, LOCK_EX) == 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0) index = static_cast<std::size_t>(st.st_size);
    (void)!::write(fd, ".", 1);
  }
  ::close(fd);
  return index;
}

}  // namespace macsim
