// Running independent host commands at the same time: POSIX threads, since
// the C++ library's threads need more of the C library than POSIX.1-2008
// offers on every system the core builds for.
#pragma once

#include <pthread.h>

#include <functional>
#include <vector>

namespace crispen::service {

// Runs every task, each on a thread of its own, and returns once all have
// ended. A task whose thread cannot be made runs on the caller's thread, so
// every task always runs exactly once.
void runTogether(const std::vector<std::function<void()>>& tasks);

// A mutex held for the scope of one Lock.
class Mutex {
 public:
  Mutex() { pthread_mutex_init(&mutex_, nullptr); }
  ~Mutex() { pthread_mutex_destroy(&mutex_); }
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  class Lock {
   public:
    explicit Lock(Mutex& m) : m_(m) { pthread_mutex_lock(&m_.mutex_); }
    ~Lock() { pthread_mutex_unlock(&m_.mutex_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    Mutex& m_;
  };

 private:
  pthread_mutex_t mutex_;
};

}  // namespace crispen::service
