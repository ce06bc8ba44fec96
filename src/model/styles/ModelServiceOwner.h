// The one owner of the model's program-wide services, which makes them in one order and frees
// them in the reverse order.
#pragma once

#include <optional>

#include "model/pictures/PictureServices.h"
#include "model/styles/IWStyleManager.h"

namespace iw {

class TAppPaths;

// Makes the model's program-wide services when it is made and frees them, in the reverse order,
// when it goes, so that nothing depends on the order in which the process ends. The program's
// start-up makes one for the program's life; a test that needs services of its own makes one for
// the test. The global accessors (StyleManager, LocalImagesStore, ...) reach the services of the
// newest owner alive; without an owner, StyleManager makes a manager on first use that lasts
// until the process ends. An owner given the program's folders owns the pictures' services too
// (the stores, their options and the full-size sources); one without them leaves those of the
// owner before it. Owners nest, go in the reverse order of their making and belong to the
// main thread. Everything made with an owner's services (maps, style sheets) goes before it.
class TModelServiceOwner {
 public:
  struct TOptions {
    // Makes the text style data of the style manager (the program's pango measuring); without
    // one, texts are measured with fixed metrics.
    TStyleDataFactory StyleDataFactory;
    // The program's folders; the picture stores are made in them. None are made without.
    const TAppPaths* Paths = nullptr;
  };

  TModelServiceOwner();
  explicit TModelServiceOwner(TOptions Options);
  ~TModelServiceOwner();
  TModelServiceOwner(const TModelServiceOwner&) = delete;
  TModelServiceOwner& operator=(const TModelServiceOwner&) = delete;

  TStyleManager& GetStyleManager() const noexcept { return *FStyleManager; }
  // The style the user copied to paste on other elements, shared by every map of the run.
  std::unique_ptr<TElementStyle>& CopiedStyle() noexcept { return FCopiedStyle; }

  // The newest owner alive, or nil.
  static TModelServiceOwner* Current() noexcept;

 private:
  TModelServiceOwner* FPrevious;
  // Made first, freed last.
  std::optional<TPictureServiceOwner> FPictures;
  std::unique_ptr<TStyleManager> FStyleManager;
  std::unique_ptr<TElementStyle> FCopiedStyle;
};

}  // namespace iw
