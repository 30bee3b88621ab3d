// macsim's defaults: reads and writes property lists.
#pragma once

#include <string>
#include <vector>

#include "tool_run.h"

namespace macsim {

// `defaults read DOMAIN [KEY]` and `defaults write DOMAIN KEY [-type] VALUE`
// over property-list files (XML or binary). A DOMAIN starting with "/" is a
// file path ("FILE" or "FILE.plist"); another is a preferences domain under
// `home`/Library/Preferences. Values print as the real tool prints them
// (booleans 1 and 0); a missing domain or key is reported on standard error
// with status 1, a usage mistake with status 255.
// The global domain (-g, -globalDomain, NSGlobalDomain) is
// .GlobalPreferences.plist there, except that its AppleLanguages key is
// `languages` when that is not empty (the host's list, which macsim keeps in
// the host description rather than on the disk).
ToolRun runDefaults(const std::vector<std::string>& args, const std::string& home,
                    const std::vector<std::string>& languages = {});

}  // namespace macsim
