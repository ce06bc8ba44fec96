// The owner of the model's program-wide services.
#include "model/styles/ModelServiceOwner.h"

#include <cassert>

#include "model/pictures/CustomImageStores.h"
#include "platform/MainLoop.h"

namespace iw {

namespace {
TModelServiceOwner* GCurrentOwner = nullptr;
}  // namespace

TModelServiceOwner::TModelServiceOwner() : TModelServiceOwner(TOptions{}) {}

TModelServiceOwner::TModelServiceOwner(TOptions Options) : FPrevious(GCurrentOwner) {
  AssertMainThread();
  FStyleManager = std::make_unique<TStyleManager>(Options.StyleDataFactory);
  if (Options.Paths) {
    MakeImageStores(*Options.Paths);
    FOwnsImageStores = true;
  }
  GCurrentOwner = this;
}

TModelServiceOwner::~TModelServiceOwner() {
  AssertMainThread();
  assert(GCurrentOwner == this && "service owners go in the reverse order of their making");
  GCurrentOwner = FPrevious;
  if (FOwnsImageStores) FreeImageStores();
  FStyleManager.reset();
}

TModelServiceOwner* TModelServiceOwner::Current() noexcept {
  return GCurrentOwner;
}

}  // namespace iw
