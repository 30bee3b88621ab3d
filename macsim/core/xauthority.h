// X authority files (what XAUTHORITY names), for the launcher's private root.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace macsim {

// The same cookies for any host name: every entry's family becomes
// FamilyWild. The private root has the simulated Mac's host name, and the X
// library looks cookies up by host name. None when `bytes` is not a sequence
// of whole entries (or is empty).
std::optional<std::string> cookiesForAnyHost(std::string_view bytes);

}  // namespace macsim
