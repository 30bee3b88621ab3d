// Starting a command from a stand-in and collecting what it prints.
#pragma once

#include <string>
#include <vector>

namespace macsim {

struct Spawned {
  // The exit status; 128 + the signal when it was killed; 127 when it could
  // not be started.
  int status = 127;
  std::string out;  // its standard output
  std::string err;  // its standard error
};

// Runs `argv` (argv[0] an absolute path, no search) with exactly `env` as
// its environment and /dev/null as standard input; reads both output
// streams to their end at once (so that a child filling one never blocks on
// the other), then reaps it. No descriptor of the caller leaks into it.
Spawned spawnAndCollect(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// Reads both descriptors to their end at once, then closes them.
void drainBoth(int outFd, int errFd, std::string* out, std::string* err);

// The calling process's environment with every `NAME=` entry of `replaced`
// taken from `replaced` instead (added when missing).
std::vector<std::string> environmentWith(const std::vector<std::string>& replaced);

}  // namespace macsim
