// The group border style panel's widgets over TNodeGroupFrameValues.
#include "styles/gui/NodeGroupFrames.h"

#include <gtkmm/box.h>

#include "foundation/Localization.h"
#include "model/styles/MindMapStyling.h"
#include "platform/Screen.h"

namespace iw {

// Lays out six rows of controls for a group border style and converts between them and a
// TNodeGroupFrameValues. Loading goes from the style through FromStyle to SetValues, and saving
// goes from Values through that struct's SaveToStyle. The widgets are the sole store: an edit
// changes nothing outside the panel until the owner calls SaveToStyle. The constructor fills the
// combo boxes and sets up the sliders first, so that SetValues has items and ranges to work on.
TNodeGroupStyleFrame::TNodeGroupStyleFrame() {
  InitFrameGrid(*this);

  BorderStyleLbl.set_text(Translate("node_style_border_style", "Border Style"));
  StrokeStyleLbl.set_text(Translate("relation_style_line_style", "Line Style"));
  BorderWidthLbl.set_text(Translate("node_style_border_width", "Border Width"));
  FillColorLbl.set_text(Translate("node_style_fill_color", "Fill Color"));
  StrokeColorLbl.set_text(Translate("node_style_stroke_color", "Stroke Color"));
  PaddingLbl.set_text(Translate("group_border_style_margin", "Margin"));

  FillGroupBorderStyleCombo(BorderStyleCombo);
  FillStrokeStyleCombo(StrokeStyleCombo);
  InitGroupBorderWidthTracker(BorderWidthTracker);
  InitPaddingTracker(PaddingTrackbar);
  BorderWidthTracker.set_hexpand(true);
  PaddingTrackbar.set_hexpand(true);
  // Connected after the sliders are set up, so their setup does not run the handler; the call at
  // the end of the constructor shows the first numbers.
  BorderWidthTracker.signal_value_changed().connect([this] { ShowTrackerValues(); });
  PaddingTrackbar.signal_value_changed().connect([this] { ShowTrackerValues(); });

  InitFrameColorButton(FillColorBtn);
  InitFrameColorButton(StrokeColorBtn);
  // Setting the button is enough, as Values reads the fill colour back from it.
  MakeTransparentBtn.signal_clicked().connect([this] { FillColorBtn.SetSelectedColor(clNone); });

  AddRow(0, BorderStyleLbl, BorderStyleCombo, nullptr, 0);
  AddRow(1, StrokeStyleLbl, StrokeStyleCombo, nullptr, 0);
  AddRow(2, BorderWidthLbl, BorderWidthTracker, &BorderWidthValueLbl, 8);
  AddRow(3, FillColorLbl, FillColorBtn, &MakeTransparentBtn, 4);
  AddRow(4, StrokeColorLbl, StrokeColorBtn, nullptr, 0);
  AddRow(5, PaddingLbl, PaddingTrackbar, &PaddingValueLbl, 8);
  ShowTrackerValues();
  show_all_children();
}

TNodeGroupStyleFrame::~TNodeGroupStyleFrame() = default;

// Puts the caption in column 0 and a box with the control in column 1. Beside may be null, and
// then Gap has no effect, since the box holds one widget. Gap is given unscaled.
void TNodeGroupStyleFrame::AddRow(int Row, Gtk::Label& Caption, Gtk::Widget& Control, Gtk::Widget* Beside, int Gap) {
  Caption.set_xalign(0);
  Caption.set_mnemonic_widget(Control);
  attach(Caption, 0, Row);
  auto* Box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, ScaleToScreen(Gap));
  // The sliders are told apart by address: they take the spare width, while the other controls
  // keep their natural size. A new slider has to be added here to stretch.
  const bool Stretch = &Control == &BorderWidthTracker || &Control == &PaddingTrackbar;
  Box->pack_start(Control, Stretch ? Gtk::PACK_EXPAND_WIDGET : Gtk::PACK_SHRINK);
  if (Beside) Box->pack_start(*Beside, Gtk::PACK_SHRINK);
  Box->set_hexpand(true);
  attach(*Box, 1, Row);
}

// The border width is converted from the slider's position before it is shown; the margin is shown
// as the position itself.
void TNodeGroupStyleFrame::ShowTrackerValues() {
  BorderWidthValueLbl.Show(GetGroupBorderWidthTracker(BorderWidthTracker));
  PaddingValueLbl.Show(TrackerPosition(PaddingTrackbar));
}

// Both sliders are stored as positions, not as the converted width that the label shows.
TNodeGroupFrameValues TNodeGroupStyleFrame::Values() const {
  TNodeGroupFrameValues V;
  V.BorderStyleIndex = BorderStyleCombo.ItemIndex();
  V.StrokeStyleIndex = StrokeStyleCombo.ItemIndex();
  V.BorderWidthPosition = TrackerPosition(BorderWidthTracker);
  V.FillColor = FillColorBtn.SelectedColor();
  V.StrokeColor = StrokeColorBtn.SelectedColor();
  V.PaddingPosition = TrackerPosition(PaddingTrackbar);
  return V;
}

// The number labels follow through the sliders' change signals. A slider already at the given
// position sends none, but its label is then right already.
void TNodeGroupStyleFrame::SetValues(const TNodeGroupFrameValues& V) {
  BorderStyleCombo.SetItemIndex(V.BorderStyleIndex);
  StrokeStyleCombo.SetItemIndex(V.StrokeStyleIndex);
  SetTrackerPosition(BorderWidthTracker, V.BorderWidthPosition);
  FillColorBtn.SetSelectedColor(V.FillColor);
  StrokeColorBtn.SetSelectedColor(V.StrokeColor);
  SetTrackerPosition(PaddingTrackbar, V.PaddingPosition);
}

void TNodeGroupStyleFrame::LoadFromStyle(const TNodeGroupStyle& Style) {
  SetValues(TNodeGroupFrameValues::FromStyle(Style));
}

void TNodeGroupStyleFrame::SaveToStyle(TNodeGroupStyle& Style) const {
  Values().SaveToStyle(Style);
}

}  // namespace iw
