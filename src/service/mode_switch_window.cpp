#include "service/mode_switch_window.h"

#include <unistd.h>

#include <utility>

#include "keep/kept_modes.h"
#include "override/install_plan.h"
#include "service/mode_switch.h"

namespace crispen::service {

std::optional<displays::ModeReading> modeReadingOn(const std::string& version,
                                                   const displays::WindowServer::Listing& listing) {
  if (!override::currentModesReadable(version)) return std::nullopt;
  return modeReadingOf(listing);
}

displays::ModeReading modeReadingOf(const displays::WindowServer::Listing& listing) {
  displays::ModeReading reading;
  if (listing.error) {
    reading.result = displays::ModesResult::unavailable;
    reading.status = 1;
    return reading;
  }
  reading.result = displays::ModesResult::read;
  for (const displays::OnlineDisplay& d : listing.displays) {
    const displays::DisplayMode* m = d.current();
    if (m == nullptr) continue;
    displays::CurrentMode c;
    c.vendorId = d.vendor;
    c.productId = d.product;
    c.backing = {m->pixelWidth, m->pixelHeight};
    c.looksLike = {m->width, m->height};
    if (m->refreshHz > 0) c.refreshHz = m->refreshHz;
    reading.modes.push_back(c);
  }
  return reading;
}

KeepSwitch::KeepSwitch(exec::Shell& shell, exec::Disk& disk, keep::KeepPaths paths,
                       std::string crispenctl)
    : shell_(shell), disk_(disk), paths_(std::move(paths)), crispenctl_(std::move(crispenctl)) {}

keep::LaunchAgent KeepSwitch::agent() {
  return keep::LaunchAgent(
      shell_, disk_, keep::AgentSetup{paths_, static_cast<unsigned>(::getuid()), crispenctl_});
}

std::string KeepSwitch::keep(const displays::OnlineDisplay& display,
                             const displays::DisplayMode& mode) {
  if (!possible()) return {};
  const keep::KeptModesStore store(disk_, paths_.keptModes());
  const Remembered kept = rememberKept(true, store, display, mode);
  if (!kept.written) return kept.text;
  const keep::AgentOutcome on = agent().on();
  if (on.done()) return kept.text;
  return kept.text.empty() ? keep::onText(on) : kept.text + "\n" + keep::onText(on);
}

std::string KeepSwitch::off() {
  if (!possible()) return {};
  const keep::AgentOutcome done = agent().off();
  return done.done() ? std::string() : keep::offText(done);
}

bool KeepSwitch::on() { return possible() && agent().status().on(); }

}  // namespace crispen::service
