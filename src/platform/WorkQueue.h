// The one executor of background work: every thread the program starts belongs to a serial queue or
// to a pool of this header. Results go back to the UI thread through PostToMainLoop or a
// TPostTarget (platform/MainLoop.h); the README's "Threads" notes list the queues and what each
// may touch.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace iw {

// Runs its tasks one at a time, in the order posted, on a thread of its own. The thread starts with
// the first task and ends once none is left; the next task starts another. Cancelling starts a new
// generation: the tasks still waiting are dropped, and the running one is asked to stop through its
// stop token (it decides how soon). An exception leaving a task goes to HandleException
// (platform/Notices.h) through the main loop; the queue goes on with the next task.
class TSerialQueue {
 public:
  using TTask = std::function<void(std::stop_token Stop)>;

  TSerialQueue() = default;
  // Cancels and waits for the running task.
  ~TSerialQueue();
  TSerialQueue(const TSerialQueue&) = delete;
  TSerialQueue& operator=(const TSerialQueue&) = delete;

  // Queues Task behind the tasks posted before it; returns the generation it belongs to. Safe from
  // any thread, the queue's own included. Raises std::system_error, without queueing Task, when no
  // thread can be started.
  uint64_t Post(TTask Task);
  // Drops the waiting tasks and asks the running one to stop; returns at once with the new
  // generation. The dropped tasks are destroyed on the calling thread.
  uint64_t Cancel() noexcept;
  // Until every task posted so far has run or been dropped. Never from a task of this queue.
  void Wait();
  // True while Generation is the queue's generation, that is, no Cancel came after the Post that
  // returned it.
  bool IsCurrent(uint64_t Generation) const;
  // A task waits or runs.
  bool Busy() const;

 private:
  void Work();

  mutable std::mutex FLock;
  std::condition_variable FIdle;
  std::deque<TTask> FWaiting;
  uint64_t FGeneration = 0;
  std::stop_source FRunning;
  bool FTaskRunning = false;
  // The thread takes tasks; once it finds none it clears this and ends without taking the lock
  // again, so the next Post may join it under the lock and start another.
  bool FThreadActive = false;
  std::thread FThread;
};

// A fixed set of threads, each with an object of its own made on it before its first task (pango
// contexts and font maps, which belong to one thread) and kept until the pool goes. A task is posted
// to one thread; each thread runs its tasks in the order posted. The threads start with the pool;
// the pool's destruction drops the tasks not started and waits for the running ones.
class TWorkPoolBase {
 public:
  size_t Count() const noexcept { return FThreads.size(); }

 protected:
  using TErasedTask = std::function<void(void* State)>;
  TWorkPoolBase(size_t Threads, std::function<std::shared_ptr<void>()> MakeState);
  ~TWorkPoolBase();
  TWorkPoolBase(const TWorkPoolBase&) = delete;
  TWorkPoolBase& operator=(const TWorkPoolBase&) = delete;
  // Thread must be below Count(). Safe from any thread, the pool's own included.
  void PostErased(size_t Thread, TErasedTask Task);

 private:
  void Serve(size_t Thread);
  void StopThreads() noexcept;

  std::function<std::shared_ptr<void>()> FMakeState;
  std::mutex FLock;
  std::condition_variable FWake;
  std::vector<std::deque<TErasedTask>> FQueues;
  bool FStop = false;
  std::vector<std::thread> FThreads;
};

template <class TState>
class TWorkPool final : public TWorkPoolBase {
 public:
  using TTask = std::function<void(TState&)>;

  // TState is default-constructed on each thread.
  explicit TWorkPool(size_t Threads) : TWorkPoolBase(Threads, [] { return std::make_shared<TState>(); }) {}

  void Post(size_t Thread, TTask Task) {
    PostErased(Thread, [Task = std::move(Task)](void* State) { Task(*static_cast<TState*>(State)); });
  }
};

}  // namespace iw
