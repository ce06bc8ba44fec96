// The editor window.
#include "shell/gui/IW2EditorWnds.h"

#include <gtkmm/menuitem.h>

#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/Dictionaries.h"
#include "foundation/FileUtil.h"
#include "foundation/FormStates.h"
#include "foundation/Localization.h"
#include "foundation/VersRes.h"
#include "platform/Actions.h"
#include "platform/Forms.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "platform/gui/GtkForms.h"
#include "platform/gui/ShortCutKeys.h"
#include "shell/IWApps.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/Providers.h"

namespace iw {

std::string EditorWindowCaption(const TMindMapStorage* Storage) {
  if (!Storage) return Translate("editor_no_mindmap_selected", "No Mind Map selected");
  return Format("%s - %s", ExtractFileName(Storage->GetDisplayPath()), VersionRes().GetFileDescription());
}

TIW2EditorWindow::TIW2EditorWindow() {
  set_default_size(901, 549);
  FStoredState = std::make_unique<TWindowFormState>(EditorWindowStateName, *this, FModes);
  FormStateStore().RestoreFormBounds(*FStoredState);
  FormStateStore().RestoreCustomState(*FStoredState);
  FEditorForm = std::make_unique<TMindMapEditorForm>();
  auto AddMenu = [this](const std::string& Caption, Gtk::Menu& Menu) {
    auto* Item = Gtk::make_managed<Gtk::MenuItem>(Caption, true);
    Item->set_submenu(Menu);
    FMenuBar.append(*Item);
  };
  for (const TEditorMenus::TMainMenu& M : FEditorForm->Menus().MainMenus()) AddMenu(M.Caption, *M.Menu);
  // A click that opens a main menu before the form has filled its menus fills them first.
  FMenuBar.signal_button_press_event().connect(
      [this](GdkEventButton*) {
        FEditorForm->Menus().CompleteMenus();
        return false;
      },
      false);
  ApplyShortcuts();
  FLayout.pack_start(FMenuBar, Gtk::PACK_SHRINK);
  FEditorForm->SetParentContainer(&FLayout);
  add(FLayout);
  FEditorForm->OnDocumentChanged = [this](TMindMapEditorForm&) { UpdateCaption(); };
  FEditorForm->OnUIModeChanged = [this](TMindMapEditorForm&) { UIModeChanged(); };
  UpdateCaption();
  show_all();
  // The keys the user types go to the map from the start.
  FEditorForm->EditorControl().Canvas().grab_focus();
}

TIW2EditorWindow::~TIW2EditorWindow() {
  FEditorForm->OnDocumentChanged = nullptr;
  FEditorForm->OnUIModeChanged = nullptr;
  FEditorForm->SetParentContainer(nullptr);
}

std::string TIW2EditorWindow::DocumentPath() const {
  return FEditorForm->GetDocumentPath();
}

void TIW2EditorWindow::UpdateCaption() {
  set_title(EditorWindowCaption(FEditorForm->GetStorage()));
}

void TIW2EditorWindow::Raise() {
  deiconify();
  present();
}

void TIW2EditorWindow::ApplyShortcuts() {
  if (TIdeaweaveApp* App = IdeaweaveApp()) {
    App->LoadGlobalShortcuts(FEditorForm->WindowActions());
    App->LoadEditorShortcuts(FEditorForm->ActionList());
  }
}

void TIW2EditorWindow::CommitDocument() {
  FEditorForm->CommitChanges();
}

void TIW2EditorWindow::AutoSave() {
  FEditorForm->AutoSave();
}

void TIW2EditorWindow::StoreWindowState() {
  FormStateStore().SaveFormBounds(*FStoredState);
  FormStateStore().SaveCustomState(*FStoredState);
}

void TIW2EditorWindow::StoreState() {
  StoreWindowState();
  FEditorForm->SaveState();
}

bool TIW2EditorWindow::CloseQuery() {
  // The form's close query keeps the form's state itself.
  if (!FEditorForm->FormCloseQuery()) return false;
  StoreWindowState();
  return true;
}

bool TIW2EditorWindow::IsActiveWindow() const {
  return ActiveWindow() == this;
}

void TIW2EditorWindow::ShowFeedback(const TFeedbackItem& Item) {
  FEditorForm->ShowFeedback(Item);
}

void TIW2EditorWindow::HideFeedback() {
  FEditorForm->HideFeedback();
}

bool TIW2EditorWindow::on_delete_event(GdkEventAny*) {
  if (!CloseQuery()) return true;
  hide();
  if (OnClosed) OnClosed(*this);
  return true;
}

bool TIW2EditorWindow::on_key_press_event(GdkEventKey* Event) {
  // Keys open the main menus too (access keys, F10).
  FEditorForm->Menus().CompleteMenus();
  // The window-level actions answer wherever the focus is, also while a text is edited in place.
  for (TShortCut Code : ShortCutsOfKeyEvent(*Event))
    if (FEditorForm->WindowActions().IsShortCut(Code)) return true;
  if (DispatchShortCut(*this, *Event)) return true;
  return Gtk::Window::on_key_press_event(Event);
}

bool TIW2EditorWindow::on_window_state_event(GdkEventWindowState* Event) {
  FModes.Update(*Event);
  return Gtk::Window::on_window_state_event(Event);
}

bool TIW2EditorWindow::on_configure_event(GdkEventConfigure* Event) {
  const bool Handled = Gtk::Window::on_configure_event(Event);
  FStoredState->Configured();
  return Handled;
}

void TIW2EditorWindow::UIModeChanged() {
  if (FEditorForm->UIMode() == TEditorUIMode::umNormal) {
    unfullscreen();
    if (FModes.WasMaximized) maximize();
    FMenuBar.show();
  } else {
    // From one full-screen mode to another the window stays as it is: the state to restore is
    // the one it had before the first.
    if (!FFullScreenMode) FModes.WasMaximized = FModes.Maximized;
    fullscreen();
    FMenuBar.hide();
  }
  FFullScreenMode = FEditorForm->UIMode() != TEditorUIMode::umNormal;
}

}  // namespace iw
