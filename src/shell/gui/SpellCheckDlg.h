// The dialog of the spelling run: the doubtful word in its text, a replacement with the checker's
// suggestions, and the choices Ignore, Ignore All, Add, Change and Cancel.
#pragma once

#include <gtkmm/buttonbox.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "foundation/gui/FormEx.h"
#include "foundation/gui/ListViewsEx.h"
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
  TListViewEx SuggestionList;
  Gtk::Button IgnoreBtn, IgnoreAllBtn, AddBtn, ChangeBtn, CancelBtn;

 private:
  void Choose(TSpellAnswer Answer);
  Gtk::ScrolledWindow FScroller;
  Gtk::Box FBody{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box FLeft{Gtk::ORIENTATION_VERTICAL};
  Gtk::ButtonBox FButtons{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label FTextCaption, FChangeCaption;
  TSpellAnswer FAnswer = TSpellAnswer::saCancel;
};

}  // namespace iw
