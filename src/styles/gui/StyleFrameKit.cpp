// The shared parts of the style frames.
#include "styles/gui/StyleFrameKit.h"

#include <glibmm/markup.h>

#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "platform/Screen.h"
#include "styles/gui/StylingCombos.h"

namespace iw {

namespace {

// The tool image of "no colour".
constexpr int TransparentImageIndex = ToolImageIndex(TToolImage::MakeTransparent);
// Width before scaling; InitFrameColorButton converts it to screen pixels.
constexpr int ColorSwatchWidth = 48;

// A check box whose caption is drawn in the font style it stands for.
void InitStyledCheck(Gtk::CheckButton& Check, const std::string& Caption, const char* Tag) {
  // The label widget exists only once set_label has created it, so this comes before the markup.
  // Escaping keeps a translated caption containing & or < from breaking the markup; "Bold" with
  // tag "b" becomes <b>Bold</b>. If the child is not a label, the plain caption stays.
  Check.set_label(Caption);
  if (auto* L = dynamic_cast<Gtk::Label*>(Check.get_child()))
    L->set_markup(std::string("<") + Tag + ">" + Glib::Markup::escape_text(Caption).raw() + "</" + Tag + ">");
}

}  // namespace

void InitFrameGrid(Gtk::Grid& Grid) {
  Grid.set_column_spacing(static_cast<guint>(ScaleToScreen(12)));
  Grid.set_row_spacing(static_cast<guint>(ScaleToScreen(4)));
  Grid.set_border_width(static_cast<guint>(ScaleToScreen(6)));
}

void InitFrameGroup(Gtk::Frame& Group, const std::string& Caption, Gtk::Grid& Grid) {
  Group.set_label(Caption);
  InitFrameGrid(Grid);
  Group.add(Grid);
}

void InitFrameColorButton(THVColorSelectorButton& Button) {
  Button.SetGlyphWidth(ScaleToScreen(ColorSwatchWidth));
  // Keeps the button at its natural width instead of stretching across the grid cell.
  Button.set_halign(Gtk::ALIGN_START);
}

TMakeTransparentButton::TMakeTransparentButton() {
  TIWImagesDM* Images = IWImagesDM();
  FIcon.SetImage(Images ? &Images->GetScreenToolImages() : nullptr, TransparentImageIndex);
  set_image(FIcon);
  // GTK can be set to hide images in buttons, which would leave this one blank as it has no text.
  set_always_show_image(true);
  set_tooltip_text(Translate("color_make_transparent", "Make transparent"));
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_CENTER);
}

TTrackerLabel::TTrackerLabel(int Decimals) : FDecimals(Decimals) {
  set_halign(Gtk::ALIGN_START);
  // Reserves room for five characters, so the layout stays still when the text grows from 9.5 to
  // 10.0.
  set_width_chars(5);
  set_xalign(0);
}

void TTrackerLabel::Show(double Value) {
  set_text(FormatTrackerValue(Value, FDecimals));
}

// Turns the four check boxes and the size combo into two events, OnStyleClick and OnSizeChange.
// Both handlers test FShowing first, so only changes made by the user are reported, not those made
// by Show.
TFontGroupControls::TFontGroupControls() {
  InitStyledCheck(BoldCheck, Translate("node_style_dialog_bold", "Bold"), "b");
  InitStyledCheck(ItalicCheck, Translate("node_style_dialog_italic", "Italic"), "i");
  InitStyledCheck(StrikeThroughCheck, Translate("node_style_dialog_strike_through", "Strike Through"), "s");
  InitStyledCheck(UnderlineCheck, Translate("node_style_dialog_underline", "Underline"), "u");
  const std::pair<Gtk::CheckButton*, TFontStyles> Styles[] = {{&BoldCheck, TFontStyle::fsBold},
                                                              {&ItalicCheck, TFontStyle::fsItalic},
                                                              {&StrikeThroughCheck, TFontStyle::fsStrikeOut},
                                                              {&UnderlineCheck, TFontStyle::fsUnderline}};
  // Check and Style are copied into each lambda, because the loop variables are gone by the time a
  // box is clicked.
  for (const auto& [Check, Style] : Styles)
    Check->signal_toggled().connect([this, Check = Check, Style = Style] {
      if (!FShowing && OnStyleClick) OnStyleClick(Style, Check->get_active());
    });
  FStyles.set_column_spacing(static_cast<guint>(ScaleToScreen(12)));
  FStyles.attach(BoldCheck, 0, 0);
  FStyles.attach(ItalicCheck, 1, 0);
  FStyles.attach(StrikeThroughCheck, 0, 1);
  FStyles.attach(UnderlineCheck, 1, 1);

  SizeLabel.set_text(Translate("node_style_dialog_font_size_label", "Size"));
  SizeLabel.set_mnemonic_widget(FontSizeCombo);
  FillFontSizeCombo(FontSizeCombo);
  FontSizeCombo.signal_changed().connect([this] {
    if (!FShowing && OnSizeChange) OnSizeChange(GetComboFontSize(FontSizeCombo));
  });
  FSizeRow.set_spacing(ScaleToScreen(8));
  FSizeRow.pack_start(SizeLabel, Gtk::PACK_SHRINK);
  FSizeRow.pack_start(FontSizeCombo, Gtk::PACK_EXPAND_WIDGET);
}

// Takes two grid rows in column 1, so with Row 3 the next free row there is 5. Column 0 is left to
// the caller.
void TFontGroupControls::Attach(Gtk::Grid& Grid, int Row) {
  Grid.attach(FStyles, 1, Row);
  Grid.attach(FSizeRow, 1, Row + 1);
}

// Setting a check box or the combo to a different value fires its signal. FShowing holds the
// events back until all five controls are set, so a loaded font is not reported as an edit, nor
// half shown.
void TFontGroupControls::Show(const TFrameFont& Font) {
  FShowing = true;
  BoldCheck.set_active(Font.Styles.Contains(TFontStyle::fsBold));
  ItalicCheck.set_active(Font.Styles.Contains(TFontStyle::fsItalic));
  StrikeThroughCheck.set_active(Font.Styles.Contains(TFontStyle::fsStrikeOut));
  UnderlineCheck.set_active(Font.Styles.Contains(TFontStyle::fsUnderline));
  SetComboFontSize(FontSizeCombo, Font.Size);
  FShowing = false;
}

}  // namespace iw
