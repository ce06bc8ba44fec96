// The note panel's link to the document: the map's one modeless editor shows the note of the
// primary selected topic in an edit and writes it back, as one undoable step "Edit Note", only when
// the map asks for pending edits. Display-free: it drives the edit through INoteEdit, which the
// panel's rich edit implements and tests replace by an edit in memory.
#pragma once

#include <functional>
#include <string>

#include "foundation/RichEditContents.h"
#include "model/document/IWMindMaps.h"

namespace iw {

// The note editors' view options as the form-state store keeps them.
inline constexpr const char* NoteFontSizeValue = "fontsize";
inline constexpr const char* NoteWordWrapValue = "wordwrap";
inline constexpr const char* NoteAlignmentValue = "alignment";

class TDictionary;
class TMindMapNode;

// What the note editors need of their edit.
class INoteEdit {
 public:
  virtual ~INoteEdit() = default;
  virtual bool RichText() const = 0;
  // Switching the mode empties the edit; the same mode keeps it.
  virtual void SetRichText(bool Rich) = 0;
  // The text with CR line breaks and each character's format (all plain in plain-text mode).
  virtual TRichEditContent Content() const = 0;
  // Loads text and formats; reports no change.
  virtual void SetContent(const TRichEditContent& Content) = 0;
  virtual bool Modified() const = 0;
  virtual void SetModified(bool Value) = 0;
  virtual void SetReadOnly(bool Value) = 0;
  virtual void MoveCaretToEnd() = 0;
  // The edit calls Handler on every change by the user or a command.
  virtual void SetOnChange(std::function<void()> Handler) = 0;
};

// Loads Node's note into Edit in rich-text mode: markup through the rich text parser, any other
// note as plain text; the caret goes to the end.
void LoadNote(const TMindMapNode& Node, INoteEdit& Edit);
// Stores Edit's text as Node's note, one undo step "Edit Note" on Node's map: format 1 when the
// edit holds no formatting, else the markup with format 2. Edit's Modified flag is cleared first,
// so that the commit the undo snapshot runs again finds nothing to store.
void StoreNote(TMindMapNode& Node, INoteEdit& Edit);

// The note dialog's OK: stores Edit's note into Node (as StoreNote) unless the dialog is read-only,
// has no topic or the edit is unchanged; true when it stored.
bool StoreDialogNote(TMindMapNode* Node, INoteEdit& Edit, bool ReadOnly);
// The note dialog's caption: "Edit Note - " and the topic's text on one line.
std::string NoteEditorCaption(const TMindMapNode& Node);

class TModelessEditor : public TCustomModelessEditor {
 public:
  // Binds the edit (not owned) and starts read-only.
  explicit TModelessEditor(INoteEdit& Edit);
  ~TModelessEditor() override;
  TModelessEditor(const TModelessEditor&) = delete;
  TModelessEditor& operator=(const TModelessEditor&) = delete;

  void SelectionChanged(TMindMapElement* Element) override;
  void NoteChanged(TMindMapNode* Node) override;
  void CommitEdits(TMindMapElement* Element) override;
  void Clear() override;

  bool ReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool HasNode() const noexcept { return FHasNode; }
  void SetHasNode(bool Value);
  // The edit's change: marks the document modified at once (no undo step yet).
  void EditChange();
  INoteEdit& Edit() const noexcept { return FEdit; }

 private:
  void UpdateEditReadOnly();
  INoteEdit& FEdit;
  bool FHasNode = false;
  int FUpdateCount = 0;
  bool FReadOnly = true;
};

// The note editors' view options, kept in the form-state store under "fontsize" (points, 0 the
// base size), "wordwrap" and "alignment" (0 left, 1 right, 2 center).
struct TNoteViewOptions {
  int FontSize = 0;
  bool WordWrap = true;
  int Alignment = 0;
  friend bool operator==(const TNoteViewOptions&, const TNoteViewOptions&) = default;
};
// The font sizes the Font size menu offers after its default item.
inline constexpr int NoteFontSizes[] = {7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 22, 24};
void SaveNoteViewOptions(const TNoteViewOptions& Options, TDictionary& Values);
// Missing values keep Current; an alignment outside 0..2 is ignored.
TNoteViewOptions LoadNoteViewOptions(const TDictionary& Values, const TNoteViewOptions& Current);

// Opens a link clicked in a note through the program's link launcher: web and mail addresses with
// the desktop's handler, "file:" addresses and paths as linked files (a program or launcher only
// after the user agreed), anything else refused. Why it failed; "" when opened.
std::string OpenNoteLink(const std::string& Url);

}  // namespace iw
