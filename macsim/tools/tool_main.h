// What every stand-in's main() shares: loading the host description and
// handing a ToolRun back to the process.
#pragma once

#include <string>
#include <vector>

#include "host.h"
#include "tool_run.h"

namespace macsim {

std::vector<std::string> argumentsOf(int argc, char** argv);

// The resolved host description; exits with status 70 and a message naming
// `tool` when there is none (the tool was started outside macsim).
Host hostOrExit(const char* tool);

// Writes the run's output and error streams and returns its status.
int finish(const ToolRun& run);

}  // namespace macsim
