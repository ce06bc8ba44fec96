// The converter's GTK dialogs.
#include "exchange/gui/ExportDlgs.h"

#include <gdkmm/cursor.h>

#include <algorithm>
#include <filesystem>

#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/VersRes.h"
#include "foundation/gui/CondMsgDlg.h"
#include "foundation/gui/SaveDialogs.h"
#include "platform/Screen.h"
#include "platform/gui/GtkForms.h"

namespace iw {

namespace {

// Cuts the mask at semicolons and drops empty pieces, so "*.jpg;;*.png;" gives just "*.jpg" and
// "*.png". When no semicolon is left, substr(0, npos) takes all of the rest and the loop ends.
std::vector<std::string> MasksOf(const TFileFilter& Filter) {
  std::vector<std::string> Masks;
  std::string_view Rest = Filter.Mask;
  while (!Rest.empty()) {
    const size_t Semi = Rest.find(';');
    if (std::string_view M = Rest.substr(0, Semi); !M.empty()) Masks.emplace_back(M);
    Rest = Semi == std::string_view::npos ? std::string_view() : Rest.substr(Semi + 1);
  }
  return Masks;
}

// Compares the pointers, not captions or patterns, so F has to be one of the very objects
// AddFileFilters created. The result is 1-based, leaving 0 for "not found".
int IndexOfFilter(const std::vector<Glib::RefPtr<Gtk::FileFilter>>& Filters, const Glib::RefPtr<Gtk::FileFilter>& F) {
  for (size_t I = 0; I < Filters.size(); ++I)
    if (Filters[I] == F) return static_cast<int>(I) + 1;
  return 0;
}

}  // namespace

std::vector<Glib::RefPtr<Gtk::FileFilter>> AddFileFilters(Gtk::FileChooser& Chooser,
                                                          const std::vector<TFileFilter>& Filters, int Index) {
  std::vector<Glib::RefPtr<Gtk::FileFilter>> Result;
  for (const TFileFilter& F : Filters) {
    Glib::RefPtr<Gtk::FileFilter> G = Gtk::FileFilter::create();
    // The filter object is filled before it goes to the chooser. A filter with several masks gets
    // one pattern per mask and matches a file that fits any of them.
    G->set_name(F.Caption);
    for (const std::string& Mask : MasksOf(F)) {
      std::string Pattern;
      // "*.png" also finds "A.PNG".
      for (char C : Mask)
        Pattern += std::isalpha(static_cast<unsigned char>(C))
                       ? std::string("[") + char(std::tolower(C)) + char(std::toupper(C)) + "]"
                       : std::string(1, C);
      // For "*.mm" the pattern is "*.[mM][mM]"; characters that aren't letters, such as the star,
      // the dot and digits, pass through unchanged.
      G->add_pattern(Pattern);
    }
    Chooser.add_filter(G);
    Result.push_back(G);
  }
  // An Index out of range is pulled to the nearest filter: with three filters, 0 selects the first
  // and 9 the third. The empty check has to come first, as clamp needs an upper bound of at least
  // 1 and there would be nothing to index.
  if (!Result.empty()) Chooser.set_filter(Result[static_cast<size_t>(std::clamp(Index, 1, int(Result.size())) - 1)]);
  return Result;
}

// ---- Export dialog

TMindMapExportDialog::TMindMapExportDialog(const TExportDialogData& Data)
    : Gtk::FileChooserDialog(Data.Title, Gtk::FILE_CHOOSER_ACTION_SAVE), FFilters(Data.Filters) {
  if (Gtk::Window* Parent = ActiveWindow()) set_transient_for(*Parent);
  set_modal(true);
  add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  add_button(Translate("save_button_title", "Save"), Gtk::RESPONSE_ACCEPT);
  set_default_response(Gtk::RESPONSE_ACCEPT);
  set_do_overwrite_confirmation(true);

  // The choices get the scale and both sizes before any widget is set from them, because
  // UpdateControls only copies from FChoices to the widgets.
  FChoices.SetScale(Data.Scale);
  FChoices.SetSizes(Data.MapSize, Data.SelectionSize);

  RangeFrame.set_label(Translate("share_dialog_export_range", "Export range"));
  WholeMapRadio.set_label(Translate("share_dialog_print_range_mindmap", "Mind Map"));
  SelectionRadio.set_label(Translate("share_dialog_print_range_selection", "Selected branches"));
  // Joining the group makes the two radios exclude each other; without it both could be on.
  SelectionRadio.join_group(WholeMapRadio);
  FRangeBox.pack_start(WholeMapRadio, Gtk::PACK_SHRINK);
  FRangeBox.pack_start(SelectionRadio, Gtk::PACK_SHRINK);
  FRangeBox.set_border_width(static_cast<guint>(ScaleToScreen(4)));
  RangeFrame.add(FRangeBox);

  ResolutionFrame.set_label(Translate("share_dialog_png_density", "image resolution"));
  // Rows are added in the order of TPngResolution, so a row number converts directly to the enum
  // value and back. The changed handler and UpdateControls both rely on this.
  for (int I = 0; I < PngResolutionCount; ++I) ResolutionCombo.append(ResolutionCaption(TPngResolution(I)));
  SizeLabel.set_text("runtime");
  SizeLabel.set_xalign(0);
  FResolutionBox.set_spacing(ScaleToScreen(4));
  FResolutionBox.set_border_width(static_cast<guint>(ScaleToScreen(4)));
  FResolutionBox.pack_start(ResolutionCombo, Gtk::PACK_SHRINK);
  FResolutionBox.pack_start(SizeLabel, Gtk::PACK_SHRINK);
  ResolutionFrame.add(FResolutionBox);

  FExtra.set_spacing(ScaleToScreen(12));
  FExtra.pack_start(RangeFrame, Gtk::PACK_SHRINK);
  FExtra.pack_start(ResolutionFrame, Gtk::PACK_SHRINK);
  // Showing everything has to happen before UpdateControls first runs, since that may hide
  // ResolutionFrame again.
  FExtra.show_all();
  set_extra_widget(FExtra);

  // FGtkFilters has to be filled before FilterIndex is called below, or no filter would be found
  // and the index would be 0.
  FGtkFilters = AddFileFilters(*this, FFilters, Data.FilterIndex);
  if (!Data.Folder.empty()) set_current_folder(Data.Folder);
  set_current_name(Data.FileName);
  // The range of the last export stays chosen when the file type allows one.
  FChoices.UpdateFormat(FFilters, FilterIndex(), Data.FileName);
  FChoices.SetSelectedOnly(Data.SelectedOnly);

  // The signals are connected only now, so the setup above runs no handler. One radio is enough to
  // listen to: switching the range toggles both.
  WholeMapRadio.signal_toggled().connect([this] {
    if (FUpdating) return;
    FChoices.SetSelectedOnly(SelectionRadio.get_active());
    UpdateControls();
  });
  ResolutionCombo.signal_changed().connect([this] {
    // A combo without a chosen row reports -1, which must not be turned into a resolution.
    if (FUpdating || ResolutionCombo.get_active_row_number() < 0) return;
    FChoices.SetResolution(TPngResolution(ResolutionCombo.get_active_row_number()));
    UpdateControls();
  });
  // The format can change through the filter or through the name, so both lead to UpdateFormat.
  // The direct call after them brings the widgets in line for the first display.
  property_filter().signal_changed().connect([this] { UpdateFormat(); });
  signal_selection_changed().connect([this] { UpdateFormat(); });
  UpdateFormat();
}

TMindMapExportDialog::~TMindMapExportDialog() = default;

int TMindMapExportDialog::FilterIndex() const {
  // The cast picks the non-const get_filter, whose RefPtr has the type that IndexOfFilter
  // compares; nothing is modified.
  return IndexOfFilter(FGtkFilters, const_cast<TMindMapExportDialog*>(this)->get_filter());
}

void TMindMapExportDialog::UpdateFormat() {
  FChoices.UpdateFormat(FFilters, FilterIndex(), get_current_name().raw());
  UpdateControls();
}

void TMindMapExportDialog::UpdateControls() {
  // Setting the radios and the combo fires the same signals as a click. While the flag is up their
  // handlers return at once, so half-updated widgets aren't written back into FChoices and
  // UpdateControls doesn't call itself.
  FUpdating = true;
  RangeFrame.set_sensitive(FChoices.RangeEnabled());
  (FChoices.SelectedOnly() ? SelectionRadio : WholeMapRadio).set_active(true);
  ResolutionCombo.set_active(static_cast<int>(FChoices.Resolution()));
  std::string Size = FChoices.ImageSizeText();
  // The label breaks lines at newlines, so carriage returns in the text are turned into them.
  std::replace(Size.begin(), Size.end(), '\r', '\n');
  SizeLabel.set_text(Size);
  ResolutionFrame.set_visible(FChoices.ResolutionVisible());
  FUpdating = false;
}

bool TMindMapExportDialog::Execute(TExportDialogData& Data) {
  // The callback gives the final name for what was picked, using the filter selected at that
  // moment rather than the one the dialog opened with.
  const std::string Target = RunSaveDialog(*this, Gtk::RESPONSE_ACCEPT, [this](const std::string& Chosen) {
    return ExportFileNameFor(Chosen, FFilters, FilterIndex());
  });
  hide();
  // An empty name means nothing is to be saved. Data is left exactly as the caller passed it,
  // because the fields are written only after this check.
  if (Target.empty()) return false;
  Data.FileName = Target;
  Data.FilterIndex = FilterIndex();
  Data.Scale = FChoices.Scale();
  Data.SelectedOnly = FChoices.SelectedOnly();
  return true;
}

// ---- Export-complete box

TExportCompletedForm::TExportCompletedForm() : TFormEx("TExportCompletedForm") {
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetCaption(VersionRes().GetFileDescription());
  set_spacing(ScaleToScreen(12));
  set_border_width(static_cast<guint>(ScaleToScreen(20)));

  MessageLabel.set_text(Translate("export_complete_message", "Export complete"));
  MessageLabel.set_halign(Gtk::ALIGN_CENTER);
  pack_start(MessageLabel, Gtk::PACK_SHRINK);

  OKBtn.set_label(Translate("ok_button_title", "OK"));
  OpenBtn.set_label(Translate("action_open", "Open"));
  ShowBtn.set_label(Translate("action_show_in_file_explorer", "Show in File Explorer"));
  // The modal results serve only as codes between the buttons and Execute: mrYes stands for Open
  // and mrNo for Show, with no yes or no question behind them.
  OKBtn.signal_clicked().connect([this] { SetModalResult(mrOk); });
  OpenBtn.signal_clicked().connect([this] { SetModalResult(mrYes); });
  ShowBtn.signal_clicked().connect([this] { SetModalResult(mrNo); });
  // One width for all three: the widest caption's, plus a little.
  int Width = 0;
  for (Gtk::Button* B : {&OKBtn, &OpenBtn, &ShowBtn}) {
    // Underscores in a caption are then shown as they are instead of marking a shortcut key. It
    // comes before the measuring so the width fits the text shown.
    B->set_use_underline(false);
    int Min = 0, Natural = 0;
    B->get_preferred_width(Min, Natural);
    Width = std::max(Width, Natural);
  }
  // This needs a second pass, as the widest caption is known only after all three are measured.
  // Natural widths of 40, 60 and 150 give each button 150 plus the scaled 8; the height of -1
  // stays automatic.
  for (Gtk::Button* B : {&OKBtn, &OpenBtn, &ShowBtn}) {
    B->set_size_request(Width + ScaleToScreen(8), -1);
    FButtons.pack_start(*B, Gtk::PACK_SHRINK);
  }
  FButtons.set_spacing(ScaleToScreen(6));
  FButtons.set_halign(Gtk::ALIGN_CENTER);
  pack_start(FButtons, Gtk::PACK_SHRINK);
  // OK is both the default and the cancel button, so confirming and cancelling by keyboard end the
  // same way.
  SetDefaultButton(&OKBtn);
  SetCancelButton(&OKBtn);
  SetActiveControl(&OKBtn);
  show_all_children();
}

TExportCompletedAnswer TExportCompletedForm::Execute() {
  TExportCompletedForm Form;
  switch (Form.ShowModal()) {
    case mrYes:
      return TExportCompletedAnswer::ecOpen;
    case mrNo:
      return TExportCompletedAnswer::ecShowInFolder;
    // Anything other than the Open and Show codes counts as OK, including a box closed without a
    // button.
    default:
      return TExportCompletedAnswer::ecOk;
  }
}

// ---- The converter's dialogs

namespace {

class TGtkConverterDialogs : public IConverterDialogs {
 public:
  bool ExecuteExport(TExportDialogData& Data) override {
    // Data is used twice: the constructor reads the starting values from it, and Execute writes
    // the user's choices back on success.
    TMindMapExportDialog Dialog(Data);
    return Dialog.Execute(Data);
  }

  bool ExecuteImport(TImportDialogData& Data) override {
    Gtk::FileChooserDialog Dialog(Data.Title, Gtk::FILE_CHOOSER_ACTION_OPEN);
    if (Gtk::Window* Parent = ActiveWindow()) Dialog.set_transient_for(*Parent);
    Dialog.set_modal(true);
    Dialog.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
    Dialog.add_button(Translate("action_open", "Open"), Gtk::RESPONSE_ACCEPT);
    Dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
    Dialog.set_select_multiple(true);
    // The returned list is kept because the selected filter can be turned back into an index only
    // by comparing it with these objects.
    const auto Filters = AddFileFilters(Dialog, Data.Filters, Data.FilterIndex);
    if (!Data.Folder.empty()) Dialog.set_current_folder(Data.Folder);
    // Leaving here on anything but Open keeps Data unchanged.
    if (Dialog.run() != Gtk::RESPONSE_ACCEPT) return false;
    Data.FilterIndex = IndexOfFilter(Filters, Dialog.get_filter());
    // Names that FileExistsQuiet rejects are skipped. If Data.Files is empty afterwards the result
    // is false, although FilterIndex has already been updated.
    for (const std::string& File : Dialog.get_filenames())
      if (FileExistsQuiet(File)) Data.Files.push_back(File);
    return !Data.Files.empty();
  }

  // The box doesn't use the file name; it only returns the answer, and acting on it is up to the
  // caller.
  TExportCompletedAnswer ShowExportCompleted(const std::string&) override { return TExportCompletedForm::Execute(); }

  void SetBusy(bool Busy) override {
    // A window that isn't realized yet has no Gdk window to carry a cursor, hence the check. An
    // empty cursor pointer removes the window's own cursor, which brings the inherited one back.
    for (Gtk::Window* W : Gtk::Window::list_toplevels())
      if (Glib::RefPtr<Gdk::Window> G = W->get_window(); G && W->get_visible())
        G->set_cursor(Busy ? Gdk::Cursor::create(G->get_display(), "wait") : Glib::RefPtr<Gdk::Cursor>());
    // Cursor changes wait in a buffer until the display is flushed. A caller that starts long work
    // without returning to the main loop would otherwise not show the wait cursor in time.
    if (Busy) Gdk::Display::get_default()->flush();
  }
};

}  // namespace

void InstallConverterDialogs() {
  SetConverterDialogs(std::make_shared<TGtkConverterDialogs>());
}

}  // namespace iw
