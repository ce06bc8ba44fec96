// The colour selector button: the swatch is drawn with cairo (opaque, real alpha), the dialog is
// GTK's colour chooser with the standard and the user's custom colours as its palettes.
#include "foundation/gui/ColorSelectorButtons.h"

#include <glibmm/main.h>
#include <gtkmm/colorchooserdialog.h>
#include <pangomm/layout.h>

#include "foundation/ClassEx.h"
#include "foundation/Localization.h"
#include "platform/Appearance.h"
#include "platform/Notices.h"
#include "platform/Screen.h"

namespace iw {

namespace {

// Resolves Color with ColorToRGB before splitting it into channels, so system colours such as
// clBtnFace can be passed. Cairo takes channels from 0 to 1, hence the division: 255 gives 1.0, 51
// gives 0.2.
void SetColor(const Cairo::RefPtr<Cairo::Context>& Cr, TColor Color) {
  const TColor C = ColorToRGB(Color);
  Cr->set_source_rgb(GetRValue(C) / 255.0, GetGValue(C) / 255.0, GetBValue(C) / 255.0);
}

// Multiplying by 257 spreads a byte over the full 16-bit range: 255 becomes 65535. The channels
// are read straight from Color, so a system colour has to go through ColorToRGB first.
Gdk::RGBA ToRgba(TColor Color) {
  Gdk::RGBA R;
  R.set_rgba_u(GetRValue(Color) * 257, GetGValue(Color) * 257, GetBValue(Color) * 257);
  return R;
}

// Rounds instead of truncating, so a colour set by ToRgba comes back unchanged: 128 becomes 32896
// of 65535, about 0.50196, and times 255 that is 128 again.
TColor FromRgba(const Gdk::RGBA& C) {
  auto Byte = [](double V) { return uint8_t(std::lround(std::clamp(V, 0.0, 1.0) * 255)); };
  return RGB(Byte(C.get_red()), Byte(C.get_green()), Byte(C.get_blue()));
}

std::vector<Gdk::RGBA> ToRgbaList(const std::vector<TColor>& Colors) {
  std::vector<Gdk::RGBA> R;
  for (TColor C : Colors) R.push_back(ToRgba(C));
  return R;
}

}  // namespace

THVColorSelectorButton::THVColorSelectorButton() {
  set_name("THVColorSelectorButton");
  set_size_request(89, -1);
  set_image(FImage);
  set_always_show_image(true);
  set_image_position(Gtk::POS_LEFT);
  // The swatch size is given for 96 dpi; the button is made for the screen's density.
  FState.ScaleBy(ScreenPixelsPerInch(), 96);
  // Connected after the scaling above; the first drawing is the explicit call at the end of the
  // constructor.
  FState.OnRedraw = [this] { DrawSwatch(); };
  FState.OnColorChange = [this] {
    if (OnColorChange) OnColorChange();
  };
  FState.OnColorSelected = [this] {
    if (OnColorSelected) OnColorSelected();
  };
  DrawSwatch();
}

THVColorSelectorButton::~THVColorSelectorButton() = default;

void THVColorSelectorButton::SetCaption(const std::string& Caption) {
  set_label(Caption);
  set_image(FImage);
  set_always_show_image(true);
}

void THVColorSelectorButton::ScaleBy(int M, int D) {
  FState.ScaleBy(M, D);
}

void THVColorSelectorButton::DrawSwatch() {
  // At least one pixel each way, so the surface and the outline's W - 1 and H - 1 never get a
  // negative size.
  const int W = std::max(FState.GlyphWidth(), 1), H = std::max(FState.GlyphHeight(), 1);
  FSwatch = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, W, H);
  auto Cr = Cairo::Context::create(FSwatch);
  switch (FState.Look()) {
    case TSwatchLook::slAutoText: {
      SetColor(Cr, clBtnFace);
      Cr->paint();
      auto Layout = Pango::Layout::create(Cr);
      Layout->set_font_description(get_pango_context()->get_font_description());
      Layout->set_text(Translate("color_selector_auto", "Auto"));
      Layout->set_width(W * Pango::SCALE);
      Layout->set_alignment(Pango::ALIGN_CENTER);
      Layout->set_ellipsize(Pango::ELLIPSIZE_END);
      int TW = 0, TH = 0;
      Layout->get_pixel_size(TW, TH);
      SetColor(Cr, clBtnText);
      // The layout is W wide and centres its text itself, so x stays 0. Text taller than the
      // swatch starts above it: H 14 and TH 18 give -2.
      Cr->move_to(0, (H - TH) / 2);
      Layout->show_in_cairo_context(Cr);
      break;
    }
    case TSwatchLook::slCrossed:
      SetColor(Cr, clWindow);
      Cr->paint();
      SetColor(Cr, clBtnText);
      // Fills the triangle between the top left, top right and bottom left corners; the other half
      // keeps the window colour.
      Cr->move_to(0, 0);
      Cr->line_to(W, 0);
      Cr->line_to(0, H);
      Cr->close_path();
      Cr->fill();
      break;
    case TSwatchLook::slColor:
      SetColor(Cr, FState.SelectedColor());
      Cr->paint();
      break;
  }
  // The one-pixel outline on the outermost pixels.
  SetColor(Cr, clBtnText);
  Cr->set_line_width(1);
  // The half-pixel offset puts the line on pixel centres, so it covers whole pixels: with W 20 it
  // runs from 0.5 to 19.5, over columns 0 and 19.
  Cr->rectangle(0.5, 0.5, W - 1, H - 1);
  Cr->stroke();
  FSwatch->flush();
  FImage.set(FSwatch);
  queue_draw();
}

// OnClick runs before the dialog is made, so a colour it sets is the one the dialog starts with.
// While a dialog is still visible, FreeDialog keeps it and no second one opens.
void THVColorSelectorButton::on_clicked() {
  Gtk::Button::on_clicked();
  if (OnClick) OnClick();
  // A dialog closed a moment ago may still wait for its freeing.
  FreeDialog();
  if (!FDialog) OpenDialog();
}

void THVColorSelectorButton::OpenDialog() {
  FDialog = std::make_unique<Gtk::ColorChooserDialog>();
  if (auto* Top = dynamic_cast<Gtk::Window*>(get_toplevel())) FDialog->set_transient_for(*Top);
  FDialog->set_modal(true);
  FDialog->set_use_alpha(false);
  // The first palette added replaces GTK's default ones.
  FDialog->add_palette(Gtk::ORIENTATION_HORIZONTAL, 8, ToRgbaList(StandardDialogColors()));
  if (auto List = CustomColorList()) {
    NormalizeCustomColors(*List);
    const auto Custom = CustomColorsOf(*List);
    if (!Custom.empty()) FDialog->add_palette(Gtk::ORIENTATION_HORIZONTAL, 8, ToRgbaList(Custom));
  }
  // With clNone there is no colour to preselect, and the dialog keeps its own initial one.
  if (FState.SelectedColor() != clNone) FDialog->set_rgba(ToRgba(ColorToRGB(FState.SelectedColor())));
  FDialog->signal_response().connect(sigc::mem_fun(*this, &THVColorSelectorButton::DialogResponse));
  // Returns at once; the answer arrives in DialogResponse.
  FDialog->show();
}

void THVColorSelectorButton::DialogResponse(int Response) {
  std::optional<TColor> Picked;
  // Read while the dialog still exists. Any other response leaves Picked empty, and DialogClosed
  // is told so.
  if (Response == Gtk::RESPONSE_OK) Picked = FromRgba(FDialog->get_rgba());
  FDialog->hide();
  // The dialog is freed once its signal has returned.
  Glib::signal_idle().connect_once(sigc::mem_fun(*this, &THVColorSelectorButton::FreeDialog));
  // The custom colours are stored first, so handlers run by DialogClosed find the list up to date.
  try {
    if (Picked)
      if (auto List = CustomColorList())
        StoreCustomColors(*List, CustomColorsAfterPick(CustomColorsOf(*List), *Picked));
    FState.DialogClosed(Picked);
  } catch (...) {
    HandleException(std::current_exception());
  }
}

// Frees only a hidden dialog: if a click has already opened a new one when the idle call arrives,
// that one stays.
void THVColorSelectorButton::FreeDialog() {
  if (FDialog && !FDialog->get_visible()) FDialog.reset();
}

}  // namespace iw
