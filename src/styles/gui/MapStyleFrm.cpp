// The map style dialog.
#include "styles/gui/MapStyleFrm.h"

#include <gtkmm/box.h>

#include "foundation/Localization.h"
#include "model/document/IWMindMaps.h"
#include "model/styles/MindMapStyling.h"
#include "platform/Screen.h"
#include "styles/StyleDialogRules.h"

namespace iw {

// Builds a four-page notebook of style frames over one map's style and carries values between the
// two. The constructor ends with LoadFromMap, so the frames hold the map's values before the
// dialog is shown, and Apply takes the same four styles the other way. The Apply button writes
// while the dialog stays open; OK writes after ShowModal returns, in Execute. Cancel writes
// nothing, but it does not take back an earlier Apply. The form holds the map by reference, so the
// map must outlive it.
TMindMapStyleForm::TMindMapStyleForm(TMindMap& Map) : TFormEx("TMindMapStyleForm"), FMap(Map) {
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poOwnerFormCenter);
  SetCaption(Translate("map_style_dialog_title", "Mind Map Style"));
  set_spacing(ScaleToScreen(8));
  set_border_width(static_cast<guint>(ScaleToScreen(8)));

  StyleHintLabel.set_text(
      Translate("map_style_dialog_message", "Uncustomized attributes are defined by the selected Style Sheet."));
  StyleHintLabel.set_justify(Gtk::JUSTIFY_CENTER);
  StyleHintLabel.set_line_wrap(true);
  StyleHintLabel.set_max_width_chars(60);
  pack_start(StyleHintLabel, Gtk::PACK_SHRINK);

  NodeStyleFrame.HideFontGroup();
  TextStyleFrame.HideFontGroup();
  // The order of these calls gives the pages their numbers, so it must match NodesTab to TextsTab
  // (0 to 3) in the header.
  AddPage(NodeStyleFrame, Translate("map_style_topics_style", "Topics"));
  AddPage(ParentRelationStyleFrame, Translate("map_style_parent_relations_style", "Hierarchical Relations"));
  AddPage(CrossLinkStyleFrame, Translate("map_style_crosslinks", "Cross Links"));
  AddPage(TextStyleFrame, Translate("map_style_labels_style", "Labels"));
  pack_start(PageControl, Gtk::PACK_EXPAND_WIDGET);

  SetUpOkCancelButtons(FButtons, OKBtn, CancelBtn);
  ApplyBtn.set_label(Translate("apply_button_title", "Apply"));
  ApplyBtn.signal_clicked().connect([this] { Apply(); });
  FButtonRow.set_spacing(ScaleToScreen(8));
  FButtonRow.pack_start(ApplyBtn, Gtk::PACK_SHRINK);
  FButtonRow.pack_end(FButtons, Gtk::PACK_SHRINK);
  pack_start(FButtonRow, Gtk::PACK_SHRINK);

  // A notebook switches to a page only if that page's child is visible, so the children are shown
  // before the page is set.
  show_all_children();
  PageControl.set_current_page(NodesTab);
  LoadFromMap();
}

TMindMapStyleForm::~TMindMapStyleForm() = default;

// The box is managed and goes with the notebook, while Frame stays a member of the form. Packing
// it with PACK_SHRINK keeps the frame at its natural height when the page is taller.
void TMindMapStyleForm::AddPage(Gtk::Widget& Frame, const std::string& Caption) {
  auto* Page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Page->set_border_width(static_cast<guint>(ScaleToScreen(8)));
  Page->pack_start(Frame, Gtk::PACK_SHRINK);
  PageControl.append_page(*Page, Caption);
}

void TMindMapStyleForm::LoadFromMap() {
  TMindMapStyle& Style = FMap.GetMapStyle();
  NodeStyleFrame.LoadFromStyle(Style.GetNodeStyle());
  ParentRelationStyleFrame.LoadFromStyle(Style.GetRelationStyle());
  CrossLinkStyleFrame.LoadFromStyle(Style.GetCrossLinkStyle());
  TextStyleFrame.LoadFromStyle(Style.GetTextStyle());
}

// The frames are saved from inside the callback, so their writes happen within ApplyMapStyle. Each
// frame must write to the style that LoadFromMap read it from.
bool TMindMapStyleForm::Apply() {
  return ApplyMapStyle(FMap, [this](TMindMapStyle& Style) {
    NodeStyleFrame.SaveToStyle(Style.GetNodeStyle());
    ParentRelationStyleFrame.SaveToStyle(Style.GetRelationStyle());
    CrossLinkStyleFrame.SaveToStyle(Style.GetCrossLinkStyle());
    TextStyleFrame.SaveToStyle(Style.GetTextStyle());
  });
}

void TMindMapStyleForm::Execute(TMindMap& Map, Gtk::Window* Owner) {
  TMindMapStyleForm Form(Map);
  // The owner is set when the form shows, on the window HostWindow returns then; if that is null,
  // nothing is set.
  if (Owner)
    Form.OnShow = [&Form, Owner] {
      if (Gtk::Window* Host = Form.HostWindow()) Host->set_transient_for(*Owner);
    };
  if (Form.ShowModal() == mrOk) Form.Apply();
}

}  // namespace iw
