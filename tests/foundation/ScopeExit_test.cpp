// Scope guards: the action runs on every path, and the first exception is the one reported.
#include "foundation/ScopeExit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace iw {
namespace {

TEST(ScopeExit, RunsOnEveryPathAndKeepsTheFirstFailure) {
  std::string Log;
  {
    TScopeExit Guard([&] { Log += "exit"; });
    Log += "body,";
  }
  EXPECT_EQ(Log, "body,exit");

  // Leaving by an exception: the action runs, and its own exception gives way to the first one.
  Log.clear();
  try {
    TScopeExit Guard([&] {
      Log += "exit";
      throw std::runtime_error("from the action");
    });
    throw std::logic_error("from the body");
  } catch (const std::logic_error& E) {
    Log += std::string(",") + E.what();
  }
  EXPECT_EQ(Log, "exit,from the body");

  // Leaving normally: the action's exception passes on.
  EXPECT_THROW({ TScopeExit Guard([] { throw std::runtime_error("from the action"); }); }, std::runtime_error);
}

TEST(ScopeExit, EveryStepRunsAndTheFirstFailurePassesOn) {
  const std::vector<int> Items{1, 2, 3, 4};
  std::vector<int> Seen;
  try {
    ForEachRunningAll(Items, [&](int I) {
      Seen.push_back(I);
      if (I == 2) throw std::runtime_error("two");
      if (I == 3) throw std::logic_error("three");
    });
    ADD_FAILURE() << "nothing raised";
  } catch (const std::exception& E) {
    EXPECT_STREQ(E.what(), "two");
  }
  EXPECT_EQ(Seen, Items);

  Seen.clear();
  ForEachRunningAll(std::vector<int>{}, [&](int I) { Seen.push_back(I); });
  EXPECT_TRUE(Seen.empty());
}

}  // namespace
}  // namespace iw
