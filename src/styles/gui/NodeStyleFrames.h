// TNodeStyleFrame: the panel that edits one topic style (shape, dash style, border width,
// alignment, fill, stroke and text colours, font), each value with its Custom check box. The
// topic preset dialog, the map style dialog and the style sheet editor embed it.
#pragma once

#include <gtkmm/box.h>

#include <functional>

#include "styles/gui/StyleFrameKit.h"
#include "styles/gui/StylingCombos.h"

namespace iw {

class TNodeStyleFrame : public Gtk::Box {
 public:
  TNodeStyleFrame();

  // Shows Style: the check boxes its own assignments, the controls its effective values.
  void LoadFromStyle(const TNodeStyle& Style);
  // Writes the checked values into Style (one change notification); an unchecked value only loses
  // its assigned bit.
  void SaveToStyle(TNodeStyle& Style) const;
  // Level-only mode (the per-level styles of a style sheet): alignment, shape and dash style are
  // always assigned and show plain labels in place of their check boxes. Runs once.
  void HideLevelOnlyFields();
  // Hides the font group (the map style dialog edits fonts elsewhere).
  void HideFontGroup();

  const TNodeStyleFrameModel& Model() const noexcept { return FModel; }
  bool LevelOnly() const noexcept { return FModel.LevelOnly(); }
  bool Loading() const noexcept { return FModel.Loading(); }

  // The user changed something; assigned by the owner.
  std::function<void(TNodeStyleFrame& Sender)> OnChange;

  Gtk::Frame StyleGroup, ColorGroup, FontGroup;
  TIconCombo AlignmentCombo, BorderStyleCombo, StrokeStyleCombo;
  Gtk::Scale BorderWidthTracker;
  TTrackerLabel BorderWidthLbl{2};
  THVColorSelectorButton FillColorBtn, StrokeColorBtn, TextColorBtn;
  TMakeTransparentButton MakeTransparentBtn;
  TFontGroupControls Font;
  Gtk::CheckButton& CheckBox(TNodeStyleAttr Attr) { return FRows.CheckBox(Attr); }
  Gtk::Label& LevelOnlyLabel(TNodeStyleAttr Attr) { return FRows.LevelOnlyLabel(Attr); }

 private:
  void ShowValues();
  TNodeStyleFrameModel FModel;
  TStyleFrameRows<TNodeStyleAttr> FRows{FModel};
  Gtk::Grid FStyleGrid, FColorGrid, FFontGrid;
  Gtk::Box FWidthBox{Gtk::ORIENTATION_HORIZONTAL}, FFillBox{Gtk::ORIENTATION_HORIZONTAL};
};

}  // namespace iw
