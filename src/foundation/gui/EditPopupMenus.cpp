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

TShortCut Ctrl(char Key) {
  return ShortCut(static_cast<uint8_t>(Key), TShiftState{TShiftStateItem::ssCtrl});
}

void Apply(Gtk::MenuItem* Item, const TEditMenuItemState& S) {
  if (!Item) return;
  Item->set_visible(S.Visible);
  Item->set_sensitive(S.Enabled);
}

}  // namespace

TDefaultEditPopupMenu::TDefaultEditPopupMenu(TRichEditEx& Target) : FTarget(Target) {}

TDefaultEditPopupMenu::~TDefaultEditPopupMenu() {
  if (FTarget.EditPopupMenu() == this) FTarget.SetEditPopupMenu(nullptr);
}

Gtk::MenuItem* TDefaultEditPopupMenu::AddItem(Gtk::MenuShell& Shell, const std::string& Caption, TShortCut Key,
                                              std::function<void()> Run) {
  auto* Item = Gtk::manage(new Gtk::MenuItem(Caption));
  guint Keyval = 0;
  GdkModifierType Mods{};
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
  auto* S = Gtk::manage(new Gtk::SeparatorMenuItem());
  S->show();
  append(*S);
}

void TDefaultEditPopupMenu::BuildItems() {
  TRichEditEx& T = FTarget;
  UndoItem = AddItem(*this, Translate("editor_menu_undo", "Undo"), Ctrl('Z'), [&T] { T.Undo(); });
  AddSeparator();
  CutItem = AddItem(*this, Translate("topic_menu_cut", "Cut"), Ctrl('X'), [&T] { T.CutToClipboard(); });
  CopyItem = AddItem(*this, Translate("action_copy", "Copy"), Ctrl('C'), [&T] { T.CopyToClipboard(); });
  PasteItem = AddItem(*this, Translate("action_paste", "Paste"), Ctrl('V'), [&T] { T.PasteFromClipboard(); });
  AddSeparator();
  SelectAllItem = AddItem(*this, Translate("action_select_all", "Select All"), Ctrl('A'), [this] { SelectAll(); });
}

void TDefaultEditPopupMenu::SelectAll() {
  FTarget.SelectAll();
}

TEditPopupMenuState TDefaultEditPopupMenu::ReadState() const {
  TEditTargetState S;
  S.HasWindow = FTarget.get_realized();
  S.Enabled = FTarget.is_sensitive();
  S.ReadOnly = FTarget.ReadOnly();
  S.RichText = FTarget.RichText();
  S.CanUndo = FTarget.CanUndo();
  const auto [Start, End] = FTarget.Selection();
  S.HasSelection = Start != End;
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

bool TDefaultEditPopupMenu::Prepare() {
  const TEditPopupMenuState S = ReadState();
  if (!S.Open) return false;
  ApplyState(S);
  return true;
}

void TDefaultEditPopupMenu::Popup(const GdkEvent* Trigger) {
  if (!Prepare()) return;
  if (!get_attach_widget()) attach_to_widget(FTarget);
  if (Trigger)
    popup_at_pointer(Trigger);
  else
    popup_at_widget(&FTarget, Gdk::GRAVITY_CENTER, Gdk::GRAVITY_NORTH_WEST, nullptr);
}

bool TDefaultEditPopupMenu::RunShortCut(const GdkEventKey& Event) {
  const std::vector<TShortCut> Codes = ShortCutsOfKeyEvent(Event);
  for (const auto& [Key, Item] : FShortCuts)
    if (std::find(Codes.begin(), Codes.end(), Key) != Codes.end()) {
      if (!FTarget.get_realized()) return false;
      ApplyState(ReadState());
      if (Item->get_visible() && Item->is_sensitive()) Item->activate();
      return true;
    }
  return false;
}

void TDefaultRichEditExPopupMenu::BuildItems() {
  TDefaultEditPopupMenu::BuildItems();
  FStyleSeparator = Gtk::manage(new Gtk::SeparatorMenuItem());
  append(*FStyleSeparator);
  TRichEditEx& T = Target();
  const std::pair<std::string, char> Styles[] = {
      {Translate("node_style_dialog_bold", "Bold"), 'B'},
      {Translate("node_style_dialog_italic", "Italic"), 'I'},
      {Translate("node_style_dialog_underline", "Underline"), 'U'},
      {Translate("node_style_dialog_strike_through", "Strike Through"), 'T'},
  };
  for (int I = 0; I < 4; ++I)
    StyleItems[static_cast<size_t>(I)] = AddItem(*this, Styles[I].first, Ctrl(Styles[I].second),
                                                 [&T, I] { T.ToggleSelectionStyle(static_cast<TRichEditStyle>(I)); });
  ScriptItem = Gtk::manage(new Gtk::MenuItem(Translate("script_style_title", "Script style")));
  auto* Sub = Gtk::manage(new Gtk::Menu());
  const std::pair<std::string, uint8_t> Scripts[] = {
      {Translate("node_style_dialog_normal_script", "Normal"), okNormal},
      {Translate("node_style_dialog_superscript", "Superscript"), okRaised},
      {Translate("node_style_dialog_subscript", "Subscript"), okLowered},
  };
  for (const auto& [Caption, Kind] : Scripts)
    AddItem(*Sub, Caption, scNone, [&T, Kind = Kind] { T.SetSelectionScript(Kind); });
  ScriptItem->set_submenu(*Sub);
  ScriptItem->show();
  append(*ScriptItem);
}

void TDefaultRichEditExPopupMenu::ApplyState(const TEditPopupMenuState& S) {
  TDefaultEditPopupMenu::ApplyState(S);
  FStyleSeparator->set_visible(S.Styles.Visible || S.Script.Visible);
  for (Gtk::MenuItem* Item : StyleItems) Apply(Item, S.Styles);
  Apply(ScriptItem, S.Script);
}

}  // namespace iw
