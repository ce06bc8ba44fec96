// A test body run in a process of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace iwtest {

// Runs Body in a process of its own (a death test), whose exit code tells the test whether Body
// failed: what Body changes for the whole process (a quit signal taken for good, where GLib finds
// the trash) ends with it. Body's failures are shown through the process's standard error, which
// is all its parent sees of it besides the exit code. Cleanup runs in that process after Body; the
// process then ends without unwinding.
inline void RunInProcessOfItsOwn(const std::function<void()>& Body, const std::function<void()>& Cleanup = {}) {
  const auto Run = [&] {
    Body();
    const testing::TestResult& Result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int I = 0; I < Result.total_part_count(); ++I)
      if (const testing::TestPartResult& Part = Result.GetTestPartResult(I); Part.failed())
        std::fprintf(stderr, "%s:%d: %s\n", Part.file_name() ? Part.file_name() : "?", Part.line_number(),
                     Part.message());
    if (Cleanup) Cleanup();
    std::_Exit(Result.Failed() ? 1 : 0);
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(Run(), testing::ExitedWithCode(0), "");
}

}  // namespace iwtest
