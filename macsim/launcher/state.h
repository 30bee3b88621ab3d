// The simulated Mac's disk: the state directory the launcher binds into the
// private root as /System, /Library, /tmp, /var/log and /etc/macsim.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host.h"

namespace macsim {

// The marker file that tells a state directory made by the launcher.
inline constexpr const char* kStateMarker = ".macsim-state";

// Makes `state` the disk of a freshly started `host`: cleared first unless
// `keep` (only ever a directory this launcher made, or an empty one), then
// the system files, the host's files present at start, the preferences
// (kept with `keep`), the resolved host description and the displays' EDIDs
// under etc/macsim, and the system volume's permissions. Returns the reason
// when it cannot.
std::optional<std::string> prepareState(const std::filesystem::path& state, Host host, bool keep);

// SystemVersion.plist in the real file's layout.
std::string systemVersionPlist(const Host& host);

// com.apple.windowserver.plist as the system leaves it, with
// DisplayResolutionEnabled when `p` is not absent.
std::string windowServerPlist(Preference p);

// Adds the owner's rights to every file and folder under `root` (symbolic
// links untouched), so that a tree left read-only can be removed.
void makeWritable(const std::filesystem::path& root);

}  // namespace macsim
