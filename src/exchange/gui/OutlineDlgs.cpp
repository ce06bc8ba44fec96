/*
 * Builds the outline dialogs and runs the outline print job. The check boxes of
 * TOutlineOptionsFrame hold a TOutlineOptions set; the print form and the export options form each
 * embed that frame next to a TOutlineRangeGroup and copy the choices into a TPdfOutlineOptions on
 * OK. Choices outlast a dialog through FormStateStore: each state is read on construction, and
 * written back after the print form closes or once an export file is chosen. PrintOutline then
 * takes the finished options, lays the report out when the toolkit knows the paper, and paints it
 * page by page.
 */
#include "exchange/gui/OutlineDlgs.h"

#include <gtkmm/filefilter.h>

#include <algorithm>
#include <cmath>

#include "foundation/CairoContext.h"
#include "foundation/Dictionaries.h"
#include "foundation/FileUtil.h"
#include "foundation/FormStates.h"
#include "foundation/Localization.h"
#include "foundation/gui/SaveDialogs.h"
#include "model/document/IWMindMaps.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "platform/gui/GtkForms.h"
#include "render/gui/MapPrintOperation.h"

namespace iw {

namespace {

// State names are the keys under which earlier choices are found again, so changing one loses what
// users have stored. The export state goes by the save dialog's name, not by that of the options
// form it opens.
constexpr std::string_view PrintStateName = "TOutlinePrintOptionsForm";
constexpr std::string_view ExportStateName = "TOutlineExportOptionsDialog";

// The show boxes of the left column and the filter boxes of the right one, in order.
constexpr TOutlineOption ShowRows[] = {TOutlineOption::ooShowHierarchy, TOutlineOption::ooShowCheckbox,
                                       TOutlineOption::ooShowNumbering, TOutlineOption::ooShowNote,
                                       TOutlineOption::ooShowDate,      TOutlineOption::ooShowLabels};
// The order here is only the order on screen. ooFilterUnchecked follows ooFilterCheckbox because
// it depends on it, see ApplyFilterRule.
constexpr TOutlineOption FilterRows[] = {TOutlineOption::ooFilterShowHidden, TOutlineOption::ooFilterNote,
                                         TOutlineOption::ooFilterCheckbox, TOutlineOption::ooFilterUnchecked,
                                         TOutlineOption::ooFilterDate};

// The switch has no default branch, so a compiler that warns about unhandled enumerators can point
// out an option added without a caption.
std::string OptionCaption(TOutlineOption Option) {
  switch (Option) {
    case TOutlineOption::ooShowHierarchy:
      return Translate("outline_options_show_hierarchy", "Show Hierarchy");
    case TOutlineOption::ooShowCheckbox:
      return Translate("outline_options_show_checkboxes", "Show Checkboxes");
    case TOutlineOption::ooShowNumbering:
      return Translate("outline_options_show_numbering", "Show Numbering");
    case TOutlineOption::ooShowNote:
      return Translate("outline_options_show_notes", "Show Notes");
    case TOutlineOption::ooShowDate:
      return Translate("outline_options_show_dates", "Show Dates");
    case TOutlineOption::ooShowLabels:
      return Translate("outline_options_show_labels", "Show Labels");
    case TOutlineOption::ooFilterShowHidden:
      return Translate("outline_options_filter_hidden_topics", "Show Hidden Topics");
    case TOutlineOption::ooFilterNote:
      return Translate("outline_options_filter_notes", "Topics with Notes only");
    case TOutlineOption::ooFilterCheckbox:
      return Translate("outline_options_filter_checkboxes", "Topics with Checkbox only");
    case TOutlineOption::ooFilterUnchecked:
      return Translate("outline_options_filter_unchecked_checkbox", "Unchecked Checkbox only");
    case TOutlineOption::ooFilterDate:
      return Translate("outline_options_filter_dates", "Topics with Date only");
  }
  // Reached only with a value outside the cases above; the check box then has an empty label.
  return {};
}

}  // namespace

// ---- Frame

TOutlineOptionsFrame::TOutlineOptionsFrame() {
  set_label(Translate("outliner_title", "Outline"));
  PresetLabel.set_text(Translate("outline_options_outline_style", "Outline Style"));
  OptionsLabel.set_text(Translate("outline_options_options", "Options"));
  FilterLabel.set_text(Translate("outline_options_filter", "Filter"));
  // The row number is cast to TOutlinePreset in the handler below, so the rows must keep the order
  // of that enumeration. Row 0 is only the prompt and applies nothing.
  OutlinePresetCombo.append(Translate("outline_options_select_preset", "Select Preset…"));
  OutlinePresetCombo.append(Translate("outline_options_hierarchy_outline", "Hierarchy Outline"));
  OutlinePresetCombo.append(Translate("outline_options_notes_report", "Topics with Notes"));
  OutlinePresetCombo.append(Translate("outline_options_check_list", "Checklist"));
  OutlinePresetCombo.append(Translate("outline_options_dates_report", "Topics with Dates"));
  OutlinePresetCombo.set_active(0);
  // The combo works like a menu: a chosen preset is turned into check marks and the combo goes
  // back to its prompt, so the same preset can be chosen twice in a row. Rows below 1 are the
  // prompt and the -1 for no active row.
  OutlinePresetCombo.signal_changed().connect([this] {
    const int Item = OutlinePresetCombo.get_active_row_number();
    if (FUpdating || Item < 1) return;
    // The preset is applied to the current options, not to an empty set, so ApplyOutlinePreset
    // sees what is checked now.
    SetOptions(ApplyOutlinePreset(GetOptions(), static_cast<TOutlinePreset>(Item)));
    // The flag is raised only after SetOptions, because SetOptions clears it at its end. It keeps
    // the handler from acting on the change that set_active(0) itself signals.
    FUpdating = true;
    OutlinePresetCombo.set_active(0);
    FUpdating = false;
  });
  // Checks is indexed by the option's enumeration value; GetOptions, SetOptions and Check rely on
  // the same mapping.
  for (int I = 0; I < OutlineOptionCount; ++I)
    Checks[static_cast<size_t>(I)].set_label(OptionCaption(static_cast<TOutlineOption>(I)));
  // A click by the user applies the rule at once. While SetOptions fills the boxes the flag holds
  // this back, since the set is only half transferred then.
  for (TOutlineOption O : {TOutlineOption::ooFilterCheckbox, TOutlineOption::ooFilterDate})
    Check(O).signal_toggled().connect([this] {
      if (!FUpdating) ApplyFilterRule();
    });
  for (Gtk::Label* L : {&PresetLabel, &OptionsLabel, &FilterLabel}) L->set_halign(Gtk::ALIGN_START);

  FGrid.set_border_width(static_cast<guint>(ScaleToScreen(8)));
  FGrid.set_column_spacing(ScaleToScreen(24));
  FGrid.set_row_spacing(ScaleToScreen(2));
  FGrid.attach(PresetLabel, 0, 0);
  FGrid.attach(OutlinePresetCombo, 1, 0);
  FGrid.attach(OptionsLabel, 0, 1);
  FGrid.attach(FilterLabel, 1, 1);
  int Row = 2;
  for (TOutlineOption O : ShowRows) FGrid.attach(Check(O), 0, Row++);
  // Both columns start below the headings in rows 0 and 1: the six show boxes take rows 2 to 7,
  // the five filter boxes rows 2 to 6.
  Row = 2;
  for (TOutlineOption O : FilterRows) FGrid.attach(Check(O), 1, Row++);
  add(FGrid);
  // Done last, when the handlers are connected, so a new frame starts with the default options and
  // the filter rule already applied.
  SetOptions(DefaultOutlineOptions);
}

// Reads the boxes themselves; the frame keeps no second copy of the options that could get out of
// step.
TOutlineOptions TOutlineOptionsFrame::GetOptions() const {
  TOutlineOptions Options;
  for (int I = 0; I < OutlineOptionCount; ++I)
    if (Checks[static_cast<size_t>(I)].get_active()) Options.Include(static_cast<TOutlineOption>(I));
  return Options;
}

// Sets every box, so options missing from the set are unchecked. The rule runs once at the end: a
// set with ooFilterUnchecked but without ooFilterCheckbox loses ooFilterUnchecked, and GetOptions
// may thus return less than was passed in.
void TOutlineOptionsFrame::SetOptions(TOutlineOptions Options) {
  FUpdating = true;
  for (int I = 0; I < OutlineOptionCount; ++I)
    Checks[static_cast<size_t>(I)].set_active(Options.Contains(static_cast<TOutlineOption>(I)));
  FUpdating = false;
  ApplyFilterRule();
}

// Keeps the invariant that ooFilterUnchecked is on only together with ooFilterCheckbox. The box is
// cleared as well as disabled because GetOptions looks at the check mark and not at the
// sensitivity.
void TOutlineOptionsFrame::ApplyFilterRule() {
  const bool Checkbox = Check(TOutlineOption::ooFilterCheckbox).get_active();
  Gtk::CheckButton& Unchecked = Check(TOutlineOption::ooFilterUnchecked);
  Unchecked.set_sensitive(Checkbox);
  if (!Checkbox) Unchecked.set_active(false);
}

// ---- Range

TOutlineRangeGroup::TOutlineRangeGroup() {
  set_label(Translate("share_dialog_export_range", "Export range"));
  RangeMindMapRadio.set_label(Translate("share_dialog_print_range_mindmap", "Mind Map"));
  RangeSelectionRadio.set_label(Translate("share_dialog_print_range_selection", "Selected branches"));
  RangeSelectionRadio.join_group(RangeMindMapRadio);
  FBox.set_border_width(static_cast<guint>(ScaleToScreen(6)));
  FBox.pack_start(RangeMindMapRadio, Gtk::PACK_SHRINK);
  FBox.pack_start(RangeSelectionRadio, Gtk::PACK_SHRINK);
  add(FBox);
}

// Without a selection the choice is moved back to the whole map, or the disabled radio button
// could stay the active one.
void TOutlineRangeGroup::SetHasSelection(bool HasSelection) {
  RangeSelectionRadio.set_sensitive(HasSelection);
  if (!HasSelection) RangeMindMapRadio.set_active(true);
}

// Asks for the sensitivity too, so a range that cannot be chosen never counts as chosen.
bool TOutlineRangeGroup::SelectedOnly() const {
  return RangeSelectionRadio.get_active() && RangeSelectionRadio.get_sensitive();
}

// ---- Print form

TOutlinePrintOptionsForm::TOutlinePrintOptionsForm() : TFormEx("TOutlinePrintOptionsForm") {
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poOwnerFormCenter);
  SetCaption(Translate("editor_menu_print_outline", "Print Outline"));
  set_spacing(ScaleToScreen(8));
  set_border_width(static_cast<guint>(ScaleToScreen(12)));
  pack_start(Frame, Gtk::PACK_SHRINK);
  Range.set_halign(Gtk::ALIGN_START);
  pack_start(Range, Gtk::PACK_SHRINK);
  SetupBtn.set_label(Translate("action_printer_setup_title", "Printer…"));
  // The setup dialog gets the window that hosts this form when the button is clicked, which need
  // not exist yet during construction.
  SetupBtn.signal_clicked().connect([this] { RunPrinterSetup(HostWindow()); });
  SetUpOkCancelButtons(FButtons, OKBtn, CancelBtn);
  FButtonRow.pack_start(SetupBtn, Gtk::PACK_SHRINK);
  FButtonRow.pack_end(FButtons, Gtk::PACK_SHRINK);
  pack_start(FButtonRow, Gtk::PACK_SHRINK);
  TDictionary Values;
  // Without a stored value the frame keeps the defaults from its own constructor. The test for the
  // key matters because the dictionary may exist without it.
  if (FormStateStore().GetStateDictionary(PrintStateName, Values) && Values.Contains(PrintOutlineOptionsValue))
    Frame.SetOptions(OutlineOptionsFromText(Values.GetValue(PrintOutlineOptionsValue)));
  show_all_children();
}

// Runs the whole print dialog on a form of its own. The check boxes are remembered even after
// Cancel, the range is not.
bool TOutlinePrintOptionsForm::Execute(bool HasSelection, TPdfOutlineOptions& Options) {
  // The reset comes before the form is shown, so after Cancel the caller holds default options and
  // not the values passed in.
  Options = TPdfOutlineOptions();
  TOutlinePrintOptionsForm Form;
  Form.Range.SetHasSelection(HasSelection);
  const bool Ok = Form.ShowModal() == mrOk;
  TDictionary Values;
  // The stored dictionary is read before it is written, so other values under the same name
  // survive the update.
  FormStateStore().GetStateDictionary(PrintStateName, Values);
  Values.SetValue(PrintOutlineOptionsValue, OutlineOptionsToText(Form.Frame.GetOptions()));
  FormStateStore().SetStateDictionary(PrintStateName, Values);
  if (!Ok) return false;
  Options.SelectedOnly = Form.Range.SelectedOnly();
  Options.Options = Form.Frame.GetOptions();
  // The paper is chosen with the printer, which is why this form has no page format of its own.
  Options.UsePrinterPaper = true;
  Options.Output = TReportOutput::roPrinter;
  return true;
}

// ---- Export options form

TOutlineExportOptionsForm::TOutlineExportOptionsForm() : TFormEx("TOutlineExportOptionsForm") {
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poOwnerFormCenter);
  SetCaption(Translate("outline_options_title", "Outline Options"));
  set_spacing(ScaleToScreen(8));
  set_border_width(static_cast<guint>(ScaleToScreen(12)));
  pack_start(Frame, Gtk::PACK_SHRINK);
  PaperGroup.set_label(Translate("paper_size", "Paper size"));
  // Rows are added in the order of TPageFormat, so row number and enumeration value are
  // interchangeable, here and in Execute.
  for (int I = 0; I < PageFormatCount; ++I) PageFormatCombo.append(PageFormatName(static_cast<TPageFormat>(I)));
  PageFormatCombo.set_active(static_cast<int>(TPageFormat::pfA4));
  PageFormatCombo.set_border_width(static_cast<guint>(ScaleToScreen(6)));
  PaperGroup.add(PageFormatCombo);
  PaperGroup.set_valign(Gtk::ALIGN_START);
  FRow.set_spacing(ScaleToScreen(12));
  FRow.pack_start(Range, Gtk::PACK_SHRINK);
  FRow.pack_start(PaperGroup, Gtk::PACK_EXPAND_WIDGET);
  pack_start(FRow, Gtk::PACK_SHRINK);
  SetUpOkCancelButtons(FButtons, OKBtn, CancelBtn);
  pack_start(FButtons, Gtk::PACK_SHRINK);
  show_all_children();
}

// Works on the caller's options in place: they fill the form first and are changed only after OK,
// so Cancel leaves them as they were.
bool TOutlineExportOptionsForm::Execute(bool HasSelection, TPdfOutlineOptions& Options) {
  Frame.SetOptions(Options.Options);
  PageFormatCombo.set_active(static_cast<int>(Options.PageFormat));
  // The range starts at the whole map on each call. This must come before SetHasSelection, which
  // only decides whether the other choice is open.
  Range.RangeMindMapRadio.set_active(true);
  Range.SetHasSelection(HasSelection);
  if (ShowModal() != mrOk) return false;
  Options.SelectedOnly = Range.SelectedOnly();
  // The row is -1 when nothing is active; the old page format is kept then.
  const int Format = PageFormatCombo.get_active_row_number();
  if (Format >= 0 && Format < PageFormatCount) Options.PageFormat = static_cast<TPageFormat>(Format);
  Options.Options = Frame.GetOptions();
  return true;
}

// ---- Export save dialog

TOutlineExportOptionsDialog::TOutlineExportOptionsDialog()
    : Gtk::FileChooserDialog(Translate("action_export_outline", "Export Outline"), Gtk::FILE_CHOOSER_ACTION_SAVE) {
  if (Gtk::Window* Parent = ActiveWindow()) set_transient_for(*Parent);
  set_modal(true);
  add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  add_button(Translate("save_button_title", "Save"), Gtk::RESPONSE_ACCEPT);
  set_default_response(Gtk::RESPONSE_ACCEPT);
  set_do_overwrite_confirmation(true);
  Glib::RefPtr<Gtk::FileFilter> Filter = Gtk::FileFilter::create();
  Filter->set_name(Translate("outliner_title", "Outline"));
  // The toolkit's file patterns distinguish upper and lower case, so both spellings are listed.
  Filter->add_pattern("*.pdf");
  Filter->add_pattern("*.PDF");
  add_filter(Filter);
  OptionsButton = Gtk::make_managed<Gtk::Button>(Translate("outline_options_title", "Outline Options"));
  // A new form is made for each click; what lasts between clicks is Options. HasSelection is read
  // at the click, so the caller can set it after construction but has to do so before Execute.
  OptionsButton->signal_clicked().connect([this] {
    TOutlineExportOptionsForm Form;
    Form.Execute(HasSelection, Options);
  });
  OptionsButton->show();
  set_extra_widget(*OptionsButton);
  // Defaults first, then the stored values over them, so a first run without any stored state
  // still has usable options.
  Options.Options = DefaultOutlineOptions;
  TDictionary Values;
  if (FormStateStore().GetStateDictionary(ExportStateName, Values)) LoadOutlineOptions(Options, Values);
}

// Appends only when there is no extension at all: "plan" becomes "plan.pdf", while "plan.txt" is
// kept. An empty name stays empty instead of turning into a bare ".pdf".
std::string TOutlineExportOptionsDialog::GetFileNameWithExt() const {
  std::string Name = const_cast<TOutlineExportOptionsDialog*>(this)->get_filename();
  if (!Name.empty() && ExtractFileExt(Name).empty()) Name += ".pdf";
  return Name;
}

// The function passed to RunSaveDialog follows the same extension rule as GetFileNameWithExt, so
// both give the same name for one choice. An empty result means that no file was chosen, and then
// neither Options.FileName nor the stored state changes.
bool TOutlineExportOptionsDialog::Execute() {
  const std::string Target = RunSaveDialog(*this, Gtk::RESPONSE_ACCEPT, [](const std::string& Chosen) {
    return ExtractFileExt(Chosen).empty() ? Chosen + ".pdf" : Chosen;
  });
  hide();
  if (Target.empty()) return false;
  Options.FileName = Target;
  TDictionary Values;
  // Reading first keeps entries that SaveOutlineOptions does not write.
  FormStateStore().GetStateDictionary(ExportStateName, Values);
  SaveOutlineOptions(Options, Values);
  FormStateStore().SetStateDictionary(ExportStateName, Values);
  return true;
}

// ---- Printing

Gtk::PrintOperationResult PrintOutline(const TMindMap& Map, const TPdfOutlineOptions& Options, Gtk::Window* Parent) {
  // Comes first, so a missing selection raises before any print dialog appears.
  CheckOutlineSelection(Map, Options);
  TMindMapReporter Reporter(Map, Options);
  // A copy, because the orientation is changed next and the program's page setup, which other
  // print jobs use, must not turn with it.
  Glib::RefPtr<Gtk::PageSetup> Setup = CurrentPageSetup()->copy();
  // The report is laid out upright.
  Setup->set_orientation(Gtk::PAGE_ORIENTATION_PORTRAIT);
  Glib::RefPtr<Gtk::PrintOperation> Op = Gtk::PrintOperation::create();
  Op->set_job_name(
      Format("%s - %s", Translate("editor_menu_print_outline", "Print Outline"), Map.GetSingleLineTitle()));
  Op->set_default_page_setup(Setup);
  Op->set_print_settings(CurrentPrintSettings());
  // With the full page the origin is the corner of the paper and the context's size is the paper's
  // size, so the margins have to be worked out by hand in begin_print. The unit of points matches
  // ReportMarginPoints.
  Op->set_use_full_page(true);
  Op->set_unit(Gtk::UNIT_POINTS);
  // Carries a layout failure out of the signal handler: an exception cannot pass through the
  // toolkit's C code to the caller, so its text is kept here and raised again after run.
  std::string Error;
  // Layout waits for this signal because paper and printer are final only after the print dialog.
  // The handlers capture locals by reference, which holds because run returns only when the job is
  // over.
  Op->signal_begin_print().connect([&](const Glib::RefPtr<Gtk::PrintContext>& Context) {
    try {
      const TFloatPoint Page{Context->get_width(), Context->get_height()};
      double Top = 0, Bottom = 0, Left = 0, Right = 0;
      // A printer that reports no hard margins counts as having none, so the report margin alone
      // decides.
      if (!Context->get_hard_margins(Top, Bottom, Left, Right)) Top = Bottom = Left = Right = 0;
      // 20 mm from the paper's edge, or the printer's own margin when that is wider.
      const double L = std::max(ReportMarginPoints, Left), T = std::max(ReportMarginPoints, Top);
      const double R = std::max(ReportMarginPoints, Right), B = std::max(ReportMarginPoints, Bottom);
      // The last two values are width and height, not the right and bottom edges. On A4, about 595
      // x 842 points, with 20 mm or 56.7 points on each side, the report gets about 482 x 729
      // points.
      Reporter.Render(Page, {L, T, Page.X - L - R, Page.Y - T - B});
      // The toolkit requires at least one page. For a report without pages this prints one sheet,
      // which the draw handler leaves blank.
      Op->set_n_pages(std::max(1, Reporter.PageCount()));
    } catch (const std::exception& E) {
      Error = E.what();
      Op->cancel();
    }
  });
  Op->signal_draw_page().connect([&](const Glib::RefPtr<Gtk::PrintContext>& Context, int Page) {
    if (Page >= Reporter.PageCount()) return;
    TCairoContext Cr(Context->get_cairo_context()->cobj(), TAddRef{});
    Reporter.PaintPage(Cr, Page);
  });
  const Gtk::PrintOperationResult Result = Parent ? Op->run(Gtk::PRINT_OPERATION_ACTION_PRINT_DIALOG, *Parent)
                                                  : Op->run(Gtk::PRINT_OPERATION_ACTION_PRINT_DIALOG);
  // Checked before the result, since a job cancelled by a failed layout would otherwise look like
  // one the user cancelled.
  if (!Error.empty()) throw Exception(Error);
  // Only an accepted job updates the program's print settings; after Cancel the next dialog starts
  // from the old ones.
  if (Result == Gtk::PRINT_OPERATION_RESULT_APPLY) CurrentPrintSettings() = Op->get_print_settings();
  return Result;
}

}  // namespace iw
