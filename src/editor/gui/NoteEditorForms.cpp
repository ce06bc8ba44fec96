// The note editor dialog.
#include "editor/gui/NoteEditorForms.h"

#include <cmath>

#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/Localization.h"
#include "foundation/gui/SmallControlWidgets.h"
#include "model/document/IWMindMapsNodes.h"
#include "platform/Forms.h"
#include "platform/Screen.h"
#include "platform/gui/GtkForms.h"

namespace iw {

namespace {

constexpr std::string_view DialogStateName = "TNoteEditorForm";
constexpr int DesignedWidth = 505, DesignedHeight = 313;

// The dialog's size as the form-state store keeps it; the dialog always opens centred on its
// owner, so only the size comes back.
class TDialogBounds : public TCustomForm {
 public:
  explicit TDialogBounds(Gtk::Window& Window) : TCustomForm(DialogStateName, nullptr), FWindow(Window) {}
  TRect BoundsRect() const override {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    FWindow.get_position(Left, Top);
    FWindow.get_size(Width, Height);
    return TRect::FromBounds(Left, Top, Width, Height);
  }
  void SetBounds(int, int, int Width, int Height) override { FWindow.resize(Width, Height); }
  TFormBorderStyle BorderStyle() const override { return TFormBorderStyle::bsSizeable; }
  TPosition Position() const override { return TPosition::poDesigned; }
  TWindowState WindowState() const override {
    return FWindow.is_maximized() ? TWindowState::wsMaximized : TWindowState::wsNormal;
  }
  void MakeFullyVisible() override {}

 private:
  Gtk::Window& FWindow;
};

}  // namespace

TNoteEditorForm::TNoteEditorForm(Gtk::Window* Parent)
    : Gtk::Dialog(Translate("action_edit_note", "Edit Note"), true),
      FView(TNoteToolbarKind::ntDialog, Translate("default_button_title", "Default")) {
  if (Parent) set_transient_for(*Parent);
  set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  set_border_width(8);
  set_resizable(true);
  get_content_area()->pack_start(FView, Gtk::PACK_EXPAND_WIDGET);
  // Stock-kind buttons: OK is the default, Cancel the cancel button.
  auto AddKindButton = [this](TBitBtnKind Kind, const std::string& Caption, int Response) {
    auto* B = Gtk::make_managed<TKindButton>();
    B->SetKind(Kind);
    B->set_label(Caption);
    add_action_widget(*B, Response);
    B->show();
    return B;
  };
  FCancelBtn = AddKindButton(TBitBtnKind::bkCancel, Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  FOKBtn = AddKindButton(TBitBtnKind::bkOK, Translate("ok_button_title", "OK"), Gtk::RESPONSE_OK);
  set_default_response(Gtk::RESPONSE_OK);
  // Never narrower than the two buttons with their margins, nor lower than designed.
  const double Ppi = ScreenPixelsPerInch();
  int CancelW = 0, OkW = 0, Dummy = 0;
  FCancelBtn->get_preferred_width(CancelW, Dummy);
  FOKBtn->get_preferred_width(OkW, Dummy);
  const int MinWidth =
      static_cast<int>(std::lround(8 * Ppi / 96)) + CancelW + OkW + static_cast<int>(std::lround(44 * Ppi / 96));
  Gdk::Geometry G{};
  G.min_width = MinWidth;
  G.min_height = DesignedHeight;
  set_geometry_hints(*this, G, Gdk::HINT_MIN_SIZE);
  set_default_size(std::max(DesignedWidth, MinWidth), DesignedHeight);
  TDialogBounds Bounds(*this);
  FormStateStore().RestoreFormBounds(Bounds);
  TDictionary Values;
  if (FormStateStore().GetStateDictionary(DialogStateName, Values))
    FView.SetOptions(LoadNoteViewOptions(Values, FView.Options()));
  show_all_children();
  FView.Memo().grab_focus();
}

TNoteEditorForm::~TNoteEditorForm() = default;

void TNoteEditorForm::SetNode(TMindMapNode* Node) {
  FNode = Node;
  if (!Node) return;
  LoadNote(*Node, FView.Edit());
  FView.Memo().SetModified(false);
  set_title(NoteEditorCaption(*Node));
}

void TNoteEditorForm::SetReadOnly(bool Value) {
  FReadOnly = Value;
  FView.Memo().SetReadOnly(Value);
  FOKBtn->set_sensitive(!Value);
  FView.UpdateSpellingButton(!Value);
  FView.UpdateStyleButtons(!Value);
}

bool TNoteEditorForm::TUnstoredNote::HoldsUnstoredEdits() const {
  // Hidden, the dialog has ended: as Cancel when its document changed.
  return FForm.FNode && !FForm.FReadOnly && FForm.get_visible() && FForm.FView.Memo().Modified();
}

void TNoteEditorForm::TUnstoredNote::StoreUnstoredEdits() {
  // The dialog ends as Cancel right after; what it stored here stays, one undo step as OK's.
  if (HoldsUnstoredEdits()) FForm.StoreNote();
}

void TNoteEditorForm::StoreNote() {
  StoreDialogNote(FNode, FView.Edit(), FReadOnly);
}

bool TNoteEditorForm::on_key_press_event(GdkEventKey* Event) {
  if (Event->keyval == GDK_KEY_Escape &&
      (Event->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) == 0) {
    response(Gtk::RESPONSE_CANCEL);
    return true;
  }
  return Gtk::Dialog::on_key_press_event(Event);
}

void TNoteEditorForm::SaveState() {
  TDialogBounds Bounds(*this);
  FormStateStore().SaveFormBounds(Bounds);
  TDictionary Values;
  FormStateStore().GetStateDictionary(DialogStateName, Values);
  SaveNoteViewOptions(FView.Options(), Values);
  FormStateStore().SetStateDictionary(DialogStateName, Values);
}

bool TNoteEditorForm::EditNote(TMindMapNode* Node, bool ReadOnly, Gtk::Window* Parent) {
  if (!Node) return false;
  // The dialog starts from what the user sees: a note typed into the panel goes in first.
  if (TMindMap* Map = Node->GetMap()) {
    Map->CommitPendingEdits();
    if (!Map->HoldsNode(Node)) return false;
  }
  TNoteEditorForm Form(Parent);
  Form.SetNode(Node);
  Form.SetReadOnly(ReadOnly);
  THierarchySubscription Unstored;
  if (TMindMap* Map = Node->GetMap()) Unstored = THierarchySubscription(*Map, Form.FUnstored);
  // A reload or another document ends the dialog as Cancel: the topic is gone then. When the
  // program left the document or quits, the typed text was stored before (StoreUnstoredEdits).
  const int R = RunModalDialog(Form);
  Unstored.Reset();
  Form.SaveState();
  Form.hide();
  if (R != Gtk::RESPONSE_OK) return false;
  Form.StoreNote();
  return true;
}

}  // namespace iw
