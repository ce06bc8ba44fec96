// The image preview window.
#include "editor/gui/ImagePreviewForm.h"

#include <glibmm/main.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "model/pictures/ExifReaders.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "platform/gui/ImageListViews.h"

namespace iw {

namespace {

// Shows a picture file in a window of its own, scaled to fit and closed by Escape or by losing the
// focus. ShowImagePreview loads the picture, puts the form in a static list that owns it, and then
// sizes and shows it. Hiding is the one way out: it schedules an idle call that removes the form
// from the list and so destroys it. A caller may therefore use the returned reference only until
// the window has been hidden.
constexpr int MinPreviewSide = 150;

// The open previews; each leaves the list when it is hidden.
std::vector<std::unique_ptr<TImagePreviewForm>>& OpenPreviews() {
  static std::vector<std::unique_ptr<TImagePreviewForm>> List;
  return List;
}

// PNG files are loaded by TPngImage without a size argument; other formats go through the
// EXIF-aware loader with the work area's width, at least 150, as theirs.
TRasterImage LoadPreviewRaster(const std::string& FileName) {
  if (SameTextAscii(ExtractFileExt(FileName), ".png")) return TPngImage::LoadFromFile(FileName).ToRaster();
  const TRect Work = PrimaryWorkArea();
  return LoadPictureWithExifOrientation(FileName, std::max(Work.Width(), MinPreviewSide))->Raster();
}

}  // namespace

TImagePreviewForm::TImagePreviewForm(const std::string& FileName) : FRaster(LoadPreviewRaster(FileName)) {
  // An empty raster ends construction here, so Draw can divide by the raster's width and height.
  if (FRaster.Empty()) throw EPictureError(Translate("cannot_open_linked_document", "Cannot open linked Document"));
  FSurface = RasterToSurface(FRaster, 1);
  set_title(Translate("image_preview_title", "Image Preview"));
  set_type_hint(Gdk::WINDOW_TYPE_HINT_UTILITY);
  set_position(Gtk::WIN_POS_CENTER);
  set_size_request(MinPreviewSide, MinPreviewSide);
  FArea.signal_draw().connect(sigc::mem_fun(*this, &TImagePreviewForm::Draw));
  // A drawing area gets no button presses unless it asks for them.
  FArea.add_events(Gdk::BUTTON_PRESS_MASK);
  FArea.signal_button_press_event().connect([this](GdkEventButton* E) {
    // GTK sends the single presses of a double click as well; they are passed on, and only the
    // double click switches between maximized and normal.
    if (E->type != GDK_2BUTTON_PRESS) return false;
    if (get_window() && (get_window()->get_state() & Gdk::WINDOW_STATE_MAXIMIZED))
      unmaximize();
    else
      maximize();
    return true;
  });
  add(FArea);
  FArea.show();
}

// Limits the window to nine tenths of the work area and keeps the picture's proportions when it
// must shrink. On a 1920 x 1080 area a 4000 x 3000 picture is first cut to 1728 x 972; F is
// min(0.324, 0.432), giving 1296 x 972. A 100 x 50 picture has F 1.5 and keeps the 150 x 150
// minimum.
void TImagePreviewForm::FitToScreen() {
  const TRect Work = PrimaryWorkArea();
  const int PW = std::max(FRaster.Width(), 1), PH = std::max(FRaster.Height(), 1);
  int W = std::min(std::max(PW, MinPreviewSide), Work.Width() * 9 / 10);
  int H = std::min(std::max(PH, MinPreviewSide), Work.Height() * 9 / 10);
  if (const double F = std::min(double(H) / PH, double(W) / PW); F < 1) {
    W = std::max(Round(PW * F), 1);
    H = std::max(Round(PH * F), 1);
  }
  set_default_size(W, H);
  show();
}

bool TImagePreviewForm::Draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  const int W = FArea.get_allocated_width(), H = FArea.get_allocated_height();
  Cr->set_source_rgb(0.85, 0.85, 0.85);
  Cr->paint();
  // The smaller ratio fits the whole picture, enlarging small ones too. A 400 x 200 picture in a
  // 200 x 200 area gets S 0.5 and a top offset of 50. The lower bound keeps the scale above zero,
  // which cairo would reject.
  const double S = std::max(std::min(double(H) / FRaster.Height(), double(W) / FRaster.Width()), 0.0001);
  Cr->translate((W - FRaster.Width() * S) / 2, (H - FRaster.Height() * S) / 2);
  Cr->scale(S, S);
  auto Pattern = Cairo::SurfacePattern::create(FSurface);
  Pattern->set_filter(Cairo::FILTER_BEST);
  Cr->set_source(Pattern);
  Cr->paint();
  return true;
}

bool TImagePreviewForm::on_key_press_event(GdkEventKey* Event) {
  // The mask leaves out Caps Lock and Num Lock, so Escape still closes the window while they are
  // on.
  if (Event->keyval == GDK_KEY_Escape && !(Event->state & gtk_accelerator_get_default_mod_mask())) {
    hide();
    return true;
  }
  return Gtk::Window::on_key_press_event(Event);
}

bool TImagePreviewForm::on_focus_out_event(GdkEventFocus* Event) {
  // Leaving the window closes it, as a tool window that shows one picture.
  hide();
  // The form still exists after hide(), as its removal waits for the idle call.
  return Gtk::Window::on_focus_out_event(Event);
}

TImagePreviewForm& ShowImagePreview(const std::string& FileName) {
  // If the constructor throws, nothing has been added to the list and the exception reaches the
  // caller.
  auto Form = std::make_unique<TImagePreviewForm>(FileName);
  TImagePreviewForm* Raw = Form.get();
  Raw->signal_hide().connect([Raw] {
    // Freed later: the window is still inside its own signal.
    Glib::signal_idle().connect_once([Raw] {
      auto& List = OpenPreviews();
      // Raw is only compared here, not dereferenced, so a second call for the same form finds
      // nothing and does no harm.
      List.erase(std::remove_if(List.begin(), List.end(), [Raw](const auto& P) { return P.get() == Raw; }), List.end());
    });
  });
  OpenPreviews().push_back(std::move(Form));
  Raw->FitToScreen();
  return *Raw;
}

void CloseImagePreviews() {
  // Hiding frees each one at the next idle moment; the list is not changed before then.
  for (const std::unique_ptr<TImagePreviewForm>& Preview : OpenPreviews()) Preview->hide();
}

}  // namespace iw
