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
    FPictures.emplace();
    MakeImageStores(*Options.Paths);
  }
  GCurrentOwner = this;
}

TModelServiceOwner::~TModelServiceOwner() {
  AssertMainThread();
  assert(GCurrentOwner == this && "service owners go in the reverse order of their making");
  GCurrentOwner = FPrevious;
  if (FPictures) FreeImageStores();
  // The copied style goes before the manager whose sheets it was copied from.
  FCopiedStyle.reset();
  FStyleManager.reset();
}

TModelServiceOwner* TModelServiceOwner::Current() noexcept {
  return GCurrentOwner;
}

}  // namespace iw
