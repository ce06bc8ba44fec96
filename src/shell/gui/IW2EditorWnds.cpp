// The editor window.
#include "shell/gui/IW2EditorWnds.h"

#include <gtkmm/menuitem.h>

#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/VersRes.h"
#include "platform/Actions.h"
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
  FEditorForm = std::make_unique<TMindMapEditorForm>();
  auto AddMenu = [this](const std::string& Caption, Gtk::Menu& Menu) {
    auto* Item = Gtk::manage(new Gtk::MenuItem(Caption, true));
    Item->set_submenu(Menu);
    FMenuBar.append(*Item);
  };
  for (const TMindMapEditorForm::TMainMenu& M : FEditorForm->MainMenus()) AddMenu(M.Caption, *M.Menu);
  // The user's own keys, where the keyboard shortcuts page stored any.
  if (TIdeaweaveApp* App = IdeaweaveApp()) {
    App->LoadGlobalShortcuts(FEditorForm->WindowActions());
    App->LoadEditorShortcuts(FEditorForm->ActionList());
  }
  FLayout.pack_start(FMenuBar, Gtk::PACK_SHRINK);
  FEditorForm->SetParentContainer(&FLayout);
  add(FLayout);
  FEditorForm->OnDocumentChanged = [this](TMindMapEditorForm&) { UpdateCaption(); };
  FEditorForm->OnUIModeChanged = [this](TMindMapEditorForm&) { UIModeChanged(); };
  UpdateCaption();
  show_all();
}

TIW2EditorWindow::~TIW2EditorWindow() {
  FEditorForm->OnDocumentChanged = nullptr;
  FEditorForm->OnUIModeChanged = nullptr;
  FEditorForm->SetParentContainer(nullptr);
}

std::string TIW2EditorWindow::DocumentPath() const { return FEditorForm->GetDocumentPath(); }

void TIW2EditorWindow::UpdateCaption() { set_title(EditorWindowCaption(FEditorForm->GetStorage())); }

void TIW2EditorWindow::Raise() {
  deiconify();
  present();
}

void TIW2EditorWindow::CommitDocument() { FEditorForm->CommitChanges(); }

void TIW2EditorWindow::AutoSave() { FEditorForm->AutoSave(); }

bool TIW2EditorWindow::on_delete_event(GdkEventAny*) {
  if (!FEditorForm->FormCloseQuery()) return true;
  hide();
  if (OnClosed) OnClosed(*this);
  return true;
}

bool TIW2EditorWindow::on_key_press_event(GdkEventKey* Event) {
  // The window-level actions answer wherever the focus is, also while a text is edited in place.
  for (TShortCut Code : ShortCutsOfKeyEvent(*Event))
    if (FEditorForm->WindowActions().IsShortCut(Code)) return true;
  if (DispatchShortCut(*this, *Event)) return true;
  return Gtk::Window::on_key_press_event(Event);
}

bool TIW2EditorWindow::on_window_state_event(GdkEventWindowState* Event) {
  FMaximized = (Event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  return Gtk::Window::on_window_state_event(Event);
}

void TIW2EditorWindow::UIModeChanged() {
  if (FEditorForm->UIMode() == TEditorUIMode::umNormal) {
    unfullscreen();
    if (FWasMaximized) maximize();
    FMenuBar.show();
  } else {
    FWasMaximized = FMaximized;
    fullscreen();
    FMenuBar.hide();
  }
}

}  // namespace iw
