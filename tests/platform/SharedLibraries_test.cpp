#include "platform/SharedLibraries.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace iw {
namespace {

TEST(SharedLibraries, AFunctionIsTheOneTheLibraryExports) {
  void* Library = OpenSharedLibrary("libc.so.6");
  decltype(&getpid) GetPid = nullptr;
  ResolveFunction(Library, "libc.so.6", "getpid", GetPid);
  ASSERT_NE(GetPid, nullptr);
  EXPECT_EQ(GetPid(), getpid());
  // Opened again, it is the same library.
  EXPECT_EQ(OpenSharedLibrary("libc.so.6"), Library);
}

TEST(SharedLibraries, AMissingLibraryOrFunctionRaisesAnErrorThatNamesIt) {
  try {
    OpenSharedLibrary("libiw-no-such-library.so.7");
    ADD_FAILURE() << "a missing library was opened";
  } catch (const ESharedLibraryError& E) {
    EXPECT_NE(std::string(E.what()).find("libiw-no-such-library.so.7"), std::string::npos) << E.what();
  }
  void* Library = OpenSharedLibrary("libc.so.6");
  decltype(&getpid) Missing = nullptr;
  try {
    ResolveFunction(Library, "libc.so.6", "iw_no_such_function", Missing);
    ADD_FAILURE() << "a missing function was found";
  } catch (const ESharedLibraryError& E) {
    const std::string Message = E.what();
    EXPECT_NE(Message.find("libc.so.6"), std::string::npos) << Message;
    EXPECT_NE(Message.find("iw_no_such_function"), std::string::npos) << Message;
  }
  EXPECT_EQ(Missing, nullptr);
}

}  // namespace
}  // namespace iw
