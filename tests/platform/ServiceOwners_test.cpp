// The owners of a layer's services: the accessor reaches the newest owner alive, an owner is
// current only while its services are whole, and without an owner the fallback answers.
#include "platform/ServiceOwners.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace iw {
namespace {

struct TProbeServices;
using TProbeOwner = TServiceOwner<TProbeServices>;

// Records which owner was current while these services were made and while they went.
struct TProbeServices {
  TProbeServices() : SeenWhileMade(TProbeOwner::Current()) {}
  ~TProbeServices() {
    if (SeenWhileFreed) *SeenWhileFreed = TProbeOwner::Current();
  }
  TProbeOwner* SeenWhileMade;
  TProbeOwner** SeenWhileFreed = nullptr;
  std::vector<int> Values;
};

TEST(ServiceOwner, TheAccessorReachesTheNewestOwnerAndNeverAHalfMadeOne) {
  TProbeServices& Fallback = TProbeOwner::Services();
  EXPECT_EQ(TProbeOwner::Current(), nullptr);
  EXPECT_EQ(&TProbeOwner::Services(), &Fallback) << "one fallback for the process";
  Fallback.Values = {1};
  TProbeOwner* SeenWhileOuterFreed = nullptr;
  {
    auto Outer = std::make_unique<TProbeOwner>();
    EXPECT_EQ(Outer->SeenWhileMade, nullptr) << "not current while its services are made";
    EXPECT_EQ(TProbeOwner::Current(), Outer.get());
    EXPECT_TRUE(TProbeOwner::Services().Values.empty()) << "the fallback's values do not leak in";
    TProbeOwner::Services().Values = {2};
    TProbeOwner* SeenWhileInnerFreed = nullptr;
    {
      TProbeOwner Inner;
      Inner.SeenWhileFreed = &SeenWhileInnerFreed;
      EXPECT_EQ(Inner.SeenWhileMade, Outer.get());
      EXPECT_EQ(&TProbeOwner::Services(), &Inner);
      TProbeOwner::Services().Values = {3};
    }
    EXPECT_EQ(SeenWhileInnerFreed, Outer.get()) << "no longer current while its services go";
    EXPECT_EQ(TProbeOwner::Current(), Outer.get());
    EXPECT_EQ(TProbeOwner::Services().Values, std::vector<int>{2}) << "the nested owner's values went with it";
    Outer->SeenWhileFreed = &SeenWhileOuterFreed;
  }
  EXPECT_EQ(SeenWhileOuterFreed, nullptr);
  EXPECT_EQ(TProbeOwner::Current(), nullptr);
  EXPECT_EQ(&TProbeOwner::Services(), &Fallback);
  EXPECT_EQ(Fallback.Values, std::vector<int>{1});
}

}  // namespace
}  // namespace iw
