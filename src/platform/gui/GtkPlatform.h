// Connects the display-free platform to GTK: the screen's density and work areas from GDK, the
// appearance through GTK style providers and the dark-theme preference, and an action update pass
// after every input event, and the system clipboard. The program and the GUI tests call InstallGtkPlatform once GTK
// runs.
#pragma once

namespace iw {

// Safe to call more than once.
void InstallGtkPlatform();

}  // namespace iw
