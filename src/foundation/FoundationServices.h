// The foundation's program-wide services, owned by one object per run (platform/ServiceOwners.h).
#pragma once

#include <memory>

#include "platform/ServiceOwners.h"

namespace iw {

class IStringList;
class TFeedbackCenter;
class TIW2AppPaths;
class TIWImagesDM;
class TToolbarConfigStore;
class TUIStyleController;

// Made in this order, freed in the reverse order. The start-up fills the slots of the image
// module, the folders and the custom colours as its stages come; the others are made with the
// services. Threads: all of them are used on the main thread only.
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
  // The user's toolbar layouts (ToolbarConfigStore), read and written with the settings.
  std::unique_ptr<TToolbarConfigStore> ToolbarConfigs;
  // The light or dark interface the user chose (UIStyleController).
  std::unique_ptr<TUIStyleController> UIStyle;
  // Where progress and messages go (FeedbackCenter); the first of the foundation's services to go,
  // as the delegates it reports to belong to the windows.
  std::unique_ptr<TFeedbackCenter> Feedback;
};

using TFoundationServiceOwner = TServiceOwner<TFoundationServices>;

// The services of the newest foundation owner alive (or of the fallback, see TServiceOwner).
TFoundationServices& FoundationServices();

}  // namespace iw
