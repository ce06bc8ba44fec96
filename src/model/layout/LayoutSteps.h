// The layout code as the map's layout steps and free placement of new topics.
#pragma once

namespace iw {

// Installs the layout driver as the map's layout steps (SetMapLayoutSteps) and the free placement
// as its placement of new topics (SetNodePlacement). The program's start-up, the developer's
// driver and the harnesses that lay maps out call it before they make a map.
void InstallMapLayoutSteps();

}  // namespace iw
