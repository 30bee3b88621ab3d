// Off macOS the window server is macsim's, where there is one: its tool in
// the simulated Mac. Anywhere else there is none to ask.
#include <unistd.h>

#include "displays/window_server.h"
#include "displays/window_server_tool.h"

namespace crispen::displays {

std::unique_ptr<WindowServer> systemWindowServer() {
  if (::access(kWindowServerTool, X_OK) != 0) return nullptr;
  return toolWindowServer(kWindowServerTool);
}

}  // namespace crispen::displays
