/*
 * Lets the user pick one of two command lists in a combo box and shows it in an embedded key
 * binding frame. The lists, the active index and the stored state live in FCore; the form passes
 * calls on to it, then brings the frame and the combo box into line.
 */
#include "shell/gui/IWShortcutsFrm.h"

#include "foundation/Localization.h"
#include "platform/Screen.h"
#include "shell/IWApps.h"
#include "shell/gui/HVKeyBindingsFrm.h"

namespace iw {

TIWShortcutsForm::TIWShortcutsForm(TComponent* AOwner) : TOptionsForm(OptionsClassName, AOwner), FCore(IdeaweaveApp()) {
  set_spacing(ScaleToScreen(4));
  set_border_width(static_cast<guint>(ScaleToScreen(8)));
  ActionsCombo.append(Translate("keybindings_mindmap_editor_commands", "Mind Map Editor commands"));
  ActionsCombo.append(Translate("keybindings_global_commands", "Global commands"));
  ActionsCombo.signal_changed().connect([this] {
    // The row number serves as the list index, so the order of the two append calls matters.
    if (!FSelecting) SelectList(ActionsCombo.get_active_row_number());
  });
  pack_start(ActionsCombo, Gtk::PACK_SHRINK);
  pack_start(FramePnl, Gtk::PACK_EXPAND_WIDGET);
  FFrame = TFormEx::CreateEmbedded<THVKeyBindingsFrame>(FramePnl, FCore.Frame(), this);
  FCore.RestoreState();
  FFrame->SetSorted(FCore.Frame().Sorted());
  OnCloseQuery = [this] {
    FCore.SaveState();
    return true;
  };
  show_all_children();
}

TIWShortcutsForm::~TIWShortcutsForm() = default;

std::string TIWShortcutsForm::GetTitle() {
  return Translate("keybindings_options_tab_title", "Keyboard Shortcuts");
}

void TIWShortcutsForm::LoadOptions() {
  FCore.LoadOptions();
  FFrame->Rebuild();
  // set_active emits the changed signal; the flag keeps that from calling SelectList again.
  FSelecting = true;
  ActionsCombo.set_active(FCore.ActiveIndex());
  FSelecting = false;
}

void TIWShortcutsForm::SelectList(int Index) {
  const int Before = FCore.ActiveIndex();
  FCore.SelectList(Index);
  // The frame is rebuilt only when the core really switched lists.
  if (FCore.ActiveIndex() != Before) FFrame->Rebuild();
  FSelecting = true;
  ActionsCombo.set_active(FCore.ActiveIndex());
  FSelecting = false;
}

void TIWShortcutsForm::ApplyOptions() {
  FCore.ApplyOptions();
}

}  // namespace iw
