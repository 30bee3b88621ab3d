// macsim's csrutil: the SIP state of the simulated host.
#pragma once

#include <string>
#include <vector>

#include "host.h"
#include "tool_run.h"

namespace macsim {

// `csrutil status`, in the wording of the real tool for the host's SIP state;
// anything else is the real tool's usage text with status 64.
ToolRun runCsrutil(const std::vector<std::string>& args, const Host& host);

}  // namespace macsim
