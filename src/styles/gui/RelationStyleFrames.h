// TRelationStyleFrame: the panel that edits one relation style (line style and width, source and
// target arrows, path style, colour) for parent relations and cross links, each value with its
// Custom check box. The relation preset dialog, the map style dialog and the style sheet editor
// embed it.
#pragma once

#include <gtkmm/box.h>

#include <functional>

#include "styles/gui/StyleFrameKit.h"
#include "styles/gui/StylingCombos.h"

namespace iw {

class TRelationStyleFrame : public Gtk::Grid {
 public:
  TRelationStyleFrame();

  void LoadFromStyle(const TRelationStyle& Style);
  void SaveToStyle(TRelationStyle& Style) const;
  // Level-only mode: line style, path style and both arrows are always assigned and show plain
  // labels in place of their check boxes. Runs once.
  void HideLevelOnlyFields();

  const TRelationStyleFrameModel& Model() const noexcept { return FModel; }
  bool LevelOnly() const noexcept { return FModel.LevelOnly(); }
  bool Loading() const noexcept { return FModel.Loading(); }

  std::function<void(TRelationStyleFrame& Sender)> OnChange;

  TIconCombo LineStyleCombo, SourceArrowCombo, TargetArrowCombo, PathStyleCombo;
  Gtk::Scale LineWidthTracker;
  TTrackerLabel LineWidthLbl{1};
  THVColorSelectorButton ColorBtn;
  Gtk::CheckButton& CheckBox(TRelationStyleAttr Attr) { return FRows.CheckBox(Attr); }
  Gtk::Label& LevelOnlyLabel(TRelationStyleAttr Attr) { return FRows.LevelOnlyLabel(Attr); }

 private:
  void ShowValues();
  TRelationStyleFrameModel FModel;
  TStyleFrameRows<TRelationStyleAttr> FRows{FModel};
  Gtk::Box FWidthBox{Gtk::ORIENTATION_HORIZONTAL};
};

}  // namespace iw
