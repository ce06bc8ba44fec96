// The relation style frame's widgets over TRelationStyleFrameModel.
#include "styles/gui/RelationStyleFrames.h"

#include "foundation/Localization.h"
#include "platform/Screen.h"

namespace iw {

// Ties the widgets for one relation style to FModel in both directions. The constructor fills the
// combos, lays out six rows through FRows and connects each value widget to a setter of the model,
// whose change event is passed on as the frame's own OnChange. LoadFromStyle runs the other way,
// from style to model to widgets, inside a loading scope. SaveToStyle asks only the model, so an
// edit is saved only if its signal handler has passed it on.
TRelationStyleFrame::TRelationStyleFrame() {
  using A = TRelationStyleAttr;
  InitFrameGrid(*this);
  FModel.OnChange = [this] {
    if (OnChange) OnChange(*this);
  };
  FillLineStyleCombo(LineStyleCombo);
  FillArrowStyleCombo(SourceArrowCombo, false);
  FillArrowStyleCombo(TargetArrowCombo, true);
  FillPathStyleCombo(PathStyleCombo);
  InitLineWidthTracker(LineWidthTracker);
  LineWidthTracker.set_hexpand(true);
  FWidthBox.set_spacing(ScaleToScreen(4));
  FWidthBox.pack_start(LineWidthTracker, Gtk::PACK_EXPAND_WIDGET);
  FWidthBox.pack_start(LineWidthLbl, Gtk::PACK_SHRINK);
  InitFrameColorButton(ColorBtn);

  FRows.AddRow(*this, 0, A::rsaLineStyle, Translate("rel_style_frame_line_style", "Custom Line Style"),
               &LineStyleCombo);
  FRows.AddRow(*this, 1, A::rsaLineWidth, Translate("rel_style_frame_line_width", "Custom Line Width"), &FWidthBox);
  FRows.AddRow(*this, 2, A::rsaSourceArrow, Translate("rel_style_frame_source_arrow", "Custom Source Arrow"),
               &SourceArrowCombo);
  FRows.AddRow(*this, 3, A::rsaTargetArrow, Translate("rel_style_frame_target_arrow", "Custom Target Arrow"),
               &TargetArrowCombo);
  FRows.AddRow(*this, 4, A::rsaPathStyle, Translate("rel_style_frame_path_style", "Custom Path Style"),
               &PathStyleCombo);
  FRows.AddRow(*this, 5, A::rsaColor, Translate("relation_style_custom_color", "Custom Color"), &ColorBtn);

  // The item index is cast straight to the enum, so the combo's entries must stand in the enum's
  // order; this holds for the four combos. An index of -1 means that nothing is selected and
  // leaves the model as it is.
  LineStyleCombo.signal_changed().connect([this] {
    if (LineStyleCombo.ItemIndex() >= 0)
      FModel.SetLineStyle(static_cast<TRelationLineStyle>(LineStyleCombo.ItemIndex()));
  });
  SourceArrowCombo.signal_changed().connect([this] {
    if (SourceArrowCombo.ItemIndex() >= 0)
      FModel.SetSourceArrow(static_cast<TRelationArrowStyle>(SourceArrowCombo.ItemIndex()));
  });
  TargetArrowCombo.signal_changed().connect([this] {
    if (TargetArrowCombo.ItemIndex() >= 0)
      FModel.SetTargetArrow(static_cast<TRelationArrowStyle>(TargetArrowCombo.ItemIndex()));
  });
  PathStyleCombo.signal_changed().connect([this] {
    if (PathStyleCombo.ItemIndex() >= 0)
      FModel.SetPathStyle(static_cast<TRelationPathStyle>(PathStyleCombo.ItemIndex()));
  });
  // The label shows the line width, while the model is given the tracker's position.
  LineWidthTracker.signal_value_changed().connect([this] {
    LineWidthLbl.Show(GetLineWidthTracker(LineWidthTracker));
    FModel.SetLineWidthPosition(TrackerPosition(LineWidthTracker));
  });
  ColorBtn.OnColorSelected = [this] { FModel.SetColor(ColorBtn.SelectedColor()); };
  show_all_children();
}

void TRelationStyleFrame::LoadFromStyle(const TRelationStyle& Style) {
  // The scope has to cover ShowValues too: setting the widgets fires the handlers connected in the
  // constructor, which call the model's setters.
  TRelationStyleFrameModel::TLoadingScope Loading(FModel);
  FModel.LoadFromStyle(Style);
  ShowValues();
  FRows.ShowChecks();
}

void TRelationStyleFrame::ShowValues() {
  const TRelationFrameValues& V = FModel.Values();
  LineStyleCombo.SetItemIndex(V.LineStyle);
  SetTrackerPosition(LineWidthTracker, V.LineWidthPosition);
  // Set directly because the tracker signals only real changes; loading the position it already
  // has would leave the label without its text.
  LineWidthLbl.Show(PositionToLineWidth(V.LineWidthPosition));
  SourceArrowCombo.SetItemIndex(V.SourceArrow);
  TargetArrowCombo.SetItemIndex(V.TargetArrow);
  PathStyleCombo.SetItemIndex(V.PathStyle);
  ColorBtn.SetSelectedColor(V.Color);
}

void TRelationStyleFrame::SaveToStyle(TRelationStyle& Style) const {
  FModel.SaveToStyle(Style);
}

void TRelationStyleFrame::HideLevelOnlyFields() {
  using A = TRelationStyleAttr;
  // Only these four attributes change to plain labels, with captions that drop the word Custom.
  // Line width and colour keep their check boxes.
  FRows.HideLevelOnlyFields({{A::rsaLineStyle, Translate("relation_style_line_style", "Line Style")},
                             {A::rsaPathStyle, Translate("relation_style_path_style", "Path Style")},
                             {A::rsaSourceArrow, Translate("relation_style_source_arrow", "Source Arrow")},
                             {A::rsaTargetArrow, Translate("relation_style_target_arrow", "Target Arrow")}});
}

}  // namespace iw
