// The viewer's copies of the map to the clipboard: as a picture, as an outline and as OPML.
#include "editor/IWMindMapViewer.h"

#include "foundation/CairoSurfaces.h"
#include "model/document/IWMindMapsClipboard.h"
#include "platform/Clipboard.h"
#include "render/IwMindMapPainter.h"

namespace iw {

namespace {

// Puts the map on the clipboard as PNG bytes or as text. Each copy ends the running interaction
// before it reads the map, then hands over a complete content in a single SetContent call. The
// text copies differ only in format and scope and share this helper.
void CopyText(std::string Text) {
  TClipboardContent Content;
  Content.Text = std::move(Text);
  Clipboard().SetContent(std::move(Content));
}

}  // namespace

void TMindMapViewer::CopyAsImage(TMapScope Scope) {
  CancelInteraction();
  const TImageSurface Picture = TMindMapPainter::CreateBitmap(*FMap, PaintScopeOf(Scope));
  std::string Png;
  // The sink appends, since the PNG can arrive in several pieces; true reports the piece as
  // written.
  Picture.WriteToPNGStream([&Png](std::string_view Bytes) {
    Png.append(Bytes);
    return true;
  });
  TClipboardContent Content;
  Content.Items.push_back({std::string(ClipboardPngFormat), std::move(Png)});
  Clipboard().SetContent(std::move(Content));
}

void TMindMapViewer::CopyAsOutline() {
  CancelInteraction();
  CopyText(FMap->SaveToText(TMindMapFormatKind::mfkText, TMapScope::msWholeMap));
}

void TMindMapViewer::CopyBranchAsOutline() {
  CancelInteraction();
  CopyText(FMap->SaveToText(TMindMapFormatKind::mfkText, TMapScope::msSelectedBranches));
}

void TMindMapViewer::CopyAsOpml(TMapScope Scope) {
  CancelInteraction();
  CopyText(FMap->SaveToText(TMindMapFormatKind::mfkOpml, Scope));
}

}  // namespace iw
