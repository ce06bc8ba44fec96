// The "Mind Map Style" dialog: the map's own topic, hierarchical relation, cross-link and label
// styles, one page each, over the map's style sheet. OK and Apply write them into the map as one
// undo step, recorded only when the map changed.
#pragma once

#include <gtkmm/buttonbox.h>
#include <gtkmm/label.h>
#include <gtkmm/notebook.h>

#include "foundation/gui/FormEx.h"
#include "styles/gui/NodeStyleFrames.h"
#include "styles/gui/RelationStyleFrames.h"
#include "styles/gui/TextStyleFrames.h"

namespace iw {

class TMindMap;

class TMindMapStyleForm : public TFormEx {
 public:
  explicit TMindMapStyleForm(TMindMap& Map);
  ~TMindMapStyleForm() override;

  // Shows the dialog for Map (over Owner when given) and applies it on OK.
  static void Execute(TMindMap& Map, Gtk::Window* Owner = nullptr);

  // The four frames show the map style: the check boxes what the map assigns, the controls the
  // values in effect.
  void LoadFromMap();
  // Writes the four pages into the map style; true when the map changed (one undo step).
  bool Apply();

  Gtk::Label StyleHintLabel;
  Gtk::Notebook PageControl;
  TNodeStyleFrame NodeStyleFrame;
  TRelationStyleFrame ParentRelationStyleFrame;
  TRelationStyleFrame CrossLinkStyleFrame;
  TTextStyleFrame TextStyleFrame;
  Gtk::Button OKBtn, CancelBtn, ApplyBtn;

  // The page numbers.
  static constexpr int NodesTab = 0, HierarchicalTab = 1, CrossLinksTab = 2, TextsTab = 3;

 private:
  void AddPage(Gtk::Widget& Frame, const std::string& Caption);

  TMindMap& FMap;
  Gtk::Box FButtonRow{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::ButtonBox FButtons;
};

}  // namespace iw
