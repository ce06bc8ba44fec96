// The program's services: one owner per layer, composed in one object that the start-up makes for
// the run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor/EditorServices.h"
#include "exchange/ExchangeServices.h"
#include "foundation/FoundationServices.h"
#include "shell/ShellServices.h"
#include "storage/StorageServices.h"
#include "styles/StylesServices.h"

namespace iw {

class IStyleAppearanceSource;
class TModelServiceOwner;

// Keeps the text measures of the run for the next one (KeepTextMeasuresIn) while it lives.
class TTextMeasureKeeping {
 public:
  TTextMeasureKeeping(const std::string& FileName, uint64_t Stamp);
  ~TTextMeasureKeeping();
  TTextMeasureKeeping(const TTextMeasureKeeping&) = delete;
  TTextMeasureKeeping& operator=(const TTextMeasureKeeping&) = delete;
};

// The style manager follows the user interface's appearance through Source while it lives.
class TStyleAppearanceFollowing {
 public:
  explicit TStyleAppearanceFollowing(std::unique_ptr<IStyleAppearanceSource> Source);
  ~TStyleAppearanceFollowing();
  TStyleAppearanceFollowing(const TStyleAppearanceFollowing&) = delete;
  TStyleAppearanceFollowing& operator=(const TStyleAppearanceFollowing&) = delete;

 private:
  std::unique_ptr<IStyleAppearanceSource> FSource;
};

// Every program-wide service of the run. The members are made in declaration order (the owners
// when this object is made, the slots of each as the start-up's stages come) and freed in the
// reverse order, so that each service outlives what uses it. While this object lives its owners are
// the current ones: the layers' accessors (AppPaths, ThumbnailCache, StyleManager, SettingsStorer,
// ...) reach its services.
//
// Threads: the work queues that serve these services belong to them and go with them: the image
// module's lists join their icon renderers when they go, and the update checker (Shell) ends a check
// still running before the options and settings it reports to are freed. Each of those queues is
// started by its service, so after the service was made here. The process-wide queues that outlive
// this object (text measuring, the warm-ups) are handed what they use and touch none of it.
struct TProgramServices {
  TProgramServices();
  ~TProgramServices();
  TProgramServices(const TProgramServices&) = delete;
  TProgramServices& operator=(const TProgramServices&) = delete;

  // The image module, the folders, the custom colours.
  TFoundationServiceOwner Foundation;
  // The document thumbnails.
  TStorageServiceOwner Storage;
  // The style manager and the picture stores, made with the folders (stage 6).
  std::unique_ptr<TModelServiceOwner> Model;
  // The text measures kept between runs; they are written when the maps go, before the manager.
  std::unique_ptr<TTextMeasureKeeping> KeptTextMeasures;
  // The style manager's link to the user interface's appearance (stage 14).
  std::unique_ptr<TStyleAppearanceFollowing> StyleAppearance;
  // The style presets and the sheets' thumbnails, drawn with the style manager.
  TStylesServiceOwner Styles;
  // The converter and the export options.
  TExchangeServiceOwner Exchange;
  // The spell checker (stage 15).
  TEditorServiceOwner Editor;
  // The settings and the update checks, the first to go.
  TShellServiceOwner Shell;
};

}  // namespace iw
