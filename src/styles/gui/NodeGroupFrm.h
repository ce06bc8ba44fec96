// The group border dialogs: "Edit Group Border" (the style panel and a list of group presets to
// start from), which the editor factory opens for a group border style, and the group preset
// dialog that edits one preset's title and style.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <vector>

#include "foundation/Editable.h"
#include "foundation/gui/FormEx.h"
#include "foundation/gui/ListViewsEx.h"
#include "styles/StylePresets.h"
#include "styles/gui/NodeGroupFrames.h"
#include "styles/gui/PresetForms.h"

namespace iw {

class TNodeGroupStyleEditable;

class TNodeGroupForm : public TFormEx {
 public:
  TNodeGroupForm();
  ~TNodeGroupForm() override;

  // Shows the dialog for Editable's style; on OK the style takes the dialog's values. True on OK.
  static bool Execute(TNodeGroupStyleEditable& Editable);

  // Preset I of the program's group presets; its style goes into the panel (the preset itself
  // stays as it is), and the list's selection is cleared so that it can be chosen again.
  void ChoosePreset(int Index);

  TNodeGroupStyleFrame GroupStyleFrame;
  Gtk::Label PresetsLbl;
  TListViewEx PresetsList;
  Gtk::Button OKBtn, CancelBtn;
  // The preset pictures, one per item of the list (empty where a preset has no picture).
  const std::vector<Glib::RefPtr<Gdk::Pixbuf>>& PresetImages() const noexcept { return FPresetImages; }

 private:
  void BuildPresetList();
  void PresetSelectionChanged();
  bool CloseQuery();

  Gtk::ScrolledWindow FScroller;
  Gtk::ButtonBox FButtons;
  Gtk::CellRendererPixbuf FPictureRenderer;
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> FPresetImages;
  // Above 0 while the dialog is made: a selection then chooses nothing.
  int FCreating = 0;
  sigc::connection FSelectionChanged;
};

// "Group Border Style Preset": the title and the style of one group preset.
class TNodeGroupPresetForm : public TStylePresetForm {
 public:
  explicit TNodeGroupPresetForm(Gtk::Window* Owner = nullptr);
  // True when the user pressed OK; the preset then holds the new title (the empty one included)
  // and style. On Cancel the preset stays as it was.
  static bool Execute(TNodeGroupStylePreset& Preset, Gtk::Window* Owner = nullptr);
  TNodeGroupStyleFrame Frame;
};

// The editor the editor factory makes for a group border style (kind 9).
class TNodeGroupStyleEditableEditor : public THVEditor {
 public:
  // Element must be a TNodeGroupStyleEditable (EInvalidOperation otherwise).
  explicit TNodeGroupStyleEditableEditor(TEditable& Element);
  static constexpr uint16_t EditorKind = 9;
  bool Execute() override;

 private:
  TNodeGroupStyleEditable& FElement;
};

// Registers TNodeGroupStyleEditableEditor with the program's editor factory (the start-up calls
// this), so that editing a group border style opens "Edit Group Border"; Uninstall takes it out.
void InstallNodeGroupEditor();
void UninstallNodeGroupEditor();

}  // namespace iw
