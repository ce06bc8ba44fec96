// Connects the display-free platform to GTK: the screen's density and work areas from GDK, the
// appearance through GTK style providers and the dark-theme preference, and an action update pass
// after every input event, and the system clipboard. The program and the GUI tests call InstallGtkPlatform once GTK
// runs.
#pragma once

#include <string>

#include "platform/WorkQueue.h"

namespace iw {

// Safe to call more than once.
void InstallGtkPlatform();

// The desktop's font for the toolkit's own texts ("Cantarell 11") as the display's settings give it,
// readable before GTK makes its settings object; GTK's default, "Sans 10", when they give none.
std::string DesktopUIFontName();

// The toolkit draws its symbolic icons (a menu button's arrow) from SVG through gdk-pixbuf, which
// loads its SVG module, the SVG library's code and GIO's content types the first time. This starts
// that on a work queue's thread before the first window shows; it needs no display. Waited for when
// it goes.
class TImageLoadersWarmUp {
 public:
  TImageLoadersWarmUp();
  ~TImageLoadersWarmUp();
  TImageLoadersWarmUp(const TImageLoadersWarmUp&) = delete;
  TImageLoadersWarmUp& operator=(const TImageLoadersWarmUp&) = delete;

 private:
  TSerialQueue FQueue;
};

}  // namespace iw
