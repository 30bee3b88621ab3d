#include "displays/window_server_tool.h"

#include <cstring>
#include <string>
#include <vector>

#include "displays/window_server_output.h"
#include "exec/pipe_child.h"

namespace crispen::displays {
namespace {

using exec::PipeChild;

// Generous: the tool answers in milliseconds, but a loaded machine or a
// window server busy switching may take a while; a tool that hangs must
// not hang the program.
constexpr std::chrono::milliseconds kAnswerTime{10000};

ModeError failed(std::string message) { return {ModeError::Kind::failed, std::move(message)}; }

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string idText(std::uint64_t display, std::uint64_t mode) {
  return std::to_string(display) + " " + std::to_string(mode);
}

class ToolTrial final : public Trial {
 public:
  explicit ToolTrial(std::unique_ptr<PipeChild> child) : child_(std::move(child)) {}
  // Dropping the child closes its input: the tool switches back.
  ~ToolTrial() override = default;

  ModeResult keep() override { return end(true); }
  ModeResult revert() override { return end(false); }

 private:
  ModeResult end(bool keep) {
    if (!child_) return failed("the trial is over");
    std::unique_ptr<PipeChild> child = std::move(child_);
    if (keep) {
      if (const int error = child->write(kTryKeepLine); error != 0) {
        return failed(std::string("windowserver try: ") + std::strerror(error));
      }
    }
    child->closeInput();
    std::string line;
    const PipeChild::Read r = child->readLine(line, kAnswerTime);
    const std::optional<int> status = child->wait(kAnswerTime);
    const char* expected = keep ? kTryKept : kTryReverted;
    if (r == PipeChild::Read::line && line == expected && status && *status == 0) {
      return std::nullopt;
    }
    const std::string why = trimmed(child->errorOutput());
    return failed("windowserver try: " +
                  (why.empty() ? std::string("no \"") + expected + "\" answer" : why));
  }

  std::unique_ptr<PipeChild> child_;
};

class ToolWatch final : public Watch {
 public:
  explicit ToolWatch(std::unique_ptr<PipeChild> child) : child_(std::move(child)) {}

  std::optional<DisplayEvent> next(std::chrono::milliseconds timeout, bool& ended) override {
    ended = false;
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      std::string line;
      const PipeChild::Read r =
          child_->readLine(line, left.count() > 0 ? left : std::chrono::milliseconds::zero());
      if (r == PipeChild::Read::ended) {
        ended = true;
        return std::nullopt;
      }
      if (r == PipeChild::Read::timedOut) return std::nullopt;
      // A line of another kind (a later tool's) is passed over.
      if (auto event = parseDisplayEventLine(line)) return event;
    }
  }

 private:
  std::unique_ptr<PipeChild> child_;
};

class ToolWindowServer final : public WindowServer {
 public:
  explicit ToolWindowServer(std::string tool) : tool_(std::move(tool)) {}

  Listing list() override {
    int error = 0;
    std::unique_ptr<PipeChild> child = PipeChild::start(tool_, {"list"}, error);
    Listing out;
    if (!child) {
      out.error = failed("cannot run " + tool_ + ": " + std::strerror(error));
      return out;
    }
    child->closeInput();
    std::string text;
    const bool whole = child->readAll(text, kAnswerTime);
    const std::optional<int> status = child->wait(kAnswerTime);
    if (!whole || !status || *status != 0) {
      const std::string why = trimmed(child->errorOutput());
      out.error = failed("windowserver list: " + (why.empty() ? "no answer" : why));
      return out;
    }
    return parseWindowServerList(text);
  }

  ModeResult set(std::uint64_t display, std::uint64_t mode) override {
    int error = 0;
    std::unique_ptr<PipeChild> child =
        PipeChild::start(tool_, {"set", std::to_string(display), std::to_string(mode)}, error);
    if (!child) return failed("cannot run " + tool_ + ": " + std::strerror(error));
    child->closeInput();
    std::string ignored;
    const bool whole = child->readAll(ignored, kAnswerTime);
    const std::optional<int> status = child->wait(kAnswerTime);
    if (whole && status && *status == 0) return std::nullopt;
    return refusal("windowserver set " + idText(display, mode), *child, display, mode);
  }

  std::unique_ptr<Trial> tryMode(std::uint64_t display, std::uint64_t mode,
                                 ModeError& error) override {
    int startError = 0;
    std::unique_ptr<PipeChild> child =
        PipeChild::start(tool_, {"try", std::to_string(display), std::to_string(mode)}, startError);
    if (!child) {
      error = failed("cannot run " + tool_ + ": " + std::strerror(startError));
      return nullptr;
    }
    std::string line;
    const PipeChild::Read r = child->readLine(line, kAnswerTime);
    if (r == PipeChild::Read::line && line == kTrySwitched) {
      return std::make_unique<ToolTrial>(std::move(child));
    }
    // Whatever it did, it ends now: its input closes, it switches back.
    child->closeInput();
    std::string rest;
    const bool whole = child->readAll(rest, kAnswerTime);
    const std::optional<int> status =
        child->wait(whole ? kAnswerTime : std::chrono::milliseconds(0));
    const std::string what = "windowserver try " + idText(display, mode);
    if (status && *status != 0) {
      error = refusal(what, *child, display, mode);
    } else {
      error = failed(what + ": no \"switched\" answer");
    }
    return nullptr;
  }

  std::unique_ptr<Watch> watch(ModeError& error) override {
    int startError = 0;
    std::unique_ptr<PipeChild> child = PipeChild::start(tool_, {"watch"}, startError);
    if (!child) {
      error = failed("cannot run " + tool_ + ": " + std::strerror(startError));
      return nullptr;
    }
    return std::make_unique<ToolWatch>(std::move(child));
  }

 private:
  // Why the tool refused: it says so in words; which kind of refusal it is
  // the listing tells.
  ModeError refusal(const std::string& what, const PipeChild& child, std::uint64_t display,
                    std::uint64_t mode) {
    const std::string why = trimmed(child.errorOutput());
    ModeError e = failed(what + ": " + (why.empty() ? "failed" : why));
    const Listing now = list();
    if (now.error) return e;
    for (const OnlineDisplay& d : now.displays) {
      if (d.id != display) continue;
      for (const DisplayMode& m : d.modes) {
        if (m.id == mode) return e;
      }
      e.kind = ModeError::Kind::unknownMode;
      return e;
    }
    e.kind = ModeError::Kind::unknownDisplay;
    return e;
  }

  std::string tool_;
};

}  // namespace

std::unique_ptr<WindowServer> toolWindowServer(const std::string& toolPath) {
  return std::make_unique<ToolWindowServer>(toolPath);
}

}  // namespace crispen::displays
