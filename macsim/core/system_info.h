// macsim's sysctl, uname and sw_vers: what the simulated Mac says it is.
#pragma once

#include <string>
#include <vector>

#include "host.h"
#include "tool_run.h"

namespace macsim {

// `sysctl [-n] [-i] NAME...`: hw.optional.arm64 (1, only on Apple
// Silicon: an Intel Mac has no such name), machdep.cpu.brand_string,
// hw.model, kern.ostype, kern.osrelease, kern.osproductversion,
// kern.hostname. An unknown name is "sysctl: unknown oid 'NAME'" on standard
// error and status 1, unless -i ignores it.
ToolRun runSysctl(const std::vector<std::string>& args, const Host& host);

// `uname [-amnprsv]`: Darwin, its release for the host's version, arm64 or
// x86_64 (-p: arm or i386).
ToolRun runUname(const std::vector<std::string>& args, const Host& host);

// `sw_vers [-productName | -productVersion | -buildVersion]`: "macOS" from
// 11 on, "Mac OS X" before; the three lines without an option, their labels
// followed by two tabs from 13 on as the real tool prints them, one before.
ToolRun runSwVers(const std::vector<std::string>& args, const Host& host);

// The Darwin release of the host's version: 18.7.0 for 10.14, 20.6.0 for
// 11, 23.x for 14, 25.0.0 for 26.
std::string darwinRelease(const Host& host);

}  // namespace macsim
