// The serial queues and pools every background thread of the program runs on.
#include "platform/WorkQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"

using namespace iw;

namespace {

// A task that holds its queue until it is asked to stop.
struct TBlocker {
  std::latch Started{1};
  std::atomic<bool> SawStop{false};

  TSerialQueue::TTask Task() {
    return [this](std::stop_token Stop) {
      Started.count_down();
      std::mutex Lock;
      std::condition_variable_any Stopped;
      std::unique_lock Guard(Lock);
      Stopped.wait(Guard, Stop, [] { return false; });
      SawStop = Stop.stop_requested();
    };
  }
};

}  // namespace

TEST(WorkQueue, SerialTasksRunInOrderOnOneThreadThatRestartsWhenWorkComesBack) {
  TSerialQueue Queue;
  std::vector<int> Ran;
  std::set<std::thread::id> Threads;
  auto Record = [&](int N) {
    return [&, N](std::stop_token) {
      Ran.push_back(N);
      Threads.insert(std::this_thread::get_id());
    };
  };
  // The first task waits until everything below is posted, so that the queue's own post meets 4
  // waiting whatever the machine's speed.
  std::latch AllPosted(1);
  Queue.Post([&](std::stop_token) { AllPosted.wait(); });
  for (int N = 1; N <= 3; ++N) Queue.Post(Record(N));
  // Posted by a task of the queue itself: after the ones waiting.
  Queue.Post([&](std::stop_token) { Queue.Post(Record(5)); });
  Queue.Post(Record(4));
  AllPosted.count_down();
  Queue.Wait();
  EXPECT_FALSE(Queue.Busy());
  // The thread ended with the last task; the next post starts another.
  Queue.Post(Record(6));
  Queue.Wait();
  EXPECT_EQ(Ran, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(Threads.contains(std::this_thread::get_id()));
}

TEST(WorkQueue, CancelDropsTheWaitingTasksAndStopsTheRunningOne) {
  TSerialQueue Queue;
  TBlocker Blocker;
  const uint64_t First = Queue.Post(Blocker.Task());
  bool DroppedRan = false;
  auto Capture = std::make_shared<int>(0);
  EXPECT_EQ(Queue.Post([&DroppedRan, Capture](std::stop_token) { DroppedRan = true; }), First);
  Blocker.Started.wait();
  const uint64_t Second = Queue.Cancel();
  // The dropped task is gone, captures and all, when Cancel returns.
  EXPECT_EQ(Capture.use_count(), 1);
  EXPECT_FALSE(Queue.IsCurrent(First));
  EXPECT_TRUE(Queue.IsCurrent(Second));
  bool LaterStopped = true;
  EXPECT_EQ(Queue.Post([&](std::stop_token Stop) { LaterStopped = Stop.stop_requested(); }), Second);
  Queue.Wait();
  EXPECT_TRUE(Blocker.SawStop);
  EXPECT_FALSE(DroppedRan);
  // A task of the new generation runs as usual.
  EXPECT_FALSE(LaterStopped);
}

TEST(WorkQueue, DestructionStopsTheRunningTaskAndWaitsForIt) {
  TBlocker Blocker;
  bool WaitingRan = false;
  {
    TSerialQueue Queue;
    Queue.Post(Blocker.Task());
    Queue.Post([&](std::stop_token) { WaitingRan = true; });
    Blocker.Started.wait();
  }
  EXPECT_TRUE(Blocker.SawStop);
  EXPECT_FALSE(WaitingRan);
}

TEST(WorkQueue, EachPoolThreadKeepsTheStateMadeOnIt) {
  struct TState {
    std::thread::id MadeOn = std::this_thread::get_id();
    std::vector<int> Ran;
  };
  constexpr size_t Threads = 3, Tasks = 20;
  std::vector<TState*> States(Threads, nullptr);
  std::atomic<int> OnAnotherThread{0};
  std::latch Done(Threads * Tasks);
  {
    TWorkPool<TState> Pool(Threads);
    ASSERT_EQ(Pool.Count(), Threads);
    for (int N = 0; N < int(Tasks); ++N)
      for (size_t T = 0; T < Threads; ++T)
        Pool.Post(T, [&, T, N](TState& State) {
          if (State.MadeOn != std::this_thread::get_id()) ++OnAnotherThread;
          if (!States[T]) States[T] = &State;
          if (States[T] != &State) ++OnAnotherThread;
          State.Ran.push_back(N);
          Done.count_down();
        });
    Done.wait();
    std::set<std::thread::id> Ids;
    for (size_t T = 0; T < Threads; ++T) {
      SCOPED_TRACE(T);
      ASSERT_EQ(States[T]->Ran.size(), Tasks);
      for (int N = 0; N < int(Tasks); ++N) EXPECT_EQ(States[T]->Ran[size_t(N)], N);
      Ids.insert(States[T]->MadeOn);
    }
    EXPECT_EQ(Ids.size(), Threads);
    EXPECT_FALSE(Ids.contains(std::this_thread::get_id()));
  }
  EXPECT_EQ(OnAnotherThread, 0);
}

TEST(WorkQueue, ATaskFailureGoesToTheCentralHandlerAndTheWorkGoesOn) {
  std::vector<std::string> Seen;
  SetExceptionHandler([&](std::exception_ptr E) { Seen.push_back(ExceptionMessage(E)); });
  bool SerialAfter = false, PoolAfter = false;
  {
    TSerialQueue Queue;
    Queue.Post([](std::stop_token) { throw Exception("serial"); });
    Queue.Post([&](std::stop_token) { SerialAfter = true; });
    Queue.Wait();
  }
  {
    struct TNothing {};
    std::latch Done(1);
    TWorkPool<TNothing> Pool(1);
    Pool.Post(0, [](TNothing&) { throw Exception("pool"); });
    Pool.Post(0, [&](TNothing&) {
      PoolAfter = true;
      Done.count_down();
    });
    Done.wait();
  }
  // Reported on the UI thread, not on the worker.
  EXPECT_TRUE(Seen.empty());
  ProcessPendingCalls();
  SetExceptionHandler(nullptr);
  EXPECT_TRUE(SerialAfter);
  EXPECT_TRUE(PoolAfter);
  EXPECT_EQ(Seen, (std::vector<std::string>{"serial", "pool"}));
}
