// The text style frame's widgets over TTextStyleFrameModel.
#include "styles/gui/TextStyleFrames.h"

#include "foundation/Localization.h"
#include "platform/Screen.h"

namespace iw {

// Fills the controls before connecting their signals, then wires each control to one setter of
// FModel. The model holds the values, and its change notice is passed on to the owner.
TTextStyleFrame::TTextStyleFrame() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  using A = TTextStyleAttr;
  set_spacing(ScaleToScreen(6));
  FModel.OnChange = [this] {
    if (OnChange) OnChange(*this);
  };

  InitFrameGroup(StyleGroup, Translate("style_title", "Style"), FStyleGrid);
  FillTextAlignCombo(AlignmentCombo);
  FillCalloutCombo(CallOutCombo);
  InitFrameColorButton(FillColorBtn);
  InitFrameColorButton(TextColorBtn);
  FFillBox.set_spacing(ScaleToScreen(4));
  FFillBox.pack_start(FillColorBtn, Gtk::PACK_SHRINK);
  FFillBox.pack_start(MakeTransparentBtn, Gtk::PACK_SHRINK);
  FRows.AddRow(FStyleGrid, 0, A::tsaAlign, Translate("node_style_custom_text_alignment", "Custom Alignment"),
               &AlignmentCombo);
  FRows.AddRow(FStyleGrid, 1, A::tsaFillColor, Translate("node_style_custom_fill_color", "Custom Fill Color"),
               &FFillBox);
  FRows.AddRow(FStyleGrid, 2, A::tsaTextColor, Translate("node_style_custom_text_color", "Custom Text Color"),
               &TextColorBtn);
  FRows.AddRow(FStyleGrid, 3, A::tsaCallout, Translate("text_style_custom_call_out", "Custom Call-out"), &CallOutCombo);
  AlignmentCombo.signal_changed().connect([this] {
    // The index is -1 while nothing is chosen, which is no alignment value, so it must not reach
    // the cast. The call-out box is guarded in the same way.
    if (AlignmentCombo.ItemIndex() >= 0) FModel.SetAlign(static_cast<TStyleTextAlign>(AlignmentCombo.ItemIndex()));
  });
  CallOutCombo.signal_changed().connect([this] {
    if (CallOutCombo.ItemIndex() >= 0) FModel.SetCallout(static_cast<TTextCalloutStyle>(CallOutCombo.ItemIndex()));
  });
  FillColorBtn.OnColorSelected = [this] { FModel.SetFillColor(FillColorBtn.SelectedColor()); };
  TextColorBtn.OnColorSelected = [this] { FModel.SetTextColor(TextColorBtn.SelectedColor()); };
  MakeTransparentBtn.signal_clicked().connect([this] {
    // Shows the empty colour on the button; the model is told separately, through its own call for
    // transparency.
    FillColorBtn.SetSelectedColor(clNone);
    FModel.MakeTransparent();
  });

  InitFrameGroup(FontGroup, Translate("text_style_font", "Font"), FFontGrid);
  // The row names no control, because Font puts its own controls into the same grid.
  FRows.AddRow(FFontGrid, 0, A::tsaFont, Translate("style_custom_font", "Custom Font"), nullptr);
  Font.Attach(FFontGrid, 0);
  Font.OnStyleClick = [this](TFontStyles Style, bool Value) { FModel.SetFontStyle(Style, Value); };
  Font.OnSizeChange = [this](int Size) { FModel.SetFontSize(Size); };

  pack_start(StyleGroup, Gtk::PACK_SHRINK);
  pack_start(FontGroup, Gtk::PACK_SHRINK);
  show_all_children();
}

void TTextStyleFrame::LoadFromStyle(const TTextStyle& Style) {
  // Stays in force to the end of the method. ShowValues sets the combo boxes by code, and that
  // fires the same signals as a user's choice, so the scope must cover the showing as well as the
  // loading.
  TTextStyleFrameModel::TLoadingScope Loading(FModel);
  FModel.LoadFromStyle(Style);
  ShowValues();
  FRows.ShowChecks();
}

// Copies the model's values to the controls and must follow the model's own loading.
void TTextStyleFrame::ShowValues() {
  const TTextFrameValues& V = FModel.Values();
  AlignmentCombo.SetItemIndex(V.Align);
  FillColorBtn.SetSelectedColor(V.FillColor);
  TextColorBtn.SetSelectedColor(V.TextColor);
  CallOutCombo.SetItemIndex(V.Callout);
  Font.Show(V.Font);
}

// Saves from the model, not from the controls, which have already passed their edits on.
void TTextStyleFrame::SaveToStyle(TTextStyle& Style) const {
  FModel.SaveToStyle(Style);
}

void TTextStyleFrame::HideLevelOnlyFields() {
  using A = TTextStyleAttr;
  // Hands over the two attributes with captions that lack the word "Custom".
  FRows.HideLevelOnlyFields({{A::tsaAlign, Translate("node_style_text_alignment", "Alignment")},
                             {A::tsaCallout, Translate("text_style_callout_style", "Call-out style")}});
}

void TTextStyleFrame::HideFontGroup() {
  // Hiding alone would not last: a later show_all on a parent would bring the group back without
  // this flag.
  FontGroup.set_no_show_all(true);
  FontGroup.hide();
}

}  // namespace iw
