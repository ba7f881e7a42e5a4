#pragma once
// A fixed set of threads that run tasks in the order they are given. With
// one thread the tasks run at once on the caller's thread, so that a
// single-threaded job starts no thread at all.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vzn {

class WorkerPool {
 public:
  // threads: 0 takes one per processor.
  explicit WorkerPool(unsigned threads);
  // Tasks not begun are dropped; those running are awaited.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned Threads() const { return threads_; }
  // The task must not throw: it reports its failure to whoever waits for it.
  void Run(std::function<void()> task);

 private:
  void Work();

  unsigned threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace vzn
