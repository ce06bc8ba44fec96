/*
 * Asks which formats, range and image resolution to use when a mind map is mailed, and returns the
 * answer as one result. Execute builds the form, gives it the image sizes, shows it, then stores
 * the format boxes and reads the result from the widgets. Changes to the boxes, radios and combo
 * run Refresh, which feeds the widget values to FChoices and derives from them what is enabled,
 * visible and allowed. FUpdating is a counter that keeps Refresh from running while the code
 * itself sets widgets.
 */
#include "exchange/gui/MailOptsFrm.h"

#include <glibmm/markup.h>

#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/Localization.h"
#include "foundation/UIStyleControllers.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// LoadState and SaveState share this key; changing it would leave choices stored earlier unread.
constexpr std::string_view StateName = "TMailOptionsForm";

}  // namespace

TMailOptionsForm::TMailOptionsForm() : TFormEx("TMailOptionsForm") {
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poOwnerFormCenter);
  SetCaption(Translate("action_mail_mind_map", "Mail Mind Map"));
  set_spacing(ScaleToScreen(8));
  set_border_width(static_cast<guint>(ScaleToScreen(12)));

  AttachmentsGroup.set_label(Translate("mail_attachments_title", "Mail attachments"));
  PdfBox.set_label(Translate("share_dialog_pdf", "pdf - best for printing"));
  PngBox.set_label(Translate("share_dialog_png", "Portable networks graphic (.png)"));
  IwdxBox.set_label(Translate("share_dialog_iwdx", "Ideaweave Mind Map (.iwdx)"));
  TxtBox.set_label(Translate("share_dialog_txt", "Outline text (.txt)"));
  HtmlBox.set_label(Translate("share_dialog_html", "Html Outline text (.html)"));
  FreemindBox.set_label(Translate("share_dialog_freemind", "Freemind format (.mm)"));
  OpmlBox.set_label(Translate("share_dialog_opml", "Opml format (.opml)"));
  FAttachBox.set_border_width(static_cast<guint>(ScaleToScreen(6)));
  for (Gtk::CheckButton* B : {&PdfBox, &PngBox, &IwdxBox, &TxtBox, &HtmlBox, &FreemindBox, &OpmlBox}) {
    FAttachBox.pack_start(*B, Gtk::PACK_SHRINK);
    B->signal_toggled().connect([this] { Refresh(); });
  }
  AttachmentsGroup.add(FAttachBox);
  pack_start(AttachmentsGroup, Gtk::PACK_SHRINK);

  RangeRadios.set_label(Translate("share_dialog_export_range", "Export range"));
  RangeMindMapRadio.set_label(Translate("share_dialog_print_range_mindmap", "Mind Map"));
  RangeSelectionRadio.set_label(Translate("share_dialog_print_range_selection", "Selected branches"));
  RangeSelectionRadio.join_group(RangeMindMapRadio);
  FRangeBox.set_border_width(static_cast<guint>(ScaleToScreen(6)));
  FRangeBox.pack_start(RangeMindMapRadio, Gtk::PACK_SHRINK);
  FRangeBox.pack_start(RangeSelectionRadio, Gtk::PACK_SHRINK);
  // Switching the range toggles both radios of the group, so listening to one covers either
  // direction.
  RangeMindMapRadio.signal_toggled().connect([this] { Refresh(); });
  RangeRadios.add(FRangeBox);
  pack_start(RangeRadios, Gtk::PACK_SHRINK);

  QualityGroup.set_label(Translate("share_dialog_png_density", "image resolution"));
  for (int I = 0; I < PngResolutionCount; ++I) QualityCombo.append(ResolutionCaption(TPngResolution(I)));
  QualityCombo.signal_changed().connect([this] { Refresh(); });
  ImageSizeLbl.set_xalign(0);
  FQualityBox.set_spacing(ScaleToScreen(4));
  FQualityBox.set_border_width(static_cast<guint>(ScaleToScreen(6)));
  FQualityBox.pack_start(QualityCombo, Gtk::PACK_SHRINK);
  FQualityBox.pack_start(ImageSizeLbl, Gtk::PACK_SHRINK);
  QualityGroup.add(FQualityBox);
  pack_start(QualityGroup, Gtk::PACK_SHRINK);

  SetUpOkCancelButtons(FButtons, OKBtn, CancelBtn);
  pack_start(FButtons, Gtk::PACK_SHRINK);
  show_all_children();

  // Each set_active below may fire a handler. With the counter raised those Refresh calls return
  // at once, and a single one runs at the end when all values are in place.
  ++FUpdating;
  // The defaults have to be set before LoadState, which uses a box's present state for any name
  // the store doesn't have.
  PdfBox.set_active(true);
  RangeMindMapRadio.set_active(true);
  QualityCombo.set_active(0);
  LoadState();
  --FUpdating;
  Refresh();
}

void TMailOptionsForm::SetSizes(TExportSize MapSize, TExportSize SelectionSize) {
  // A size counts as known when either side is non-zero, so only 0 x 0 means there is no map size
  // or no selection.
  FHasMapSize = MapSize.Width != 0 || MapSize.Height != 0;
  FHasSelection = SelectionSize.Width != 0 || SelectionSize.Height != 0;
  FChoices.SetSizes(MapSize, SelectionSize);
  Refresh();
}

void TMailOptionsForm::Refresh() {
  if (FUpdating) return;
  ++FUpdating;
  // The range applies to PDF, PNG, HTML and text. With only the other three formats ticked, or
  // without a selection, the range falls back to the whole map and the selection radio is greyed
  // out. The fallback is lasting: ticking PDF again enables the radio but doesn't choose it.
  const bool RangeFormat = PdfBox.get_active() || PngBox.get_active() || HtmlBox.get_active() || TxtBox.get_active();
  const bool RangeEnabled = FHasSelection && RangeFormat;
  RangeSelectionRadio.set_sensitive(RangeEnabled);
  if (!RangeEnabled) RangeMindMapRadio.set_active(true);
  // The choices decide the size of a PNG of the chosen range.
  FChoices.UpdateFormat({}, 0, "map.png");
  FChoices.SetSelectedOnly(RangeEnabled && RangeSelectionRadio.get_active());
  const int Quality = QualityCombo.get_active_row_number();
  // No chosen row is -1 and is treated as row 0, so the enum never gets a negative value.
  FChoices.SetResolution(TPngResolution(Quality < 0 ? 0 : Quality));
  // The size can rule out a PNG only when the map size is known; otherwise the limit isn't applied
  // and the label says the size is unavailable.
  const bool Allowed = !FHasMapSize || !FChoices.ImageTooLarge();
  const std::string Text = FHasMapSize ? FChoices.ImageSizeText()
                                       : Translate("share_dialog_image_size_unavailable", "Image size unavailable");
  if (Allowed) {
    ImageSizeLbl.set_text(Text);
  } else {
    const TColor C = UIStyleController().GetErrorTextColor();
    // The colour holds red in its lowest byte, while markup wants red first: 0x2010C0 becomes
    // #c01020. The two-digit format keeps leading zeros, and the text is escaped because
    // characters such as & or < would break the markup.
    ImageSizeLbl.set_markup(Format("<b><span foreground=\"#%.2x%.2x%.2x\">%s</span></b>", int(C & 0xFF),
                                   int((C >> 8) & 0xFF), int((C >> 16) & 0xFF), Glib::Markup::escape_text(Text).raw()));
  }
  QualityGroup.set_visible(PngBox.get_active());
  const bool Any = PdfBox.get_active() || PngBox.get_active() || IwdxBox.get_active() || TxtBox.get_active() ||
                   HtmlBox.get_active() || FreemindBox.get_active() || OpmlBox.get_active();
  // At least one format is needed, and a PNG that is too large blocks OK even if other formats are
  // ticked. Unticking PNG lifts the block.
  OKBtn.set_sensitive(Any && (!PngBox.get_active() || Allowed));
  --FUpdating;
}

TMailDialogResult TMailOptionsForm::Result() const {
  TMailDialogResult R;
  using enum TMindMapFormatKind;
  const std::pair<const Gtk::CheckButton*, TMindMapFormatKind> Boxes[] = {
      {&PdfBox, mfkPdf},   {&PngBox, mfkPng},   {&IwdxBox, mfkNative},      {&TxtBox, mfkText},
      {&HtmlBox, mfkHtml}, {&OpmlBox, mfkOpml}, {&FreemindBox, mfkFreeMind}};
  for (const auto& [Box, Kind] : Boxes)
    if (Box->get_active()) R.Formats.Include(Kind);
  const int Quality = QualityCombo.get_active_row_number();
  R.Scale = ScaleOfResolution(TPngResolution(Quality < 0 ? 0 : Quality));
  // The radio's own sensitive flag, last set by Refresh, tells whether the range applied to the
  // ticked formats.
  R.SelectedOnly = FHasSelection && RangeSelectionRadio.get_active() && RangeSelectionRadio.get_sensitive();
  return R;
}

void TMailOptionsForm::LoadState() {
  TDictionary Values;
  // With nothing stored the constructor's defaults stay, which means PDF alone is ticked.
  if (!FormStateStore().GetStateDictionary(StateName, Values)) return;
  // These names must match those in SaveState. Only the format boxes are stored; range and
  // resolution start from their defaults each time.
  const std::pair<const char*, Gtk::CheckButton*> Boxes[] = {
      {"pdf", &PdfBox},   {"png", &PngBox},     {"txt", &TxtBox},  {"html", &HtmlBox},
      {"iwdx", &IwdxBox}, {"mm", &FreemindBox}, {"opml", &OpmlBox}};
  for (const auto& [Name, Box] : Boxes) Box->set_active(Values.GetBool(Name, Box->get_active()));
}

void TMailOptionsForm::SaveState() {
  TDictionary Values;
  // The stored dictionary is read first so that entries other than these seven survive the write.
  // A failed read is no obstacle, since all seven are set below anyway.
  FormStateStore().GetStateDictionary(StateName, Values);
  const std::pair<const char*, Gtk::CheckButton*> Boxes[] = {
      {"pdf", &PdfBox},   {"png", &PngBox},     {"txt", &TxtBox},  {"html", &HtmlBox},
      {"iwdx", &IwdxBox}, {"mm", &FreemindBox}, {"opml", &OpmlBox}};
  for (const auto& [Name, Box] : Boxes) Values.SetValue(Name, Box->get_active() ? "True" : "False");
  FormStateStore().SetStateDictionary(StateName, Values);
}

bool TMailOptionsForm::Execute(TExportSize MapSize, TExportSize SelectionSize, TMailDialogResult& Result) {
  TMailOptionsForm Form;
  // The sizes come before ShowModal so the range, size text and OK button are right when the form
  // appears.
  Form.SetSizes(MapSize, SelectionSize);
  const bool Ok = Form.ShowModal() == mrOk;
  // The boxes are stored and Result is filled whichever way the form was closed, so the caller has
  // to check the return value before using Result.
  Form.SaveState();
  Result = Form.Result();
  return Ok;
}

}  // namespace iw
