// The window server as macsim's window-server tool answers for it (see
// kWindowServerTool): each call runs the tool, a trial and a watch keep it
// running with its input on a pipe this process holds, so that they end
// when this process does.
#pragma once

#include <memory>
#include <string>

#include "displays/window_server.h"

namespace crispen::displays {

// The window server behind the tool at `toolPath` (an absolute path),
// whether or not it exists: calls fail when it cannot be started.
std::unique_ptr<WindowServer> toolWindowServer(const std::string& toolPath);

}  // namespace crispen::displays
