// The recovered maps dialog.
#include "shell/gui/RecoveryDialogs.h"

#include <gtkmm/dialog.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include <ctime>
#include <string>

#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "platform/SysUtils.h"
#include "shell/IWApps.h"
#include "storage/RecoveryFiles.h"

namespace iw {

namespace {

// Lists recovered maps and carries out one of three actions on the chosen rows through App. Each
// row holds display texts and the index of its entry, which leads from the selection back to the
// data. The dialog runs in a loop: its response picks the action, and a row goes only when the
// action reports success, so a failed or cancelled map stays for another try. The loop ends when
// the list is empty or another response arrives.
enum TRecoveryResponse { rrOpen = 1, rrSaveAs = 2, rrDiscard = 3 };

// A column must be added here before a ListStore is created from the record. Index gets no view
// column; it only ties a row to its entry.
class TRecoveryColumns : public Gtk::TreeModelColumnRecord {
 public:
  TRecoveryColumns() {
    add(Name);
    add(Time);
    add(Folder);
    add(Index);
  }
  Gtk::TreeModelColumn<Glib::ustring> Name, Time, Folder;
  Gtk::TreeModelColumn<int> Index;
};

std::string TimeText(int64_t SavedAt) {
  // Zero or a negative time counts as unknown and leaves the cell blank.
  if (SavedAt <= 0) return {};
  const std::time_t Time = static_cast<std::time_t>(SavedAt);
  std::tm Local{};
  localtime_r(&Time, &Local);
  char Text[32];
  // The text needs 16 characters and a terminator for a four-digit year, so 32 bytes are enough;
  // strftime returns 0 if it does not fit, which also gives a blank.
  return std::strftime(Text, sizeof Text, "%Y-%m-%d %H:%M", &Local) ? std::string(Text) : std::string();
}

std::string AskTarget(Gtk::Window& Owner, const TRecoveryEntry& Entry) {
  Gtk::FileChooserDialog Dialog(Owner, Translate("save_as_button_title", "Save As…"), Gtk::FILE_CHOOSER_ACTION_SAVE);
  Dialog.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Dialog.add_button(Translate("save_button_title", "Save"), Gtk::RESPONSE_OK);
  // The original folder and name are proposed below, so a plain Save can hit an existing file; GTK
  // then asks before it returns OK.
  Dialog.set_do_overwrite_confirmation(true);
  if (!Entry.OriginalPath.empty()) {
    Dialog.set_current_folder(ExtractFilePath(Entry.OriginalPath));
    Dialog.set_current_name(ExtractFileName(Entry.OriginalPath));
  }
  // An empty result means that no target was chosen, and the caller then leaves the map in the
  // list.
  return Dialog.run() == Gtk::RESPONSE_OK ? Dialog.get_filename() : std::string();
}

}  // namespace

void RunRecoveryDialog(TIdeaweaveApp& App, const std::vector<TRecoveryEntry>& Entries) {
  Gtk::Dialog Dialog(Translate("recovery_dialog_title", "Recovered Maps"), true);
  Dialog.set_default_size(560, 300);
  Gtk::Label Message(Translate("recovery_dialog_message",
                               "Ideaweave ended before the changes of these maps were saved. Open them to go on "
                               "working, save them as new documents, or discard them."));
  Message.set_line_wrap(true);
  Message.set_xalign(0);
  TRecoveryColumns Columns;
  Glib::RefPtr<Gtk::ListStore> Rows = Gtk::ListStore::create(Columns);
  for (size_t I = 0; I < Entries.size(); ++I) {
    const TRecoveryEntry& Entry = Entries[I];
    Gtk::TreeRow Row = *Rows->append();
    Row[Columns.Name] =
        Entry.Readable ? ExtractFileName(Entry.OriginalPath)
                       : Format(Translate("recovery_damaged_entry", "%s (damaged)"), ExtractFileName(Entry.FileName));
    Row[Columns.Time] = TimeText(Entry.SavedAt);
    Row[Columns.Folder] = Entry.Readable ? ExtractFilePath(Entry.OriginalPath) : ExtractFilePath(Entry.FileName);
    // Row positions shift as rows are erased, but this index does not: once the first of three
    // rows is gone, the row at position 0 still holds 1.
    Row[Columns.Index] = static_cast<int>(I);
  }
  Gtk::TreeView List(Rows);
  List.append_column(Translate("recovery_column_map", "Map"), Columns.Name);
  List.append_column(Translate("recovery_column_time", "Last change"), Columns.Time);
  List.append_column(Translate("recovery_column_folder", "Folder"), Columns.Folder);
  List.get_selection()->set_mode(Gtk::SELECTION_MULTIPLE);
  // Every map is chosen at first: one press takes them all.
  List.get_selection()->select_all();
  Gtk::ScrolledWindow Scroller;
  Scroller.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  Scroller.set_shadow_type(Gtk::SHADOW_IN);
  Scroller.add(List);
  Gtk::Box& Content = *Dialog.get_content_area();
  Content.set_spacing(8);
  Content.set_border_width(8);
  Content.pack_start(Message, Gtk::PACK_SHRINK);
  Content.pack_start(Scroller, Gtk::PACK_EXPAND_WIDGET);
  Dialog.add_button(Translate("recovery_discard_button", "Discard"), rrDiscard);
  Dialog.add_button(Translate("save_as_button_title", "Save As…"), rrSaveAs);
  Dialog.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Dialog.add_button(Translate("recovery_open_button", "Open"), rrOpen);
  // GTK applies this to buttons already in the dialog, so it has to follow the adding of the Open
  // button.
  Dialog.set_default_response(rrOpen);
  // Return or a double click in the list opens the chosen maps, as the default button does.
  List.signal_row_activated().connect(
      [&Dialog](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { Dialog.response(rrOpen); });
  Dialog.show_all();

  while (!Rows->children().empty()) {
    const int Response = Dialog.run();
    // GTK's own responses are negative and cannot collide with 1 to 3, so Cancel and closing the
    // window both end here, with the remaining rows untouched.
    if (Response != rrOpen && Response != rrSaveAs && Response != rrDiscard) return;
    // With nothing selected this is empty, no action runs and the dialog simply waits again.
    std::vector<Gtk::TreeModel::Path> Chosen = List.get_selection()->get_selected_rows();
    // From the last: removing a row does not move the rows before it.
    for (auto It = Chosen.rbegin(); It != Chosen.rend(); ++It) {
      Gtk::TreeIter Iter = Rows->get_iter(*It);
      if (!Iter) continue;
      const int Index = (*Iter)[Columns.Index];
      const TRecoveryEntry& Entry = Entries[static_cast<size_t>(Index)];
      bool Done = false;
      switch (static_cast<TRecoveryResponse>(Response)) {
        case rrOpen:
          Done = App.OpenRecoveredMap(Entry);
          break;
        case rrSaveAs:
          // Asked once for each chosen map, starting with the lowest row; cancelling one skips
          // that map only, and the others still get their turn.
          if (const std::string Target = AskTarget(Dialog, Entry); !Target.empty())
            Done = App.SaveRecoveredMapAs(Entry, Target);
          break;
        case rrDiscard:
          Done = App.DiscardRecoveredMap(Entry);
          break;
      }
      if (Done) Rows->erase(Iter);
    }
  }
}

}  // namespace iw
