// The serial queues and pools that run the program's background work.
#include "platform/WorkQueue.h"

#include <cassert>
#include <exception>
#include <utility>

#include "platform/MainLoop.h"
#include "platform/Notices.h"

namespace iw {

namespace {

// A task's failure is the UI thread's to report, as any other exception of the program.
void PassToMainLoop(std::exception_ptr E) {
  try {
    PostToMainLoop([E] { std::rethrow_exception(E); });
  } catch (...) {
    // Posting allocates; a failure that cannot even be posted has nobody left to tell.
  }
}

}  // namespace

TSerialQueue::~TSerialQueue() {
  Cancel();
  std::unique_lock Guard(FLock);
  FIdle.wait(Guard, [this] { return !FThreadActive; });
  Guard.unlock();
  if (FThread.joinable()) FThread.join();
}

uint64_t TSerialQueue::Post(TTask Task) {
  std::lock_guard Guard(FLock);
  FWaiting.push_back(std::move(Task));
  if (!FThreadActive) {
    // A thread that found nothing left has ended, or is about to without taking the lock again.
    if (FThread.joinable()) FThread.join();
    try {
      FThread = std::thread([this] { Work(); });
    } catch (...) {
      FWaiting.pop_back();
      throw;
    }
    FThreadActive = true;
  }
  return FGeneration;
}

uint64_t TSerialQueue::Cancel() noexcept {
  // The dropped tasks' captures may be large or take locks of their own: freed after the lock.
  std::deque<TTask> Dropped;
  std::lock_guard Guard(FLock);
  Dropped.swap(FWaiting);
  if (FTaskRunning) FRunning.request_stop();
  return ++FGeneration;
}

void TSerialQueue::Wait() {
  std::unique_lock Guard(FLock);
  assert(!(FThreadActive && FThread.get_id() == std::this_thread::get_id()) && "a task waits for its own queue");
  FIdle.wait(Guard, [this] { return !FThreadActive; });
}

bool TSerialQueue::IsCurrent(uint64_t Generation) const {
  std::lock_guard Guard(FLock);
  return Generation == FGeneration;
}

bool TSerialQueue::Busy() const {
  std::lock_guard Guard(FLock);
  return FThreadActive;
}

void TSerialQueue::Work() {
  std::unique_lock Guard(FLock);
  while (!FWaiting.empty()) {
    TTask Task = std::move(FWaiting.front());
    FWaiting.pop_front();
    FRunning = std::stop_source();
    const std::stop_token Stop = FRunning.get_token();
    FTaskRunning = true;
    Guard.unlock();
    try {
      Task(Stop);
    } catch (...) {
      PassToMainLoop(std::current_exception());
    }
    // The task's captures go on this thread, outside the lock, as the task itself ran.
    Task = nullptr;
    Guard.lock();
    FTaskRunning = false;
  }
  FThreadActive = false;
  FIdle.notify_all();
}

TWorkPoolBase::TWorkPoolBase(size_t Threads, std::function<std::shared_ptr<void>()> MakeState)
    : FMakeState(std::move(MakeState)), FQueues(std::max<size_t>(Threads, 1)) {
  try {
    for (size_t T = 0; T < FQueues.size(); ++T) FThreads.emplace_back([this, T] { Serve(T); });
  } catch (...) {
    StopThreads();
    throw;
  }
}

TWorkPoolBase::~TWorkPoolBase() {
  StopThreads();
}

void TWorkPoolBase::StopThreads() noexcept {
  {
    std::lock_guard Guard(FLock);
    FStop = true;
  }
  FWake.notify_all();
  for (std::thread& T : FThreads) T.join();
  FThreads.clear();
}

void TWorkPoolBase::PostErased(size_t Thread, TErasedTask Task) {
  assert(Thread < FQueues.size());
  {
    std::lock_guard Guard(FLock);
    FQueues[Thread].push_back(std::move(Task));
  }
  FWake.notify_all();
}

void TWorkPoolBase::Serve(size_t Thread) {
  const std::shared_ptr<void> State = FMakeState();
  std::deque<TErasedTask>& Queue = FQueues[Thread];
  for (;;) {
    TErasedTask Task;
    {
      std::unique_lock Guard(FLock);
      FWake.wait(Guard, [&] { return FStop || !Queue.empty(); });
      if (FStop) return;
      Task = std::move(Queue.front());
      Queue.pop_front();
    }
    try {
      Task(State.get());
    } catch (...) {
      PassToMainLoop(std::current_exception());
    }
  }
}

}  // namespace iw
