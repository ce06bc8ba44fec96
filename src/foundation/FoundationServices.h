// The foundation's program-wide services, owned by one object per run (platform/ServiceOwners.h).
#pragma once

#include <memory>

#include "platform/ServiceOwners.h"

namespace iw {

class IStringList;
class TIW2AppPaths;
class TIWImagesDM;

// Made in this order, freed in the reverse order. The start-up fills the slots as its stages come.
struct TFoundationServices {
  TFoundationServices();
  ~TFoundationServices();
  TFoundationServices(const TFoundationServices&) = delete;
  TFoundationServices& operator=(const TFoundationServices&) = delete;

  // The image module of the run; the last of the foundation's services to go, as everything
  // drawn with its lists goes before it.
  std::unique_ptr<TIWImagesDM> Images;
  // The program's folders (AppPaths).
  std::unique_ptr<TIW2AppPaths> AppPaths;
  // The custom colours the colour dialogs show and extend (CustomColorList), shared with the
  // settings that keep them.
  std::shared_ptr<IStringList> CustomColors;
};

using TFoundationServiceOwner = TServiceOwner<TFoundationServices>;

// The services of the newest foundation owner alive (or of the fallback, see TServiceOwner).
TFoundationServices& FoundationServices();

}  // namespace iw
