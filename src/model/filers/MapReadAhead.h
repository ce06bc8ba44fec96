// The start document's map, its topics made on the worker that read the document ahead
// (foundation/StartDocumentPrefetch.h) while the window comes up.
#pragma once

namespace iw {

class TStartDocumentPrefetch;
class TStyleManager;

// Gives Prefetch a build of the map of the document it reads: on its worker, once the tree is
// parsed, a document whose topics need nothing of the program but Styles' style data (see
// TIwdxMindMapReader::HasPlainTopicsOnly) has them made in a map nothing else sees; the first open
// of the document takes that map (TMapReadAhead, through TStartDocumentPrefetch::TakeBuilt) and
// reads the rest on the main thread. Any other document's tree is left to the open. Styles is the
// program's style manager: made before the worker runs the build and living until Prefetch has
// gone (the start-up owns both), which the open asserts. On the main thread.
void BuildStartMapAhead(TStartDocumentPrefetch& Prefetch, TStyleManager& Styles);

}  // namespace iw
