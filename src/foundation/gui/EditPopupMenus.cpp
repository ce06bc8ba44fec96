// The standard edit popup menus.
#include "foundation/gui/EditPopupMenus.h"

#include <gtkmm/accellabel.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/separatormenuitem.h>

#include "foundation/Localization.h"
#include "foundation/gui/RichEditEx.h"
#include "platform/gui/ShortCutKeys.h"

namespace iw {

namespace {

// Builds the edit popup menus for entries and rich edits, runs their commands and shortcuts, and
// gives entries a menu when they are realized. A TEditMenuTarget adapter reports the state of the
// control and carries out the commands, so the menu code need not know which kind it serves.
// Before the menu opens or a shortcut runs, ReadState asks the target and the clipboard,
// EditPopupMenuState decides, and ApplyState shows and enables the items. BuildItems fills the
// item pointers and the shortcut list that these steps rely on.
TShortCut Ctrl(char Key) {
  return ShortCut(static_cast<uint8_t>(Key), TShiftState{TShiftStateItem::ssCtrl});
}

// A null item is skipped, so a caller need not check whether it was built.
void Apply(Gtk::MenuItem* Item, const TEditMenuItemState& S) {
  if (!Item) return;
  Item->set_visible(S.Visible);
  Item->set_sensitive(S.Enabled);
}

// Adapts a rich edit to the menu. The reference is not owned, so the edit must outlive the menu
// that holds this target.
class TRichEditTarget : public TEditMenuTarget {
 public:
  explicit TRichEditTarget(TRichEditEx& Edit) : FEdit(Edit) {}
  Gtk::Widget& Widget() const override { return FEdit; }
  TEditTargetState State() const override {
    TEditTargetState S;
    S.HasWindow = FEdit.get_realized();
    S.Enabled = FEdit.is_sensitive();
    S.ReadOnly = FEdit.ReadOnly();
    S.RichText = FEdit.RichText();
    S.CanUndo = FEdit.CanUndo();
    const auto [Start, End] = FEdit.Selection();
    S.HasSelection = Start != End;
    return S;
  }
  void Undo() override { FEdit.Undo(); }
  void Cut() override { FEdit.CutToClipboard(); }
  void Copy() override { FEdit.CopyToClipboard(); }
  void Paste() override { FEdit.PasteFromClipboard(); }
  void SelectAll() override { FEdit.SelectAll(); }

 private:
  TRichEditEx& FEdit;
};

// The toolkit's entries keep no undo buffer: Undo stays disabled.
class TEntryTarget : public TEditMenuTarget {
 public:
  explicit TEntryTarget(Gtk::Entry& Entry) : FEntry(Entry) {}
  Gtk::Widget& Widget() const override { return FEntry; }
  TEditTargetState State() const override {
    TEditTargetState S;
    S.HasWindow = FEntry.get_realized();
    S.Enabled = FEntry.is_sensitive();
    S.ReadOnly = !FEntry.get_editable();
    int Start = 0, End = 0;
    S.HasSelection = FEntry.get_selection_bounds(Start, End) && Start != End;
    return S;
  }
  void Undo() override {}
  void Cut() override { FEntry.cut_clipboard(); }
  void Copy() override { FEntry.copy_clipboard(); }
  void Paste() override { FEntry.paste_clipboard(); }
  void SelectAll() override {
    // Focus is taken without touching the selection, which the next line then sets; an end of -1
    // means the end of the text.
    FEntry.grab_focus_without_selecting();
    FEntry.select_region(0, -1);
  }

 private:
  Gtk::Entry& FEntry;
};

}  // namespace

TDefaultEditPopupMenu::TDefaultEditPopupMenu(TRichEditEx& Target)
    : FTarget(std::make_unique<TRichEditTarget>(Target)), FRichEdit(&Target) {}

TDefaultEditPopupMenu::TDefaultEditPopupMenu(Gtk::Entry& Target) : FTarget(std::make_unique<TEntryTarget>(Target)) {}

// The edit is detached only while it still points to this menu, so a menu that has since replaced
// it stays in place.
TDefaultEditPopupMenu::~TDefaultEditPopupMenu() {
  if (FRichEdit && FRichEdit->EditPopupMenu() == this) FRichEdit->SetEditPopupMenu(nullptr);
}

// Appends a new item to Shell, which may be this menu or a submenu, and records its shortcut for
// RunShortCut. Run is kept by the item, so what it captures must live as long as the item does.
Gtk::MenuItem* TDefaultEditPopupMenu::AddItem(Gtk::MenuShell& Shell, const std::string& Caption, TShortCut Key,
                                              std::function<void()> Run) {
  auto* Item = Gtk::make_managed<Gtk::MenuItem>(Caption);
  guint Keyval = 0;
  GdkModifierType Mods{};
  // This only draws the key beside the caption; the key press itself is matched in RunShortCut.
  if (Key != scNone && ShortCutToAccelerator(Key, Keyval, Mods))
    if (auto* Label = dynamic_cast<Gtk::AccelLabel*>(Item->get_child()))
      Label->set_accel(Keyval, static_cast<Gdk::ModifierType>(Mods));
  Item->signal_activate().connect(std::move(Run));
  Item->show();
  Shell.append(*Item);
  if (Key != scNone) FShortCuts.emplace_back(Key, Item);
  return Item;
}

void TDefaultEditPopupMenu::AddSeparator() {
  auto* S = Gtk::make_managed<Gtk::SeparatorMenuItem>();
  S->show();
  append(*S);
}

void TDefaultEditPopupMenu::BuildItems() {
  // The lambdas refer to the target object itself, so FTarget must keep the same object for as
  // long as the items exist.
  TEditMenuTarget& T = *FTarget;
  UndoItem = AddItem(*this, Translate("editor_menu_undo", "Undo"), Ctrl('Z'), [&T] { T.Undo(); });
  AddSeparator();
  CutItem = AddItem(*this, Translate("topic_menu_cut", "Cut"), Ctrl('X'), [&T] { T.Cut(); });
  CopyItem = AddItem(*this, Translate("action_copy", "Copy"), Ctrl('C'), [&T] { T.Copy(); });
  PasteItem = AddItem(*this, Translate("action_paste", "Paste"), Ctrl('V'), [&T] { T.Paste(); });
  AddSeparator();
  SelectAllItem = AddItem(*this, Translate("action_select_all", "Select All"), Ctrl('A'), [this] { SelectAll(); });
}

void TDefaultEditPopupMenu::SelectAll() {
  FTarget->SelectAll();
}

TEditPopupMenuState TDefaultEditPopupMenu::ReadState() const {
  TEditTargetState S = FTarget->State();
  // The wait may run the main loop until the clipboard's owner answers, so other events can be
  // handled meanwhile. The test on the left skips it for a control that is not realized.
  S.ClipboardHasText = S.HasWindow && Gtk::Clipboard::get()->wait_is_text_available();
  return EditPopupMenuState(Kind(), S);
}

void TDefaultEditPopupMenu::ApplyState(const TEditPopupMenuState& S) {
  Apply(UndoItem, S.Undo);
  Apply(CutItem, S.Cut);
  Apply(CopyItem, S.Copy);
  Apply(PasteItem, S.Paste);
  Apply(SelectAllItem, S.SelectAll);
}

// False means the menu must not open; the items then keep the state they had.
bool TDefaultEditPopupMenu::Prepare() {
  const TEditPopupMenuState S = ReadState();
  if (!S.Open) return false;
  ApplyState(S);
  return true;
}

void TDefaultEditPopupMenu::Popup(const GdkEvent* Trigger) {
  if (!Prepare()) return;
  Gtk::Widget& Target = FTarget->Widget();
  // A menu can be attached to one widget at a time, so this happens only while it has none.
  if (!get_attach_widget()) attach_to_widget(Target);
  // Without an event, as from the keyboard, the menu's top left corner goes to the centre of the
  // control.
  if (Trigger)
    popup_at_pointer(Trigger);
  else
    popup_at_widget(&Target, Gdk::GRAVITY_CENTER, Gdk::GRAVITY_NORTH_WEST, nullptr);
}

// Tells whether the key was taken. One key event can yield several codes, and the first entry of
// FShortCuts that matches any of them decides. A match counts as taken even when its item is
// hidden or disabled and nothing runs.
bool TDefaultEditPopupMenu::RunShortCut(const GdkEventKey& Event) {
  const std::vector<TShortCut> Codes = ShortCutsOfKeyEvent(Event);
  for (const auto& [Key, Item] : FShortCuts)
    if (std::find(Codes.begin(), Codes.end(), Key) != Codes.end()) {
      if (!FTarget->Widget().get_realized()) return false;
      // The menu may not have been opened since the selection or clipboard changed, so the item
      // states are refreshed before they are tested.
      ApplyState(ReadState());
      // get_visible reads the item's own flag. is_visible would also ask the closed menu around it
      // and so refuse the shortcut.
      if (Item->get_visible() && Item->is_sensitive()) Item->activate();
      return true;
    }
  return false;
}

void TDefaultRichEditExPopupMenu::BuildItems() {
  TDefaultEditPopupMenu::BuildItems();
  // Not shown here, unlike the separators of AddSeparator: ApplyState decides whether it is
  // visible.
  FStyleSeparator = Gtk::make_managed<Gtk::SeparatorMenuItem>();
  append(*FStyleSeparator);
  const std::pair<std::string, char> Styles[] = {
      {Translate("node_style_dialog_bold", "Bold"), 'B'},
      {Translate("node_style_dialog_italic", "Italic"), 'I'},
      {Translate("node_style_dialog_underline", "Underline"), 'U'},
      {Translate("node_style_dialog_strike_through", "Strike Through"), 'T'},
  };
  // The index is cast to TRichEditStyle, so the rows of Styles must follow the order of its values
  // from 0: I = 1 is the Italic row and toggles the style with value 1.
  for (int I = 0; I < 4; ++I)
    StyleItems[static_cast<size_t>(I)] = AddItem(*this, Styles[I].first, Ctrl(Styles[I].second),
                                                 [this, I] { ToggleStyle(static_cast<TRichEditStyle>(I)); });
  ScriptItem = Gtk::make_managed<Gtk::MenuItem>(Translate("script_style_title", "Script style"));
  auto* Sub = Gtk::make_managed<Gtk::Menu>();
  const std::pair<std::string, uint8_t> Scripts[] = {
      {Translate("node_style_dialog_normal_script", "Normal"), okNormal},
      {Translate("node_style_dialog_superscript", "Superscript"), okRaised},
      {Translate("node_style_dialog_subscript", "Subscript"), okLowered},
  };
  // Kind is copied into each lambda because Scripts is gone by the time an item is activated. With
  // scNone these items show no key and stay out of FShortCuts.
  for (const auto& [Caption, Kind] : Scripts) AddItem(*Sub, Caption, scNone, [this, Kind = Kind] { SetScript(Kind); });
  ScriptItem->set_submenu(*Sub);
  ScriptItem->show();
  append(*ScriptItem);
}

void TDefaultRichEditExPopupMenu::ToggleStyle(TRichEditStyle Style) {
  RichEdit()->ToggleSelectionStyle(Style);
}

void TDefaultRichEditExPopupMenu::SetScript(uint8_t OffsetKind) {
  RichEdit()->SetSelectionScript(OffsetKind);
}

// The four style items share one state and the script submenu has its own; the separator shows
// when either group does.
void TDefaultRichEditExPopupMenu::ApplyState(const TEditPopupMenuState& S) {
  TDefaultEditPopupMenu::ApplyState(S);
  FStyleSeparator->set_visible(S.Styles.Visible || S.Script.Visible);
  for (Gtk::MenuItem* Item : StyleItems) Apply(Item, S.Styles);
  Apply(ScriptItem, S.Script);
}

namespace {

// Names the slot in the entry's object data that holds its menu. A filled slot marks an entry that
// already has one.
const char* const EntryMenuKey = "iw-edit-popup-menu";
// The id of the installed emission hook, 0 while there is none.
gulong EntryMenuHook = 0;

// The hook sees the realize signal of every widget, so it filters for entries; Params[0] is the
// widget that emits. An entry realized again, or given a menu earlier, keeps the one it has.
// Returning TRUE keeps the hook installed, while FALSE would remove it after the first widget.
gboolean EntryRealized(GSignalInvocationHint*, guint, const GValue* Params, gpointer) {
  GObject* Object = static_cast<GObject*>(g_value_get_object(&Params[0]));
  if (!GTK_IS_ENTRY(Object) || g_object_get_data(Object, EntryMenuKey)) return TRUE;
  Gtk::Entry& Entry = *Glib::wrap(GTK_ENTRY(Object));
  AttachEditPopupMenu(Entry, TDefaultEditPopupMenu::CreateForEntry<TDefaultEditPopupMenu>(Entry));
  return TRUE;
}

}  // namespace

// Takes ownership of Menu. If the entry already has a menu, the new one is deleted on return and
// the old one stays; otherwise the entry's destroy handler becomes responsible for deleting it.
void AttachEditPopupMenu(Gtk::Entry& Entry, std::unique_ptr<TDefaultEditPopupMenu> Menu) {
  GObject* Object = G_OBJECT(Entry.gobj());
  if (!Menu || g_object_get_data(Object, EntryMenuKey)) return;
  TDefaultEditPopupMenu* M = Menu.release();
  g_object_set_data(Object, EntryMenuKey, M);
  // The menu goes while the entry is still whole.
  g_signal_connect(Object, "destroy", G_CALLBACK(+[](GtkWidget* W, gpointer) {
                     delete static_cast<TDefaultEditPopupMenu*>(g_object_get_data(G_OBJECT(W), EntryMenuKey));
                     // With the slot cleared, a further destroy signal would delete a null
                     // pointer, which does nothing.
                     g_object_set_data(G_OBJECT(W), EntryMenuKey, nullptr);
                   }),
                   nullptr);
  // A right click is taken before the entry's own gesture, which would open the toolkit's menu.
  GtkGesture* Click = gtk_gesture_multi_press_new(GTK_WIDGET(Entry.gobj()));
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(Click), GDK_BUTTON_SECONDARY);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(Click), GTK_PHASE_CAPTURE);
  g_signal_connect(Click, "pressed",
                   G_CALLBACK(+[](GtkGestureMultiPress* Gesture, gint, gdouble, gdouble, gpointer Data) {
                     gtk_gesture_set_state(GTK_GESTURE(Gesture), GTK_EVENT_SEQUENCE_CLAIMED);
                     auto* Menu = static_cast<TDefaultEditPopupMenu*>(Data);
                     // This is a copy that has to be freed after use, or null when no event is
                     // being handled; Popup then places the menu by the control instead.
                     GdkEvent* Trigger = gtk_get_current_event();
                     // Focused as a click would, keeping the selection the menu acts on.
                     gtk_entry_grab_focus_without_selecting(GTK_ENTRY(Menu->TargetWidget().gobj()));
                     Menu->Popup(Trigger);
                     if (Trigger) gdk_event_free(Trigger);
                   }),
                   M);
  // The gesture lives as long as the entry.
  g_object_set_data_full(Object, "iw-edit-popup-menu-click", Click, g_object_unref);
  // Handles the keyboard's request for a menu. The final false runs this handler before the
  // default one, and returning true ends the signal there, so the toolkit's menu does not open as
  // well.
  Entry.signal_popup_menu().connect(
      [M] {
        M->Popup(nullptr);
        return true;
      },
      false);
}

// Null when the entry has no menu or its menu has already gone with the destroy signal.
TDefaultEditPopupMenu* EntryEditPopupMenu(Gtk::Entry& Entry) {
  return static_cast<TDefaultEditPopupMenu*>(g_object_get_data(G_OBJECT(Entry.gobj()), EntryMenuKey));
}

// A second call does nothing while the hook is in place. Entries realized before the call get no
// menu until they are realized again.
void InstallEntryEditMenus() {
  if (EntryMenuHook) return;
  // The class must exist before its signal can be looked up.
  g_type_class_unref(g_type_class_ref(GTK_TYPE_ENTRY));
  EntryMenuHook =
      g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, EntryRealized, nullptr, nullptr);
}

// Menus already attached stay with their entries; only entries realized later go without.
// Resetting the id allows a later install.
void UninstallEntryEditMenus() {
  if (!EntryMenuHook) return;
  g_signal_remove_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), EntryMenuHook);
  EntryMenuHook = 0;
}

}  // namespace iw
