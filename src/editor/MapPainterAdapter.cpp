/*
 * Collects the map elements that lie in the clip and passes them to the map painter with the
 * viewer's flags, clip and under-topics callback. The assertions hold both flag sets to the same
 * bits, so PaintMap can cast the flags instead of translating them.
 */
#include "editor/MapPainterAdapter.h"

#include "render/IwMindMapPainter.h"
#include "render/MapPaintSelections.h"

namespace iw {

// The viewer's flag bits are the painter's.
static_assert(mpfViewerBase == (pfEditing | pfClipCulling | pfNoLayoutUpdate));
static_assert(mpfFast == pfFast && mpfReadOnly == pfNoGroupSelectionFrame && mpfSlides == pfPresentation &&
              mpfElementPressed == pfLeaderLines && mpfSmallScale == pfZoomedOut && mpfFocusDimming == pfFocus &&
              mpfSlideFocus == pfHideUnfocused);

void TMindMapPainterAdapter::PaintMap(const TMindMap& Map, TCairoContext& Context, const TMapPaintRequest& Request) {
  TMindMapPaintSelection Selection(Map);
  Selection.SelectAllInView(Request.Clip);
  // The mask keeps the low 16 bits; the highest viewer flag, 0x1000 within mpfViewerBase, still
  // fits.
  TMindMapPainter::PaintOnContext(Context, Selection, static_cast<TPaintFlags>(Request.Flags & 0xFFFF), Request.Clip,
                                  Request.UnderTopics);
}

}  // namespace iw
