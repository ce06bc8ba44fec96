// The topic style frame's widgets over TNodeStyleFrameModel.
#include "styles/gui/NodeStyleFrames.h"

#include "foundation/Localization.h"
#include "platform/Screen.h"

namespace iw {

// Shows a topic style in three groups of rows and passes each edit on to FModel, which holds the
// values. A widget's signal calls a setter of the model, and the model's OnChange is relayed to
// the owner through the frame's own OnChange. Loading runs the other way: the model reads the
// style, then ShowValues and ShowChecks bring the widgets into line. Saving reads the model and
// not the widgets, so a control whose signal is not connected would never reach the style.
TNodeStyleFrame::TNodeStyleFrame() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  using A = TNodeStyleAttr;
  set_spacing(ScaleToScreen(6));
  // The owner's handler is looked up at each change, so it may be assigned after construction or
  // left empty.
  FModel.OnChange = [this] {
    if (OnChange) OnChange(*this);
  };

  InitFrameGroup(StyleGroup, Translate("style_title", "Style"), FStyleGrid);
  FillTextAlignCombo(AlignmentCombo);
  FillBorderStyleCombo(BorderStyleCombo);
  FillStrokeStyleCombo(StrokeStyleCombo);
  InitBorderWidthTracker(BorderWidthTracker);
  BorderWidthTracker.set_hexpand(true);
  FWidthBox.set_spacing(ScaleToScreen(4));
  FWidthBox.pack_start(BorderWidthTracker, Gtk::PACK_EXPAND_WIDGET);
  FWidthBox.pack_start(BorderWidthLbl, Gtk::PACK_SHRINK);
  // Each row ties one attribute to its Custom check box and its control. FRows is built on FModel,
  // so the check boxes and the setters below work on the same model.
  FRows.AddRow(FStyleGrid, 0, A::nsaAlign, Translate("node_style_custom_text_alignment", "Custom Alignment"),
               &AlignmentCombo);
  FRows.AddRow(FStyleGrid, 1, A::nsaShape, Translate("node_style_custom_border_style", "Custom Border Style"),
               &BorderStyleCombo);
  FRows.AddRow(FStyleGrid, 2, A::nsaStrokeStyle, Translate("rel_style_frame_line_style", "Custom Line Style"),
               &StrokeStyleCombo);
  FRows.AddRow(FStyleGrid, 3, A::nsaBorderWidth, Translate("node_style_custom_border_width", "Custom Border Width"),
               &FWidthBox);
  AlignmentCombo.signal_changed().connect([this] {
    // The item index is cast straight to the enum, so the combo's items must stand in the order of
    // the enum's values. A negative index means that no item is selected, and the model keeps its
    // value.
    if (AlignmentCombo.ItemIndex() >= 0) FModel.SetAlign(static_cast<TStyleTextAlign>(AlignmentCombo.ItemIndex()));
  });
  BorderStyleCombo.signal_changed().connect([this] {
    if (BorderStyleCombo.ItemIndex() >= 0) FModel.SetShape(static_cast<TNodeBorderStyle>(BorderStyleCombo.ItemIndex()));
  });
  StrokeStyleCombo.signal_changed().connect([this] {
    if (StrokeStyleCombo.ItemIndex() >= 0)
      FModel.SetDash(static_cast<TBorderStrokeStyle>(StrokeStyleCombo.ItemIndex()));
  });
  // The label shows the converted width, while the model is given the slider's raw position.
  BorderWidthTracker.signal_value_changed().connect([this] {
    BorderWidthLbl.Show(GetBorderWidthTracker(BorderWidthTracker));
    FModel.SetBorderWidthPosition(TrackerPosition(BorderWidthTracker));
  });

  InitFrameGroup(ColorGroup, Translate("node_style_colors", "Colors"), FColorGrid);
  for (THVColorSelectorButton* B : {&FillColorBtn, &StrokeColorBtn, &TextColorBtn}) InitFrameColorButton(*B);
  FFillBox.set_spacing(ScaleToScreen(4));
  FFillBox.pack_start(FillColorBtn, Gtk::PACK_SHRINK);
  FFillBox.pack_start(MakeTransparentBtn, Gtk::PACK_SHRINK);
  FRows.AddRow(FColorGrid, 0, A::nsaFillColor, Translate("node_style_custom_fill_color", "Custom Fill Color"),
               &FFillBox);
  FRows.AddRow(FColorGrid, 1, A::nsaStrokeColor, Translate("node_style_custom_stroke_color", "Custom Stroke Color"),
               &StrokeColorBtn);
  FRows.AddRow(FColorGrid, 2, A::nsaTextColor, Translate("node_style_custom_text_color", "Custom Text Color"),
               &TextColorBtn);
  FillColorBtn.OnColorSelected = [this] { FModel.SetFillColor(FillColorBtn.SelectedColor()); };
  StrokeColorBtn.OnColorSelected = [this] { FModel.SetStrokeColor(StrokeColorBtn.SelectedColor()); };
  TextColorBtn.OnColorSelected = [this] { FModel.SetTextColor(TextColorBtn.SelectedColor()); };
  // The button is set to show no colour and the model is told by its own call, so the fill changes
  // in both places.
  MakeTransparentBtn.signal_clicked().connect([this] {
    FillColorBtn.SetSelectedColor(clNone);
    FModel.MakeTransparent();
  });

  InitFrameGroup(FontGroup, Translate("text_style_font", "Font"), FFontGrid);
  // This row has no single control, hence the null; Font puts its controls into the same grid
  // next.
  FRows.AddRow(FFontGrid, 0, A::nsaFont, Translate("style_custom_font", "Custom Font"), nullptr);
  Font.Attach(FFontGrid, 0);
  Font.OnStyleClick = [this](TFontStyles Style, bool Value) { FModel.SetFontStyle(Style, Value); };
  Font.OnSizeChange = [this](int Size) { FModel.SetFontSize(Size); };

  pack_start(StyleGroup, Gtk::PACK_SHRINK);
  pack_start(ColorGroup, Gtk::PACK_SHRINK);
  pack_start(FontGroup, Gtk::PACK_SHRINK);
  show_all_children();
}

// Setting the widgets fires the handlers connected in the constructor, which call the model's
// setters. Loading has to last until the end of the method, so that the model can tell these calls
// from the user's edits.
void TNodeStyleFrame::LoadFromStyle(const TNodeStyle& Style) {
  TNodeStyleFrameModel::TLoadingScope Loading(FModel);
  FModel.LoadFromStyle(Style);
  ShowValues();
  FRows.ShowChecks();
}

void TNodeStyleFrame::ShowValues() {
  const TNodeFrameValues& V = FModel.Values();
  AlignmentCombo.SetItemIndex(V.Align);
  BorderStyleCombo.SetItemIndex(V.Shape);
  StrokeStyleCombo.SetItemIndex(V.Dash);
  SetTrackerPosition(BorderWidthTracker, V.BorderWidthPosition);
  // Set directly as well, because a slider already at this position sends no signal. On the first
  // load the label could otherwise stay without a number.
  BorderWidthLbl.Show(PositionToBorderWidth(V.BorderWidthPosition));
  FillColorBtn.SetSelectedColor(V.FillColor);
  StrokeColorBtn.SetSelectedColor(V.StrokeColor);
  TextColorBtn.SetSelectedColor(V.TextColor);
  Font.Show(V.Font);
}

void TNodeStyleFrame::SaveToStyle(TNodeStyle& Style) const {
  FModel.SaveToStyle(Style);
}

// Replaces the check boxes of three attributes by the plain captions given here; the other rows
// keep theirs.
void TNodeStyleFrame::HideLevelOnlyFields() {
  using A = TNodeStyleAttr;
  FRows.HideLevelOnlyFields({{A::nsaAlign, Translate("node_style_text_alignment", "Alignment")},
                             {A::nsaShape, Translate("node_style_border_style", "Border Style")},
                             {A::nsaStrokeStyle, Translate("relation_style_line_style", "Line Style")}});
}

// Both calls are needed. The constructor has already shown the group, so it must be hidden, and
// without the no-show-all mark a later show_all_children of the enclosing dialog would bring it
// back.
void TNodeStyleFrame::HideFontGroup() {
  FontGroup.set_no_show_all(true);
  FontGroup.hide();
}

}  // namespace iw
