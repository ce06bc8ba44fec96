/*
 * Checks against the system C library that a function looked up by name behaves like the directly
 * linked one, and that a failed lookup raises an error carrying the name that was asked for.
 */
#include "platform/SharedLibraries.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace iw {
namespace {

TEST(SharedLibraries, AFunctionIsTheOneTheLibraryExports) {
  const TSharedLibrary Library("libc.so.6");
  decltype(&getpid) GetPid = nullptr;
  Library.Resolve("getpid", GetPid);
  ASSERT_NE(GetPid, nullptr);
  EXPECT_EQ(GetPid(), getpid());
  // Opened again, it is the same library.
  EXPECT_EQ(TSharedLibrary("libc.so.6").Handle(), Library.Handle());
}

TEST(SharedLibraries, AMissingLibraryOrFunctionRaisesAnErrorThatNamesIt) {
  try {
    TSharedLibrary("libiw-no-such-library.so.7");
    // Reached only if the constructor did not throw; without it the test would pass having checked
    // nothing.
    ADD_FAILURE() << "a missing library was opened";
  } catch (const ESharedLibraryError& E) {
    EXPECT_NE(std::string(E.what()).find("libiw-no-such-library.so.7"), std::string::npos) << E.what();
  }
  const TSharedLibrary Library("libc.so.6");
  decltype(&getpid) Missing = nullptr;
  try {
    Library.Resolve("iw_no_such_function", Missing);
    ADD_FAILURE() << "a missing function was found";
  } catch (const ESharedLibraryError& E) {
    const std::string Message = E.what();
    EXPECT_NE(Message.find("libc.so.6"), std::string::npos) << Message;
    EXPECT_NE(Message.find("iw_no_such_function"), std::string::npos) << Message;
  }
  // The failed call must not have written to the caller's pointer, which went in as null.
  EXPECT_EQ(Missing, nullptr);
}

}  // namespace
}  // namespace iw
