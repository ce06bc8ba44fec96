// What only an editor draws over a map: leader lines from selected pictures and free texts to
// their topic, the stems and knobs of the tool handles with the frame of a picture being resized,
// the snap guides and the drop-position markers. The context's matrix maps map units to device
// pixels (Scale pixels per unit).
#pragma once

#include "platform/Colors.h"

namespace iw {

class IMindMapEditor;
class TCairoContext;
class TMindMap;
class TNodeCreatorTools;
class TRearrangeMarker;
class TSnapEngine;

// From each selected picture and free text to its container, while they are pressed.
void PaintLeaderLines(const TMindMap& Map, TCairoContext& C);
void PaintToolStems(const TMindMap& Map, TCairoContext& C, const TNodeCreatorTools& Tools);
void PaintSnapGuides(TCairoContext& C, const TSnapEngine& Snap, double Scale, TColor Background);
void PaintRearrangeMarker(TCairoContext& C, const TRearrangeMarker& Marker);
void PaintNodeCreatorTools(const TMindMap& Map, TCairoContext& C, const TNodeCreatorTools& Tools);
// The frame around the selected picture, or the selected topic's embedded picture, that the picture
// handle resizes.
void PaintImageResizeFrame(const TMindMap& Map, TCairoContext& C);

// The rubber band of a drag selection, when one is under way.
void PaintDragSelection(TCairoContext& C, IMindMapEditor& Editor, double Scale, TColor Background);

// What lies under the topics: the stems of the handles and the snap guides. Tools nil or not
// shown: no stems.
void PaintEditingUnderlays(const TMindMap& Map, TCairoContext& C, const TNodeCreatorTools* Tools,
                           const TSnapEngine& Snap, double Scale);
// What lies over the map: the drop markers (the label marker first) and the handles. Tools nil or
// not shown: no handles.
void PaintEditingOverlays(const TMindMap& Map, TCairoContext& C, const TNodeCreatorTools* Tools);

}  // namespace iw
