// How every runner of this folder starts a child (exec/shell.h's runs,
// exec/pipe_child.h's pipes): posix_spawn with the descriptors it is given
// as its standard ones and no other descriptor of this process, and this
// process's environment with PATH set to kChildPath.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace crispen::exec::spawn {

// This process's environment with PATH replaced by kChildPath (or added);
// a second PATH entry, which would shadow ours, is dropped.
std::vector<std::string> childEnvironment();

// Closes `fd` and sets it to -1; nothing for -1. close() releases the
// descriptor whatever it reports (EINTR included, on Linux and macOS), so
// it is never retried: a retry could close someone else's.
void closeOnce(int& fd);

// The child's standard descriptors: -1 leaves this process's own.
struct Standard {
  int in = -1;
  int out = -1;
  int err = -1;
};

// Starts `program` (no PATH search) with `arguments` (absent: none),
// `standard` as its standard descriptors, `environment` (null: the child
// environment above) and, with `ownGroup`, in a process group of its own.
// Returns 0 and sets `pid`, or the errno of the first call that failed,
// with no child started.
int startChild(const std::string& program, const std::optional<std::vector<std::string>>& arguments,
               Standard standard, const std::vector<std::string>* environment, bool ownGroup,
               pid_t& pid);

}  // namespace crispen::exec::spawn
