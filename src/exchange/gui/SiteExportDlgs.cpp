// The GTK dialogs of the web site and calendar exports.
#include "exchange/gui/SiteExportDlgs.h"

#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include "exchange/IWMindMapConverters.h"
#include "exchange/gui/ExportDlgs.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/gui/SaveDialogs.h"
#include "platform/Screen.h"
#include "platform/gui/GtkForms.h"

namespace iw {

namespace {

// Asks where a web site or calendar export is to be written and with which choices, and shows the
// warnings of a site export. Both save dialogs take one path: the common buttons, a file filter,
// the folder of the last export, then RunExportSaveDialog, whose empty result means cancelled. The
// files dialog and the calendar dialog keep the user's changes in their own controls or copy and
// pass them to the caller's objects only after confirmation.
void PrepareSaveDialog(Gtk::FileChooserDialog& Dialog) {
  if (Gtk::Window* Parent = ActiveWindow()) Dialog.set_transient_for(*Parent);
  Dialog.set_modal(true);
  Dialog.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Dialog.add_button(Translate("save_button_title", "Save"), Gtk::RESPONSE_ACCEPT);
  Dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
  Dialog.set_do_overwrite_confirmation(true);
}

// Both exports start in the folder of the last export.
void StartInExportFolder(Gtk::FileChooserDialog& Dialog) {
  const std::string& Folder = GetMindMapConverter().ExportDirectory;
  // The remembered folder may be unset or deleted since the last export; the chooser then keeps
  // its own starting folder.
  if (!Folder.empty() && IsExistingDirectory(Folder)) Dialog.set_current_folder(Folder);
}

// Looks for an extension in the last part of the path only, so a dot in a folder name does not
// count: with ".zip", "/maps.old/plan" becomes "/maps.old/plan.zip", while "plan.txt" stays as
// typed.
std::string WithExtension(std::string FileName, std::string_view Ext) {
  if (ExtractFileExt(ExtractFileName(FileName)).empty()) FileName += Ext;
  return FileName;
}

// Runs Dialog to the file to write: the chosen name with Ext when it had no extension, the user
// asked before an existing file of that name is replaced; "" when cancelled.
std::string RunExportSaveDialog(Gtk::FileChooserDialog& Dialog, std::string_view Ext) {
  return RunSaveDialog(Dialog, Gtk::RESPONSE_ACCEPT, [Ext](const std::string& Chosen) {
    // An empty name must stay empty: with the extension added, a cancelled dialog would look like
    // a chosen file called ".zip".
    return Chosen.empty() ? Chosen : WithExtension(Chosen, Ext);
  });
}

}  // namespace

std::optional<std::string> ExecuteSiteExportDialog(const std::string& ProposedName) {
  Gtk::FileChooserDialog Dialog(Translate("action_export_as_website", "Export as Website"),
                                Gtk::FILE_CHOOSER_ACTION_SAVE);
  PrepareSaveDialog(Dialog);
  AddFileFilters(Dialog, {{Translate("html_export_file_type", "Zipped html export"), "*.zip"}}, 1);
  StartInExportFolder(Dialog);
  Dialog.set_current_name(ProposedName);
  std::string FileName = RunExportSaveDialog(Dialog, ".zip");
  if (FileName.empty()) return std::nullopt;
  return FileName;
}

void ShowExportWarnings(const std::vector<std::string>& Lines) {
  if (Lines.empty()) return;
  // The first flag turns markup off for the caption, the last one makes the box modal.
  Gtk::MessageDialog Box(Translate("warning_caption", "Warning"), false, Gtk::MESSAGE_WARNING, Gtk::BUTTONS_OK, true);
  if (Gtk::Window* Parent = ActiveWindow()) Box.set_transient_for(*Parent);
  Box.set_title(Translate("action_export_as_website", "Export as Website"));
  std::string Text;
  for (const std::string& Line : Lines) Text += Line + "\n";
  // Memo and Scroller are on the stack and only lent to Box. They are declared after it, so they
  // are destroyed before it, once run() has returned.
  Gtk::TextView Memo;
  Memo.set_editable(false);
  // Each warning keeps to its own row; long ones are read with the horizontal scroll bar.
  Memo.set_wrap_mode(Gtk::WRAP_NONE);
  Memo.get_buffer()->set_text(Text);
  Gtk::ScrolledWindow Scroller;
  Scroller.set_policy(Gtk::POLICY_ALWAYS, Gtk::POLICY_ALWAYS);
  Scroller.set_shadow_type(Gtk::SHADOW_IN);
  Scroller.set_size_request(ScaleToScreen(400), ScaleToScreen(200));
  Scroller.add(Memo);
  Scroller.set_margin_top(ScaleToScreen(8));
  Box.get_message_area()->pack_start(Scroller, Gtk::PACK_EXPAND_WIDGET);
  Box.show_all_children();
  // Enter confirms the box: the list only shows its lines.
  Memo.set_cursor_visible(false);
  Box.set_default_response(Gtk::RESPONSE_OK);
  // The focus is put on the button itself, so that key presses reach it and not the text view.
  if (Gtk::Widget* OK = Box.get_widget_for_response(Gtk::RESPONSE_OK)) OK->grab_focus();
  Box.run();
}

// ---- The files the site carries

TSiteFilesDialog::TSiteFilesDialog(const std::vector<TSiteLinkedFile>& Files)
    : Gtk::Dialog(Translate("action_export_as_website", "Export as Website"), true) {
  if (Gtk::Window* Parent = ActiveWindow()) set_transient_for(*Parent);
  const int Gap = ScaleToScreen(8);
  // Managed widgets belong to the container they are packed into, so Prompt and Scroller need no
  // member; FList and the check buttons are owned by this object instead.
  auto* Prompt = Gtk::make_managed<Gtk::Label>(
      Translate("html_export_files_prompt",
                "The ticked files are copied into the web site. Files outside the folder of the Mind Map are "
                "copied only when you tick them."));
  Prompt->set_line_wrap(true);
  Prompt->set_max_width_chars(60);
  Prompt->set_xalign(0);
  // The buttons are made in the order of Files, because Execute matches them to the files by index
  // alone.
  for (const TSiteLinkedFile& File : Files) {
    // The label is taken without mnemonics, so an underscore in a path is shown as it is.
    auto Box = std::make_unique<Gtk::CheckButton>(File.Path);
    Box->set_active(File.Copy);
    FList.pack_start(*Box, Gtk::PACK_SHRINK);
    // Packing does not take ownership; FileBoxes keeps the button alive for as long as the dialog
    // uses it.
    FileBoxes.push_back(std::move(Box));
  }
  auto* Scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  Scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  Scroller->set_shadow_type(Gtk::SHADOW_IN);
  Scroller->set_size_request(ScaleToScreen(480), ScaleToScreen(200));
  // A box cannot scroll by itself, so GTK puts a viewport around it here.
  Scroller->add(FList);
  Gtk::Box* Area = get_content_area();
  Area->set_spacing(Gap);
  Area->set_border_width(static_cast<guint>(Gap));
  Area->pack_start(*Prompt, Gtk::PACK_SHRINK);
  Area->pack_start(*Scroller, Gtk::PACK_EXPAND_WIDGET);
  add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  add_button(Translate("ok_button_title", "OK"), Gtk::RESPONSE_OK);
  set_default_response(Gtk::RESPONSE_OK);
  show_all_children();
}

bool TSiteFilesDialog::Execute(std::vector<TSiteLinkedFile>& Files) {
  // Closing the window or pressing Escape gives another response than OK, so it counts as
  // cancelling and leaves Files untouched.
  if (run() != Gtk::RESPONSE_OK) return false;
  // The double bound keeps the index inside both lists: with five files and three buttons, only
  // the first three ticks are taken over.
  for (size_t I = 0; I < Files.size() && I < FileBoxes.size(); ++I) Files[I].Copy = FileBoxes[I]->get_active();
  return true;
}

bool ConfirmSiteFiles(std::vector<TSiteLinkedFile>& Files) {
  TSiteFilesDialog Dialog(Files);
  return Dialog.Execute(Files);
}

// ---- Calendar

TCalendarExportDialog::TCalendarExportDialog(const TCalendarExportChoices& Choices, const std::string& FileName)
    : Gtk::FileChooserDialog(Translate("action_export_to_calendar", "Export to Calendar"),
                             Gtk::FILE_CHOOSER_ACTION_SAVE),
      FChoices(Choices) {
  PrepareSaveDialog(*this);
  AddFileFilters(*this, {{"*.ics", "*.ics"}}, 1);
  StartInExportFolder(*this);
  set_current_name(FileName);

  const int Gap = ScaleToScreen(4);
  FRangeFrame.set_label(Translate("share_dialog_export_range", "Export range"));
  // The first item captions the whole-map button and has to be there; the second is optional, and
  // without it the selected-topics button is not packed.
  const std::vector<TCalendarItem> Range = CalendarControlItems(CalendarRangeListId, FChoices);
  MindMapRadio.set_label(Range[0].Caption);
  FRangeBox.pack_start(MindMapRadio, Gtk::PACK_SHRINK);
  if (Range.size() > 1) {
    SelectedTopicsRadio.set_label(Range[1].Caption);
    // Joining the group makes the two buttons exclude each other, which the single toggle handler
    // below relies on.
    SelectedTopicsRadio.join_group(MindMapRadio);
    FRangeBox.pack_start(SelectedTopicsRadio, Gtk::PACK_SHRINK);
  }
  (CalendarSelectedItem(CalendarRangeListId, FChoices) == 2 ? SelectedTopicsRadio : MindMapRadio).set_active(true);
  FRangeBox.set_border_width(static_cast<guint>(Gap));
  FRangeFrame.add(FRangeBox);

  // Fills a combo and its id list in step, so that a row number is also the index of its id: after
  // the third item Ids has three entries and the row is 2. The handler holds references to Combo
  // and Ids, so both must be members that live as long as the dialog.
  auto FillCombo = [this](Gtk::ComboBoxText& Combo, int Control, std::vector<int>& Ids) {
    const int Selected = CalendarSelectedItem(Control, FChoices);
    for (const TCalendarItem& Item : CalendarControlItems(Control, FChoices)) {
      Combo.append(Item.Caption);
      Ids.push_back(Item.Id);
      if (Item.Id == Selected) Combo.set_active(static_cast<int>(Ids.size()) - 1);
    }
    // Connected after the rows are filled, so showing the initial choice does not write back into
    // FChoices.
    Combo.signal_changed().connect([this, &Combo, Control, &Ids] {
      const int Row = Combo.get_active_row_number();
      // The row is -1 while nothing is selected, which must not be used as an index.
      if (Row >= 0) SelectCalendarItem(FChoices, Control, Ids[static_cast<size_t>(Row)]);
    });
  };
  FillCombo(TimeCombo, CalendarTimeComboId, FTimeItems);
  FillCombo(AlertCombo, CalendarAlertComboId, FAlertItems);
  FTimeFrame.set_label(Translate("calendar_event_time", "Time"));
  FTimeFrame.add(TimeCombo);
  FAlertFrame.set_label(Translate("option_add_alert_title", "Add Alert"));
  FAlertFrame.add(AlertCombo);
  // Switching either grouped button toggles this one too, so one handler serves both: on selects
  // item 1, off item 2. It is connected after the initial state is set.
  MindMapRadio.signal_toggled().connect(
      [this] { SelectCalendarItem(FChoices, CalendarRangeListId, MindMapRadio.get_active() ? 1 : 2); });

  FExtra.set_spacing(ScaleToScreen(12));
  FExtra.pack_start(FRangeFrame, Gtk::PACK_SHRINK);
  FExtra.pack_start(FTimeFrame, Gtk::PACK_SHRINK);
  FExtra.pack_start(FAlertFrame, Gtk::PACK_SHRINK);
  FExtra.show_all();
  set_extra_widget(FExtra);
}

bool TCalendarExportDialog::Execute(TCalendarExportChoices& Choices, std::string& FileName) {
  std::string Chosen = RunExportSaveDialog(*this, ".ics");
  // Returning before the assignments leaves the caller's choices and file name as they were.
  if (Chosen.empty()) return false;
  Choices = FChoices;
  FileName = std::move(Chosen);
  return true;
}

namespace {

// Adapts the dialog to the exporter's interface. It holds no state: each call builds a new dialog
// from the caller's current choices, so one installed object serves repeated exports.
class TGtkCalendarExportDialog : public ICalendarExportDialog {
 public:
  bool Execute(TCalendarExportChoices& Choices, std::string& FileName) override {
    TCalendarExportDialog Dialog(Choices, FileName);
    return Dialog.Execute(Choices, FileName);
  }
};

}  // namespace

void InstallCalendarExportDialog() {
  SetCalendarExportDialog(std::make_shared<TGtkCalendarExportDialog>());
}

}  // namespace iw
