#include "keep/log.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>

namespace crispen::keep {
namespace {

std::string hex4(std::uint32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04x", static_cast<unsigned>(n));
  return buf;
}

std::string hertz(double hz) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g Hz", hz);
  return buf;
}

std::string modeText(std::uint32_t w, std::uint32_t h, std::uint32_t pw, std::uint32_t ph,
                     double hz) {
  return std::to_string(w) + "x" + std::to_string(h) + " (" + std::to_string(pw) + "x" +
         std::to_string(ph) + " px, " + hertz(hz) + ")";
}

std::string oneLine(std::string s) {
  for (char& c : s) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return s;
}

int appendAll(const std::string& path, const std::string& line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = 0;
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

std::string isoTime(std::time_t when) {
  std::tm local{};
  if (::localtime_r(&when, &local) == nullptr) return "?";
  char buf[64];
  if (std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S%z", &local) == 0) return "?";
  std::string out = buf;
  // strftime's offset is "+hhmm"; ISO 8601's extended form has "+hh:mm".
  if (out.size() >= 5) out.insert(out.size() - 2, ":");
  return out;
}

std::string actionEntry(const AgentAction& a) {
  std::string out = "display " + hex4(a.vendor) + ":" + hex4(a.product) + ":" +
                    std::to_string(a.serial) + " (id " + std::to_string(a.displayId) + "): ";
  out += a.from ? modeText(a.from->width, a.from->height, a.from->pixelWidth, a.from->pixelHeight,
                           a.from->refreshHz)
                : std::string("mode unknown");
  out += " -> ";
  out += a.to ? modeText(a.to->width, a.to->height, a.to->pixelWidth, a.to->pixelHeight,
                         a.to->refreshHz)
              : std::string("kept mode unknown");
  const std::string tries =
      " (try " + std::to_string(a.attempt) + " of " + std::to_string(kMaxAttempts) + ")";
  switch (a.outcome) {
    case AgentAction::Outcome::switched:
      out += ": switched";
      if (a.attempt > 1) out += tries;
      break;
    case AgentAction::Outcome::failed:
      out += ": failed" + tries + ", will try again";
      break;
    case AgentAction::Outcome::gaveUp:
      out += ": failed" + tries + ", left as it is";
      break;
    case AgentAction::Outcome::notOffered:
      out += ": the kept mode is not offered, left as it is";
      break;
  }
  if (!a.message.empty()) out += ": " + a.message;
  return oneLine(out);
}

std::string keptModesEntry(const KeptModes& kept) {
  if (kept.state == KeptModes::State::damaged) return "keep.json is damaged: no mode is kept";
  if (kept.state == KeptModes::State::unreadable) {
    return std::string("keep.json cannot be read (") + ::strerror(kept.error) +
           "): no mode is kept";
  }
  return "keep.json reads again";
}

std::string endEntry(const AgentEnd& end) {
  switch (end.kind) {
    case AgentEnd::Kind::stopped:
      return "stopped";
    case AgentEnd::Kind::watchFailed:
      return oneLine("cannot watch the displays: " + end.message);
    case AgentEnd::Kind::watchEnded:
      break;
  }
  return "the watch of the displays ended";
}

AgentLogFile::AgentLogFile(exec::Disk& disk, exec::Clock& clock, std::string path)
    : disk_(&disk), clock_(&clock), path_(std::move(path)) {}

void AgentLogFile::write(const std::string& entry) {
  int error = disk_->makeFolders(exec::folderOf(path_), 0700);
  if (error == 0) error = appendAll(path_, isoTime(clock_->now()) + " " + entry + "\n");
  if (error != 0) lastError_ = error;
}

}  // namespace crispen::keep
