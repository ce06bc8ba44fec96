/*
 * Shows the print dialog for mind maps and turns its controls into TMapPrintOptions. Execute
 * builds a form, which loads the stored choices, then hands it the sizes, runs it, stores the
 * choices and reads the result. A change of mode, range, scale or printer leads to UpdatePreview,
 * which computes the page layout into FLayout and asks for a redraw; PaintPreview only draws that
 * layout. Until SetSizes has been called there is nothing to lay out, so UpdatePreview does
 * nothing before.
 */
#include "exchange/gui/PrintOptsFrm.h"

#include <algorithm>
#include <cmath>

#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/Localization.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "render/gui/MapPrintOperation.h"

namespace iw {

namespace {

constexpr std::string_view StateName = "TPrintOptionsForm";
// Indexed by the value of TPrintMode and written to the stored state, so the order has to follow
// the enumeration and the spelling has to stay, or stored modes are no longer recognised.
constexpr std::string_view ModeNames[] = {"pmMindMapFitToPage", "pmMindMapShrinkToPage", "pmMindMapTiledFit",
                                          "pmMindMapTiledScaled"};

// Tells the modes that spread the map over several pages; only these use the scale, so only these
// enable the scale bar.
bool Tiled(TPrintMode Mode) {
  return Mode == TPrintMode::pmMindMapTiledFit || Mode == TPrintMode::pmMindMapTiledScaled;
}

}  // namespace

// Each step of the bar is two percent, starting at ten: position 0 gives 0.10, position 45 gives
// 1.00 and position 95 gives 2.00. Positions outside the bar are clamped to its ends.
double TileScaleOfPosition(int Position) noexcept {
  return (std::clamp(Position, 0, 95) * 2 + 10) / 100.0;
}

// The inverse of TileScaleOfPosition, rounded to a step of the bar. A scale of 0.75 gives 32.5,
// which rounds to the even 32 in the default rounding mode and so comes back as 0.74; 0.05 falls
// below the bar and ends at position 0.
int PositionOfTileScale(double Scale) noexcept {
  // NaN and infinity cannot be converted to int, so they become position 45, a scale of 100
  // percent.
  if (!std::isfinite(Scale)) return 45;
  return std::clamp(static_cast<int>(std::nearbyint((Scale * 100 - 10) / 2)), 0, 95);
}

// Scale and Caps matter only in the tiled modes; both single page modes get the same layout, so
// the preview does not tell them apart.
TPageLayout PrintPreviewLayout(const TFloatPoint& Size, TPrintMode Mode, double Scale, const TPrinterCaps& Caps) {
  TFloatPoint S = Size;
  // An empty or nearly empty size is replaced by 1000 x 800, so the layout never has to deal with
  // a zero side. With the 36 added below, a size of 0 x 0 is laid out as 1036 x 836.
  if (S.X < 0.0001 || S.Y < 0.0001) S = {1000, 800};
  S = {S.X + 36, S.Y + 36};
  if (!Tiled(Mode)) return GetSinglePageLayout(S);
  return GetTiledPageLayout(S, Scale, Caps);
}

TPrintOptionsForm::TPrintOptionsForm() : TFormEx("TPrintOptionsForm") {
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poOwnerFormCenter);
  SetCaption(Translate("editor_menu_print_mindmap", "Print Mind Map"));
  set_spacing(ScaleToScreen(8));
  set_border_width(static_cast<guint>(ScaleToScreen(12)));

  ModeGroup.set_label(Translate("print_mode", "Print mode"));
  ModeFitRadio.set_label(Translate("print_mode_fit_to_page", "Fit to Page"));
  ModeShrinkRadio.set_label(Translate("print_mode_shrink_to_page", "Shrink to Page"));
  ModeTiledFitRadio.set_label(Translate("print_mode_tile_fit", "Tile and Fit to Page"));
  ModeTiledScaledRadio.set_label(Translate("print_mode_tile_scaled", "Tile with Scale"));
  for (Gtk::RadioButton* R : {&ModeShrinkRadio, &ModeTiledFitRadio, &ModeTiledScaledRadio}) R->join_group(ModeFitRadio);
  FModeBox.set_border_width(static_cast<guint>(ScaleToScreen(6)));
  for (Gtk::RadioButton* R : {&ModeFitRadio, &ModeShrinkRadio, &ModeTiledFitRadio, &ModeTiledScaledRadio}) {
    FModeBox.pack_start(*R, Gtk::PACK_SHRINK);
    // A switch between radio buttons signals twice, once for the button that goes off and once for
    // the one that comes on. Only the second is handled, so the preview is computed once and Mode
    // sees the new choice.
    R->signal_toggled().connect([this, R] {
      if (!R->get_active()) return;
      ScaleBar.set_sensitive(Tiled(Mode()));
      UpdatePreview();
    });
  }
  ModeGroup.add(FModeBox);

  RangeRadios.set_label(Translate("share_dialog_export_range", "Export range"));
  RangeMindMapRadio.set_label(Translate("share_dialog_print_range_mindmap", "Mind Map"));
  RangeSelectionRadio.set_label(Translate("share_dialog_print_range_selection", "Selected branches"));
  RangeSelectionRadio.join_group(RangeMindMapRadio);
  FRangeBox.set_border_width(static_cast<guint>(ScaleToScreen(6)));
  FRangeBox.pack_start(RangeMindMapRadio, Gtk::PACK_SHRINK);
  FRangeBox.pack_start(RangeSelectionRadio, Gtk::PACK_SHRINK);
  // One of the two buttons is enough: in a group of two, each change of range toggles both.
  RangeMindMapRadio.signal_toggled().connect([this] { UpdatePreview(); });
  RangeRadios.add(FRangeBox);

  // The range must match the limits in TileScaleOfPosition and PositionOfTileScale.
  ScaleBar.set_range(0, 95);
  ScaleBar.set_increments(1, 4);
  ScaleBar.set_digits(0);
  ScaleBar.set_draw_value(false);
  // A mark every five positions is one every ten percent: 20 marks from 10 to 200 percent.
  for (int P = 0; P <= 95; P += 5) ScaleBar.add_mark(P, Gtk::POS_BOTTOM, "");
  ScaleBar.signal_value_changed().connect([this] { UpdatePreview(); });
  PagesInfoLbl.set_text(Translate("print_dialog_required_pages_title", "Required pages"));
  PreviewPaintBox.set_size_request(ScaleToScreen(160), ScaleToScreen(120));
  PreviewPaintBox.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& Cr) { return PaintPreview(Cr); });
  for (Gtk::Label* L : {&ScaleLbl, &PagesInfoLbl, &PagesLbl}) L->set_halign(Gtk::ALIGN_START);
  FTileBox.set_spacing(ScaleToScreen(4));
  FTileBox.pack_start(ScaleBar, Gtk::PACK_SHRINK);
  FTileBox.pack_start(ScaleLbl, Gtk::PACK_SHRINK);
  FTileBox.pack_start(PreviewPaintBox, Gtk::PACK_EXPAND_WIDGET);
  FTileBox.pack_start(PagesInfoLbl, Gtk::PACK_SHRINK);
  FTileBox.pack_start(PagesLbl, Gtk::PACK_SHRINK);

  auto* Left = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Left->set_spacing(ScaleToScreen(8));
  Left->pack_start(ModeGroup, Gtk::PACK_SHRINK);
  Left->pack_start(FTileBox, Gtk::PACK_EXPAND_WIDGET);
  FTop.set_spacing(ScaleToScreen(20));
  FTop.pack_start(*Left, Gtk::PACK_EXPAND_WIDGET);
  FTop.pack_start(RangeRadios, Gtk::PACK_SHRINK);
  RangeRadios.set_valign(Gtk::ALIGN_START);
  pack_start(FTop, Gtk::PACK_EXPAND_WIDGET);

  BorderLabel.set_text(Translate("page_border_caption", "Page border"));
  // The row numbers have a meaning: Options maps rows 1 and 2 to page borders, and the stored
  // state holds the row number itself.
  BorderCombo.append(Translate("page_border_no_border", "No page border"));
  BorderCombo.append(Translate("page_border_rectangle_border", "Rectangular page border"));
  BorderCombo.append(Translate("page_border_corner_markers", "Page corner markers"));
  BorderCombo.set_active(0);
  FBorderRow.set_spacing(ScaleToScreen(8));
  FBorderRow.pack_start(BorderLabel, Gtk::PACK_SHRINK);
  FBorderRow.pack_start(BorderCombo, Gtk::PACK_SHRINK);
  pack_start(FBorderRow, Gtk::PACK_SHRINK);

  SetupBtn.set_label(Translate("action_printer_setup_title", "Printer…"));
  // The setup may change paper or orientation, and the number of tiles depends on them, so the
  // preview is computed again from the current page setup.
  SetupBtn.signal_clicked().connect([this] {
    RunPrinterSetup(HostWindow());
    UpdatePreview();
  });
  PdfButton.set_label(Translate("view_as_pdf_title", "View as pdf"));
  // Closes the dialog with a result of its own. Execute accepts mrYes like mrOk, and Options turns
  // it into ViewAsPdf.
  PdfButton.signal_clicked().connect([this] { SetModalResult(mrYes); });
  SetUpOkCancelButtons(FButtons, OKBtn, CancelBtn);
  FButtonRow.set_spacing(ScaleToScreen(8));
  FButtonRow.pack_start(SetupBtn, Gtk::PACK_SHRINK);
  FButtonRow.pack_start(PdfButton, Gtk::PACK_SHRINK);
  FButtonRow.pack_end(FButtons, Gtk::PACK_SHRINK);
  pack_start(FButtonRow, Gtk::PACK_SHRINK);

  // Starts at 100 percent with the bar disabled, as the first mode does not use it. LoadState
  // comes after this so that stored values replace these defaults.
  ScaleBar.set_value(PositionOfTileScale(1.0));
  ScaleBar.set_sensitive(false);
  LoadState();
  show_all_children();
}

TPrintOptionsForm::~TPrintOptionsForm() = default;

// The fit mode is the answer when none of the other three buttons is active.
TPrintMode TPrintOptionsForm::Mode() const {
  if (ModeShrinkRadio.get_active()) return TPrintMode::pmMindMapShrinkToPage;
  if (ModeTiledFitRadio.get_active()) return TPrintMode::pmMindMapTiledFit;
  if (ModeTiledScaledRadio.get_active()) return TPrintMode::pmMindMapTiledScaled;
  return TPrintMode::pmMindMapFitToPage;
}

// Sets the sensitivity itself, because a button that is already active sends no toggled signal and
// the handler would not run.
void TPrintOptionsForm::SetMode(TPrintMode Mode) {
  Gtk::RadioButton* Radios[] = {&ModeFitRadio, &ModeShrinkRadio, &ModeTiledFitRadio, &ModeTiledScaledRadio};
  Radios[static_cast<size_t>(Mode)]->set_active(true);
  ScaleBar.set_sensitive(Tiled(Mode));
}

// Has to be called before the form is shown, as it makes the preview available. A selection counts
// as present when either side is not zero; without one the range goes back to the whole map.
void TPrintOptionsForm::SetSizes(const TFloatPoint& MapSize, const TFloatPoint& SelectionSize) {
  FMapSize = MapSize;
  FSelectionSize = SelectionSize;
  FHasSelection = SelectionSize.X != 0 || SelectionSize.Y != 0;
  RangeSelectionRadio.set_sensitive(FHasSelection);
  if (!FHasSelection) RangeMindMapRadio.set_active(true);
  // Set before the call below, which would otherwise return at once.
  FReady = true;
  UpdatePreview();
}

// Copies is not set here, since the dialog has no control for it; Execute takes care of it.
// ViewAsPdf depends on the modal result, so it has its meaning only after the form has closed.
TMapPrintOptions TPrintOptionsForm::Options() const {
  TMapPrintOptions O;
  O.SelectedOnly = FHasSelection && RangeSelectionRadio.get_active();
  O.Mode = Mode();
  // The bar's value is a double, so it is rounded to a whole position first; UpdatePreview and
  // SaveState do the same, which keeps preview, result and stored scale equal.
  O.TileScale = TileScaleOfPosition(static_cast<int>(std::lround(ScaleBar.get_value())));
  switch (BorderCombo.get_active_row_number()) {
    case 1:
      O.PageBorder = pbPageFrame;
      break;
    case 2:
      O.PageBorder = pbCornerMarks;
      break;
    // Row 0 and no active row leave PageBorder at its initial value.
    default:
      break;
  }
  O.ViewAsPdf = ModalResult() == mrYes;
  return O;
}

// Recomputes everything from the controls, so callers need not say what changed. The constructor
// and LoadState move controls before the sizes are known, hence the test of FReady.
void TPrintOptionsForm::UpdatePreview() {
  if (!FReady) return;
  const bool Selected = FHasSelection && RangeSelectionRadio.get_active();
  const TPrintMode M = Mode();
  const double Scale = TileScaleOfPosition(static_cast<int>(std::lround(ScaleBar.get_value())));
  FLayout = PrintPreviewLayout(Selected ? FSelectionSize : FMapSize, M, Scale, PrinterCapsOf(CurrentPageSetup()));
  std::string ScaleText;
  if (M == TPrintMode::pmMindMapFitToPage)
    ScaleText = Translate("print_mode_fit_to_page", "Fit to Page");
  else if (M == TPrintMode::pmMindMapShrinkToPage)
    ScaleText = Translate("print_mode_shrink_to_page", "Shrink to Page");
  else
    ScaleText = Format("%.0f%%", Scale * 100);
  std::string Label = Translate("print_dialog_scale_format", "Scale: %@");
  // The translated text decides where the scale goes: "Scale: %@" with a scale of 0.74 becomes
  // "Scale: 74%". A translation without the placeholder is shown unchanged.
  if (const size_t At = Label.find("%@"); At != std::string::npos) Label.replace(At, 2, ScaleText);
  ScaleLbl.set_text(Label);
  // Three columns and two rows with six pages read "6: 3 x 2".
  PagesLbl.set_text(Format("%d: %d x %d", FLayout.PageCount, FLayout.Columns, FLayout.Rows));
  PreviewPaintBox.queue_draw();
}

bool TPrintOptionsForm::PaintPreview(const Cairo::RefPtr<Cairo::Context>& Cr) {
  const double W = PreviewPaintBox.get_allocated_width(), H = PreviewPaintBox.get_allocated_height();
  Cr->set_source_rgb(192 / 255.0, 192 / 255.0, 192 / 255.0);
  Cr->paint();
  // The plan is made for the area's size at the time of drawing, so the preview follows a resized
  // window without a new layout.
  const TPrintPreviewPlan Plan = PlanPrintPreview(FLayout, W, H);
  Cr->set_line_width(1);
  for (const TFloatRect& Page : Plan.Pages) {
    Cr->rectangle(Page.Left, Page.Top, Page.Width, Page.Height);
    Cr->set_source_rgb(1, 1, 1);
    // Keeps the rectangle as the current path, so that stroke can draw its outline after the
    // colour change.
    Cr->fill_preserve();
    Cr->set_source_rgb(128 / 255.0, 128 / 255.0, 128 / 255.0);
    Cr->stroke();
  }
  if (Plan.ColumnLines.empty() && Plan.RowLines.empty()) return true;
  // Only with one rectangle for the whole grid: the lines run across it.
  const TFloatRect& Area = Plan.Pages.front();
  for (const double X : Plan.ColumnLines) {
    Cr->move_to(X, Area.Top);
    Cr->line_to(X, Area.Bottom());
  }
  for (const double Y : Plan.RowLines) {
    Cr->move_to(Area.Left, Y);
    Cr->line_to(Area.Right(), Y);
  }
  Cr->stroke();
  return true;
}

// Runs in the constructor and takes each value by itself: an unknown mode name or a missing scale
// leaves that control at its default without affecting the others.
void TPrintOptionsForm::LoadState() {
  TDictionary Values;
  if (!FormStateStore().GetStateDictionary(StateName, Values)) return;
  const std::string& Mode = Values.GetValue(PrintModeValue);
  for (size_t I = 0; I < std::size(ModeNames); ++I)
    if (SameTextAscii(Mode, ModeNames[I])) SetMode(static_cast<TPrintMode>(I));
  if (Values.Contains(TileScaleValue)) ScaleBar.set_value(PositionOfTileScale(Values.GetFloat(TileScaleValue, 1.0)));
  // A missing entry gives the row that is active already. The range test keeps out numbers for
  // which the combo has no row.
  const int Border = Values.GetInteger(PageBorderValue, BorderCombo.get_active_row_number());
  if (Border >= 0 && Border <= 2) BorderCombo.set_active(Border);
}

// The scale is stored as a factor and not as a bar position, so it keeps its meaning if the bar's
// steps change. Reading the dictionary first preserves entries that are not written here.
void TPrintOptionsForm::SaveState() {
  TDictionary Values;
  FormStateStore().GetStateDictionary(StateName, Values);
  Values.SetValue(PrintModeValue, ModeNames[static_cast<size_t>(Mode())]);
  Values.SetValue(TileScaleValue, FloatToStr(TileScaleOfPosition(static_cast<int>(std::lround(ScaleBar.get_value())))));
  Values.SetValue(PageBorderValue, IntToStr(BorderCombo.get_active_row_number()));
  FormStateStore().SetStateDictionary(StateName, Values);
}

bool TPrintOptionsForm::Execute(const TFloatPoint& MapSize, const TFloatPoint& SelectionSize,
                                TMapPrintOptions& Options) {
  // After Cancel the caller is left with these defaults, not with the values passed in.
  Options.SetDefaults();
  TPrintOptionsForm Form;
  Form.SetSizes(MapSize, SelectionSize);
  const TModalResult Result = Form.ShowModal();
  // The choices are stored for every way of closing the dialog, Cancel included.
  Form.SaveState();
  if (Result != mrOk && Result != mrYes) return false;
  // The assignment below replaces the whole structure, so the number of copies from SetDefaults is
  // carried over by hand.
  const int32_t Copies = Options.Copies;
  Options = Form.Options();
  Options.Copies = Copies;
  return true;
}

}  // namespace iw
