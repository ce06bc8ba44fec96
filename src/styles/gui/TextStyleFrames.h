// TTextStyleFrame: the panel that edits one free-text (label) style (alignment, fill and text
// colours, call-out, font), each value with its Custom check box. The label preset dialog, the map
// style dialog and the style sheet editor embed it.
#pragma once

#include <gtkmm/box.h>

#include <functional>

#include "styles/gui/StyleFrameKit.h"
#include "styles/gui/StylingCombos.h"

namespace iw {

class TTextStyleFrame : public Gtk::Box {
 public:
  TTextStyleFrame();

  void LoadFromStyle(const TTextStyle& Style);
  void SaveToStyle(TTextStyle& Style) const;
  // Level-only mode: alignment and call-out are always assigned and show plain labels in place of
  // their check boxes. Runs once.
  void HideLevelOnlyFields();
  // Hides the font group (the map style dialog edits fonts elsewhere).
  void HideFontGroup();

  const TTextStyleFrameModel& Model() const noexcept { return FModel; }
  bool LevelOnly() const noexcept { return FModel.LevelOnly(); }
  bool Loading() const noexcept { return FModel.Loading(); }

  std::function<void(TTextStyleFrame& Sender)> OnChange;

  Gtk::Frame StyleGroup, FontGroup;
  TIconCombo AlignmentCombo, CallOutCombo;
  THVColorSelectorButton FillColorBtn, TextColorBtn;
  TMakeTransparentButton MakeTransparentBtn;
  TFontGroupControls Font;
  Gtk::CheckButton& CheckBox(TTextStyleAttr Attr) { return FRows.CheckBox(Attr); }
  Gtk::Label& LevelOnlyLabel(TTextStyleAttr Attr) { return FRows.LevelOnlyLabel(Attr); }

 private:
  void ShowValues();
  TTextStyleFrameModel FModel;
  TStyleFrameRows<TTextStyleAttr> FRows{FModel};
  Gtk::Grid FStyleGrid, FFontGrid;
  Gtk::Box FFillBox{Gtk::ORIENTATION_HORIZONTAL};
};

}  // namespace iw
