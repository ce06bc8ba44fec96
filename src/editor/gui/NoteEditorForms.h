// The note editor dialog: a modal, resizable window that edits one topic's note with the note
// panel's toolbar; OK stores the note as one undoable step "Edit Note", Cancel and Escape discard it.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/dialog.h>

#include "editor/gui/NotePanels.h"
#include "model/document/IWMindMaps.h"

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
  // Tells the topic's map, while the dialog shows, that text typed into it is not in the map yet:
  // a change of the document on disk then asks before it reloads. When the program leaves the
  // document or quits, the text is stored as OK stores it before the dialog is ended.
  class TUnstoredNote final : public TCustomHierarchyListener {
   public:
    explicit TUnstoredNote(TNoteEditorForm& Form) : FForm(Form) {}
    bool HoldsUnstoredEdits() const override;
    void StoreUnstoredEdits() override;

   private:
    TNoteEditorForm& FForm;
  };

  void SaveState();
  TNoteEditorView FView;
  TUnstoredNote FUnstored{*this};
  Gtk::Button* FOKBtn = nullptr;
  Gtk::Button* FCancelBtn = nullptr;
  TMindMapNode* FNode = nullptr;
  bool FReadOnly = false;
};

}  // namespace iw
