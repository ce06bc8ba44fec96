// What the window around a map does with a topic's link: web addresses open with the desktop's
// handlers, and a link that cannot be followed is offered for removal.
#pragma once

namespace iw {

class TMindMapViewer;

// Installs the viewer's OnOpenUrl and OnLinkError, and the question that the link launcher asks
// before a linked program or launcher runs.
void InstallTopicLinkHandlers(TMindMapViewer& Viewer);

}  // namespace iw
