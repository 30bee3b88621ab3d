// A time limit for one command line run by bash: macOS has no `timeout`
// command, so the limit is kept by bash itself, in a form the bash 3.2 of
// every Mac understands. (Shell::syncShellWithin keeps it from outside the
// child, which also stops reading at the limit; this form is what it falls
// back on and what doubles answer.)
#pragma once

#include <string>
#include <string_view>

namespace crispen::exec {

// The exit status of a command stopped at its limit (128 + SIGTERM, as bash
// reports it), whether TERM or the KILL after it ended it.
inline constexpr int kTimeLimitStatus = 143;

// A bash script that runs `command` (a whole command line, run by a child
// bash of its own, in a process group of its own) in the background, with
// its standard output the script's, and ends as it ends: with its status,
// or with kTimeLimitStatus once `seconds` have passed, after sending its
// whole group TERM and, a second later, KILL. The watchdog holds no
// descriptor of the script's standard output, so a reader of that output
// sees its end as soon as the command's group is done, and the watchdog is
// stopped then too.
std::string timeLimited(std::string_view command, unsigned seconds);

}  // namespace crispen::exec
