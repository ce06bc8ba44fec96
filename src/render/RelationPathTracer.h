// Turns the geometry of a connector into a cairo path: curves, lines, elbows with sharp or rounded
// corners, the lead-in segment and the closed outline of a tapered line.
#pragma once

namespace iw {

class TCairoContext;
class TRelationPath;

// Adds the path to the context's current path; the caller strokes or fills it. True when it was
// traced as a closed tapered outline, which is filled rather than only stroked.
bool TraceRelationPath(TCairoContext& Context, const TRelationPath& Path);

}  // namespace iw
