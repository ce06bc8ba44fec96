// The editor form.
#include "shell/gui/MindMapEditorFrm.h"

#include <gtkmm/filechooserdialog.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/separatormenuitem.h>

#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/FileUtil.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "model/IWMindMaps.h"
#include "model/MapSlides.h"
#include "platform/Actions.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"
#include "platform/ShortCuts.h"
#include "platform/gui/ActionWidgets.h"
#include "storage/Providers.h"

namespace iw {

TMindMapEditorForm::TMindMapEditorForm(TComponent* AOwner) : TFormEx("TMindMapEditorForm", AOwner) {
  FActions = std::make_unique<TActionList>(this);
  if (TIWImagesDM* Images = IWImagesDM()) FActions->SetImages(&Images->GetToolImages());
  CreateActions();

  FTopDock.set_toolbar_style(Gtk::TOOLBAR_ICONS);
  FTopDock.append(*MakeActionToolButton(*FActions->FindAction("CommitAction")));
  FTopDock.append(*MakeActionToolButton(*FActions->FindAction("ToggleFullScreenAction")));
  pack_start(FTopDock, Gtk::PACK_SHRINK);

  FEditor = std::make_unique<TMindMapEditorWidget>();
  FEditingPanel.pack_start(*FEditor, Gtk::PACK_EXPAND_WIDGET);
  pack_start(FEditingPanel, Gtk::PACK_EXPAND_WIDGET);
  // A document opened before the control had its size is centred once the size is known.
  FEditor->Canvas().signal_size_allocate().connect(
      [this](Gtk::Allocation&) {
        if (FCenterPending && FEditor->Canvas().get_allocated_width() > 1) {
          FCenterPending = false;
          Editor().ScrollToMapCenter();
        }
      },
      true);
  Editor().OnExitModeRequest = [this](TMindMapViewer&) { SetUIMode(TEditorUIMode::umNormal); };
  SetActiveControl(&FEditor->Canvas());

  FReadOnlyBox.set_label(Translate("status_read_only", "Read only"));
  FReadOnlyBox.signal_toggled().connect([this] {
    if (!FReadOnlyBoxGuard) SetUserReadOnly(FReadOnlyBox.get_active());
  });
  FModifiedText = Translate("date_modified", "Modified");
  FStatusBar.set_border_width(2);
  FStatusBar.pack_start(FReadOnlyBox, Gtk::PACK_SHRINK);
  FStatusBar.pack_start(FModifiedLabel, Gtk::PACK_SHRINK);
  FStatusBar.pack_start(FCountsLabel, Gtk::PACK_SHRINK);
  FStatusBar.pack_start(FProgressLabel, Gtk::PACK_EXPAND_WIDGET);
  pack_start(FStatusBar, Gtk::PACK_SHRINK);

  // The main menus the host shows.
  auto* Reopen = Gtk::manage(new Gtk::MenuItem(Translate("menu_open_recent_mindmap", "Open Recent"), true));
  Reopen->set_submenu(FReopenMenu);
  Reopen->signal_activate().connect([this] {
    if (OnFillRecentMenu) OnFillRecentMenu(FReopenMenu);
  });
  FFileMenu.append(*Reopen);
  FFileMenu.append(*Gtk::manage(new Gtk::SeparatorMenuItem()));
  FFileMenu.append(*MakeActionMenuItem(*FActions->FindAction("CommitAction")));
  FViewMenu.append(*MakeActionMenuItem(*FActions->FindAction("ToggleFullScreenAction")));
  FFileMenu.show_all();
  FViewMenu.show_all();

  FActions->OnUpdate = [this](TAction&) {
    ActionListUpdate();
    return true;
  };
  FModifiedShown = true;
  UpdateModifiedIndicator(false);
  FCountsLabel.set_text(StatusCountsText());
  show_all();
  ApplyUIMode();
}

TMindMapEditorForm::~TMindMapEditorForm() {
  FActions->OnUpdate = nullptr;
  FEditingPanel.remove(*FEditor);
  FEditor.reset();
}

void TMindMapEditorForm::CreateActions() {
  TAction& Commit = FActions->AddAction("CommitAction");
  Commit.SetCaption(Translate("action_save_document", "Save"));
  Commit.SetCategory("NOT");
  Commit.SetShortCut(TextToShortCut("Ctrl+S"));
  Commit.SetImageIndex(1);
  Commit.OnExecute = [this](TAction&) { CommitChanges(); };

  TAction& FullScreen = FActions->AddAction("ToggleFullScreenAction");
  FullScreen.SetCategory("NOT");
  FullScreen.SetShortCut(TextToShortCut("F12"));
  FullScreen.OnExecute = [this](TAction&) {
    SetUIMode(FUIMode == TEditorUIMode::umFullScreen ? TEditorUIMode::umNormal : TEditorUIMode::umFullScreen);
  };
  SetActionHintsFromCaptions(*FActions);
}

TStorageMindMapEditor& TMindMapEditorForm::Editor() noexcept { return FEditor->Editor(); }

void TMindMapEditorForm::OpenDocument(TMindMapProvider& Provider, const std::string& Path) {
  Editor().OpenDocument(&Provider, Path, "");
  FCenterPending = FEditor->Canvas().get_allocated_width() <= 1;
  if (OnDocumentChanged) OnDocumentChanged(*this);
  ActionListUpdate();
}

bool TMindMapEditorForm::CommitChanges() {
  // The editor writes only a modified document it may write; what stays modified was not written.
  TMindMap& Map = Editor().MindMap();
  const bool Pending = Map.IsLoaded() && Map.IsModified();
  Editor().CommitChanges();
  RequestActionUpdate();
  return Pending && !Map.IsModified();
}

void TMindMapEditorForm::AutoSave() {
  TMindMapViewer& Viewer = Editor();
  if (Viewer.IsIdle() && !(Viewer.GetHost() && Viewer.GetHost()->HasMouseCapture())) CommitChanges();
}

bool TMindMapEditorForm::InlineEditing() const { return FEditor->Editor().InlineEditing(); }

TMindMapStorage* TMindMapEditorForm::GetStorage() const noexcept { return FEditor->Editor().GetStorage(); }

TMindMapProvider* TMindMapEditorForm::GetProvider() const noexcept { return FEditor->Editor().GetProvider(); }

std::string TMindMapEditorForm::GetDocumentPath() const {
  TMindMapStorage* Storage = GetStorage();
  return Storage ? Storage->GetPath() : std::string();
}

void TMindMapEditorForm::SetUIMode(TEditorUIMode Mode) {
  if (Mode == FUIMode) return;
  FUIMode = Mode;
  ApplyUIMode();
  UpdateReadOnly();
  if (OnUIModeChanged) OnUIModeChanged(*this);
  ActionListUpdate();
}

void TMindMapEditorForm::ApplyUIMode() {
  TUIModeLayout Layout = UIModeLayout(FUIMode, FStatusbarVisible);
  Editor().SetSlideMode(Layout.SlideMode);
  FTopDock.set_visible(Layout.TopDockVisible);
  FStatusBar.set_visible(Layout.StatusBarVisible);
  if (TAction* FullScreen = FActions->FindAction("ToggleFullScreenAction")) {
    const bool Normal = FUIMode == TEditorUIMode::umNormal;
    FullScreen->SetCaption(Normal ? Translate("editor_menu_full_screen_edit_mode", "Full Screen Editing")
                                  : Translate("editor_menu_normal_edit_mode", "Normal Editing"));
    FullScreen->SetImageIndex(Normal ? 165 : 164);
    FullScreen->SetHint(MakeTitledHint(FullScreen->Caption(), ""));
  }
}

void TMindMapEditorForm::SetUserReadOnly(bool Value) {
  if (Value == FUserReadOnly) return;
  FUserReadOnly = Value;
  UpdateReadOnly();
}

void TMindMapEditorForm::UpdateReadOnly() {
  TMindMapViewer& Viewer = Editor();
  const bool WriteLocked = Viewer.IsWriteLocked();
  const bool Effective = EffectiveReadOnly(FUserReadOnly, FUIMode, WriteLocked);
  if (Effective != FReadOnly) {
    FReadOnly = Effective;
    Viewer.SetReadOnly(Effective);
  }
  FReadOnlyBox.set_sensitive(!WriteLocked);
  FReadOnlyBoxGuard = true;
  FReadOnlyBox.set_active(Effective);
  FReadOnlyBoxGuard = false;
}

void TMindMapEditorForm::SetStatusbarVisible(bool Value) {
  if (Value == FStatusbarVisible) return;
  FStatusbarVisible = Value;
  ApplyUIMode();
}

void TMindMapEditorForm::UpdateModifiedIndicator(bool Modified) {
  if (Modified == FModifiedShown) return;
  FModifiedShown = Modified;
  FModifiedLabel.set_text(Modified ? FModifiedText : std::string());
}

std::string TMindMapEditorForm::StatusCountsText() const {
  const TMindMap& Map = FEditor->MindMap();
  if (!Map.IsLoaded()) return Translate("editor_no_mindmap_selected", "No Mind Map selected");
  return Format(Translate("statusbar_number_of_topics_and_crosslinks", "Topics: %d  Cross Links: %d"),
                Map.GetNodeCount(), Map.GetCrossLinkCount());
}

void TMindMapEditorForm::ActionListUpdate() {
  TMindMap& Map = Editor().MindMap();
  UpdateModifiedIndicator(Map.IsLoaded() && Map.IsModified());
  UpdateReadOnly();
  FCountsLabel.set_text(StatusCountsText());
  TEditorActionState State = EditorActionStateOf(&Map, FReadOnly, FUIMode);
  State.HasSlides = Editor().Slides().GetCount() > 0;
  UpdateEditorActions(*FActions, State);
}

namespace {

TCloseSaveChoice AskSaveFailure(Gtk::Widget& Owner, const std::string& Message) {
  Gtk::MessageDialog Box(Message, false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_NONE, true);
  if (auto* Top = dynamic_cast<Gtk::Window*>(Owner.get_toplevel())) Box.set_transient_for(*Top);
  Box.add_button(Translate("retry_button_title", "Retry"), 1);
  Box.add_button(Translate("save_as_button_title", "Save As…"), 2);
  Box.add_button(Translate("discard_button_title", "Discard Changes"), 3);
  Box.set_default_response(1);
  switch (Box.run()) {
    case 2: return TCloseSaveChoice::csSaveElsewhere;
    case 3: return TCloseSaveChoice::csDiscard;
    default: return TCloseSaveChoice::csRetry;
  }
}

std::string AskSavePath(Gtk::Widget& Owner, const std::string& Path) {
  Gtk::FileChooserDialog Dialog(Translate("save_as_button_title", "Save As…"), Gtk::FILE_CHOOSER_ACTION_SAVE);
  if (auto* Top = dynamic_cast<Gtk::Window*>(Owner.get_toplevel())) Dialog.set_transient_for(*Top);
  Dialog.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Dialog.add_button(Translate("save_button_title", "Save"), Gtk::RESPONSE_OK);
  Dialog.set_do_overwrite_confirmation(true);
  Dialog.set_current_name(ExtractFileName(Path));
  return Dialog.run() == Gtk::RESPONSE_OK ? Dialog.get_filename() : std::string();
}

}  // namespace

bool TMindMapEditorForm::FormCloseQuery() {
  // A failed save does not lose the edits: the user retries, saves them elsewhere or gives them up.
  for (;;) {
    try {
      CommitChanges();
      return true;
    } catch (...) {
      std::string Message = ExceptionMessage(std::current_exception());
      switch (OnSaveFailure ? OnSaveFailure(Message) : AskSaveFailure(*this, Message)) {
        case TCloseSaveChoice::csRetry: break;
        case TCloseSaveChoice::csDiscard: return true;
        case TCloseSaveChoice::csSaveElsewhere: {
          std::string Target = AskSavePath(*this, GetDocumentPath());
          if (!Target.empty() && GetStorage()) GetStorage()->SetPath(Target);
          break;
        }
      }
    }
  }
}

}  // namespace iw
