// The note editor dialog: a modal, resizable window that edits one topic's note with the note
// panel's toolbar; OK stores the note as one undoable step "Edit Note", Cancel and Escape discard it.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/dialog.h>

#include "editor/gui/NotePanels.h"

namespace iw {

class TMindMapNode;

class TNoteEditorForm : public Gtk::Dialog {
 public:
  // Edits Node's note modally (nothing without a topic); true when OK was chosen.
  static bool EditNote(TMindMapNode* Node, bool ReadOnly, Gtk::Window* Parent = nullptr);

  explicit TNoteEditorForm(Gtk::Window* Parent);
  ~TNoteEditorForm() override;

  void SetNode(TMindMapNode* Node);
  void SetReadOnly(bool Value);
  void StoreNote();
  TRichEditEx& DocMemo() noexcept { return FView.Memo(); }
  Gtk::Button& OKBtn() noexcept { return *FOKBtn; }
  // The toolbar and memo.
  TNoteEditorView& View() noexcept { return FView; }

 protected:
  bool on_key_press_event(GdkEventKey* Event) override;

 private:
  void SaveState();
  TNoteEditorView FView;
  Gtk::Button* FOKBtn = nullptr;
  Gtk::Button* FCancelBtn = nullptr;
  TMindMapNode* FNode = nullptr;
  bool FReadOnly = false;
};

}  // namespace iw
