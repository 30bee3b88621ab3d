// The window server: each online display's modes, the one it runs, and
// switching between them, for as long as a trial lasts or for good; and the
// events of displays that come, go and change mode.
//
// One seam, two implementations: CoreGraphics' public display calls on
// macOS (window_server_macos.cpp), macsim's window-server tool on Linux
// (window_server_tool.cpp, chosen by window_server_linux.cpp). Everything above it (the choice of a
// mode, the trial's countdown, the agent that keeps a mode) is plain code over this interface, and
// tests substitute a double.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace crispen::exec {
class Shell;
}

namespace crispen::displays {

// One mode a display offers. IDs are opaque numbers (not indexes, not
// small); they stay the same while the display offers the same modes.
struct DisplayMode {
  std::uint64_t id = 0;
  // Points: the size the desktop looks like.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // The backing pixels the system draws.
  std::uint32_t pixelWidth = 0;
  std::uint32_t pixelHeight = 0;
  // Hertz; 0 when the display does not say.
  double refreshHz = 0;
  bool native = false;

  // HiDPI: the backing is twice as wide as the mode looks.
  bool hidpi() const { return width != 0 && pixelWidth == 2 * width; }
  bool operator==(const DisplayMode& o) const {
    return id == o.id && width == o.width && height == o.height && pixelWidth == o.pixelWidth &&
           pixelHeight == o.pixelHeight && refreshHz == o.refreshHz && native == o.native;
  }
};

// One online display as the window server knows it. `id` is the window
// server's own (stable across calls and restarts); vendor, product and
// serial are the registry's numbers, by which the display is matched to the
// one discovery found.
struct OnlineDisplay {
  std::uint64_t id = 0;
  std::uint32_t vendor = 0;
  std::uint32_t product = 0;
  std::uint32_t serial = 0;
  bool builtIn = false;
  std::uint64_t currentModeId = 0;
  std::vector<DisplayMode> modes;

  // The mode in use among `modes`; null when it is not listed.
  const DisplayMode* current() const {
    for (const DisplayMode& mode : modes) {
      if (mode.id == currentModeId) return &mode;
    }
    return nullptr;
  }
};

// Why a call did not do what it was asked. `message` is the window
// server's own words (macsim's standard error, CoreGraphics' error code),
// for the diagnostics; the front ends show their own texts.
struct ModeError {
  enum class Kind {
    unknownDisplay,  // no online display has that ID
    unknownMode,     // the display offers no mode with that ID
    failed,          // the window server refused or could not be reached
  };
  Kind kind = Kind::failed;
  std::string message;
};

// A call that may fail: no error is success.
using ModeResult = std::optional<ModeError>;

// A switch that lasts until it is kept or reverted. Destroying a trial that
// was neither kept nor reverted reverts it; and if the whole process ends
// (a crash, SIGKILL) the window server switches back by itself, since the
// trial lives in the process (macOS) or in a child whose pipe the process
// holds (macsim).
class Trial {
 public:
  virtual ~Trial() = default;
  // Makes the mode permanent. After keep() or revert() the trial is over:
  // a second call fails.
  virtual ModeResult keep() = 0;
  // Switches back to the mode in use before the trial.
  virtual ModeResult revert() = 0;
};

// What happened to a display, as the window server reports it.
struct DisplayEvent {
  enum class Kind { added, removed, modeChanged };
  Kind kind = Kind::added;
  std::uint64_t displayId = 0;
  // The new mode's ID (modeChanged only).
  std::uint64_t modeId = 0;
  bool operator==(const DisplayEvent& o) const {
    return kind == o.kind && displayId == o.displayId && modeId == o.modeId;
  }
};

// The events from the moment watch() returned, in order.
class Watch {
 public:
  virtual ~Watch() = default;
  // The next event, waiting at most `timeout`; none when nothing came in
  // that time. `ended` is set when no event can ever come (the watcher
  // died, its input closed); the caller stops then.
  virtual std::optional<DisplayEvent> next(std::chrono::milliseconds timeout, bool& ended) = 0;
};

class WindowServer {
 public:
  virtual ~WindowServer() = default;

  // Every online display, each with all its modes (HiDPI ones included, one
  // per size, pixel size and refresh rate) and the one in use. An error
  // when the window server cannot be read.
  struct Listing {
    std::vector<OnlineDisplay> displays;
    ModeResult error;
  };
  virtual Listing list() = 0;

  // Switches `display` to `mode` for good: it survives a restart, as long
  // as the mode is still offered.
  virtual ModeResult set(std::uint64_t display, std::uint64_t mode) = 0;

  // Switches `display` to `mode` until the trial is kept or reverted (see
  // Trial). Null with `error` set when the switch did not happen.
  virtual std::unique_ptr<Trial> tryMode(std::uint64_t display, std::uint64_t mode,
                                         ModeError& error) = 0;

  // Starts watching; null with `error` set when it cannot.
  virtual std::unique_ptr<Watch> watch(ModeError& error) = 0;
};

// The window server of the Mac this runs on: CoreGraphics on macOS; on
// Linux macsim's tool at kWindowServerTool when it exists, else none (the
// window server is unknown, and nothing that needs it is offered).
std::unique_ptr<WindowServer> systemWindowServer();

// Where macsim puts its window-server tool inside the simulated Mac.
inline constexpr const char* kWindowServerTool = "/usr/libexec/macsim/windowserver";

}  // namespace crispen::displays
