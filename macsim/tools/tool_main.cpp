#include "tool_main.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace macsim {
namespace {

void writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::vector<std::string> argumentsOf(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

Host hostOrExit(const char* tool) {
  std::string error;
  auto host = loadHost(kHostConfPath, &error);
  if (!host) {
    std::fprintf(stderr, "%s: not inside macsim (%s)\n", tool, error.c_str());
    std::exit(70);
  }
  return *host;
}

int finish(const ToolRun& run) {
  writeAll(STDOUT_FILENO, run.out);
  writeAll(STDERR_FILENO, run.err);
  return run.status;
}

}  // namespace macsim
