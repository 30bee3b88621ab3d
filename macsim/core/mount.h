// macsim's mount: what remounting the system volume does.
#pragma once

#include <string>
#include <vector>

#include "host.h"
#include "tool_run.h"

namespace macsim {

// `mount -uw /`: on a host whose system volume is read-only, makes the
// `systemRoot` tree writable (what remounting the volume does on a real Mac).
// Refused with SIP enabled, and on a sealed system volume whatever SIP (as
// the real tool: "Permission denied", status 66); without operands lists
// the mounted volumes.
ToolRun runMount(const std::vector<std::string>& args, const Host& host,
                 const std::string& systemRoot);

}  // namespace macsim
