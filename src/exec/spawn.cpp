#include "exec/spawn.h"

#include <errno.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "exec/platform.h"
#include "exec/shell.h"

namespace crispen::exec::spawn {
namespace {

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// A posix_spawn file-actions object, initialised for its whole life.
class SpawnActions {
 public:
  SpawnActions() : initError_(::posix_spawn_file_actions_init(&actions_)) {}
  ~SpawnActions() {
    // Destroying fails only for an object that was never initialised, which
    // this class rules out: a failure here means memory was overwritten.
    if (initError_ == 0 && ::posix_spawn_file_actions_destroy(&actions_) != 0) std::abort();
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  // 0, or the errno of the failed initialisation (the object is then unusable).
  int initError() const { return initError_; }
  posix_spawn_file_actions_t& get() { return actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  int initError_;
};

// A posix_spawn attributes object, initialised for its whole life.
class SpawnAttributes {
 public:
  SpawnAttributes() : initError_(::posix_spawnattr_init(&attributes_)) {}
  ~SpawnAttributes() {
    // As for SpawnActions.
    if (initError_ == 0 && ::posix_spawnattr_destroy(&attributes_) != 0) std::abort();
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  int initError() const { return initError_; }
  posix_spawnattr_t& get() { return attributes_; }

 private:
  posix_spawnattr_t attributes_;
  int initError_;
};

}  // namespace

std::vector<std::string> childEnvironment() {
  std::vector<std::string> env;
  bool replaced = false;
  for (char** e = platform::processEnvironment(); e != nullptr && *e != nullptr; ++e) {
    if (std::strncmp(*e, "PATH=", 5) == 0) {
      if (replaced) continue;
      env.push_back(std::string("PATH=") + kChildPath);
      replaced = true;
    } else {
      env.emplace_back(*e);
    }
  }
  if (!replaced) env.push_back(std::string("PATH=") + kChildPath);
  return env;
}

void closeOnce(int& fd) {
  if (fd < 0) return;
  const int result = ::close(fd);
  fd = -1;
  // Nothing else is to be done about a failed close of a pipe end.
  if (result != 0) return;
}

int startChild(const std::string& program, const std::optional<std::vector<std::string>>& arguments,
               Standard standard, const std::vector<std::string>* environment, bool ownGroup,
               pid_t& pid) {
  SpawnActions actions;
  if (actions.initError() != 0) return actions.initError();
  SpawnAttributes attributes;
  if (attributes.initError() != 0) return attributes.initError();
  if (ownGroup) {
    // A group of its own (its id the child's pid), so that a signal to the
    // group reaches everything the command started.
    int e = ::posix_spawnattr_setpgroup(&attributes.get(), 0);
    if (e == 0) e = ::posix_spawnattr_setflags(&attributes.get(), POSIX_SPAWN_SETPGROUP);
    if (e != 0) return e;
  }
  // dup2 clears close-on-exec on the copies: the child gets the pipe ends
  // as its standard descriptors and nowhere else.
  int error = 0;
  const int targets[3] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const int given[3] = {standard.in, standard.out, standard.err};
  for (int i = 0; i < 3 && error == 0; ++i) {
    if (given[i] >= 0) {
      error = ::posix_spawn_file_actions_adddup2(&actions.get(), given[i], targets[i]);
    }
  }
  if (error == 0) error = platform::keepOnlyStandardDescriptors(actions.get(), attributes.get());
  if (error != 0) return error;

  std::vector<std::string> argv{program};
  if (arguments) argv.insert(argv.end(), arguments->begin(), arguments->end());
  std::vector<std::string> env = environment ? *environment : childEnvironment();
  std::vector<char*> argvPtrs = pointers(argv);
  std::vector<char*> envPtrs = pointers(env);
  return ::posix_spawn(&pid, program.c_str(), &actions.get(), &attributes.get(), argvPtrs.data(),
                       envPtrs.data());
}

}  // namespace crispen::exec::spawn
