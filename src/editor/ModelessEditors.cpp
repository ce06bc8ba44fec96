// The note panel's modeless editor and the note store rules the note dialog shares.
#include "editor/ModelessEditors.h"

#include "editor/LinkLaunchers.h"
#include "foundation/Dictionaries.h"
#include "foundation/FileUtil.h"
#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "model/basics/RichTextSpanParsers.h"
#include "model/document/IWMindMapsNodes.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// A raised count for as long as the scope runs, also when it throws.
class TUpdateScope {
 public:
  explicit TUpdateScope(int& Count) : FCount(Count) { ++FCount; }
  ~TUpdateScope() { --FCount; }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  int& FCount;
};

}  // namespace

void LoadNote(const TMindMapNode& Node, INoteEdit& Edit) {
  // The mode is set before the content because switching it empties the edit.
  Edit.SetRichText(true);
  if (Node.GetNoteFormat() == tfRichText)
    Edit.SetContent(TRichTextSpanParser::ConvertToRichEdit(Node.GetNote(), {}));
  else
    Edit.SetContent(TRichEditContent(Node.GetNote(), TCharFormat{}));
  Edit.MoveCaretToEnd();
}

void StoreNote(TMindMapNode& Node, INoteEdit& Edit) {
  Edit.SetModified(false);
  // A topic without a map still gets its note, only without an undo step.
  TMindMap* Map = Node.GetMap();
  if (Map) Map->PushUndo(Translate("action_edit_note", "Edit Note"));
  // Content is read after PushUndo, so the snapshot is taken while the topic still has its old
  // note.
  const TRichEditContent Content = Edit.Content();
  if (Edit.RichText()) {
    const TRichEditMarkup M = TRichTextSpanParser::ConvertFromRichEdit(Content, {});
    Node.SetNote(M.Text, M.IsPlain ? tfPlain : tfRichText);
  } else {
    Node.SetNote(Content.Text(), tfPlain);
  }
  Edit.SetModified(false);
}

bool StoreDialogNote(TMindMapNode* Node, INoteEdit& Edit, bool ReadOnly) {
  if (ReadOnly || !Node || !Edit.Modified()) return false;
  StoreNote(*Node, Edit);
  return true;
}

std::string NoteEditorCaption(const TMindMapNode& Node) {
  return Translate("action_edit_note", "Edit Note") + " - " + ReplaceLineBreaks(Node.GetText(), " ");
}

TModelessEditor::TModelessEditor(INoteEdit& Edit) : FEdit(Edit) {
  // The handler captures this, which ties it to the object's lifetime; the destructor has to take
  // it away again.
  FEdit.SetOnChange([this] { EditChange(); });
  UpdateEditReadOnly();
}

TModelessEditor::~TModelessEditor() {
  // The edit is not owned and can outlive this object, so its handler is removed before anything
  // else; a later change would otherwise call a destroyed editor.
  FEdit.SetOnChange(nullptr);
  if (TMindMap* Map = GetMap()) Map->SetModelessEditor(nullptr);
}

void TModelessEditor::SelectionChanged(TMindMapElement* Element) {
  // Whatever was typed and not yet stored is given up here, so CommitEdits has to run before the
  // selection change arrives.
  FEdit.SetModified(false);
  {
    // While the count is raised, EditChange does not mark the document modified and NoteChanged
    // returns at once, so loading a note does not pass for typing.
    TUpdateScope Update(FUpdateCount);
    if (auto* Node = dynamic_cast<TMindMapNode*>(Element)) {
      LoadNote(*Node, FEdit);
      SetHasNode(true);
    } else {
      FEdit.SetContent(TRichEditContent());
      SetHasNode(false);
    }
  }
  FEdit.SetModified(false);
}

void TModelessEditor::NoteChanged(TMindMapNode* Node) {
  // The count is also raised while CommitEdits stores a note. A notification caused by that store
  // is ignored, which keeps the edit from being reloaded and its caret from jumping to the end.
  if (FUpdateCount != 0 || !Node) return;
  {
    TUpdateScope Update(FUpdateCount);
    LoadNote(*Node, FEdit);
    FEdit.SetModified(false);
  }
  UpdateEditReadOnly();
}

void TModelessEditor::CommitEdits(TMindMapElement* Element) {
  auto* Node = dynamic_cast<TMindMapNode*>(Element);
  // Element is the topic whose note the edit shows; anything but a topic, a read-only editor or an
  // unchanged edit leaves the document alone.
  if (FReadOnly || !Node || !FEdit.Modified()) return;
  TUpdateScope Update(FUpdateCount);
  StoreNote(*Node, FEdit);
}

void TModelessEditor::Clear() {
  {
    TUpdateScope Update(FUpdateCount);
    FEdit.SetContent(TRichEditContent());
    FEdit.SetModified(false);
  }
  SetHasNode(false);
}

void TModelessEditor::SetReadOnly(bool Value) {
  // The editor form asks on every update pass.
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  UpdateEditReadOnly();
}

void TModelessEditor::SetHasNode(bool Value) {
  FHasNode = Value;
  UpdateEditReadOnly();
}

void TModelessEditor::UpdateEditReadOnly() {
  // Typing needs both a writable document and a topic, so each setter of either flag ends here.
  FEdit.SetReadOnly(FReadOnly || !FHasNode);
}

void TModelessEditor::EditChange() {
  // Only the document's flag is set; the note itself reaches the topic later, through CommitEdits.
  if (FUpdateCount == 0 && GetMap() && !FReadOnly) GetMap()->SetModified(true);
}

void SaveNoteViewOptions(const TNoteViewOptions& Options, TDictionary& Values) {
  Values.SetValue(NoteFontSizeValue, std::to_string(Options.FontSize));
  Values.SetValue(NoteWordWrapValue, Options.WordWrap ? "True" : "False");
  Values.SetValue(NoteAlignmentValue, std::to_string(Options.Alignment));
}

TNoteViewOptions LoadNoteViewOptions(const TDictionary& Values, const TNoteViewOptions& Current) {
  TNoteViewOptions O = Current;
  O.FontSize = Values.GetInteger(NoteFontSizeValue, 0);
  if (O.FontSize < 0) O.FontSize = 0;
  O.WordWrap = Values.GetBool(NoteWordWrapValue, Current.WordWrap);
  const int A = Values.GetInteger(NoteAlignmentValue, Current.Alignment);
  if (A >= 0 && A <= 2) O.Alignment = A;
  return O;
}

std::string OpenNoteLink(const std::string& Url) {
  std::string Link = Trim(Url);
  // Such a link names no scheme, so one is put in front before the launcher decides by the address
  // how to open it. Trimming first keeps a leading blank from hiding the prefix.
  if (StartsText("www.", Link)) Link = "http://" + Link;
  return OpenTopicUrl(Link);
}

}  // namespace iw
