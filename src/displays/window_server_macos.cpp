// The window server on macOS: Quartz Display Services, CoreGraphics'
// public C calls. Written from Apple's documentation pages (CoreGraphics →
// Quartz Display Services):
//   CGGetOnlineDisplayList, CGDisplayVendorNumber, CGDisplayModelNumber,
//   CGDisplaySerialNumber, CGDisplayIsBuiltin;
//   CGDisplayCopyAllDisplayModes with kCGDisplayShowDuplicateLowResolutionModes
//   (without it most HiDPI modes are missing), CGDisplayCopyDisplayMode,
//   CGDisplayModeGetWidth/Height/PixelWidth/PixelHeight/RefreshRate,
//   CGDisplayModeGetIODisplayModeID, CGDisplayModeGetIOFlags,
//   CGDisplayModeIsUsableForDesktopGUI;
//   CGDisplaySetDisplayMode ("the selected display mode persists for the life
//   of the calling program. When the program terminates, the display mode
//   automatically reverts to the permanent setting");
//   CGBeginDisplayConfiguration, CGConfigureDisplayWithDisplayMode,
//   CGCompleteDisplayConfiguration with CGConfigureOption's permanently,
//   CGCancelDisplayConfiguration;
//   CGDisplayRegisterReconfigurationCallback, CGDisplayReconfigurationCallBack,
//   CGDisplayChangeSummaryFlags, CGDisplayRemoveReconfigurationCallback;
// and CoreFoundation's CFRunLoopRunInMode and CFRunLoopRunResult.
//
// Compiled only on macOS; the test command compiles it for syntax on Linux
// against tests/fixtures/macos-declarations.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <errno.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "displays/window_server.h"

namespace crispen::displays {
namespace {

// CGDisplayModeGetIOFlags' bit for the display's native mode.
constexpr std::uint32_t kNativeModeFlag = 0x02000000;
constexpr std::uint32_t kMaxDisplays = 32;

ModeError cgFailure(const char* call, CGError error) {
  return {ModeError::Kind::failed,
          std::string(call) + " failed (CGError " + std::to_string(static_cast<long>(error)) + ")"};
}

// Releases a CoreFoundation object at the end of the scope.
class CfHeld {
 public:
  explicit CfHeld(CFTypeRef object) : object_(object) {}
  ~CfHeld() {
    if (object_ != nullptr) CFRelease(object_);
  }
  CfHeld(const CfHeld&) = delete;
  CfHeld& operator=(const CfHeld&) = delete;

 private:
  CFTypeRef object_;
};

// A display mode reference this code owns.
class ModeRef {
 public:
  ModeRef() = default;
  explicit ModeRef(CGDisplayModeRef adopted) : mode_(adopted) {}
  ModeRef(const ModeRef&) = delete;
  ModeRef& operator=(const ModeRef&) = delete;
  ModeRef(ModeRef&& o) noexcept : mode_(o.mode_) { o.mode_ = nullptr; }
  ModeRef& operator=(ModeRef&& o) noexcept {
    if (this != &o) {
      reset();
      mode_ = o.mode_;
      o.mode_ = nullptr;
    }
    return *this;
  }
  ~ModeRef() { reset(); }
  CGDisplayModeRef get() const { return mode_; }

 private:
  void reset() {
    if (mode_ != nullptr) CGDisplayModeRelease(mode_);
    mode_ = nullptr;
  }
  CGDisplayModeRef mode_ = nullptr;
};

std::uint32_t fnv1a(const std::string& text) {
  std::uint32_t h = 2166136261u;
  for (const unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// The mode as the seam knows it. The ID is the I/O Kit mode ID (stable, but
// shared by the twins the duplicate option adds in another bit depth) with
// the mode's own facts folded into the low half, so that the same mode has
// the same ID across calls and only the same mode does.
DisplayMode describe(CGDisplayModeRef m) {
  DisplayMode out;
  out.width = static_cast<std::uint32_t>(CGDisplayModeGetWidth(m));
  out.height = static_cast<std::uint32_t>(CGDisplayModeGetHeight(m));
  out.pixelWidth = static_cast<std::uint32_t>(CGDisplayModeGetPixelWidth(m));
  out.pixelHeight = static_cast<std::uint32_t>(CGDisplayModeGetPixelHeight(m));
  const double hz = CGDisplayModeGetRefreshRate(m);
  out.refreshHz = std::isfinite(hz) && hz > 0 ? hz : 0;
  out.native = (CGDisplayModeGetIOFlags(m) & kNativeModeFlag) != 0;
  const std::uint32_t ioId = static_cast<std::uint32_t>(CGDisplayModeGetIODisplayModeID(m));
  const std::string facts = std::to_string(out.width) + "x" + std::to_string(out.height) + " " +
                            std::to_string(out.pixelWidth) + "x" + std::to_string(out.pixelHeight) +
                            " " + std::to_string(std::lround(out.refreshHz * 1000));
  out.id = static_cast<std::uint64_t>(ioId) << 32 | fnv1a(facts);
  return out;
}

bool sameShape(const DisplayMode& a, const DisplayMode& b) {
  return a.width == b.width && a.height == b.height && a.pixelWidth == b.pixelWidth &&
         a.pixelHeight == b.pixelHeight && a.refreshHz == b.refreshHz;
}

// Every mode of `display` usable for the desktop, HiDPI ones included, one
// per size, pixel size and refresh rate (the first of twins: switching to
// the other can fail), with their references.
struct ModeList {
  std::vector<DisplayMode> modes;
  std::vector<ModeRef> refs;
};

ModeList allModes(CGDirectDisplayID display) {
  ModeList out;
  const void* keys[] = {kCGDisplayShowDuplicateLowResolutionModes};
  const void* values[] = {kCFBooleanTrue};
  const CFDictionaryRef options = CFDictionaryCreate(
      nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  const CfHeld optionsHeld(options);
  const CFArrayRef modes = CGDisplayCopyAllDisplayModes(display, options);
  if (modes == nullptr) return out;
  const CfHeld modesHeld(modes);
  for (CFIndex i = 0; i < CFArrayGetCount(modes); ++i) {
    const auto m =
        static_cast<CGDisplayModeRef>(const_cast<void*>(CFArrayGetValueAtIndex(modes, i)));
    if (m == nullptr || !CGDisplayModeIsUsableForDesktopGUI(m)) continue;
    const DisplayMode d = describe(m);
    bool twin = false;
    for (const DisplayMode& seen : out.modes) twin = twin || sameShape(seen, d);
    if (twin) continue;
    out.modes.push_back(d);
    out.refs.emplace_back(CGDisplayModeRetain(m));
  }
  return out;
}

std::vector<CGDirectDisplayID> onlineDisplays(CGError& error) {
  CGDirectDisplayID ids[kMaxDisplays];
  std::uint32_t count = 0;
  error = CGGetOnlineDisplayList(kMaxDisplays, ids, &count);
  if (error != kCGErrorSuccess) return {};
  return std::vector<CGDirectDisplayID>(ids, ids + std::min(count, kMaxDisplays));
}

bool isOnline(std::uint64_t display) {
  CGError error = kCGErrorSuccess;
  for (const CGDirectDisplayID id : onlineDisplays(error)) {
    if (id == display) return true;
  }
  return false;
}

// The reference of `mode` on `display`; null with `error` set when the
// display is not online or does not offer it.
ModeRef findMode(std::uint64_t display, std::uint64_t mode, ModeError& error) {
  if (display > 0xffffffffu || !isOnline(display)) {
    error = {ModeError::Kind::unknownDisplay, "no online display " + std::to_string(display)};
    return ModeRef();
  }
  ModeList list = allModes(static_cast<CGDirectDisplayID>(display));
  for (std::size_t i = 0; i < list.modes.size(); ++i) {
    if (list.modes[i].id == mode) return std::move(list.refs[i]);
  }
  error = {ModeError::Kind::unknownMode,
           "display " + std::to_string(display) + " offers no mode " + std::to_string(mode)};
  return ModeRef();
}

ModeResult switchPermanently(CGDirectDisplayID display, CGDisplayModeRef mode) {
  CGDisplayConfigRef config = nullptr;
  CGError error = CGBeginDisplayConfiguration(&config);
  if (error != kCGErrorSuccess) return cgFailure("CGBeginDisplayConfiguration", error);
  error = CGConfigureDisplayWithDisplayMode(config, display, mode, nullptr);
  if (error != kCGErrorSuccess) {
    // The configuration is abandoned whatever this reports; the failure to
    // tell is the one before.
    if (CGCancelDisplayConfiguration(config) != kCGErrorSuccess) {
      return cgFailure("CGConfigureDisplayWithDisplayMode (then cancelling)", error);
    }
    return cgFailure("CGConfigureDisplayWithDisplayMode", error);
  }
  error = CGCompleteDisplayConfiguration(config, kCGConfigurePermanently);
  if (error != kCGErrorSuccess) return cgFailure("CGCompleteDisplayConfiguration", error);
  return std::nullopt;
}

class CoreGraphicsTrial final : public Trial {
 public:
  CoreGraphicsTrial(CGDirectDisplayID display, ModeRef mode, ModeRef previous)
      : display_(display), mode_(std::move(mode)), previous_(std::move(previous)) {}
  // Not kept: back to the mode before. (Should the process end first, macOS
  // goes back to the permanent setting by itself.)
  ~CoreGraphicsTrial() override {
    if (over_) return;
    // Nobody is left to hear a failure; the process's end still reverts.
    if (const ModeResult failed = revert()) return;
  }

  ModeResult keep() override {
    if (over_) return ModeError{ModeError::Kind::failed, "the trial is over"};
    over_ = true;
    return switchPermanently(display_, mode_.get());
  }

  ModeResult revert() override {
    if (over_) return ModeError{ModeError::Kind::failed, "the trial is over"};
    over_ = true;
    if (previous_.get() == nullptr) {
      return ModeError{ModeError::Kind::failed, "the mode before the trial is not known"};
    }
    const CGError error = CGDisplaySetDisplayMode(display_, previous_.get(), nullptr);
    if (error != kCGErrorSuccess) return cgFailure("CGDisplaySetDisplayMode", error);
    return std::nullopt;
  }

 private:
  CGDirectDisplayID display_;
  ModeRef mode_;
  ModeRef previous_;
  bool over_ = false;
};

// Events arrive through the reconfiguration callback while the run loop of
// the thread that called next() runs.
class CoreGraphicsWatch final : public Watch {
 public:
  CoreGraphicsWatch() = default;
  ~CoreGraphicsWatch() override {
    if (!registered_) return;
    // The documentation names no reason for a refusal of the pair it was
    // registered with; there is nothing else to do about one here.
    if (CGDisplayRemoveReconfigurationCallback(&CoreGraphicsWatch::changed, this) !=
        kCGErrorSuccess) {
      return;
    }
  }

  CGError start() {
    const CGError error =
        CGDisplayRegisterReconfigurationCallback(&CoreGraphicsWatch::changed, this);
    registered_ = error == kCGErrorSuccess;
    return error;
  }

  std::optional<DisplayEvent> next(std::chrono::milliseconds timeout, bool& ended) override {
    ended = false;
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (events_.empty()) {
      const auto left = std::chrono::duration<double>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      const CFRunLoopRunResult r = CFRunLoopRunInMode(kCFRunLoopDefaultMode, left.count(), true);
      if (r == kCFRunLoopRunFinished) {
        // No source in the mode yet: the window server's arrives with the
        // first reconfiguration. Wait a little instead of spinning.
        const timespec pause{0, 50 * 1000 * 1000};
        while (nanosleep(&pause, nullptr) != 0 && errno == EINTR) {
        }
      }
    }
    const DisplayEvent e = events_.front();
    events_.pop_front();
    return e;
  }

 private:
  static void changed(CGDirectDisplayID display, CGDisplayChangeSummaryFlags flags,
                      void* userInfo) {
    // Each reconfiguration calls twice: before (this flag) and after.
    if ((flags & kCGDisplayBeginConfigurationFlag) != 0) return;
    auto* self = static_cast<CoreGraphicsWatch*>(userInfo);
    if ((flags & (kCGDisplayRemoveFlag | kCGDisplayDisabledFlag)) != 0) {
      self->events_.push_back({DisplayEvent::Kind::removed, display, 0});
      return;
    }
    if ((flags & (kCGDisplayAddFlag | kCGDisplayEnabledFlag)) != 0) {
      self->events_.push_back({DisplayEvent::Kind::added, display, 0});
    }
    if ((flags & kCGDisplaySetModeFlag) != 0) {
      const ModeRef now(CGDisplayCopyDisplayMode(display));
      if (now.get() != nullptr) {
        self->events_.push_back({DisplayEvent::Kind::modeChanged, display, describe(now.get()).id});
      }
    }
  }

  std::deque<DisplayEvent> events_;
  bool registered_ = false;
};

class CoreGraphicsWindowServer final : public WindowServer {
 public:
  Listing list() override {
    Listing out;
    CGError error = kCGErrorSuccess;
    const std::vector<CGDirectDisplayID> ids = onlineDisplays(error);
    if (error != kCGErrorSuccess) {
      out.error = cgFailure("CGGetOnlineDisplayList", error);
      return out;
    }
    for (const CGDirectDisplayID id : ids) {
      OnlineDisplay d;
      d.id = id;
      d.vendor = CGDisplayVendorNumber(id);
      d.product = CGDisplayModelNumber(id);
      d.serial = CGDisplaySerialNumber(id);
      d.builtIn = CGDisplayIsBuiltin(id) != 0;
      d.modes = allModes(id).modes;
      // The mode in use may be missing from the list: its ID tells.
      const ModeRef current(CGDisplayCopyDisplayMode(id));
      if (current.get() != nullptr) d.currentModeId = describe(current.get()).id;
      out.displays.push_back(std::move(d));
    }
    return out;
  }

  ModeResult set(std::uint64_t display, std::uint64_t mode) override {
    ModeError error;
    const ModeRef m = findMode(display, mode, error);
    if (m.get() == nullptr) return error;
    return switchPermanently(static_cast<CGDirectDisplayID>(display), m.get());
  }

  std::unique_ptr<Trial> tryMode(std::uint64_t display, std::uint64_t mode,
                                 ModeError& error) override {
    ModeRef m = findMode(display, mode, error);
    if (m.get() == nullptr) return nullptr;
    const auto id = static_cast<CGDirectDisplayID>(display);
    ModeRef previous(CGDisplayCopyDisplayMode(id));
    if (previous.get() == nullptr) {
      error = {ModeError::Kind::failed, "the mode in use cannot be read"};
      return nullptr;
    }
    const CGError result = CGDisplaySetDisplayMode(id, m.get(), nullptr);
    if (result != kCGErrorSuccess) {
      error = cgFailure("CGDisplaySetDisplayMode", result);
      return nullptr;
    }
    return std::make_unique<CoreGraphicsTrial>(id, std::move(m), std::move(previous));
  }

  std::unique_ptr<Watch> watch(ModeError& error) override {
    auto w = std::make_unique<CoreGraphicsWatch>();
    const CGError result = w->start();
    if (result != kCGErrorSuccess) {
      error = cgFailure("CGDisplayRegisterReconfigurationCallback", result);
      return nullptr;
    }
    return w;
  }
};

}  // namespace

std::unique_ptr<WindowServer> systemWindowServer() {
  return std::make_unique<CoreGraphicsWindowServer>();
}

}  // namespace crispen::displays
