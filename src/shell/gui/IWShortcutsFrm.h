// The Keyboard Shortcuts page: the editor's commands or the global ones in the
// key binding frame. It edits copies that the application object builds; OK
// stores and applies them when any shortcut changed.
#pragma once

#include <gtkmm/comboboxtext.h>

#include <memory>

#include "foundation/gui/OptionsFrm.h"
#include "shell/ShortcutPages.h"

namespace iw {

class THVKeyBindingsFrame;

class TIWShortcutsForm : public TOptionsForm {
 public:
  static constexpr const char* OptionsClassName = "TIWShortcutsForm";
  explicit TIWShortcutsForm(TComponent* AOwner = nullptr);
  ~TIWShortcutsForm() override;

  static std::string GetTitle();
  static std::string GetPageId() { return "Shortcuts"; }
  static int GetPageImageIndex() { return 4; }
  void LoadOptions() override;
  void ApplyOptions() override;

  TShortcutsPageCore& Core() noexcept { return FCore; }
  THVKeyBindingsFrame& Frame() const noexcept { return *FFrame; }
  // Shows list Index (0 the editor's commands, 1 the global ones).
  void SelectList(int Index);

  Gtk::ComboBoxText ActionsCombo;
  Gtk::Box FramePnl{Gtk::ORIENTATION_VERTICAL};

 private:
  TShortcutsPageCore FCore;
  THVKeyBindingsFrame* FFrame = nullptr;
  bool FSelecting = false;
};

}  // namespace iw
