// The agent that keeps a mode: when a display with a kept mode comes back
// (it was added, or it woke: removed, then added, with mode changes in the
// same burst) in another mode, and the display offers the kept mode, the
// agent switches to it for good, once, after the display has settled.
//
// A display settles when no event for it came for the quiet time:
// reconfigurations come in bursts, and a switch in the middle of one may be
// undone by the rest of it. A mode change while the display stays connected
// is the user's own choice and is never undone; so is a display that came
// back in the very mode it had when it left (the system forgot nothing).
// A failed switch is tried at most twice more, each after another quiet
// time, and then left alone.
//
// ModeKeeper is the decision alone, fed events and times; runAgent() is
// the loop over the window server that feeds it and acts.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "displays/window_server.h"
#include "exec/clock.h"
#include "keep/kept_modes.h"

namespace crispen::keep {

using TimePoint = exec::SteadyClock::TimePoint;

inline constexpr std::chrono::milliseconds kQuietTime{2000};
// The first switch and the two that may follow it.
inline constexpr int kMaxAttempts = 3;

// One thing the agent did, or found it could not do, for a display: one
// line of its log.
struct AgentAction {
  enum class Outcome {
    switched,    // the kept mode is back
    failed,      // the switch failed; it is tried again after the quiet time
    gaveUp,      // the last try failed; the display is left as it is
    notOffered,  // the display came back without the kept mode
  };
  std::uint64_t displayId = 0;
  std::uint32_t vendor = 0;
  std::uint32_t product = 0;
  std::uint32_t serial = 0;
  // The mode it came back in; none when the window server did not list it
  // (or the display could not be listed at all).
  std::optional<displays::DisplayMode> from;
  std::optional<KeptMode> to;
  Outcome outcome = Outcome::switched;
  int attempt = 0;      // 1 for the first switch; 0 when nothing was tried
  std::string message;  // the window server's words, for failures
};

// A switch the loop is to make now.
struct SwitchRequest {
  std::uint64_t displayId = 0;
  std::uint64_t modeId = 0;
  // What the action's line will say; the outcome follows from the result.
  AgentAction action;
};

class ModeKeeper {
 public:
  explicit ModeKeeper(std::chrono::milliseconds quiet = kQuietTime) : quiet_(quiet) {}

  // The displays online when the watch began, each in its mode: what a
  // display that leaves is compared with when it comes back.
  void start(const std::vector<displays::OnlineDisplay>& online);

  void onEvent(const displays::DisplayEvent& event, TimePoint now);

  // When the next display that came back will have settled; none while no
  // display waits.
  std::optional<TimePoint> nextDecision() const;

  struct Decision {
    std::vector<SwitchRequest> switches;  // to make now, then report()
    std::vector<AgentAction> actions;     // to log now (kept mode not offered)
  };
  // Decides for every display that has settled by `now`, from a fresh
  // listing and the kept modes as they are now. A display that needs no
  // switch (gone, nothing kept for it, already in the kept mode, back as it
  // left) stops waiting without a word.
  Decision decide(const std::vector<displays::OnlineDisplay>& listing,
                  const std::vector<KeptMode>& kept, TimePoint now);

  // The window server could not be listed when displays had settled: each
  // counts a failed try (the actions to log).
  std::vector<AgentAction> listingFailed(const std::string& message, TimePoint now);

  // The result of a switch decide() asked for: the action to log.
  AgentAction report(const SwitchRequest& request, const displays::ModeResult& result,
                     TimePoint now);

 private:
  struct Tracked {
    // Its numbers, once a listing showed it (for the log of a listing that
    // failed).
    std::uint32_t vendor = 0;
    std::uint32_t product = 0;
    std::uint32_t serial = 0;
    bool online = false;
    std::optional<std::uint64_t> modeId;  // the mode it runs, as last heard
    // The mode it ran when it left (or when it was added again without
    // having left); none when it was never seen before.
    std::optional<std::uint64_t> modeWhenItLeft;
    bool waiting = false;  // came back, not yet decided
    bool switching = false;
    TimePoint due{};
    int attempts = 0;
  };
  AgentAction failedTry(Tracked& t, AgentAction action, TimePoint now);

  std::chrono::milliseconds quiet_;
  std::map<std::uint64_t, Tracked> displays_;
};

// Where the loop says what it did: one entry per action (the log adds the
// time, keep/log.h).
using AgentLogSink = std::function<void(const std::string& entry)>;
// The kept modes as they are now (re-read each time the agent decides, so
// that a mode the user kept meanwhile counts).
using KeptModesSource = std::function<KeptModes()>;

// Why the loop ended.
struct AgentEnd {
  enum class Kind {
    stopped,      // the stop flag was set
    watchFailed,  // the window server could not be watched (message)
    watchEnded,   // the watch ended: no event can come any more
  };
  Kind kind = Kind::stopped;
  std::string message;
};

// How long the loop waits for an event at most before it looks at the stop
// flag again.
inline constexpr std::chrono::milliseconds kStopCheck{1000};

// Watches `server` until `stop` is set or the watch ends, listing the
// displays when one has settled and switching as ModeKeeper decides, each
// action logged through `log`. The listing at the start is made after the
// watch began, so that no event between the two is missed.
AgentEnd runAgent(displays::WindowServer& server, const KeptModesSource& keptModes,
                  exec::SteadyClock& clock, const AgentLogSink& log, const std::atomic<bool>& stop,
                  std::chrono::milliseconds quiet = kQuietTime);

}  // namespace crispen::keep
