#include "service/together.h"

namespace crispen::service {
namespace {

void* runTask(void* task) {
  (*static_cast<const std::function<void()>*>(task))();
  return nullptr;
}

}  // namespace

void runTogether(const std::vector<std::function<void()>>& tasks) {
  std::vector<pthread_t> threads;
  threads.reserve(tasks.size());
  for (std::size_t i = 1; i < tasks.size(); ++i) {
    pthread_t thread;
    void* task = const_cast<std::function<void()>*>(&tasks[i]);
    if (pthread_create(&thread, nullptr, runTask, task) == 0) {
      threads.push_back(thread);
    } else {
      tasks[i]();
    }
  }
  // The first on this thread: one thread fewer to make.
  if (!tasks.empty()) tasks.front()();
  for (pthread_t thread : threads) pthread_join(thread, nullptr);
}

}  // namespace crispen::service
