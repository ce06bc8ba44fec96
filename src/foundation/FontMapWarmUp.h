// Loading fonts before they are first asked for: a work queue's thread loads them into a pango font
// map of its own, and the thread that will use them then takes that font map as its default.
#pragma once

#include <pango/pango.h>

#include <functional>
#include <string>

#include "platform/WorkQueue.h"

namespace iw {

class TFontMapWarmUp {
 public:
  // Starts Load on a thread with a new pangocairo font map as that thread's default. Load's
  // failures are dropped: a font that cannot be loaded fails again where a text needs it.
  explicit TFontMapWarmUp(std::function<void()> Load);
  // Waits for the thread; its font map is dropped unless it was adopted.
  ~TFontMapWarmUp();
  TFontMapWarmUp(const TFontMapWarmUp&) = delete;
  TFontMapWarmUp& operator=(const TFontMapWarmUp&) = delete;

  // Waits for the thread and makes its font map, with everything Load loaded, the calling thread's
  // default pangocairo font map. Contexts made before keep the font map they had. Once only.
  void Adopt();

 private:
  PangoFontMap* FFontMap = nullptr;
  bool FAdopted = false;
  // Last, so that the thread ends before the font map is dropped.
  TSerialQueue FQueue;
};

// Loads the fonts pango chooses for Description ("Sans 10") into the calling thread's default font
// map, through a context as GTK makes one for the screen (96 dpi).
void LoadScreenFont(const std::string& Description);

}  // namespace iw
