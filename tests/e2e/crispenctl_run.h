// Running the real crispenctl in macsim from a test: the launcher's status
// and both of its streams, on the disk the run before left.
#pragma once

#include <string>
#include <vector>

#include "simulated_mac.h"

namespace crispen::testkit {

struct CtlRun {
  int status = 0;
  std::string out;
  std::string err;
};

// crispenctl with `args`, the launcher given `--keep` and `launcherArgs`.
// Standard error is kept apart in a file of the simulated /tmp, since the
// launcher hands back one stream.
inline CtlRun ctl(const SimulatedMac& mac, const std::vector<std::string>& args,
                  const std::vector<std::string>& launcherArgs = {}) {
  std::vector<std::string> command{"/bin/sh", "-c", "\"$0\" \"$@\" 2>/tmp/crispenctl-stderr",
                                   CRISPENCTL};
  command.insert(command.end(), args.begin(), args.end());
  std::vector<std::string> launcher{"--keep"};
  launcher.insert(launcher.end(), launcherArgs.begin(), launcherArgs.end());
  const ShellResult r = mac.launch(launcher, command);
  return {static_cast<int>(r.status), r.output, readFile(mac.onDisk("/tmp/crispenctl-stderr"))};
}

}  // namespace crispen::testkit
