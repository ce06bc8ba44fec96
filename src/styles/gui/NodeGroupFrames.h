// The panel that edits one group border style: shape, dash style, border width, fill and stroke
// colours and margin. Every value is always set (a group border style has no parent), so the panel
// has no Custom check boxes and no change event; its owner reads it with SaveToStyle.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>

#include "foundation/gui/ColorSelectorButtons.h"
#include "styles/StyleDialogRules.h"
#include "styles/gui/StyleFrameKit.h"
#include "styles/gui/StylingCombos.h"

namespace iw {

class TNodeGroupStyle;

class TNodeGroupStyleFrame : public Gtk::Grid {
 public:
  TNodeGroupStyleFrame();
  ~TNodeGroupStyleFrame() override;

  void LoadFromStyle(const TNodeGroupStyle& Style);
  void SaveToStyle(TNodeGroupStyle& Style) const;
  // What the controls hold now.
  TNodeGroupFrameValues Values() const;
  void SetValues(const TNodeGroupFrameValues& Values);

  Gtk::Label BorderStyleLbl, StrokeStyleLbl, BorderWidthLbl, FillColorLbl, StrokeColorLbl, PaddingLbl;
  TIconCombo BorderStyleCombo, StrokeStyleCombo;
  Gtk::Scale BorderWidthTracker, PaddingTrackbar;
  TTrackerLabel BorderWidthValueLbl{2}, PaddingValueLbl{2};
  THVColorSelectorButton FillColorBtn, StrokeColorBtn;
  TMakeTransparentButton MakeTransparentBtn;

 private:
  void AddRow(int Row, Gtk::Label& Caption, Gtk::Widget& Control, Gtk::Widget* Beside, int Gap);
  void ShowTrackerValues();
};

}  // namespace iw
