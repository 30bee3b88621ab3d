// The stand-in tools as functions of their arguments, so that each can be
// tested without a private root; every tool's main() is a thin wrapper.
#pragma once

#include <string>
#include <vector>

#include "host.h"

namespace macsim {

struct ToolRun {
  int status = 0;
  std::string out;  // standard output
  std::string err;  // standard error
};

// `ioreg [-l] [-w N] ...`: the registry of `host`'s displays. `terminalWidth`
// is the width of the terminal standard output goes to, or 0 for a pipe or
// file; lines are clipped to it unless -w gives another width (-w0: never).
ToolRun runIoreg(const std::vector<std::string>& args, const Host& host, int terminalWidth);

// `csrutil status`, in the wording of the real tool for the host's SIP state.
ToolRun runCsrutil(const std::vector<std::string>& args, const Host& host);

// `defaults read DOMAIN [KEY]` and `defaults write DOMAIN KEY [-type] VALUE`
// over property-list files (XML or binary). A DOMAIN starting with "/" is a
// file path ("FILE" or "FILE.plist"); another is a preferences domain under
// `home`/Library/Preferences.
ToolRun runDefaults(const std::vector<std::string>& args, const std::string& home);

// `mount -uw /`: on a host whose system volume is read-only, makes the
// `systemRoot` tree writable (what remounting the volume does on a real Mac).
ToolRun runMount(const std::vector<std::string>& args, const Host& host,
                 const std::string& systemRoot);

}  // namespace macsim
