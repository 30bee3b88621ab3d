// The switch of a display's mode, for both front ends: whether there is a
// window server to ask, what it lists (once per refresh), the modes each
// display found in the registry offers, the mode a size or an ID stands
// for, a permanent switch, a trial and the outcome of its end, and the
// record of the kept mode for the agent that puts it back.
//
// Plain code over the window server seam: the window and crispenctl only
// show the listing and the outcomes.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "displays/discovery.h"
#include "displays/mode_choice.h"
#include "displays/mode_trial.h"
#include "displays/window_server.h"
#include "exec/clock.h"
#include "keep/kept_modes.h"
#include "service/outcome.h"

namespace crispen::service {

// What the user asked for: a looks-like size or a mode's ID.
struct ModeRequest {
  std::optional<displays::Size> looksLike;
  std::optional<std::uint64_t> modeId;
};

// The mode a request stands for on one display, or why there is none.
struct ModeChoice {
  // Refused (the display is not online, no mode has that size or ID) or
  // failed (no window server, its listing failed); none when chosen.
  std::optional<Outcome> refused;
  displays::OnlineDisplay display;
  displays::DisplayMode mode;
};

// A display found in the registry, as the window server has it.
struct DisplayModes {
  // None when the window server lists no display that is this one.
  std::optional<displays::OnlineDisplay> online;
  displays::PickerModes picker;
};

// The end of a trial the service started: the trial and the mode it is
// about, so that its outcome can be told.
struct RunningTrial {
  std::unique_ptr<displays::ModeTrial> trial;
  displays::OnlineDisplay display;
  displays::DisplayMode mode;
};

class ModeSwitch {
 public:
  // `server` may be null: the window server is unknown (outside macsim on
  // Linux), and nothing of the mode switch is offered. Both must outlive
  // this.
  ModeSwitch(displays::WindowServer* server, exec::SteadyClock& clock);

  bool known() const { return server_ != nullptr; }

  // Lists the online displays: one `list` per call. Call once per refresh;
  // what follows reads this listing.
  const displays::WindowServer::Listing& refresh();
  const displays::WindowServer::Listing& listing() const { return listing_; }
  // Takes a listing made in the same refresh by whoever read the rest of
  // the Mac (Snapshot::windowServer), in place of asking again.
  void take(displays::WindowServer::Listing listing);
  // A listing was made and did not fail.
  bool listed() const { return listed_ && !listing_.error; }

  // Why no mode can be listed or switched now, in the user's words: no
  // window server, or its last listing failed (with what it said). None
  // when the last listing can be read.
  std::optional<std::string> whyUnavailable() const;

  // The modes of `display` in the last listing.
  DisplayModes modesFor(const displays::Display& display) const;

  // The mode `request` stands for on `display` in the last listing: by ID
  // exactly, by looks-like size as displays::modeForLooksLike() takes it
  // (HiDPI before the rest).
  ModeChoice choose(const displays::Display& display, const ModeRequest& request) const;

  // Switches for good. Done: the headline is the log line of the switch
  // ("已切换到 看起来像 1920×1080（HiDPI）"), exit 0, and the last listing
  // has the mode in use; failed: exit 1.
  Outcome use(const ModeChoice& choice);

  // Starts a trial of the chosen mode, which lasts `length` unless kept or
  // reverted. The trial is null and `failure` set when the switch did not
  // happen.
  RunningTrial startTrial(const ModeChoice& choice, Outcome& failure,
                          std::chrono::milliseconds length = displays::kTrialLength);

  // Brings the last listing up to date with a trial the window server
  // answered "kept": its mode is in use, and no listing is needed after it.
  // False for any other end (reverted, failed, still running): list again
  // then.
  bool follow(const RunningTrial& trial);

  // How a trial ended: kept (exit 0, "已切换到 …"), reverted by the user or
  // the timer (exit 3, "已恢复为原来的模式"), failed (exit 1). A trial still
  // running has no outcome yet (none).
  static std::optional<Outcome> trialOutcome(const RunningTrial& trial);

 private:
  // The listing says `mode` is in use on `display`.
  void inUse(std::uint64_t display, std::uint64_t mode);

  displays::WindowServer* server_;
  exec::SteadyClock* clock_;
  displays::WindowServer::Listing listing_;
  bool listed_ = false;
};

// What recording a kept mode did: skipped (keep is off), written, or the
// text of why not / where a damaged file went.
struct Remembered {
  bool written = false;
  keep::KeepWrite write;
  // Empty when the file was simply written (or nothing was to be).
  std::string text;
};

// Records `mode` of `display` in keep.json when keep is on, so that the
// agent puts it back after a wake or a reconnect; nothing when it is off.
Remembered rememberKept(bool keepOn, const keep::KeptModesStore& store,
                        const displays::OnlineDisplay& display, const displays::DisplayMode& mode);

}  // namespace crispen::service
