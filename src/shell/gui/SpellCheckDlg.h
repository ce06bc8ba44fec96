// The dialog of the spelling run: the doubtful word in its text, a replacement with the checker's
// suggestions, and the choices Ignore, Ignore All, Add, Change and Cancel.
#pragma once

#include <gtkmm/buttonbox.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include "foundation/gui/FormEx.h"
#include "shell/SpellingRuns.h"

namespace iw {

class TSpellCheckForm : public TFormEx {
 public:
  explicit TSpellCheckForm(const TSpellQuestion& Question);

  // Shows the dialog for one word and gives the user's choice; closing it cancels.
  static TSpellReply Execute(const TSpellQuestion& Question);
  TSpellReply Reply() const;

  Gtk::Label WordLabel;
  Gtk::Entry ChangeEdit;
  Gtk::TreeView SuggestionList;
  Gtk::Button IgnoreBtn, IgnoreAllBtn, AddBtn, ChangeBtn, CancelBtn;

 private:
  struct TColumns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<Glib::ustring> Word;
    TColumns() { add(Word); }
  };
  void Choose(TSpellAnswer Answer);
  TColumns FColumns;
  Glib::RefPtr<Gtk::ListStore> FStore;
  Gtk::ScrolledWindow FScroller;
  Gtk::Box FBody{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box FLeft{Gtk::ORIENTATION_VERTICAL};
  Gtk::ButtonBox FButtons{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label FTextCaption, FChangeCaption;
  TSpellAnswer FAnswer = TSpellAnswer::saCancel;
};

}  // namespace iw
