// The program's own viewer of a full-size picture: a sizeable tool window centred on the screen
// that shows the picture on grey, scaled to fit. Double-click switches between maximized and
// normal; Esc and leaving the window close it.
#pragma once

#include <cairomm/surface.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/window.h>

#include <string>

#include "platform/Pictures.h"

namespace iw {

class TImagePreviewForm : public Gtk::Window {
 public:
  // Reads the picture (a PNG at its size, other pictures within the screen's width). Raises
  // EFileError or EPictureError.
  explicit TImagePreviewForm(const std::string& FileName);

  int PictureWidth() const noexcept { return FRaster.Width(); }
  int PictureHeight() const noexcept { return FRaster.Height(); }
  // Sizes the window to the picture within 90 % of the work area (at least 150 pixels a side) and
  // shows it.
  void FitToScreen();

 protected:
  bool on_key_press_event(GdkEventKey* Event) override;
  bool on_focus_out_event(GdkEventFocus* Event) override;

 private:
  bool Draw(const Cairo::RefPtr<Cairo::Context>& Cr);
  TRasterImage FRaster;
  Cairo::RefPtr<Cairo::ImageSurface> FSurface;
  Gtk::DrawingArea FArea;
};

// Opens a preview window of its own for the file; it frees itself when closed. Errors propagate.
TImagePreviewForm& ShowImagePreview(const std::string& FileName);
// Closes every open preview: they show pictures of a document that is about to go.
void CloseImagePreviews();

}  // namespace iw
