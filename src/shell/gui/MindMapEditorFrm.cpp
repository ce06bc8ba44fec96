// The editor form.
#include "shell/gui/MindMapEditorFrm.h"

#include <glib.h>
#include <glibmm/main.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/messagedialog.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "editor/RecoveryKeepers.h"
#include "editor/SpellCheckers.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/BrainstormForm.h"
#include "editor/gui/DatePickerForm.h"
#include "editor/gui/ImagePreviewForm.h"
#include "editor/gui/LayoutModeForm.h"
#include "editor/gui/MapSearchForm.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "editor/gui/SlidesForms.h"
#include "editor/gui/TopicLinkHandlers.h"
#include "editor/gui/UrlLinkForm.h"
#include "exchange/gui/SiteExportDlgs.h"
#include "foundation/ActionListStates.h"
#include "foundation/EditorInterfaces.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "foundation/gui/CondMsgDlg.h"
#include "foundation/gui/NotificationFrm.h"
#include "foundation/gui/OptionsFrm.h"
#include "foundation/gui/SuperHintWindows.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/IWMindMapsStyleCommands.h"
#include "model/document/MapSlides.h"
#include "model/format/IwdxFormat.h"
#include "platform/Actions.h"
#include "platform/Files.h"
#include "platform/MainLoop.h"
#include "platform/ModalWindows.h"
#include "platform/Notices.h"
#include "platform/Screen.h"
#include "platform/ShortCuts.h"
#include "platform/SysUtils.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/GtkForms.h"
#include "shell/EditorCommands.h"
#include "shell/IWApps.h"
#include "shell/SpellingRuns.h"
#include "shell/gui/DocumentOutput.h"
#include "shell/gui/EditorStatusBar.h"
#include "shell/gui/IWAboutFrm.h"
#include "shell/gui/MapBars.h"
#include "shell/gui/OverviewControl.h"
#include "shell/gui/ProgramOptions.h"
#include "shell/gui/SlideShowControl.h"
#include "shell/gui/SpellCheckDlg.h"
#include "shell/gui/TopLevels.h"
#include "storage/ExternalStorages.h"
#include "storage/gui/TemplatesFrm.h"
#include "styles/StylePresets.h"
#include "styles/gui/PresetsFrm.h"

namespace iw {

namespace {

// The clipboard holds a map selection, or text in any form a paste takes (the rule of the
// clipboard's HasText).
bool OffersMapOrText(const std::vector<Glib::ustring>& Targets) {
  std::vector<GdkAtom> Atoms;
  for (const Glib::ustring& T : Targets) {
    if (T.raw() == iwdx::ClipboardSelectionFormat) return true;
    Atoms.push_back(gdk_atom_intern(T.c_str(), FALSE));
  }
  return gtk_targets_include_text(Atoms.data(), static_cast<int>(Atoms.size()));
}

// The file chooser of the link commands.
std::optional<std::string> SelectLinkFile(Gtk::Widget& Owner, TLinkFileKind Kind, const std::string& Folder) {
  const bool MindMap = Kind == TLinkFileKind::lfkMindMap;
  Gtk::FileChooserDialog Dialog(MindMap ? Translate("hyperlink_link_mindmap", "Link to Mind Map")
                                        : Translate("action_link_to_document", "Link to Document"),
                                Gtk::FILE_CHOOSER_ACTION_OPEN);
  if (Gtk::Window* Top = TopLevelOf(Owner)) Dialog.set_transient_for(*Top);
  Dialog.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Dialog.add_button(Translate("open_button_title", "Open"), Gtk::RESPONSE_OK);
  auto Filter = Gtk::FileFilter::create();
  if (MindMap) {
    Filter->set_name(Translate("templates_file_type", "Ideaweave Mind Maps"));
    Filter->add_pattern("*.iwdx");
  } else {
    Filter->set_name(Translate("all_files_filter", "All files"));
    Filter->add_pattern("*");
  }
  Dialog.add_filter(Filter);
  if (!Folder.empty()) Dialog.set_current_folder(Folder);
  // The caller links the file to a topic of the document: a document change ends the choice.
  if (RunModalDialog(Dialog) != Gtk::RESPONSE_OK) return std::nullopt;
  std::string File = Dialog.get_filename();
  std::error_code Ignored;
  // A document link needs a file that is there.
  if (File.empty() || (!MindMap && !std::filesystem::is_regular_file(File, Ignored))) return std::nullopt;
  return File;
}

}  // namespace

TMindMapEditorForm::TMindMapEditorForm(TComponent* AOwner, TEditorWindowForm Form)
    : TFormEx("TMindMapEditorForm", AOwner), FWindowForm(Form) {
  FActions = std::make_unique<TActionList>(this);
  FWindowActions = std::make_unique<TActionList>(this);
  FSubmenuActions = std::make_unique<TActionList>();
  FUnsupportedActions = std::make_unique<TActionList>();
  if (TIWImagesDM* Images = IWImagesDM()) {
    for (TActionList* L : {FActions.get(), FWindowActions.get(), FSubmenuActions.get(), FUnsupportedActions.get()})
      L->SetImages(&Images->GetToolImages());
    // The pictures follow a switch of the appearance while the window is open.
    FImageObserver = Images->AddImageSizeObserver([this](TIWImagesDM&) { UpdateToolImages(); });
  }

  FEditor = std::make_unique<TMindMapEditorWidget>();
  FCommands = std::make_unique<TEditorCommands>(Editor(), FWindowForm);
  FOutput = std::make_unique<TDocumentOutput>(Editor(), *this);
  FBars = std::make_unique<TMapBars>(*FEditor);
  CreateActions();
  FActionState = std::make_unique<TActionListState>(this);
  FActionState->SetActionList(FActions.get());

  FMenus = std::make_unique<TEditorMenus>(TEditorMenusHost{
      *this, *FEditor, *FCommands, FWindowForm, [this](std::string_view Name) { return FindAction(Name); },
      [this](std::string_view Name) { return ShownAction(Name); }, [this] { return FUIMode; },
      [this] { FInspector->ActionsChanged(); }});
  FEditingPanel.pack_start(*FEditor, Gtk::PACK_EXPAND_WIDGET);
  FMainPanel.pack_start(FEditingPanel, Gtk::PACK_EXPAND_WIDGET);
  FInspector = std::make_unique<TInspector>(
      TInspectorHost{*this, *FEditor, *FActions, [this](std::string_view Name) { return FindAction(Name); },
                     [this] { return FReadOnly; }, [this] { ActionListUpdate(); }},
      FMainPanel);
  // The inspector's tab bar stays at the right end of the top dock.
  FTopDockBox.pack_start(FMenus->StdToolbar(), Gtk::PACK_EXPAND_WIDGET);
  FTopDockBox.pack_end(FInspector->TabBar(), Gtk::PACK_SHRINK);
  pack_start(FTopDockBox, Gtk::PACK_SHRINK);
  pack_start(FMainPanel, Gtk::PACK_EXPAND_WIDGET);
  FSlideShow = std::make_unique<TSlideShowControl>(
      TSlideShowHost{*FEditor, *FInspector, [this](std::string_view Name) { return FindAction(Name); },
                     [this] { return FUIMode; }, [this](TEditorUIMode Mode) { SetUIMode(Mode); }});
  // A document opened before the control had its size is centred once the size is known.
  FEditor->Canvas().signal_size_allocate().connect(
      [this](Gtk::Allocation&) {
        if (FCenterPending && FEditor->Canvas().get_allocated_width() > 1) {
          FCenterPending = false;
          Editor().ScrollToMapCenter();
        }
      },
      true);
  TStorageMindMapEditor& E = Editor();
  E.OnExitModeRequest = [this](TMindMapViewer&) { SetUIMode(TEditorUIMode::umNormal); };
  E.OnInlineEditingChanged = [this](TMindMapViewer&) { InlineEditingChanged(); };
  E.OnZoomChanged = [this](TMindMapViewer&) { FMenus->UpdateZoomCaption(); };
  E.OnAutoFocusChanged = [this](TMindMapViewer&) { FCommands->UpdateAutoFocusActions(Lists()); };
  E.OnStyleSheetChanged = [this](TStyleSheet* Sheet) { FInspector->StyleSheetShown(Sheet); };
  E.OnOpenNewMap = [this](TMindMapProvider& Provider, const std::string& Path, TNewMapOrigin Origin) {
    // The single-window form keeps the linking map in view; a copy opens in its place.
    if (Origin == TNewMapOrigin::nmoLinkedBranch && FWindowForm == TEditorWindowForm::ewfSingleWindow) return;
    if (TIdeaweaveApp* App = IdeaweaveApp())
      App->OpenDocument(&Provider, Path, "");
    else if (Origin == TNewMapOrigin::nmoCopiedBranch)
      Editor().OpenDocument(&Provider, Path, "");
  };
  // A followed link opens its map where the application shows documents: the multi-window form
  // keeps the linking map in this window and shows the target in its own.
  E.OnOpenLinkedMap = [this](TMindMapProvider& Provider, const std::string& Path, const std::string& ElementId) {
    if (TIdeaweaveApp* App = IdeaweaveApp())
      App->OpenDocument(&Provider, Path, ElementId);
    else
      Editor().OpenDocument(&Provider, Path, ElementId);
  };
  InstallTopicLinkHandlers(E);
  // The presentation modes and the read-only box only stop further editing: the changes made
  // before still go to the file, whichever command writes them. A view whose folder is
  // write-protected stays unwritten; the editor itself never writes without the document's lock or
  // after a failed load, and the storage refuses to write over a file it must keep (a newer
  // format's, one whose texts were cut).
  E.OnMayWriteWhileReadOnly = [this](TStorageMindMapEditor&) { return !WriteProtectedLocation(); };
  E.OnDocumentChanging = [this](TStorageMindMapEditor&) {
    CloseModalWindows();
    if (FRecovery) FRecovery->DocumentLeaving();
  };
  E.OnFirstSlide = [this](TMindMapViewer&) { FSlideShow->Step(&TSlidesForm::StartShow); };
  E.OnNextSlide = [this](TMindMapViewer&) { FSlideShow->Step(&TSlidesForm::NextSlide); };
  E.OnPreviousSlide = [this](TMindMapViewer&) { FSlideShow->Step(&TSlidesForm::PreviousSlide); };
  // A click on a topic's note marker.
  E.OnShowNotePage = [this](TMindMapViewer&) {
    if (TAction* A = FindAction("ShowNoteAction")) A->Execute();
  };
  // A click on a topic's icon.
  E.OnShowIconPage = [this](TMindMapViewer&) {
    if (TAction* A = FindAction("ShowIconPickerAction")) A->Execute();
  };
  E.OnSetDate = [this](TMindMapViewer&, TDateClick) {
    if (TAction* A = FindAction("SetDateAction")) A->Execute();
  };
  SetActiveControl(&FEditor->Canvas());
  FDocumentObserver = std::make_unique<TMindMapEditorObserver>();
  FDocumentObserver->OnDocumentChanged = [this](IMindMapEditorInterface* Sender, TMindMapStorage*) {
    if (Sender != static_cast<IMindMapEditorInterface*>(&Editor())) return;
    FSlideShow->DocumentChanged();
    if (OnDocumentChanged) OnDocumentChanged(*this);
  };

  // The control asks for its menus; a right click has already selected when the request comes.
  E.OnPopupMenu = [this](TMindMapViewer&, TViewPopup Popup, TPoint At) {
    if (Gtk::Menu* Menu = FMenus->ViewPopup(Popup)) FMenus->PopupAt(*Menu, At.X, At.Y);
  };
  FEditor->FindOwnerPopup = [this](std::string_view Name) { return FMenus->FindPopup(Name); };
  FEditor->Canvas().signal_popup_menu().connect([this] {
    Gtk::Menu* Menu = FMenus->EditingPanelPopup();
    if (Menu) FMenus->PopupAtSelection(*Menu);
    return Menu != nullptr;
  });

  FStatus =
      std::make_unique<TEditorStatusBar>(TEditorStatusHost{*this, [this](bool ReadOnly) { SetUserReadOnly(ReadOnly); },
                                                           [this] {
                                                             if (TAction* A = FindAction("ZoomOverviewAction"))
                                                               A->Execute();
                                                           },
                                                           [this] { return FMenus->FindPopup("DiagramPopup"); }});
  pack_start(FStatus->StatusBar(), Gtk::PACK_SHRINK);
  FOverview = std::make_unique<TOverviewControl>(*FEditor, *this);

  FMenus->BuildMenus();
  WatchClipboard();

  // One pass computes every action; the other actions of the same pass find it done.
  auto Update = [this](TAction&) {
    if (!ActionUpdateInProgress() || ActionUpdatePassCount() != FLastUpdatePass) {
      FLastUpdatePass = ActionUpdatePassCount();
      ActionListUpdate();
    }
    return true;
  };
  FActions->OnUpdate = Update;
  FWindowActions->OnUpdate = Update;
  FStatus->ShowCounts(FEditor->MindMap());
  FCommands->UpdateAutoFocusActions(Lists());
  FMenus->UpdateZoomCaption();
  show_all();
  RestoreState();
  ApplyUIMode();
  ActionListUpdate();
}

TMindMapEditorForm::~TMindMapEditorForm() {
  *FAlive = false;
  // The control goes with the form: its document is left here, saved or not.
  if (FRecovery) FRecovery->DocumentLeaving();
  FRecovery.reset();
  FImageObserver.reset();
  // The bars stand in the window: they go while the control is still there.
  FEditor->ReleaseActionBars();
  // A presets browser opened here applies to this map: it goes first.
  if (TPresetsForm* Browser = TPresetsForm::Current(); Browser && Browser->EditorControl() == &FEditor->Canvas())
    Browser->CloseBrowser();
  FDocumentObserver.reset();
  FActions->OnUpdate = nullptr;
  FWindowActions->OnUpdate = nullptr;
  TStorageMindMapEditor& E = Editor();
  E.OnInlineEditingChanged = nullptr;
  E.OnZoomChanged = nullptr;
  E.OnAutoFocusChanged = nullptr;
  E.OnStyleSheetChanged = nullptr;
  E.OnOpenNewMap = nullptr;
  E.OnOpenLinkedMap = nullptr;
  E.OnDocumentChanging = nullptr;
  E.OnMayWriteWhileReadOnly = nullptr;
  E.OnExitModeRequest = nullptr;
  E.OnPopupMenu = nullptr;
  E.OnShowNotePage = nullptr;
  E.OnShowIconPage = nullptr;
  E.OnSetDate = nullptr;
  E.OnFirstSlide = nullptr;
  E.OnNextSlide = nullptr;
  E.OnPreviousSlide = nullptr;
  FEditor->FindOwnerPopup = nullptr;
  FClipboardOwnerChanged.disconnect();
  FBars.reset();
  FOverview.reset();
  FMenus.reset();
  FStatus.reset();
  // The panels leave the map before it goes with the control.
  FInspector.reset();
  FEditingPanel.remove(*FEditor);
  FEditor.reset();
}

TEditorActionLists TMindMapEditorForm::Lists() const {
  return {*FActions, *FWindowActions, *FSubmenuActions, *FUnsupportedActions};
}

TAction* TMindMapEditorForm::FindAction(std::string_view Name) const {
  return FindEditorAction(Lists(), Name);
}

TAction* TMindMapEditorForm::ShownAction(std::string_view Name) const {
  TAction* A = FindAction(Name);
  return A ? A : FSubmenuActions->FindAction(Name);
}

void TMindMapEditorForm::CreateActions() {
  TEditorFeatures Features;
  Features.Form = FWindowForm;
  Features.SpellChecker = SpellChecker() != nullptr;
  CreateEditorActions(Lists(), Features);
  FCommands->OnConfirm = [this](const std::string& Message) {
    return OnConfirm ? OnConfirm(Message)
                     : LocalizedMessageDlg(Message, TMsgDlgType::mtConfirmation,
                                           {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) == mrOk;
  };
  FCommands->OnEditLayout = [](TLayoutOptions& Options, uint16_t Argument) {
    return TLayoutModeForm::ShowLayoutModeDialog(Options, Argument);
  };
  FCommands->OnEditUrlLink = [](std::string& Link) { return TUrlLinkForm::ShowUrlLinkDialog(Link); };
  FCommands->OnChooseTemplate = [] { return TTemplatesForm::Execute(); };
  FCommands->OnSelectLinkFile = [this](TLinkFileKind Kind, const std::string& Folder) {
    return SelectLinkFile(*this, Kind, Folder);
  };
  FCommands->OnEditPreset = [](TStylePreset& Preset) { return ExecutePresetDialog(Preset, ActiveWindow()); };
  FCommands->OnSelectSiteFile = [](const std::string& Name) { return ExecuteSiteExportDialog(Name); };
  FCommands->OnShowExportWarnings = [](const std::vector<std::string>& Lines) { ShowExportWarnings(Lines); };
  FCommands->OnConfirmSiteFiles = [](std::vector<TSiteLinkedFile>& Files) { return ConfirmSiteFiles(Files); };
  FCommands->Bind(Lists());
  BindFormActions();
}

void TMindMapEditorForm::BindFormActions() {
  auto On = [this](const char* Name, std::function<void()> Run) {
    if (TAction* A = FindAction(Name)) A->OnExecute = [Run = std::move(Run)](TAction&) { Run(); };
  };
  On("CommitAction", [this] { CommitChanges(); });
  On("PrintAction", [this] { FOutput->Print(); });
  On("PrintOutlineAction", [this] { FOutput->PrintOutline(); });
  On("ExportOutlineAction", [this] { FOutput->ExportOutline(); });
  On("MailAction", [this] { FOutput->Mail(); });
  On("ToggleFullScreenAction", [this] {
    SetUIMode(FUIMode == TEditorUIMode::umFullScreen ? TEditorUIMode::umNormal : TEditorUIMode::umFullScreen);
  });
  On("PresentationModeAction", [this] {
    SetUIMode(FUIMode == TEditorUIMode::umPresentation ? TEditorUIMode::umNormal : TEditorUIMode::umPresentation);
  });
  On("NormalEditingAction", [] {});
  On("SlideShowAction", [this] { FSlideShow->Toggle(); });
  On("NextSlideAction", [this] { FSlideShow->Step(&TSlidesForm::NextSlide); });
  On("PreviousSlideAction", [this] { FSlideShow->Step(&TSlidesForm::PreviousSlide); });
  On("ToggleStatusbarAction", [this] { SetStatusbarVisible(!FStatusbarVisible); });
  On("ZoomOverviewAction", [this] { FOverview->SetVisible(!FOverview->Visible()); });
  On("SearchAction", [this] { FBars->ShowSearch(); });
  // With nothing selected the style page edits the map's own style.
  On("MindMapStyleAction", [this] {
    Editor().CancelInteraction();
    Editor().MindMap().Selection().SelectElement(nullptr);
    FInspector->ShowPage(InspectorPageIndex("StyleTab"));
  });
  On("StylePresetsAction", [this] { FBars->ShowStylePresets(); });
  On("VisualStyleOptionsAction", [] { ShowProgramOptions(VisualStylePageId); });
  On("BrainstormAction", [this] { FBars->ShowBrainstorm(); });
  On("FocusEditorAction", [this] { FEditor->Canvas().grab_focus(); });
  On("ToggleExplorerAction", [this] {
    if (OnToggleExplorer) OnToggleExplorer();
  });
  On("HideInspectorAction", [this] { FInspector->Hide(); });
  // From the toolbar the picker opens at the date button, from anywhere else at the topic.
  On("SetDateAction",
     [this] { ShowTopicDatePicker(Editor(), FEditor->Canvas(), ToolItemOfCurrentEvent(FMenus->StdToolbar())); });
  for (size_t I = 0; I < InspectorPageRows().size(); ++I)
    On(InspectorPageRows()[I].ShowAction, [this, I] { FInspector->ShowPageAction(static_cast<int>(I)); });
  On("SpellingAction", [this] {
    TIWSpellChecker* Checker = SpellChecker();
    if (!Checker) return;
    TMapSpellingRun Run;
    Run.OnAsk = [](const TSpellQuestion& Question) { return TSpellCheckForm::Execute(Question); };
    Run.Run(Editor(), *Checker, this);
  });
}

TStorageMindMapEditor& TMindMapEditorForm::Editor() noexcept {
  return FEditor->Editor();
}

// ---- Action bars

TAction* TMindMapEditorForm::FindBarAction(std::string_view Name) {
  return ShownAction(Name);
}

IActionBarHost::TSubmenu TMindMapEditorForm::MakeBarSubmenu(std::string_view Name) {
  return FMenus->MakeBarSubmenu(Name);
}

void TMindMapEditorForm::WatchClipboard() {
  // Asking the clipboard waits for its owner: the answer is kept and renewed when the owner changes.
  Glib::RefPtr<Gtk::Clipboard> Board = Gtk::Clipboard::get();
  auto Refresh = [this, Alive = std::weak_ptr<bool>(FAlive), Board] {
    Board->request_targets([this, Alive](const std::vector<Glib::ustring>& Targets) {
      if (!Alive.expired()) FClipboardHasMapData = OffersMapOrText(Targets);
    });
  };
  // The clipboard outlives the form: the form lets go of it when it goes.
  FClipboardOwnerChanged = Board->signal_owner_change().connect([Refresh](GdkEventOwnerChange*) { Refresh(); });
  Refresh();
}

// ---- Document

void TMindMapEditorForm::OpenDocument(TMindMapProvider& Provider, const std::string& Path,
                                      TStartDocumentPrefetch* Prefetch) {
  // The editor writes the open document's changes first; one it cannot write keeps the document
  // open and is reported.
  Editor().OpenDocument(&Provider, Path, "", Prefetch);
  FCenterPending = FEditor->Canvas().get_allocated_width() <= 1;
  if (OnDocumentChanged) OnDocumentChanged(*this);
  ActionListUpdate();
}

bool TMindMapEditorForm::CommitChanges() {
  if (FAskingAboutSaveFailure) return false;
  // The editor writes only a modified document it may write; what stays modified was not written.
  TStorageMindMapEditor& E = Editor();
  TMindMap& Map = E.MindMap();
  const bool Pending = Map.IsLoaded() && Map.IsModified();
  E.CommitChanges();
  RequestActionUpdate();
  return Pending && !Map.IsModified();
}

bool TMindMapEditorForm::WriteProtectedLocation() {
  const std::string Path = GetDocumentPath();
  if (Path != FProtectedPath) {
    FProtectedPath = Path;
    FProtectedLocation = IsWriteProtectedLocation(Path);
  }
  return FProtectedLocation;
}

void TMindMapEditorForm::AutoSave() {
  TMindMapViewer& Viewer = Editor();
  if (Viewer.Input().IsIdle() &&
      !(Viewer.ScrollWindow().GetHost() && Viewer.ScrollWindow().GetHost()->HasMouseCapture()))
    CommitChanges();
}

bool TMindMapEditorForm::InlineEditing() const {
  return FEditor->Editor().InlineEditing();
}

TMindMapStorage* TMindMapEditorForm::GetStorage() const noexcept {
  return FEditor->Editor().GetStorage();
}

TMindMapProvider* TMindMapEditorForm::GetProvider() const noexcept {
  return FEditor->Editor().GetProvider();
}

std::string TMindMapEditorForm::GetDocumentPath() const {
  TMindMapStorage* Storage = GetStorage();
  return Storage ? Storage->GetPath() : std::string();
}

// ---- Modes and state

void TMindMapEditorForm::InlineEditingChanged() {
  // Enter, Tab, Delete and the Ctrl letters belong to the text while it is edited.
  if (InlineEditing())
    FActionState->SaveShortCuts(TShortCutSaving::ssClearShortCuts);
  else if (FActionState->HasSavedShortCuts()) {
    FActionState->RestoreShortCuts();
    FActionState->ClearState();
  }
  RequestActionUpdate();
}

void TMindMapEditorForm::SetUIMode(TEditorUIMode Mode) {
  if (Mode == FUIMode) return;
  FeedbackCenter().HideFeedback();
  Editor().SetFocusedSlide(nullptr);
  FInspector->ModeChanging(FUIMode, Mode);
  const bool ShowEnds = FUIMode == TEditorUIMode::umSlideShow;
  FUIMode = Mode;
  if (Mode == TEditorUIMode::umSlideShow) FBars->HideSearch();
  ApplyUIMode();
  if (ShowEnds) FSlideShow->ShowEnded();
  if (Mode == TEditorUIMode::umSlideShow) FEditor->Canvas().grab_focus();
  UpdateReadOnly();
  if (OnUIModeChanged) OnUIModeChanged(*this);
  ActionListUpdate();
}

void TMindMapEditorForm::ApplyUIMode() {
  TUIModeLayout Layout = UIModeLayout(FUIMode, FStatusbarVisible);
  Editor().SetSlideMode(Layout.SlideMode);
  FTopDockBox.set_visible(Layout.TopDockVisible);
  // The tab bar is out of reach in the hidden top dock: the pages show their own tabs.
  FInspector->ShowSheetTabs(FUIMode != TEditorUIMode::umNormal);
  FStatus->SetPanelsVisible(Layout.StatusBarVisible);
  FSlideShow->ApplyMode(FUIMode, Layout.SlideButtonsVisible);
}

void TMindMapEditorForm::SetUserReadOnly(bool Value) {
  if (Value == FUserReadOnly) return;
  FUserReadOnly = Value;
  UpdateReadOnly();
}

void TMindMapEditorForm::UpdateReadOnly() {
  TMindMapViewer& Viewer = Editor();
  const bool WriteLocked = Viewer.IsWriteLocked() || WriteProtectedLocation();
  const bool Effective = EffectiveReadOnly(FUserReadOnly, FUIMode, WriteLocked);
  if (Effective != FReadOnly) {
    FReadOnly = Effective;
    Viewer.SetReadOnly(Effective);
  }
  FInspector->FollowReadOnly({Effective, Viewer.MindMap().Selection().GetSelectedElement()});
  FStatus->ShowReadOnly(Effective, !WriteLocked);
}

void TMindMapEditorForm::SetStatusbarVisible(bool Value) {
  if (Value == FStatusbarVisible) return;
  FStatusbarVisible = Value;
  ApplyUIMode();
}

bool TMindMapEditorForm::IsShortCut(TShortCut ShortCut) {
  Gtk::Window* Top = TopLevelOf(*this);
  Gtk::Widget* Focus = Top ? Top->get_focus() : nullptr;
  // The inspector's panels and the search and brainstorm bars keep their keys (Enter, Delete, Ctrl+A in a text).
  if (Focus && (FInspector->HoldsFocus(*Focus) || FBars->HoldsFocus(*Focus)))
    return FWindowActions->IsShortCut(ShortCut);
  return TFormEx::IsShortCut(ShortCut);
}

void TMindMapEditorForm::UpdateToolImages() {
  TIWImagesDM* Images = IWImagesDM();
  if (!Images) return;
  TImageList* List = &Images->GetToolImages();
  for (TActionList* L : {FActions.get(), FWindowActions.get(), FSubmenuActions.get(), FUnsupportedActions.get(),
                         &FMenus->CaptionActions()})
    L->SetImages(List);
  FInspector->UpdateImages(List);
  FSlideShow->UpdateImages();
}

void TMindMapEditorForm::CloseModalWindows() {
  if (TIWSpellChecker* Checker = SpellChecker(); Checker && Checker->CheckOwner()) Checker->StopCheck();
  Editor().CancelInteraction();
  if (TDatePickerForm* Picker = TDatePickerForm::Current()) Picker->CloseWithoutChoice();
  if (TPresetsForm* Presets = TPresetsForm::Current()) Presets->CloseBrowser();
  CloseImagePreviews();
  // Their loops return once the document has changed; their callers then see Cancel.
  CancelModalWindows();
}

// ---- Feedback and the form state

void TMindMapEditorForm::ShowFeedback(const TFeedbackItem& Item) {
  if (!FNotification) FNotification = std::make_unique<TNotificationForm>(TopLevelOf(*this));
  FNotification->ShowItem(Item, FEditor->Canvas());
}

void TMindMapEditorForm::HideFeedback() {
  if (FNotification) FNotification->HideNotification();
}

void TMindMapEditorForm::BeginProgress(const std::string& Text, int64_t) {
  FStatus->BeginProgress(Text);
}

void TMindMapEditorForm::SetProgressText(const std::string& Text, int64_t) {
  FStatus->SetProgressText(Text);
}

void TMindMapEditorForm::EndProgress() {
  FStatus->EndProgress();
}

TEditorHostState TMindMapEditorForm::HostState() const {
  TEditorHostState State{.StatusbarVisible = FStatusbarVisible};
  FOverview->StoreState(State);
  FInspector->StoreState(State);
  return State;
}

void TMindMapEditorForm::RestoreState() {
  TDictionary Values;
  FormStateStore().GetStateDictionary(EditorHostStateName, Values);
  TEditorHostState Current = HostState();
  Current.InspectorTab = DefaultInspectorTab;
  const TEditorHostState State = ReadEditorHostState(Values, Current, ScreenPixelsPerInch());
  SetStatusbarVisible(State.StatusbarVisible);
  FOverview->RestoreState(State);
  FInspector->RestoreState(State);
}

void TMindMapEditorForm::SaveState() {
  // Values the form does not know of stay as they were stored.
  TDictionary Values;
  FormStateStore().GetStateDictionary(EditorHostStateName, Values);
  WriteEditorHostState(HostState(), Values);
  FormStateStore().SetStateDictionary(EditorHostStateName, Values);
  FInspector->SaveState();
}

void TMindMapEditorForm::KeepRecoveryIn(TRecoveryStore* Store) {
  if (FRecovery) FRecovery->DocumentLeaving();
  // One keeper per control: the old one gives up its hook on the control before the new one takes it.
  FRecovery.reset();
  if (Store) FRecovery = std::make_unique<TRecoveryKeeper>(Editor(), *Store);
  if (FRecovery) FRecovery->MapMayHaveChanged();
}

void TMindMapEditorForm::UpdateModifiedIndicator(bool Modified) {
  // Where the form learns of changes to the document: its recovery file follows them.
  if (FRecovery) FRecovery->MapMayHaveChanged();
  FStatus->ShowModified(Modified);
}

void TMindMapEditorForm::ActionListUpdate() {
  TStorageMindMapEditor& E = Editor();
  TMindMap& Map = E.MindMap();
  UpdateModifiedIndicator(Map.IsLoaded() && Map.IsModified());
  UpdateReadOnly();
  FInspector->FollowState({FReadOnly, Map.Selection().GetSelectedElement()});
  FStatus->ShowCounts(Map);
  TEditorActionState State = EditorActionStateOf(&Map, FReadOnly, FUIMode);
  State.HasSlides = E.Slides().GetCount() > 0;
  State.ClipboardHasMapData = FClipboardHasMapData;
  State.TopicLinkCopied = CopiedTopicLink() != nullptr;
  // The history checks files on disk: only where the actions exist.
  if (FindAction("BackwardAction")) State.CanGoBack = E.CanGoBack();
  if (FindAction("ForwardAction")) State.CanGoForward = E.CanGoForward();
  if (TIWSpellChecker* Checker = SpellChecker()) State.SpellingAvailable = Checker->CheckOwner() == nullptr;
  UpdateEditorActions(*FActions, *FWindowActions, State);
  FSlideShow->UpdateButtons();
  // The central themes' submenus (in the Edit menu and the map's popup) belong to no action.
  FMenus->EnableCentralThemeItems(Map.IsLoaded());
}

namespace {

TCloseSaveChoice AskSaveFailure(Gtk::Widget& Owner, const std::string& Message) {
  Gtk::MessageDialog Box(Message, false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_NONE, true);
  if (auto* Top = TopLevelOf(Owner)) Box.set_transient_for(*Top);
  Box.add_button(Translate("retry_button_title", "Retry"), 1);
  Box.add_button(Translate("save_as_button_title", "Save As…"), 2);
  Box.add_button(Translate("discard_button_title", "Discard Changes"), 3);
  Box.set_default_response(1);
  switch (Box.run()) {
    case 2:
      return TCloseSaveChoice::csSaveElsewhere;
    case 3:
      return TCloseSaveChoice::csDiscard;
    default:
      return TCloseSaveChoice::csRetry;
  }
}

std::string AskSavePath(Gtk::Widget& Owner, const std::string& Path) {
  Gtk::FileChooserDialog Dialog(Translate("save_as_button_title", "Save As…"), Gtk::FILE_CHOOSER_ACTION_SAVE);
  if (auto* Top = TopLevelOf(Owner)) Dialog.set_transient_for(*Top);
  Dialog.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Dialog.add_button(Translate("save_button_title", "Save"), Gtk::RESPONSE_OK);
  Dialog.set_do_overwrite_confirmation(true);
  // Next to the map, not in the folder the program was started from.
  if (const std::string Folder = ExcludeTrailingPathDelimiter(ExtractFilePath(Path)); IsExistingDirectory(Folder))
    Dialog.set_current_folder(Folder);
  Dialog.set_current_name(ExtractFileName(Path));
  return Dialog.run() == Gtk::RESPONSE_OK ? Dialog.get_filename() : std::string();
}

}  // namespace

bool TMindMapEditorForm::FormCloseQuery() {
  // Asked again from inside its own save or question (a quit handled in their loops): the query
  // that runs decides, and the form must not go from under it.
  if (FInCloseQuery) return false;
  FInCloseQuery = true;
  TScopeExit Queried([this] { FInCloseQuery = false; });
  FBars->HideSearch();
  SaveState();
  // A failed save does not lose the edits: the user retries, saves them elsewhere or gives them up.
  for (;;) {
    try {
      CommitChanges();
      TMindMap& Map = Editor().MindMap();
      if (!GetStorage() || !Map.IsLoaded() || !Map.IsModified()) return true;
      // A save of the document already under way (an auto-save waiting for a locked file) ends
      // first; the window stays until then.
      if (IsDocumentBeingSaved(GetDocumentPath())) return false;
      // Changes the commit did not write (a view that may not write them) are a failed save too.
      throw EExternalStorageSaveError(std::string_view(GetDocumentPath()));
    } catch (...) {
      std::string Message = ExceptionMessage(std::current_exception());
      // The user answers this failure once: the commits that losing the focus to the questions
      // starts (or the auto-save) wait until the answer is in.
      FAskingAboutSaveFailure = true;
      TScopeExit Asked([this] { FAskingAboutSaveFailure = false; });
      switch (OnSaveFailure ? OnSaveFailure(Message) : AskSaveFailure(*this, Message)) {
        case TCloseSaveChoice::csRetry:
          break;
        case TCloseSaveChoice::csDiscard:
          if (FRecovery) FRecovery->ChangesDiscarded();
          return true;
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
