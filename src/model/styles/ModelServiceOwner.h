// The one owner of the model's program-wide services, which makes them in one order and frees
// them in the reverse order.
#pragma once

#include "model/styles/IWStyleManager.h"

namespace iw {

class TAppPaths;

// Makes the model's program-wide services when it is made and frees them, in the reverse order,
// when it goes, so that nothing depends on the order in which the process ends. The program's
// start-up makes one for the program's life; a test that needs services of its own makes one for
// the test. The global accessors (StyleManager, LocalImagesStore, ...) reach the services of the
// newest owner alive; without an owner, StyleManager makes a manager on first use that lasts
// until the process ends. Owners nest, go in the reverse order of their making and belong to the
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

  // The newest owner alive, or nil.
  static TModelServiceOwner* Current() noexcept;

 private:
  TModelServiceOwner* FPrevious;
  std::unique_ptr<TStyleManager> FStyleManager;
  bool FOwnsImageStores = false;
};

}  // namespace iw
