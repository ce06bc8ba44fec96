// The display-free hooks of the program.
#include "shell/DisplayFreeHooks.h"

#include "editor/StockIcons.h"
#include "exchange/IThoughtsConverters.h"
#include "exchange/NonNativeFilers.h"
#include "exchange/PdfConverters.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsHitTests.h"
#include "model/filers/IWCustomStyles.h"
#include "model/filers/IWFilers.h"
#include "model/layout/LayoutSteps.h"
#include "model/layout/RearrangeMarkerHitTesters.h"
#include "shell/IWApps.h"
#include "storage/ThumbnailManagers.h"

namespace iw {

void InstallDisplayFreeHooks() {
  InstallMapLayoutSteps();
  InstallNativeFormat();
  InstallForeignFilers();
  InstallIThoughtsReader();
  // iThoughts maps and PDF bookmarks become documents beside their source, outside the factory.
  SetFileImporter(TMindMapFormatKind::mfkIThoughts, ConvertIThoughtsFile);
  SetFileImporter(TMindMapFormatKind::mfkPdf, ImportPdfBookmarksFile);
  SetRearrangeMarkerTest(TestRearrangeMarker);
  // Saved documents keep a picture of their map.
  SetDocumentThumbnailRenderer(PaintDocumentThumbnail);
  // A document that brings a newer copy of one of the user's style sheets updates the user's file:
  // the sheet is the same one (same key), edited later elsewhere.
  SetStyleSheetUpdateQuery([](const TCustomStyleSheet&, const TCustomStyleSheet&) { return true; });
  // Maps name their icons; the program's sets answer for them.
  RegisterStockIconSets();
}

void RemoveDisplayFreeHooks() {
  SetDocumentThumbnailRenderer(nullptr);
  SetStyleSheetUpdateQuery(nullptr);
}

}  // namespace iw
