// The editor form.
#include "shell/gui/MindMapEditorFrm.h"

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gdkmm/cursor.h>
#include <glib.h>
#include <glibmm/main.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/menutoolbutton.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/separatortoolitem.h>
#include <gtkmm/viewport.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "editor/IconPickerRules.h"
#include "editor/RecoveryKeepers.h"
#include "editor/SpellCheckers.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/BrainstormForm.h"
#include "editor/gui/DatePickerForm.h"
#include "editor/gui/IconPickerPanels.h"
#include "editor/gui/ImagePreviewForm.h"
#include "editor/gui/LayoutModeForm.h"
#include "editor/gui/MapSearchForm.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "editor/gui/NoteEditorForms.h"
#include "editor/gui/NotePanels.h"
#include "editor/gui/OutlinerPanels.h"
#include "editor/gui/SlidesForms.h"
#include "editor/gui/TopicLinkHandlers.h"
#include "editor/gui/UrlLinkForm.h"
#include "editor/gui/ZoomOverviewWindow.h"
#include "exchange/IWMailers.h"
#include "exchange/IWMindMapConverters.h"
#include "exchange/MindMapReporters.h"
#include "exchange/gui/MailOptsFrm.h"
#include "exchange/gui/OutlineDlgs.h"
#include "exchange/gui/PrintOptsFrm.h"
#include "exchange/gui/SiteExportDlgs.h"
#include "foundation/ActionListStates.h"
#include "foundation/Dictionaries.h"
#include "foundation/EditorInterfaces.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/FileUtil.h"
#include "foundation/FormStates.h"
#include "foundation/HVStrUtils.h"
#include "foundation/IWImages.h"
#include "foundation/IWPaths.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "foundation/TB2Config.h"
#include "foundation/gui/CondMsgDlg.h"
#include "foundation/gui/ImageSpeedButtons.h"
#include "foundation/gui/NotificationFrm.h"
#include "foundation/gui/SuperHintWindows.h"
#include "foundation/gui/ToolbarEditForm.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/IWMindMapsStyleCommands.h"
#include "model/document/MapSlides.h"
#include "model/format/IwdxFormat.h"
#include "model/pictures/CustomImageStores.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Actions.h"
#include "platform/Files.h"
#include "platform/GLibMemory.h"
#include "platform/ImageLists.h"
#include "platform/MainLoop.h"
#include "platform/ModalWindows.h"
#include "platform/Notices.h"
#include "platform/Screen.h"
#include "platform/ShortCuts.h"
#include "platform/SysUtils.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/GtkForms.h"
#include "platform/gui/ImageListViews.h"
#include "render/IwMindMapPainter.h"
#include "render/MapPaintSelections.h"
#include "render/gui/MapPrintOperation.h"
#include "shell/EditorCommands.h"
#include "shell/IWApps.h"
#include "shell/SpellingRuns.h"
#include "shell/gui/IWAboutFrm.h"
#include "shell/gui/OptionsPagesFrm.h"
#include "shell/gui/SpellCheckDlg.h"
#include "storage/Providers.h"
#include "storage/gui/TemplatesFrm.h"
#include "styles/StylePresets.h"
#include "styles/gui/PresetsFrm.h"
#include "styles/gui/StylePanels.h"
#include "styles/gui/StyleSelectorPanels.h"

namespace iw {

namespace {

// The presentation blue of the slide and full-screen buttons.
constexpr TColor SlideButtonTint = TColor(0x00BD7702);

// A chevron pointing left (Next false) or right, filling most of a Size x Size square; the caller
// tints it.
TRasterImage SlideArrow(int Size, bool Next) {
  TRasterImage Image(Size, Size);
  auto Surface = Cairo::ImageSurface::create(reinterpret_cast<unsigned char*>(Image.Data()), Cairo::FORMAT_ARGB32, Size,
                                             Size, Image.Stride());
  auto Cr = Cairo::Context::create(Surface);
  const double S = Size;
  Cr->set_line_width(S / 8);
  Cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  Cr->set_line_join(Cairo::LINE_JOIN_ROUND);
  const double Tip = Next ? S * 0.68 : S * 0.32, Back = Next ? S * 0.38 : S * 0.62;
  Cr->move_to(Back, S * 0.2);
  Cr->line_to(Tip, S * 0.5);
  Cr->line_to(Back, S * 0.8);
  Cr->set_source_rgb(0, 0, 0);
  Cr->stroke();
  Surface->flush();
  return Image;
}

std::unique_ptr<TImageList> SlideArrowImages(int Size) {
  auto List = std::make_unique<TImageList>(Size, Size);
  List->Add(SlideArrow(Size, false));
  List->Add(SlideArrow(Size, true));
  TIWImagesDM::MakeDarkImageList(*List, *List, SlideButtonTint);
  return List;
}

// The first character map program of the desktop; "" for none.
std::string CharacterMapProgram() {
  for (const char* Name : {"gucharmap", "gnome-characters", "kcharselect"})
    if (TGMemory<gchar> Path{g_find_program_in_path(Name)}) return Path.get();
  return {};
}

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

// The items of the check-box menu that stand for a state of their own.
bool IsCheckboxStateItem(std::string_view Name) {
  if (Name == "CheckboxUncheckedItem" || Name == "CheckboxCheckedItem" || Name == "CheckboxResetItem") return true;
  return Name.starts_with("Progress") && Name.ends_with("Item");
}

bool HoldsEntry(const std::vector<TMenuEntry>& Entries, std::string_view Name) {
  for (const TMenuEntry& E : Entries)
    if (E.Name == Name || HoldsEntry(E.Items, Name)) return true;
  return false;
}

Gtk::Window* TopLevelOf(Gtk::Widget& W) {
  return dynamic_cast<Gtk::Window*>(W.get_toplevel());
}

// A click on Button opens Menu below it, once Prepare has run.
void PopupOnClick(Gtk::ToolButton& Button, Gtk::Menu& Menu, std::function<void()> Prepare) {
  Menu.attach_to_widget(Button);
  Button.signal_clicked().connect([&Button, &Menu, Prepare = std::move(Prepare)] {
    if (Prepare) Prepare();
    Menu.popup_at_widget(&Button, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
  });
}

}  // namespace

TMindMapEditorForm::TMindMapEditorForm(TComponent* AOwner, TEditorWindowForm Form)
    : TFormEx("TMindMapEditorForm", AOwner), FWindowForm(Form) {
  FActions = std::make_unique<TActionList>(this);
  FWindowActions = std::make_unique<TActionList>(this);
  FSubmenuActions = std::make_unique<TActionList>();
  FUnsupportedActions = std::make_unique<TActionList>();
  FMenuCaptions = std::make_unique<TActionList>();
  if (TIWImagesDM* Images = IWImagesDM()) {
    for (TActionList* L :
         {FActions.get(), FWindowActions.get(), FSubmenuActions.get(), FUnsupportedActions.get(), FMenuCaptions.get()})
      L->SetImages(&Images->GetToolImages());
    // The pictures follow a switch of the appearance while the window is open.
    FImageObserver = Images->AddImageSizeObserver([this](TIWImagesDM&) { UpdateToolImages(); });
  }

  FEditor = std::make_unique<TMindMapEditorWidget>();
  FCommands = std::make_unique<TEditorCommands>(Editor(), FWindowForm);
  CreateActions();
  FActionState = std::make_unique<TActionListState>(this);
  FActionState->SetActionList(FActions.get());

  BuildToolbar();
  // The inspector's tab bar stays at the right end of the top dock.
  FTopDockBox.pack_start(FTopDock, Gtk::PACK_EXPAND_WIDGET);
  FTopDockBox.pack_end(FInspectorTabBar, Gtk::PACK_SHRINK);
  pack_start(FTopDockBox, Gtk::PACK_SHRINK);
  FEditingPanel.pack_start(*FEditor, Gtk::PACK_EXPAND_WIDGET);
  FMainPanel.pack_start(FEditingPanel, Gtk::PACK_EXPAND_WIDGET);
  pack_start(FMainPanel, Gtk::PACK_EXPAND_WIDGET);
  CreateInspector();
  CreatePanels();
  CreateSlideButtons();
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
  E.OnZoomChanged = [this](TMindMapViewer&) { UpdateZoomCaption(); };
  E.OnAutoFocusChanged = [this](TMindMapViewer&) { FCommands->UpdateAutoFocusActions(Lists()); };
  E.OnStyleSheetChanged = [this](TStyleSheet* Sheet) {
    if (FStyleSelector) FStyleSelector->SelectStyleSheet(Sheet);
  };
  E.OnOpenNewMap = [this](TMindMapProvider& Provider, const std::string& Path, TNewMapOrigin Origin) {
    // The single-window form keeps the linking map in view; a copy opens in its place.
    if (Origin == TNewMapOrigin::nmoLinkedBranch && FWindowForm == TEditorWindowForm::ewfSingleWindow) return;
    if (TIdeaweaveApp* App = IdeaweaveApp())
      App->OpenDocument(&Provider, Path, "");
    else if (Origin == TNewMapOrigin::nmoCopiedBranch)
      Editor().OpenDocument(&Provider, Path, "");
  };
  InstallTopicLinkHandlers(E);
  E.OnDocumentChanging = [this](TStorageMindMapEditor&) {
    CloseModalWindows();
    if (FRecovery) FRecovery->DocumentLeaving();
  };
  E.OnFirstSlide = [this](TMindMapViewer&) { SlideStep(&TSlidesForm::StartShow); };
  E.OnNextSlide = [this](TMindMapViewer&) { SlideStep(&TSlidesForm::NextSlide); };
  E.OnPreviousSlide = [this](TMindMapViewer&) { SlideStep(&TSlidesForm::PreviousSlide); };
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
    EditorDocumentChanged();
    if (OnDocumentChanged) OnDocumentChanged(*this);
  };

  // The control asks for its menus; a right click has already selected when the request comes.
  E.OnPopupMenu = [this](TMindMapViewer&, TViewPopup Popup, TPoint At) {
    if (Gtk::Menu* Menu = ViewPopup(Popup)) PopupAt(*Menu, At.X, At.Y);
  };
  FEditor->FindOwnerPopup = [this](std::string_view Name) { return FindPopup(Name); };
  FEditor->Canvas().signal_popup_menu().connect([this] {
    Gtk::Menu* Menu = EditingPanelPopup();
    if (Menu) PopupAtSelection(*Menu);
    return Menu != nullptr;
  });

  FReadOnlyBox.set_label(Translate("status_read_only", "Read only"));
  FReadOnlyBox.signal_toggled().connect([this] {
    if (!FReadOnlyBoxGuard) SetUserReadOnly(FReadOnlyBox.get_active());
  });
  FModifiedText = Translate("date_modified", "Modified");
  FProgressBar.set_no_show_all(true);
  for (Gtk::Label* L : {&FModifiedLabel, &FCountsLabel, &FProgressLabel}) {
    L->set_xalign(0);
    L->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  FZoomBtn.set_label(Translate("overview_panel_title_condensed", "Overview"));
  FZoomBtn.set_relief(Gtk::RELIEF_NONE);
  // The keys stay with the map.
  FZoomBtn.set_focus_on_click(false);
  FZoomBtn.signal_clicked().connect([this] {
    if (TAction* A = FindAction("ZoomOverviewAction")) A->Execute();
  });
  // Read only, Modified, the counts, the progress bar, the progress text and the overview button.
  std::vector<TStatusPanel> Panels;
  const std::pair<int, Gtk::Widget*> PanelLayout[] = {{80, &FReadOnlyBox}, {56, &FModifiedLabel},  {250, &FCountsLabel},
                                                      {85, &FProgressBar}, {350, &FProgressLabel}, {80, &FZoomBtn}};
  for (const auto& [Width, Control] : PanelLayout) Panels.push_back({{}, ScaleToScreen(Width), Control});
  FStatusBar.SetPanels(std::move(Panels));
  // The counts and the progress text take what the window leaves; the overview button's panel fits
  // the button, so that it stays in a narrow window.
  FStatusBar.OnResize = [this](TStatusBarEx& Bar, int ClientWidth) {
    int Min = 0, ZoomWidth = 0;
    FZoomBtn.get_preferred_width(Min, ZoomWidth);
    const TStatusPanelWidths W = EditorStatusPanelWidths(ClientWidth, Bar.get_allocated_height(), Bar.Panels()[0].Width,
                                                         Bar.Panels()[1].Width, ScaleToScreen(80), ZoomWidth + 4);
    Bar.SetPanelWidth(2, W.Counts);
    Bar.SetPanelWidth(3, W.Progress);
    Bar.SetPanelWidth(4, W.ProgressText);
    Bar.SetPanelWidth(5, W.Zoom);
  };
  FStatusBarBox.add(FStatusBar);
  FStatusBarBox.signal_button_press_event().connect([this](GdkEventButton* Event) {
    if (Event->type != GDK_BUTTON_PRESS || Event->button != 3) return false;
    Gtk::Menu* Menu = FindPopup("DiagramPopup");
    if (!Menu) return false;
    RunActionUpdates();
    Menu->popup_at_pointer(reinterpret_cast<GdkEvent*>(Event));
    return true;
  });
  pack_start(FStatusBarBox, Gtk::PACK_SHRINK);
  CreateZoomOverview();

  BuildMenus();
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
  FModifiedShown = true;
  UpdateModifiedIndicator(false);
  FCountsLabel.set_text(StatusCountsText());
  FCommands->UpdateAutoFocusActions(Lists());
  UpdateZoomCaption();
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
  FProgressPulse.disconnect();
  if (FProgressWindow) FProgressWindow->set_sensitive(true);
  if (FProgressFocus)
    g_object_remove_weak_pointer(G_OBJECT(FProgressFocus), reinterpret_cast<gpointer*>(&FProgressFocus));
  // A presets browser opened here applies to this map: it goes first.
  if (TPresetsForm* Browser = TPresetsForm::Current(); Browser && Browser->EditorControl() == &FEditor->Canvas())
    Browser->CloseBrowser();
  FInspectorShutter.OnCloseChange = nullptr;
  FInspectorShutter.OnMoved = nullptr;
  // The pages go before the page control.
  FInspectorPageSwitched.disconnect();
  // The panels leave the map before it goes with the control.
  FEditor->MindMap().SetModelessEditor(nullptr);
  FEditor->MindMap().ClearHierarchyListeners();
  FNotePanel.reset();
  FIconPicker.reset();
  FStyleSelector.reset();
  FSlidesPanel.reset();
  FStylePanel.reset();
  FOutliner.reset();
  FDocumentObserver.reset();
  FActions->OnUpdate = nullptr;
  FWindowActions->OnUpdate = nullptr;
  TStorageMindMapEditor& E = Editor();
  E.OnInlineEditingChanged = nullptr;
  E.OnZoomChanged = nullptr;
  E.OnAutoFocusChanged = nullptr;
  E.OnStyleSheetChanged = nullptr;
  E.OnOpenNewMap = nullptr;
  E.OnDocumentChanging = nullptr;
  E.OnExitModeRequest = nullptr;
  E.OnPopupMenu = nullptr;
  E.OnShowNotePage = nullptr;
  E.OnShowIconPage = nullptr;
  E.OnSetDate = nullptr;
  E.OnFirstSlide = nullptr;
  E.OnNextSlide = nullptr;
  E.OnPreviousSlide = nullptr;
  FEditor->FindOwnerPopup = nullptr;
  FHostConfigured.disconnect();
  FClipboardOwnerChanged.disconnect();
  FSearchBar.reset();
  FBrainstormBar.reset();
  FOverview.reset();
  FPopups.clear();
  FToolMenus.clear();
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
    return SelectLinkFile(Kind, Folder);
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
  On("PrintAction", [this] { Print(); });
  On("PrintOutlineAction", [this] { PrintOutline(); });
  On("ExportOutlineAction", [this] { ExportOutline(); });
  On("MailAction", [this] { Mail(); });
  On("ToggleFullScreenAction", [this] {
    SetUIMode(FUIMode == TEditorUIMode::umFullScreen ? TEditorUIMode::umNormal : TEditorUIMode::umFullScreen);
  });
  On("PresentationModeAction", [this] {
    SetUIMode(FUIMode == TEditorUIMode::umPresentation ? TEditorUIMode::umNormal : TEditorUIMode::umPresentation);
  });
  On("NormalEditingAction", [] {});
  On("SlideShowAction", [this] { ToggleSlideShow(); });
  On("NextSlideAction", [this] { SlideStep(&TSlidesForm::NextSlide); });
  On("PreviousSlideAction", [this] { SlideStep(&TSlidesForm::PreviousSlide); });
  On("ToggleStatusbarAction", [this] { SetStatusbarVisible(!FStatusbarVisible); });
  On("ZoomOverviewAction", [this] { SetZoomOverviewVisible(!FOverviewVisible); });
  On("SearchAction", [this] { ShowMapSearch(); });
  // With nothing selected the style page edits the map's own style.
  On("MindMapStyleAction", [this] {
    Editor().CancelInteraction();
    Editor().MindMap().Selection().SelectElement(nullptr);
    ShowInspectorPage(InspectorPageIndex("StyleTab"));
  });
  On("StylePresetsAction", [this] { ShowStylePresets(); });
  On("VisualStyleOptionsAction", [] { ShowProgramOptions(VisualStylePageId); });
  On("BrainstormAction", [this] { ShowBrainstorm(); });
  On("FocusEditorAction", [this] { FEditor->Canvas().grab_focus(); });
  On("ToggleExplorerAction", [this] {
    if (OnToggleExplorer) OnToggleExplorer();
  });
  On("HideInspectorAction", [this] { HideInspector(); });
  // From the toolbar the picker opens at the date button, from anywhere else at the topic.
  On("SetDateAction", [this] { ShowTopicDatePicker(Editor(), FEditor->Canvas(), ToolItemOfCurrentEvent(FTopDock)); });
  for (size_t I = 0; I < InspectorPageRows().size(); ++I)
    On(InspectorPageRows()[I].ShowAction, [this, I] { ShowPageAction(static_cast<int>(I)); });
  On("SpellingAction", [this] {
    TIWSpellChecker* Checker = SpellChecker();
    if (!Checker) return;
    TMapSpellingRun Run;
    Run.OnAsk = [](const TSpellQuestion& Question) { return TSpellCheckForm::Execute(Question); };
    Run.Run(Editor(), *Checker, this);
  });
}

void TMindMapEditorForm::ShowMapSearch() {
  if (!FSearchBar) {
    FSearchBar = std::make_unique<TMapSearchForm>(Editor(), FEditor->Canvas());
    FEditor->add_overlay(*FSearchBar);
  }
  FSearchBar->ShowSearch();
}

void TMindMapEditorForm::ShowStylePresets() {
  TMindMap& Map = Editor().MindMap();
  Map.EndEditorInteraction();
  const TMindMapElement* Element = Map.Selection().GetSelectedElement();
  if (!Element || !StylePresetsFor(Element->GetElementType())) return;
  TPresetsForm::ShowPresets(&FEditor->Canvas(), Element, [this](const TStylePreset& Preset) {
    Editor().MindMap().StyleCommands().ApplyStylePreset(Preset.GetElementStyle());
  });
}

void TMindMapEditorForm::ShowBrainstorm() {
  if (!FBrainstormBar) {
    FBrainstormBar = std::make_unique<TBrainstormForm>(Editor(), FEditor->Canvas());
    FEditor->add_overlay(*FBrainstormBar);
  }
  FBrainstormBar->ShowBar();
}

TStorageMindMapEditor& TMindMapEditorForm::Editor() noexcept {
  return FEditor->Editor();
}

// ---- Menus and toolbar

Gtk::MenuItem* TMindMapEditorForm::MakeMenuEntry(const TMenuEntry& Entry) {
  switch (Entry.Kind) {
    case TMenuEntryKind::mekSeparator:
      return Gtk::manage(new Gtk::SeparatorMenuItem());
    case TMenuEntryKind::mekAction:
      return MakeActionMenuItem(*ShownAction(Entry.Name), Entry.Caption);
    case TMenuEntryKind::mekSubmenu: {
      TAction* Carrier = Entry.Action.empty() ? nullptr : ShownAction(Entry.Action);
      Gtk::MenuItem* Item = MakeActionMenuItem(Carrier ? *Carrier : CaptionAction(Entry));
      auto* Sub = Gtk::manage(new Gtk::Menu());
      FillMenu(*Sub, Entry.Items);
      Item->set_submenu(*Sub);
      return Item;
    }
    case TMenuEntryKind::mekNamedItem:
      break;
  }
  if (Entry.Tag) {
    // A state of the check-box menu, marked while it is the selection's.
    auto* Item = Gtk::manage(new Gtk::CheckMenuItem(Entry.Caption));
    Item->set_draw_as_radio(true);
    Item->signal_activate().connect([this, Tag = *Entry.Tag] {
      if (!FCheckboxMarking) FCommands->CheckboxMenuItemClick(Tag);
    });
    FCheckboxItems.emplace_back(Item, *Entry.Tag);
    return Item;
  }
  Gtk::MenuItem* Item = MakeActionMenuItem(CaptionAction(Entry));
  if (Entry.Name == "MainCTItem" || Entry.Name == "PopupCTItem") {
    auto* Sub = Gtk::manage(new Gtk::Menu());
    Item->set_submenu(*Sub);
    Item->signal_activate().connect([this, Sub] { FillCentralThemeMenu(*Sub); });
    // Enabled as ActionListUpdate keeps it.
    Item->set_sensitive(Editor().MindMap().IsLoaded());
    FCentralThemeItems.push_back(Item);
  } else if (Entry.Name == "ReopenItem") {
    Item->set_submenu(FReopenMenu);
    Item->signal_activate().connect([this] {
      if (OnFillRecentMenu) OnFillRecentMenu(FReopenMenu);
    });
  } else if (Entry.Name == "CloseAppItem") {
    Item->signal_activate().connect([] {
      if (TIdeaweaveApp* App = IdeaweaveApp()) App->CloseAllDocuments();
    });
  } else if (ApplicationMenuOffers(Entry.Name)) {
    Item->signal_activate().connect(
        [this, Name = Entry.Name] { RunApplicationMenuItem(Name, FWindowForm == TEditorWindowForm::ewfSingleWindow); });
  } else if (Entry.Name == "CustomizeItem") {
    Item->signal_activate().connect([this] {
      // After the popup has closed.
      Glib::signal_idle().connect_once([this, Alive = std::weak_ptr<bool>(FAlive)] {
        if (!Alive.expired()) CustomizeItemClick();
      });
    });
  } else if (Entry.Name == "CharMapItem") {
    Item->signal_activate().connect([] {
      const std::string Program = CharacterMapProgram();
      const char* Argv[] = {Program.c_str(), nullptr};
      g_spawn_async(nullptr, const_cast<char**>(Argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr);
    });
  }
  return Item;
}

TAction& TMindMapEditorForm::CaptionAction(const TMenuEntry& Entry) {
  // Shown like the action items beside it, with the same room for an icon.
  TAction& A = FMenuCaptions->AddAction(Entry.Name);
  A.SetCaption(Entry.Caption);
  if (const int Image = ApplicationMenuImageIndex(Entry.Name); Image >= 0) A.SetImageIndex(Image);
  return A;
}

std::vector<TMenuEntry> TMindMapEditorForm::ShownEntries(const std::vector<TMenuEntry>& Items) {
  auto Exists = [this](const std::string& Name) { return ShownAction(Name) != nullptr; };
  auto HasItem = [this](const std::string& Name) {
    if (Name == "ReopenItem") return FWindowForm == TEditorWindowForm::ewfMultiWindow;
    // Kept until the program path has been searched, which waits until the menu is filled.
    if (Name == "CharMapItem") return FHasCharacterMap.value_or(true);
    if (Name == "CloseAppItem") return IdeaweaveApp() != nullptr;
    if (ApplicationMenuOffers(Name)) return true;
    if (IsCheckboxStateItem(Name)) return true;
    return Name == "MainCTItem" || Name == "PopupCTItem" || Name == "CustomizeItem";
  };
  return PruneMenu(Items, Exists, HasItem);
}

void TMindMapEditorForm::FillMenu(Gtk::Menu& Menu, const std::vector<TMenuEntry>& Entries) {
  for (const TMenuEntry& E : Entries) Menu.append(*MakeMenuEntry(E));
  Menu.show_all();
  if (std::ranges::any_of(Entries, [](const TMenuEntry& E) { return E.Tag.has_value(); }))
    Menu.signal_show().connect([this, &Menu] {
      // Without a selected topic the check-box menu does not open.
      if (!MarkCheckboxState())
        Glib::signal_idle().connect_once([&Menu, Alive = std::weak_ptr<bool>(FAlive)] {
          if (!Alive.expired()) Menu.popdown();
        });
    });
}

bool TMindMapEditorForm::MarkCheckboxState() {
  const std::optional<int> Current = CurrentCheckboxMenuTag(Editor().MindMap());
  if (!Current) return false;
  FCheckboxMarking = true;
  TScopeExit Done([this] { FCheckboxMarking = false; });
  for (auto& [Item, Tag] : FCheckboxItems) Item->set_active(Tag == *Current);
  for (const char* Name : {"RemoveCheckboxAction", "RollupProgressAction"})
    if (TAction* A = FindAction(Name)) A->SetChecked(A->Tag() == *Current);
  return true;
}

// ---- Action bars

TAction* TMindMapEditorForm::FindBarAction(std::string_view Name) {
  return ShownAction(Name);
}

IActionBarHost::TSubmenu TMindMapEditorForm::MakeBarSubmenu(std::string_view Name) {
  std::optional<TNamedSubmenu> Sub = FindNamedSubmenu(Name);
  if (!Sub) return {};
  TAction* Action = ShownAction(Sub->Action);
  std::vector<TMenuEntry> Entries = ShownEntries(Sub->Items);
  if (!Action || Entries.empty()) return {};
  auto Menu = std::make_unique<Gtk::Menu>();
  FillMenu(*Menu, Entries);
  return {Action, std::move(Menu)};
}

std::optional<std::string> TMindMapEditorForm::SelectLinkFile(TLinkFileKind Kind, const std::string& Folder) {
  const bool MindMap = Kind == TLinkFileKind::lfkMindMap;
  Gtk::FileChooserDialog Dialog(MindMap ? Translate("hyperlink_link_mindmap", "Link to Mind Map")
                                        : Translate("action_link_to_document", "Link to Document"),
                                Gtk::FILE_CHOOSER_ACTION_OPEN);
  if (Gtk::Window* Top = TopLevelOf(*this)) Dialog.set_transient_for(*Top);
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

bool TMindMapEditorForm::FillLater(Gtk::Menu& Menu, const std::vector<TMenuEntry>& Items) {
  std::vector<TMenuEntry> Entries = ShownEntries(Items);
  if (Entries.empty()) return false;
  FPendingMenus.push_back({&Menu, std::move(Entries)});
  return true;
}

void TMindMapEditorForm::CompleteMenus() {
  while (!FPendingMenus.empty()) {
    // Taken before it is filled, so that a failure cannot leave a menu to be filled twice.
    TPendingMenu Next = std::move(FPendingMenus.front());
    FPendingMenus.erase(FPendingMenus.begin());
    // The program path is searched once per form, for the first menu that offers the character map.
    if (HoldsEntry(Next.Entries, "CharMapItem")) {
      if (!FHasCharacterMap) FHasCharacterMap = !CharacterMapProgram().empty();
      if (!*FHasCharacterMap) Next.Entries = ShownEntries(Next.Entries);
    }
    FillMenu(*Next.Menu, Next.Entries);
  }
}

void TMindMapEditorForm::CompleteMenusAfterFirstPaint() {
  // The first picture shows none of the menus' items: the items are made once it is on screen,
  // unless an earlier request for a menu has made them already.
  auto Drawn = std::make_shared<sigc::connection>();
  *Drawn = FEditor->Canvas().signal_draw().connect(
      [this, Drawn](const Cairo::RefPtr<Cairo::Context>&) {
        Drawn->disconnect();
        Glib::signal_idle().connect_once([this, Alive = std::weak_ptr<bool>(FAlive)] {
          if (!Alive.expired() && *Alive.lock()) CompleteMenus();
        });
        return false;
      },
      // Before the control's own handler, which ends the signal's emission.
      false);
}

void TMindMapEditorForm::BuildMenus() {
  for (TMenuTable& T : EditorMainMenus()) {
    auto Menu = std::make_unique<Gtk::Menu>();
    if (FillLater(*Menu, T.Items)) FMainMenus.emplace_back(T.Caption, std::move(Menu));
  }
  for (TMenuTable& T : EditorPopupMenus()) {
    auto Menu = std::make_unique<Gtk::Menu>();
    if (!FillLater(*Menu, T.Items)) continue;
    Menu->attach_to_widget(*this);
    FPopups.emplace(T.Name, std::move(Menu));
  }
  CompleteMenusAfterFirstPaint();
}

void TMindMapEditorForm::FillCentralThemeMenu(Gtk::Menu& Menu) {
  for (Gtk::Widget* Child : Menu.get_children()) Menu.remove(*Child);
  for (const TCentralThemeItem& T : CentralThemeMenuItems(Editor().MindMap())) {
    auto* Item = Gtk::manage(new Gtk::CheckMenuItem(T.Caption));
    Item->set_draw_as_radio(true);
    Item->set_active(T.Checked);
    Item->signal_activate().connect([this, Index = T.Index] { FCommands->SetMainCentralTheme(Index); });
    Menu.append(*Item);
  }
  Menu.show_all();
}

void TMindMapEditorForm::FillHistoryMenu(Gtk::Menu& Menu) {
  for (Gtk::Widget* Child : Menu.get_children()) Menu.remove(*Child);
  for (const THistoryMenuItem& H : Editor().BuildHistoryMenu()) {
    auto* Item = Gtk::manage(new Gtk::MenuItem(H.Caption));
    SetWidgetHint(*Item, H.Hint);
    if (H.Tag < 0)
      Item->set_sensitive(false);
    else
      Item->signal_activate().connect([this, Tag = H.Tag] { Editor().OpenRecentEntry(Tag); });
    Menu.append(*Item);
  }
  Menu.show_all();
}

Gtk::Menu* TMindMapEditorForm::FindPopup(std::string_view Name) {
  CompleteMenus();
  auto It = FPopups.find(Name);
  return It == FPopups.end() ? nullptr : It->second.get();
}

Gtk::Menu* TMindMapEditorForm::ViewPopup(TViewPopup Popup) {
  switch (Popup) {
    case TViewPopup::vpContext:
      return EditingPanelPopup();
    case TViewPopup::vpCollapseExpand:
      return FindPopup("CollapseExpandPopup");
    case TViewPopup::vpHideShow:
      return FindPopup("HideShowPopup");
    case TViewPopup::vpRotateFlip:
      return FindPopup("RotateFlipPopup");
  }
  return nullptr;
}

Gtk::Menu* TMindMapEditorForm::EditingPanelPopup() {
  switch (FUIMode) {
    case TEditorUIMode::umPresentation:
      return FindPopup("PresentationModePopup");
    case TEditorUIMode::umSlideShow:
      return FindPopup("SlideShowPopup");
    default:
      return FindPopup("DiagramPopup");
  }
}

void TMindMapEditorForm::PopupAtSelection(Gtk::Menu& Menu) {
  TPoint At{8, 8};
  if (TMindMapElement* E = Editor().MindMap().Selection().GetSelectedElement()) {
    const TFloatRect R = Editor().MapRectToClient(E->Bounds());
    At = {static_cast<int>(R.Left + R.Width / 2), static_cast<int>(R.Top + R.Height / 2)};
  }
  PopupAt(Menu, At.X, At.Y);
}

void TMindMapEditorForm::PopupAt(Gtk::Menu& Menu, int X, int Y) {
  // Its items show the state of this moment.
  RunActionUpdates();
  FEditor->PopupAt(Menu, X, Y);
}

std::vector<TMindMapEditorForm::TMainMenu> TMindMapEditorForm::MainMenus() const {
  std::vector<TMainMenu> Menus;
  for (const auto& [Caption, Menu] : FMainMenus) Menus.push_back({Caption, Menu.get()});
  return Menus;
}

void TMindMapEditorForm::BuildToolbar() {
  FTopDock.set_toolbar_style(Gtk::TOOLBAR_BOTH_HORIZ);
  // Null for a menu without shown items.
  auto NewMenu = [this](std::vector<TMenuEntry> Items) -> Gtk::Menu* {
    auto Menu = std::make_unique<Gtk::Menu>();
    if (!FillLater(*Menu, Items)) return nullptr;
    FToolMenus.push_back(std::move(Menu));
    return FToolMenus.back().get();
  };
  auto Complete = [this] { CompleteMenus(); };
  for (const TToolEntry& T : StdToolbarEntries()) {
    Gtk::ToolItem* Item = nullptr;
    switch (T.Kind) {
      case TToolKind::tkSeparator:
        Item = Gtk::manage(new Gtk::SeparatorToolItem());
        break;
      case TToolKind::tkButton:
        if (TAction* A = FindAction(T.Action)) Item = MakeActionToolButton(*A);
        break;
      case TToolKind::tkSplit: {
        TAction* A = FindAction(T.Action);
        if (!A) break;
        Gtk::MenuToolButton* Button = MakeActionMenuToolButton(*A);
        Gtk::Menu* Menu = NewMenu(T.Items);
        if (!Menu) {
          FToolMenus.push_back(std::make_unique<Gtk::Menu>());
          Menu = FToolMenus.back().get();
        }
        Button->signal_show_menu().connect(Complete);
        if (T.Name == "OpenBtn")
          Button->signal_show_menu().connect([this, Menu] {
            if (OnFillRecentMenu) OnFillRecentMenu(*Menu);
          });
        else if (T.Name == "BackBtn")
          Button->signal_show_menu().connect([this, Menu] { FillHistoryMenu(*Menu); });
        Button->set_menu(*Menu);
        Item = Button;
        break;
      }
      case TToolKind::tkDropDown: {
        TAction* A = ShownAction(T.Action);
        if (!A) break;
        Gtk::ToolButton* Button = MakeActionToolButton(*A);
        Gtk::Menu* Menu = NewMenu(T.Items);
        if (!Menu) break;
        PopupOnClick(*Button, *Menu, Complete);
        SetToolItemHasSubItems(*Button);
        Item = Button;
        break;
      }
      case TToolKind::tkZoom: {
        auto* Button = Gtk::manage(new Gtk::ToolButton(ZoomCaption(1.0)));
        Button->set_is_important(true);
        SetWidgetHint(*Button, MakeTitledHint(Translate("editor_menu_zoom", "Zoom"), ""));
        FToolMenus.push_back(std::make_unique<Gtk::Menu>());
        Gtk::Menu* Menu = FToolMenus.back().get();
        for (int Percent : ZoomMenuPercentages) {
          auto* Z = Gtk::manage(new Gtk::MenuItem(Format("%d%%", Percent)));
          Z->signal_activate().connect([this, Percent] { Editor().ZoomAtSelection(Percent / 100.0); });
          Menu->append(*Z);
        }
        Menu->append(*Gtk::manage(new Gtk::SeparatorMenuItem()));
        if (TAction* Fit = FindAction("ZoomContentsAction")) Menu->append(*MakeActionMenuItem(*Fit));
        Menu->show_all();
        PopupOnClick(*Button, *Menu, nullptr);
        FScaleBtn = Button;
        Item = Button;
        break;
      }
    }
    if (!Item) continue;
    // Items go by their names in the stored toolbar layouts.
    if (!T.Name.empty()) Item->set_name(T.Name);
    FTopDock.append(*Item);
    // Hidden items wait until the user shows them by customising the toolbar.
    if (T.Hidden) SetLayoutHidden(*Item, true);
  }
  // A separator at either end or next to another one separates nothing.
  Gtk::ToolItem* Last = nullptr;
  for (int I = 0; I < FTopDock.get_n_items(); ++I) {
    Gtk::ToolItem* Item = FTopDock.get_nth_item(I);
    if (LayoutHidden(*Item)) continue;
    const bool Sep = dynamic_cast<Gtk::SeparatorToolItem*>(Item) != nullptr;
    if (Sep && (!Last || dynamic_cast<Gtk::SeparatorToolItem*>(Last))) SetLayoutHidden(*Item, true);
    if (!LayoutHidden(*Item)) Last = Item;
  }
  if (Last && dynamic_cast<Gtk::SeparatorToolItem*>(Last)) SetLayoutHidden(*Last, true);
  // The user's layout of this form of the window replaces the designed one.
  FStdToolbarView = std::make_shared<TGtkToolbarView>(FTopDock, "MindMapEditor", "StdToolbar");
  ToolbarConfigStore().InitializeToolbar(FStdToolbarView, EditorToolbarVersion,
                                         FWindowForm == TEditorWindowForm::ewfSingleWindow
                                             ? SingleWindowEditorToolbarSignature
                                             : MultiWindowEditorToolbarSignature);
  FTopDock.signal_popup_context_menu().connect([this](int, int, int) {
    Gtk::Menu* Menu = FindPopup("CustomizePopup");
    if (!Menu) return false;
    RunActionUpdates();
    Menu->popup_at_pointer(nullptr);
    return true;
  });
  // Separators resized inside the toolbar's own allocation would start another one at once.
  FTopDock.signal_size_allocate().connect(
      [this](Gtk::Allocation& A) {
        if (A.get_width() == FStretchedDockWidth) return;
        FStretchedDockWidth = A.get_width();
        Glib::signal_idle().connect_once([this, Alive = std::weak_ptr<bool>(FAlive)] {
          if (!Alive.expired()) ToolbarResize();
        });
      },
      true);
}

void TMindMapEditorForm::CustomizeItemClick() {
  if (!FStdToolbarView || !CustomizeToolbar(*FStdToolbarView)) return;
  // The separators are new: they take the free width anew.
  FSeparatorStretch = 0;
  FSeparatorWidth = 0;
  ToolbarResize();
  if (FOutliner) FOutliner->CopySyncedShortcuts(*FActions);
}

void TMindMapEditorForm::ToolbarResize() {
  if (!FTopDock.get_mapped()) {
    // Stretched when it is next allocated, whatever its width then.
    FStretchedDockWidth = -1;
    return;
  }
  std::vector<Gtk::SeparatorToolItem*> Separators;
  for (int I = 0; I < FTopDock.get_n_items(); ++I)
    if (auto* S = dynamic_cast<Gtk::SeparatorToolItem*>(FTopDock.get_nth_item(I)); S && S->get_visible())
      Separators.push_back(S);
  if (Separators.empty()) return;
  int Minimum = 0, Natural = 0;
  if (FSeparatorWidth == 0) Separators.front()->get_preferred_width(Minimum, FSeparatorWidth);
  FTopDock.get_preferred_width(Minimum, Natural);
  const int Count = static_cast<int>(Separators.size());
  // The width the toolbar asks for with separators of their own size.
  if (FSeparatorStretch > 0) Natural -= Count * (FSeparatorStretch - FSeparatorWidth);
  const TSeparatorStretch Stretch =
      ToolbarSeparatorStretch(FTopDock.get_allocated_width(), Natural, 0, Count, ScreenPixelsPerInch());
  if (Stretch.Width == FSeparatorStretch && Stretch.DrawLine == Separators.front()->get_draw()) return;
  FSeparatorStretch = Stretch.Width;
  for (Gtk::SeparatorToolItem* S : Separators) {
    S->set_size_request(Stretch.Width > 0 ? Stretch.Width : -1, -1);
    S->set_draw(Stretch.DrawLine);
  }
}

void TMindMapEditorForm::UpdateZoomCaption() {
  if (FScaleBtn) FScaleBtn->set_label(ZoomCaption(Editor().Zoom()));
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
  Editor().OpenDocument(&Provider, Path, "", Prefetch);
  FCenterPending = FEditor->Canvas().get_allocated_width() <= 1;
  if (OnDocumentChanged) OnDocumentChanged(*this);
  ActionListUpdate();
}

bool TMindMapEditorForm::CommitChanges() {
  if (FAskingAboutSaveFailure) return false;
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

namespace {

// The hourglass over the window while a print or export writes, restored on every path.
class TBusyCursor {
 public:
  explicit TBusyCursor(Gtk::Window* Window) : FWindow(Window ? Window->get_window() : Glib::RefPtr<Gdk::Window>()) {
    if (FWindow) FWindow->set_cursor(Gdk::Cursor::create(FWindow->get_display(), Gdk::WATCH));
  }
  ~TBusyCursor() {
    if (FWindow) FWindow->set_cursor();
  }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  Glib::RefPtr<Gdk::Window> FWindow;
};

bool HasSelectedBranches(const TMindMap& Map) {
  TMindMapPaintSelection Branches(Map);
  Branches.SelectSelectedBranches();
  return Branches.GetTopNodeCount() > 0;
}

[[noreturn]] void NoSelectionToPrint() {
  throw ZADIzuzaVevudurov("Cannot print selection only: No topic(s) selected");
}

}  // namespace

void TMindMapEditorForm::Print() {
  TStorageMindMapEditor& E = Editor();
  E.CancelInteraction();
  TMindMap& Map = E.MindMap();
  const TFloatRect Bounds = Map.Bounds(THiddenElements::heSkip);
  TMindMapPaintSelection Branches(Map);
  Branches.SelectSelectedBranches();
  const TFloatPoint SelectionSize =
      Branches.GetTopNodeCount() > 0 ? TFloatPoint{Branches.Bounds.Width, Branches.Bounds.Height} : TFloatPoint{};
  TMapPrintOptions Options;
  if (!TPrintOptionsForm::Execute({Bounds.Width, Bounds.Height}, SelectionSize, Options)) return;
  TPrintJob Job;
  Job.Parent = TopLevelOf(*this);
  Job.Settings = CurrentPrintSettings();
  Job.PageSetup = CurrentPageSetup();
  Job.OnSettingsChosen = [](const Glib::RefPtr<Gtk::PrintSettings>& Settings) { CurrentPrintSettings() = Settings; };
  TBusyCursor Busy(Job.Parent);
  // Printing draws the full-size pictures of the document, and only while it prints.
  Map.SetFullSizeImageResolver(std::make_shared<TFullSizeImageResolver>(Map, E.GetStorage()));
  TScopeExit Release([&Map] { Map.SetFullSizeImageResolver(nullptr); });
  if (Options.SelectedOnly && !HasSelectedBranches(Map)) NoSelectionToPrint();
  const TMindMapPaintSelection::TScope Scope =
      Options.SelectedOnly ? TMindMapPaintSelection::TScope::psSelectedBranches : TMindMapPaintSelection::TScope::psAll;
  if (Options.ViewAsPdf) {
    const TIW2AppPaths* Paths = AppPaths();
    const std::string Folder = Paths ? Paths->ScratchFolder : GetLocalAppDataDir(2) + "/Scratch";
    std::error_code Ignored;
    std::filesystem::create_directories(Folder, Ignored);
    std::string Name = CleanDocumentName(Map.GetSuggestedFileName());
    if (Name.empty()) Name = "Mind Map";
    const std::string File = MakeUniqueFileName(IncludeTrailingPathDelimiter(Folder) + Name + ".pdf");
    TMindMapPainter::ExportToFile(Map, Scope, 1, File);
    ShellExecuteFile(nullptr, "open", File, true);
    return;
  }
  try {
    PrintMap(Map, Options, Job);
  } catch (const EAbort&) {
  }
}

void TMindMapEditorForm::PrintOutline() {
  TStorageMindMapEditor& E = Editor();
  E.CancelInteraction();
  TMindMap& Map = E.MindMap();
  TPdfOutlineOptions Options;
  if (!TOutlinePrintOptionsForm::Execute(HasSelectedBranches(Map), Options)) return;
  if (Options.SelectedOnly && !HasSelectedBranches(Map)) NoSelectionToPrint();
  Options.Output = TReportOutput::roPrinter;
  iw::PrintOutline(Map, Options, TopLevelOf(*this));
}

void TMindMapEditorForm::ExportOutline() {
  TMindMapStorage* Storage = GetStorage();
  if (!Storage) return;
  TMindMap& Map = Editor().MindMap();
  TOutlineExportOptionsDialog Dialog;
  TMindMapConverter& Converter = GetMindMapConverter();
  std::string Folder = Converter.ExportDirectory;
  if (Folder.empty() || !IsExistingDirectory(Folder)) {
    Folder = GetDocumentsProductDir();
    std::error_code Ignored;
    std::filesystem::create_directories(Folder, Ignored);
  }
  Dialog.set_current_folder(Folder);
  std::string Name = ReplaceChar(LimitFileNameLength(ReplaceInvalidFileNameChars(Storage->GetTitle(), "")), '.', ' ');
  if (Trim(Name).empty()) Name = "Untitled";
  Dialog.set_current_name(Name + ".pdf");
  Dialog.HasSelection = HasSelectedBranches(Map);
  if (!Dialog.Execute()) return;
  TPdfOutlineOptions Options = Dialog.Options;
  Converter.ExportDirectory = ExcludeTrailingPathDelimiter(ExtractFilePath(Options.FileName));
  Options.UsePrinterPaper = false;
  Options.Output = TReportOutput::roPdfFile;
  if (Options.SelectedOnly && !HasSelectedBranches(Map)) NoSelectionToPrint();
  {
    TBusyCursor Busy(TopLevelOf(*this));
    TMindMapReporter::Execute(Map, Options);
  }
  TMindMapConverter::ShowExportCompleted(Options.FileName);
}

void TMindMapEditorForm::Mail() {
  TStorageMindMapEditor& E = Editor();
  if (!E.GetStorage()) return;
  TMindMap& Map = E.MindMap();
  const TFloatRect Whole = TMindMap::AddMargin30(Map.Bounds(THiddenElements::heSkip));
  TExportSize SelectionSize;
  TMindMapPaintSelection Branches(Map);
  Branches.SelectSelectedBranches();
  if (Branches.GetTopNodeCount() > 0) {
    const TFloatRect Selected = TMindMap::AddMargin30(Branches.Bounds);
    SelectionSize = {Selected.Width, Selected.Height};
  }
  const std::vector<std::string> SelectedGuids = Map.Selection().EnsureSelectedRootGuids();
  E.CommitChanges();
  TMailDialogResult Choice;
  if (!TMailOptionsForm::Execute({Whole.Width, Whole.Height}, SelectionSize, Choice)) return;
  TMindMapStorage* Storage = E.GetStorage();
  if (!Storage || !Storage->GetProvider()) return;
  std::unique_ptr<TMindMapStorage> Copy = Storage->GetProvider()->OpenStorage(Storage->GetPath());
  if (!Copy) return;
  TBusyCursor Busy(TopLevelOf(*this));
  TMindMapMailer::SendMindMap(*Copy, Choice.Formats, Choice.SelectedOnly ? &SelectedGuids : nullptr, Choice.Scale);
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
  const TInspectorModeStep Step = InspectorModeStep(FUIMode, Mode, !InspectorClosed(), FInspectorClosedByMode);
  FInspectorClosedByMode = Step.ClosedByMode;
  if (Step.Action == TInspectorModeAction::imClose) FInspectorShutter.SetClosed(true);
  if (Step.Action == TInspectorModeAction::imOpen) FInspectorShutter.SetClosed(false);
  const bool ShowEnds = FUIMode == TEditorUIMode::umSlideShow;
  FUIMode = Mode;
  if (Mode == TEditorUIMode::umSlideShow && FSearchBar) FSearchBar->HideBar();
  ApplyUIMode();
  if (ShowEnds && FSlidesPanel) FSlidesPanel->Core().EndShow();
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
  FInspectorPages.set_show_tabs(FUIMode != TEditorUIMode::umNormal);
  FStatusBar.set_visible(Layout.StatusBarVisible);
  if (TAction* FullScreen = FindAction("ToggleFullScreenAction")) {
    const bool Normal = FUIMode == TEditorUIMode::umNormal;
    FullScreen->SetCaption(Normal ? Translate("editor_menu_full_screen_edit_mode", "Full Screen Editing")
                                  : Translate("editor_menu_normal_edit_mode", "Normal Editing"));
    FullScreen->SetImageIndex(Normal ? 165 : 164);
    FullScreen->SetHint(MakeTitledHint(FullScreen->Caption(), ""));
    if (auto* Icon = dynamic_cast<TImageListIcon*>(FFullScreenButton.get_child()))
      Icon->SetImage(FFullScreenImages.get(), FullScreen->ImageIndex());
    FFullScreenButton.set_tooltip_text(FullScreen->Caption());
  }
  const bool Show = FUIMode == TEditorUIMode::umSlideShow;
  if (TAction* Play = FindAction("SlideShowAction")) {
    Play->SetCaption(Show ? Translate("action_stop_slideshow", "Stop Slideshow")
                          : Translate("action_start_slideshow", "Start Slideshow"));
    Play->SetImageIndex(Show ? 149 : 148);
    Play->SetHint(MakeTitledHint(Play->Caption(), ""));
  }
  FPreviousSlideBtn.set_visible(Layout.SlideButtonsVisible);
  FNextSlideBtn.set_visible(Layout.SlideButtonsVisible);
}

void TMindMapEditorForm::SetUserReadOnly(bool Value) {
  if (Value == FUserReadOnly) return;
  FUserReadOnly = Value;
  UpdateReadOnly();
}

void TMindMapEditorForm::UpdateReadOnly() {
  TMindMapViewer& Viewer = Editor();
  const std::string Path = GetDocumentPath();
  if (Path != FProtectedPath) {
    FProtectedPath = Path;
    FProtectedLocation = IsWriteProtectedLocation(Path);
  }
  const bool WriteLocked = Viewer.IsWriteLocked() || FProtectedLocation;
  const bool Effective = EffectiveReadOnly(FUserReadOnly, FUIMode, WriteLocked);
  if (Effective != FReadOnly) {
    FReadOnly = Effective;
    Viewer.SetReadOnly(Effective);
  }
  if (FOutliner) FOutliner->SetReadOnly(Effective);
  if (FSlidesPanel) FSlidesPanel->SetReadOnly(Effective);
  // Icons are picked for topics only.
  const TMindMapElement* Primary = Viewer.MindMap().Selection().GetSelectedElement();
  if (FIconPicker) FIconPicker->SetDisabled(Effective || !Primary || Primary->GetElementType() != etNode);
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

// ---- The inspector

void TMindMapEditorForm::CreateInspector() {
  FDefaultInspectorWidth = ScaleToScreen(DefaultInspectorWidth);
  FInspectorShutter.SetRefControl(&FInspectorPanel);
  FInspectorShutter.SetMinSize(InspectorMinSize);
  FInspectorShutter.SetTitle(MakeTitledHint(Translate("action_toggle_inspector", "Toggle Inspector"), ""));
  FInspectorShutter.OnCloseChange = [this](THVShutter&) {
    // The keyboard goes to the map when the panel it was in hides (the window has lost its focus
    // widget by then).
    if (Gtk::Window* Top = TopLevelOf(*this); Top && InspectorClosed()) {
      Gtk::Widget* Focus = Top->get_focus();
      if (!Focus || Focus->is_ancestor(FInspectorPanel)) FEditor->Canvas().grab_focus();
    }
    UpdateOutlinerActive();
    UpdateInspectorTabBar();
  };
  FInspectorShutter.OnMoved = [this](THVShutter&) { UpdateOutlinerActive(); };
  // Any width the user drags it to; what does not fit is cut off, not forced wider.
  FInspectorPanel.set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_EXTERNAL);
  FInspectorPanel.set_shadow_type(Gtk::SHADOW_NONE);
  FInspectorPanel.set_size_request(FDefaultInspectorWidth, -1);
  FInspectorPages.set_scrollable(true);
  for (const TInspectorPageRow& Row : InspectorPageRows()) {
    TInspectorSheet Sheet{std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL), nullptr, nullptr};
    Sheet.Box->set_name(Row.Sheet);
    // The tabs (shown in the full-screen modes) carry the page's image, its name as hint.
    auto* Tab = Gtk::manage(new TImageListIcon());
    if (TAction* A = FindAction(Row.ShowAction)) {
      Tab->SetImage(A->ActionList().Images(), A->ImageIndex());
      Tab->set_tooltip_text(A->Caption());
    }
    Tab->show();
    FInspectorPages.append_page(*Sheet.Box, *Tab);
    FInspectorSheets.push_back(std::move(Sheet));
  }
  FInspectorPanel.add(FInspectorPages);
  if (auto* Viewport = dynamic_cast<Gtk::Viewport*>(FInspectorPanel.get_child()))
    Viewport->set_shadow_type(Gtk::SHADOW_NONE);
  // Shown or hidden by the shutter only: a host's show_all must not open a closed inspector.
  FInspectorPanel.show_all();
  FInspectorPanel.set_no_show_all(true);
  FMainPanel.pack_start(FInspectorShutter, Gtk::PACK_SHRINK);
  FMainPanel.pack_start(FInspectorPanel, Gtk::PACK_SHRINK);
  FInspectorPageSwitched = FInspectorPages.signal_switch_page().connect([this](Gtk::Widget*, guint Page) {
    // A page's panel is made before the page shows.
    EnsureInspectorPanel(static_cast<int>(Page));
    // Run once the page is current.
    Glib::signal_idle().connect_once([this, Alive = std::weak_ptr<bool>(FAlive)] {
      if (!Alive.expired() && *Alive.lock()) InspectorPagesChange();
    });
  });
  // A narrower window narrows the inspector; the shutter drags it no wider than that.
  signal_size_allocate().connect([this](Gtk::Allocation& A) {
    FInspectorShutter.SetMaxSize(
        InspectorWidthLimit(A.get_width(), FInspectorShutter.get_allocated_width(), ScreenPixelsPerInch()));
  });
  signal_map().connect([this] { AdjustInspectorWidth(); });
  BuildInspectorTabBar();
  if (!FInspectorSheets.empty()) FInspectorPages.set_current_page(0);
}

void TMindMapEditorForm::CreatePanels() {
  // The note panel is made with its page, as the other panels are: its rich edit is the costliest
  // widget of the window to make, and every page of the inspector is measured when the window
  // shows. Until then the map has no modeless editor, and no note edit can be pending.
  if (const int Index = InspectorPageIndex("NoteTab"); Index >= 0)
    FInspectorSheets[static_cast<size_t>(Index)].Make = [this] {
      MakeNotePanel();
      SetInspectorPanel("NoteTab", *FNotePanel, &FNotePanel->NoteMemo());
    };
  else
    MakeNotePanel();
  for (const auto& Waiting : {std::pair{"OutlinerTab", &TMindMapEditorForm::MakeOutliner},
                              std::pair{"IconPickerTab", &TMindMapEditorForm::MakeIconPicker},
                              std::pair{"StyleSelectorTab", &TMindMapEditorForm::MakeStyleSelector},
                              std::pair{"SlidesTab", &TMindMapEditorForm::MakeSlidesPanel},
                              std::pair{"StyleTab", &TMindMapEditorForm::MakeStylePanel}})
    if (const int Index = InspectorPageIndex(Waiting.first); Index >= 0)
      FInspectorSheets[static_cast<size_t>(Index)].Make = [this, Make = Waiting.second] { (this->*Make)(); };
  // The page shown first (the window's state chooses it after this) is made as the inspector comes
  // on screen.
  FInspectorPages.signal_map().connect([this] { EnsureInspectorPanel(FInspectorPages.get_current_page()); });
  MakeWaitingPanelsAfterFirstPaint();
}

void TMindMapEditorForm::MakeNotePanel() {
  TMindMap& Map = FEditor->MindMap();
  // The note panel edits the map's notes for every other editor of them.
  FNotePanel = std::make_unique<TNotePanel>(Map);
  Map.SetModelessEditor(&FNotePanel->ModelessEditor());
  // It shows the note of the topic selected before it was made.
  FNotePanel->ModelessEditor().SelectionChanged(Map.Selection().GetSelectedElement());
}

TNotePanel& TMindMapEditorForm::NotePanel() {
  EnsureInspectorPanel("NoteTab");
  return *FNotePanel;
}

void TMindMapEditorForm::MakeOutliner() {
  FOutliner = std::make_unique<TOutlinerPanel>(FEditor->MindMap(), Editor());
  FOutliner->OnEditNote = [this](TMindMapNode* Node, bool ReadOnly) {
    TNoteEditorForm::EditNote(Node, ReadOnly, TopLevelOf(*this));
  };
  FOutliner->CopySyncedShortcuts(*FActions);
  SetInspectorPanel("OutlinerTab", *FOutliner, &FOutliner->Treeview());
}

void TMindMapEditorForm::MakeIconPicker() {
  FIconPicker = std::make_unique<TIconPickerPanel>();
  FIconPicker->OnSelectIcon = [this](const std::string& Name) { IconChosen(Name); };
  FIconPicker->OnAddIconAsImage = [this](const std::string& Name) { ImageFromIconChosen(Name); };
  FIconPicker->OnIconFromFile = [this](const std::string& File) { IconPictureChosen(File); };
  SetInspectorPanel("IconPickerTab", *FIconPicker);
  FIconPicker->FormResize();
}

void TMindMapEditorForm::MakeStyleSelector() {
  FStyleSelector = std::make_unique<TStyleSelectorPanel>();
  FStyleSelector->OnSelectStyleSheet = [this](TStyleSheet& Sheet) { StyleSheetChosen(Sheet); };
  SetInspectorPanel("StyleSelectorTab", *FStyleSelector, &FStyleSelector->Grid());
  FStyleSelector->SelectStyleSheet(FEditor->MindMap().GetStyleSheet());
}

void TMindMapEditorForm::MakeSlidesPanel() {
  FSlidesPanel = std::make_unique<TSlidesForm>();
  FSlidesPanel->SetEditor(&Editor());
  if (TAction* Play = FindAction("SlideShowAction")) FSlidesPanel->SetPlayAction(*Play);
  SetInspectorPanel("SlidesTab", *FSlidesPanel, &FSlidesPanel->SlidesTree());
}

void TMindMapEditorForm::MakeStylePanel() {
  FStylePanel = std::make_unique<TStylePanel>(FEditor->MindMap());
  // The buttons run the form's actions; one the form does not make leaves its button disabled. The
  // two captioned buttons keep their short captions and follow their action's enabling in
  // ActionListUpdate.
  for (const auto& [Button, Name] : {std::pair{&FStylePanel->PresetsBtn, "StylePresetsAction"},
                                     std::pair{&FStylePanel->AddPresetBtn, "AddPresetAction"}}) {
    Button->set_sensitive(false);
    if (TAction* A = FindAction(Name)) {
      ShowWidgetHint(*Button, A->Hint(), A->ShortCut());
      Button->signal_clicked().connect([A] { A->Execute(); });
    }
  }
  for (const auto& [Button, Name] : {std::pair{&FStylePanel->CopyStyleBtn, "CopyStyleAction"},
                                     std::pair{&FStylePanel->PasteStyleBtn, "PasteStyleAction"},
                                     std::pair{&FStylePanel->ClearBtn, "ClearCustomizationAction"}})
    if (TAction* A = FindAction(Name))
      Button->SetAction(A);
    else
      Button->set_sensitive(false);
  // The panel is taller than most windows: it scrolls by itself, so that the other pages keep
  // their own height.
  FStyleScroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  FStyleScroller.set_shadow_type(Gtk::SHADOW_NONE);
  FStyleScroller.add(*FStylePanel);
  SetInspectorPanel("StyleTab", FStyleScroller, FStylePanel.get());
}

void TMindMapEditorForm::EnsureInspectorPanel(int Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= FInspectorSheets.size()) return;
  const std::function<void()> Make = std::exchange(FInspectorSheets[static_cast<size_t>(Index)].Make, nullptr);
  if (!Make) return;
  Make();
  // The new panel takes the state the others follow (read-only, the selection's style, the
  // outline's rest while hidden).
  ActionListUpdate();
  UpdateOutlinerActive();
}

bool TMindMapEditorForm::InspectorPanelMade(std::string_view Sheet) const {
  const int Index = InspectorPageIndex(Sheet);
  return Index >= 0 && !FInspectorSheets[static_cast<size_t>(Index)].Make;
}

void TMindMapEditorForm::MakeWaitingPanelsAfterFirstPaint() {
  auto Drawn = std::make_shared<sigc::connection>();
  *Drawn = FEditor->Canvas().signal_draw().connect(
      [this, Drawn](const Cairo::RefPtr<Cairo::Context>&) {
        Drawn->disconnect();
        Glib::signal_idle().connect(
            [this, Alive = std::weak_ptr<bool>(FAlive)] {
              if (Alive.expired() || !*Alive.lock()) return false;
              for (size_t I = 0; I < FInspectorSheets.size(); ++I)
                if (FInspectorSheets[I].Make) {
                  EnsureInspectorPanel(static_cast<int>(I));
                  return true;
                }
              return false;
            },
            Glib::PRIORITY_LOW);
        return false;
      },
      false);
}

TOutlinerPanel& TMindMapEditorForm::OutlinerPanel() {
  EnsureInspectorPanel("OutlinerTab");
  return *FOutliner;
}

TIconPickerPanel& TMindMapEditorForm::IconPicker() {
  EnsureInspectorPanel("IconPickerTab");
  return *FIconPicker;
}

TStyleSelectorPanel& TMindMapEditorForm::StyleSelector() {
  EnsureInspectorPanel("StyleSelectorTab");
  return *FStyleSelector;
}

TSlidesForm& TMindMapEditorForm::SlidesPanel() {
  EnsureInspectorPanel("SlidesTab");
  return *FSlidesPanel;
}

TStylePanel& TMindMapEditorForm::StylePanel() {
  EnsureInspectorPanel("StyleTab");
  return *FStylePanel;
}

void TMindMapEditorForm::CreateSlideButtons() {
  // Small buttons over the map's top-left corner, shown in a slide show only; the keys of the map
  // step through the slides as well.
  FSmallSlideImages = SlideArrowImages(24);
  FSlideImages = SlideArrowImages(48);
  auto Slide = [this](Gtk::Button& Button, int Index, const char* Action) {
    Button.add(*Gtk::make_managed<TImageListIcon>(FSmallSlideImages.get(), Index));
    Button.set_relief(Gtk::RELIEF_NONE);
    Button.set_halign(Gtk::ALIGN_START);
    Button.set_valign(Gtk::ALIGN_START);
    Button.set_focus_on_click(false);
    Button.set_no_show_all(true);
    if (TAction* A = FindAction(Action)) {
      Button.set_tooltip_text(A->Caption());
      Button.signal_clicked().connect([A] { A->Execute(); });
    }
    FEditor->add_overlay(Button);
  };
  Slide(FPreviousSlideBtn, 0, "PreviousSlideAction");
  Slide(FNextSlideBtn, 1, "NextSlideAction");
  // The full-screen switch in the map's bottom-right corner: the action's picture in the
  // presentation blue, its caption as hint.
  FFullScreenImages = std::make_unique<TImageList>(16, 16);
  if (TAction* A = FindAction("ToggleFullScreenAction")) {
    FFullScreenButton.add(*Gtk::make_managed<TImageListIcon>(FFullScreenImages.get(), A->ImageIndex()));
    FFullScreenButton.set_tooltip_text(A->Caption());
    FFullScreenButton.signal_clicked().connect([A] { A->Execute(); });
  }
  FFullScreenButton.set_halign(Gtk::ALIGN_END);
  FFullScreenButton.set_valign(Gtk::ALIGN_END);
  FFullScreenButton.set_margin_end(ScaleToScreen(8));
  FFullScreenButton.set_margin_bottom(ScaleToScreen(8));
  FFullScreenButton.set_focus_on_click(false);
  FFullScreenButton.set_relief(Gtk::RELIEF_NONE);
  FEditor->add_overlay(FFullScreenButton);
  FFullScreenButton.show_all();
  UpdateSlideButtonImages();
}

void TMindMapEditorForm::UpdateSlideButtonImages() {
  if (!FSlideImages) return;  // the buttons are not made yet
  TIWImagesDM* Images = IWImagesDM();
  if (Images) TIWImagesDM::MakeDarkImageList(Images->GetToolImages(), *FFullScreenImages, SlideButtonTint);
  // Levels 0 and 1 take the small arrows, 2 and 3 the large ones.
  TImageList* Arrows = Images && Images->EffectiveLevel() >= 2 ? FSlideImages.get() : FSmallSlideImages.get();
  int Index = 0;
  for (Gtk::Button* B : {&FPreviousSlideBtn, &FNextSlideBtn}) {
    if (auto* Icon = dynamic_cast<TImageListIcon*>(B->get_child())) Icon->SetImage(Arrows, Index);
    B->set_margin_top(ScaleToScreen(4));
    ++Index;
  }
  FPreviousSlideBtn.set_margin_start(ScaleToScreen(4));
  FNextSlideBtn.set_margin_start(ScaleToScreen(4) + Arrows->Width() + ScaleToScreen(16));
  if (auto* Icon = dynamic_cast<TImageListIcon*>(FFullScreenButton.get_child()))
    Icon->SetImage(FFullScreenImages.get(), Icon->Index());
  const int Side = FFullScreenImages->Width() + ScaleToScreen(8);
  FFullScreenButton.set_size_request(Side, Side);
}

void TMindMapEditorForm::ToggleSlideShow() {
  if (FUIMode == TEditorUIMode::umSlideShow) {
    SetUIMode(TEditorUIMode::umNormal);
    return;
  }
  SetUIMode(TEditorUIMode::umSlideShow);
  // The host has made the window full screen before the first slide is fitted into it.
  ProcessPendingCalls();
  if (FUIMode == TEditorUIMode::umSlideShow) SlidesPanel().StartShow();
}

void TMindMapEditorForm::SlideStep(void (TSlidesForm::*Step)()) {
  if (FUIMode != TEditorUIMode::umSlideShow || !FSlidesPanel) return;
  (FSlidesPanel.get()->*Step)();
  RequestActionUpdate();
}

void TMindMapEditorForm::EditorDocumentChanged() {
  // What a running show recorded belongs to the document that was there.
  if (FSlidesPanel) FSlidesPanel->Core().ForgetShow();
  if (FUIMode != TEditorUIMode::umSlideShow) return;
  if (Editor().Slides().GetCount() == 0)
    SetUIMode(TEditorUIMode::umNormal);
  else
    SlidesPanel().StartShow();
}

std::string TMindMapEditorForm::ResolveIconName(const std::string& Name) {
  auto* DocStore = dynamic_cast<TCustomImageStore*>(FEditor->MindMap().GetImageCache());
  if (!DocStore) return Name;
  return iw::ResolveIconName(Name, *DocStore, CustomIconsStore());
}

void TMindMapEditorForm::IconChosen(const std::string& Name) {
  if (FReadOnly) return;
  FEditor->MindMap().ContentCommands().SetIcon(ResolveIconName(Name));
  FEditor->Canvas().grab_focus();
}

void TMindMapEditorForm::StyleSheetChosen(TStyleSheet& Sheet) {
  // The chosen sheet also becomes the sheet of new maps.
  StyleManager().SetDefaultStyleSheet(&Sheet);
  if (FReadOnly) return;
  FEditor->MindMap().SetStyleSheet(StyleManager().GetDefaultStyleSheet());
}

void TMindMapEditorForm::IconPictureChosen(const std::string& FileName) {
  if (FReadOnly) return;
  TMindMap& Map = FEditor->MindMap();
  auto* DocStore = dynamic_cast<TCustomImageStore*>(Map.GetImageCache());
  if (!DocStore) return;
  try {
    const std::string Key = AddCustomIconFromFile(*DocStore, FileName, CustomIconMaxSide);
    if (!Key.empty()) Map.ContentCommands().SetIcon(std::string(CustomIconNamePrefix) + Key);
  } catch (...) {
    HandleException(std::current_exception());
  }
  FEditor->Canvas().grab_focus();
}

void TMindMapEditorForm::ImageFromIconChosen(const std::string& Name) {
  TMindMap& Map = FEditor->MindMap();
  if (FReadOnly || !Map.Selection().GetSelectedNode()) return;
  const std::string Resolved = ResolveIconName(Name);
  if (Resolved.empty()) return;
  const std::string Image = Resolved.starts_with(CustomIconNamePrefix) ? Resolved.substr(CustomIconNamePrefix.size())
                                                                       : std::string(StockIconImagePrefix) + Resolved;
  Map.ContentCommands().AddImage(Image, "", nullptr, 1.6, "");
  FEditor->Canvas().grab_focus();
}

bool TMindMapEditorForm::IsShortCut(TShortCut ShortCut) {
  Gtk::Window* Top = TopLevelOf(*this);
  Gtk::Widget* Focus = Top ? Top->get_focus() : nullptr;
  // The inspector's panels and the search and brainstorm bars keep their keys (Enter, Delete, Ctrl+A in a text).
  if (Focus && (Focus->is_ancestor(FInspectorPanel) || (FSearchBar && Focus->is_ancestor(*FSearchBar)) ||
                (FBrainstormBar && Focus->is_ancestor(*FBrainstormBar))))
    return FWindowActions->IsShortCut(ShortCut);
  return TFormEx::IsShortCut(ShortCut);
}

void TMindMapEditorForm::BuildInspectorTabBar() {
  for (Gtk::Widget* Child : FInspectorTabBar.get_children()) FInspectorTabBar.remove(*Child);
  FInspectorTabItems.clear();
  FInspectorTabBar.set_toolbar_style(Gtk::TOOLBAR_ICONS);
  FInspectorTabBar.set_show_arrow(false);
  for (size_t I = 0; I < InspectorPageRows().size(); ++I) {
    TAction* A = FindAction(InspectorPageRows()[I].ShowAction);
    auto* Item = Gtk::manage(new Gtk::ToggleToolButton());
    if (A) {
      auto* Icon = Gtk::manage(new TImageListIcon(A->ActionList().Images(), A->ImageIndex()));
      Item->set_icon_widget(*Icon);
      Item->set_label(A->Caption());
      SetWidgetHint(*Item, A->Hint(), A->ShortCut());
    }
    Item->set_focus_on_click(false);
    Item->signal_toggled().connect([this, I] {
      if (!FTabBarGuard) InspectorTabClick(static_cast<int>(I));
    });
    FInspectorTabBar.append(*Item);
    FInspectorTabItems.push_back(Item);
  }
  // A disabled empty item keeps a gap at the dock's end.
  auto* Spacer = Gtk::manage(new Gtk::SeparatorToolItem());
  Spacer->set_draw(false);
  Spacer->set_sensitive(false);
  FInspectorTabBar.append(*Spacer);
  FInspectorTabBar.show_all();
  UpdateInspectorTabBar();
}

void TMindMapEditorForm::UpdateToolImages() {
  TIWImagesDM* Images = IWImagesDM();
  if (!Images) return;
  TImageList* List = &Images->GetToolImages();
  for (TActionList* L :
       {FActions.get(), FWindowActions.get(), FSubmenuActions.get(), FUnsupportedActions.get(), FMenuCaptions.get()})
    L->SetImages(List);
  // The page tabs and the tab bar show their actions' pictures without a binding.
  auto Retake = [List](Gtk::Widget* W) {
    if (auto* Icon = dynamic_cast<TImageListIcon*>(W)) Icon->SetImage(List, Icon->Index());
  };
  for (int I = 0; I < FInspectorPages.get_n_pages(); ++I)
    Retake(FInspectorPages.get_tab_label(*FInspectorPages.get_nth_page(I)));
  for (Gtk::ToggleToolButton* Item : FInspectorTabItems) Retake(Item->get_icon_widget());
  UpdateSlideButtonImages();
}

void TMindMapEditorForm::SetInspectorPanel(std::string_view Sheet, Gtk::Widget& Panel, Gtk::Widget* Focus) {
  const int Index = InspectorPageIndex(Sheet);
  if (Index < 0) return;
  TInspectorSheet& S = FInspectorSheets[static_cast<size_t>(Index)];
  S.Box->pack_start(Panel, Gtk::PACK_EXPAND_WIDGET);
  Panel.show_all();
  S.Focus = Focus ? Focus : &Panel;
}

int TMindMapEditorForm::InspectorWidth() const {
  int Width = 0, Height = 0;
  FInspectorPanel.get_size_request(Width, Height);
  return std::max(Width, 0);
}

void TMindMapEditorForm::SetInspectorWidth(int Width) {
  FInspectorPanel.set_size_request(std::max(Width, 0), -1);
}

std::string TMindMapEditorForm::ActiveInspectorTab() const {
  const int Page = FInspectorPages.get_current_page();
  if (Page < 0 || static_cast<size_t>(Page) >= InspectorPageRows().size()) return {};
  return InspectorPageRows()[static_cast<size_t>(Page)].Sheet;
}

bool TMindMapEditorForm::InspectorPageShowing(int PageIndex) const {
  return !InspectorClosed() && FInspectorPages.get_current_page() == PageIndex;
}

void TMindMapEditorForm::ShowInspectorPage(int PageIndex) {
  if (PageIndex < 0 || static_cast<size_t>(PageIndex) >= FInspectorSheets.size()) return;
  FInspectorClosedByMode = false;
  EnsureInspectorPanel(PageIndex);
  FInspectorPages.set_current_page(PageIndex);
  FInspectorShutter.SetClosed(false);
  SetInspectorWidth(InspectorWidthOnShow(InspectorWidth(), FDefaultInspectorWidth));
  InspectorPagesChange();
}

void TMindMapEditorForm::ShowPageAction(int PageIndex) {
  ShowInspectorPage(PageIndex);
  if (!InspectorPageRows()[static_cast<size_t>(PageIndex)].FocusesControl) return;
  if (Gtk::Widget* Focus = FInspectorSheets[static_cast<size_t>(PageIndex)].Focus) {
    // A page shown just now takes the focus once it is mapped.
    if (Focus->get_mapped())
      Focus->grab_focus();
    else
      Glib::signal_idle().connect_once([Focus, Alive = std::weak_ptr<bool>(FAlive)] {
        if (!Alive.expired() && *Alive.lock()) Focus->grab_focus();
      });
  }
}

void TMindMapEditorForm::HideInspector() {
  Editor().CancelInteraction();
  FInspectorShutter.SetClosed(true);
}

void TMindMapEditorForm::InspectorPagesChange() {
  if (TIWSpellChecker* Checker = SpellChecker(); Checker && Checker->CheckOwner()) Checker->StopCheck();
  UpdateOutlinerActive();
  UpdateInspectorTabBar();
  if (FIconPicker) FIconPicker->FormResize();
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

void TMindMapEditorForm::UpdateOutlinerActive() {
  const bool OutlinerActive = ActiveInspectorTab() == "OutlinerTab";
  if (FOutliner) FOutliner->SetSuspended(OutlinerSuspended(InspectorClosed(), InspectorWidth(), OutlinerActive));
}

void TMindMapEditorForm::UpdateInspectorTabBar() {
  FTabBarGuard = true;
  for (size_t I = 0; I < FInspectorTabItems.size(); ++I)
    FInspectorTabItems[I]->set_active(InspectorPageShowing(static_cast<int>(I)));
  FTabBarGuard = false;
}

void TMindMapEditorForm::InspectorTabClick(int PageIndex) {
  if (PageIndex < 0 || static_cast<size_t>(PageIndex) >= InspectorPageRows().size()) return;
  const char* Action = InspectorPageShowing(PageIndex) ? "HideInspectorAction"
                                                       : InspectorPageRows()[static_cast<size_t>(PageIndex)].ShowAction;
  if (TAction* A = FindAction(Action)) A->Execute();
  // The items show the pages, not the clicks.
  UpdateInspectorTabBar();
}

void TMindMapEditorForm::AdjustInspectorWidth() {
  const int Limit =
      InspectorWidthLimit(get_allocated_width(), FInspectorShutter.get_allocated_width(), ScreenPixelsPerInch());
  FInspectorShutter.SetMaxSize(Limit);
  if (get_allocated_width() > 1 && InspectorWidth() > Limit) SetInspectorWidth(Limit);
}

// ---- The overview and the form state

void TMindMapEditorForm::CreateZoomOverview() {
  FOverview = std::make_unique<TZoomOverviewWindow>();
  FOverview->Overview().Services = this;
  FOverview->set_skip_taskbar_hint(true);
  FOverview->set_focus_on_map(false);
  // Placed by its bottom-right corner, whatever frame a window manager gives it.
  FOverview->set_gravity(Gdk::GRAVITY_SOUTH_EAST);
  // It shows what the map control shows, and follows it.
  FEditor->Canvas().signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>&) {
        if (FOverviewVisible) FOverview->Refresh();
        return false;
      },
      true);
  FEditor->Canvas().signal_size_allocate().connect([this](Gtk::Allocation&) { EditorResized(); }, true);
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { WatchHostWindow(); });
  // A hidden form takes its overview along; the user's choice stays.
  signal_map().connect([this] { SetZoomOverviewVisible(FOverviewVisible); });
  signal_unmap().connect([this] { FOverview->hide(); });
}

void TMindMapEditorForm::WatchHostWindow() {
  FHostConfigured.disconnect();
  Gtk::Window* Top = TopLevelOf(*this);
  if (!Top) return;
  FOverview->set_transient_for(*Top);
  FHostConfigured = Top->signal_configure_event().connect(
      [this](GdkEventConfigure*) {
        EditorResized();
        return false;
      },
      false);
}

void TMindMapEditorForm::ShowFeedback(const TFeedbackItem& Item) {
  if (!FNotification) FNotification = std::make_unique<TNotificationForm>(TopLevelOf(*this));
  FNotification->ShowItem(Item, FEditor->Canvas());
}

void TMindMapEditorForm::HideFeedback() {
  if (FNotification) FNotification->HideNotification();
}

void TMindMapEditorForm::BeginProgress(const std::string& Text, int64_t) {
  FProgressLabel.set_text(Text);
  if (!FProgressShowing) {
    FProgressShowing = true;
    FProgressBar.show();
    FProgressPulse = Glib::signal_timeout().connect(
        [this] {
          FProgressBar.pulse();
          return true;
        },
        20);
    // The pending events processed below (and by the work itself) must not reach the map, a menu
    // or a shortcut: an insensitive window takes no keys and no clicks.
    Gtk::Window* Top = TopLevelOf(*this);
    if (Top && Top->get_sensitive()) {
      // The focus widget is given up with the window's sensitivity; it gets the keyboard back.
      if (Gtk::Widget* Focus = Top->get_focus()) {
        FProgressFocus = Focus->gobj();
        g_object_add_weak_pointer(G_OBJECT(FProgressFocus), reinterpret_cast<gpointer*>(&FProgressFocus));
      }
      Top->set_sensitive(false);
      FProgressWindow = Top;
    }
  }
  ProcessPendingCalls();
}

void TMindMapEditorForm::SetProgressText(const std::string& Text, int64_t) {
  FProgressLabel.set_text(Text);
}

void TMindMapEditorForm::EndProgress() {
  FProgressLabel.set_text("");
  FProgressBar.hide();
  FProgressPulse.disconnect();
  FProgressShowing = false;
  if (Gtk::Window* Top = std::exchange(FProgressWindow, nullptr)) Top->set_sensitive(true);
  if (GtkWidget* Focus = std::exchange(FProgressFocus, nullptr)) {
    g_object_remove_weak_pointer(G_OBJECT(Focus), reinterpret_cast<gpointer*>(&FProgressFocus));
    gtk_widget_grab_focus(Focus);
  }
  ProcessPendingCalls();
}

void TMindMapEditorForm::SetZoomOverviewVisible(bool Value) {
  FOverviewVisible = Value;
  if (!Value || !get_mapped()) {
    FOverview->hide();
    return;
  }
  FOverview->show();
  EditorResized();
}

void TMindMapEditorForm::EditorResized() {
  if (!FOverview || !FOverview->get_visible()) return;
  Gtk::Window* Top = TopLevelOf(*this);
  TMindMapViewerWidget& Canvas = FEditor->Canvas();
  int X = 0, Y = 0, OX = 0, OY = 0;
  if (!Top || !Top->get_window() ||
      !Canvas.translate_coordinates(*Top, Canvas.get_allocated_width(), Canvas.get_allocated_height(), X, Y))
    return;
  Top->get_window()->get_origin(OX, OY);
  int Width = 0, Height = 0;
  FOverview->get_size(Width, Height);
  // The control's bottom-right corner; a form without border keeps 2 px more from the right edge.
  FOverview->move(OX + X - Width - 2, OY + Y - Height);
}

TOverviewInfo TMindMapEditorForm::GetOverviewInfo() {
  return TViewerOverviewServices(Editor()).GetOverviewInfo();
}

void TMindMapEditorForm::PaintOverview(TCairoContext& Context) {
  TViewerOverviewServices(Editor()).PaintOverview(Context);
}

void TMindMapEditorForm::ScrollByMapDelta(int DX, int DY) {
  TViewerOverviewServices(Editor()).ScrollByMapDelta(DX, DY);
}

void TMindMapEditorForm::CenterOnMapPoint(int X, int Y) {
  TViewerOverviewServices(Editor()).CenterOnMapPoint(X, Y);
}

void TMindMapEditorForm::ZoomToMapRect(const TRect& Rect) {
  TViewerOverviewServices(Editor()).ZoomToMapRect(Rect);
}

TEditorHostState TMindMapEditorForm::HostState() const {
  TEditorHostState State{FStatusbarVisible, FOverviewVisible};
  FOverview->get_size(State.ZoomViewWidth, State.ZoomViewHeight);
  State.InspectorWidth = InspectorWidth();
  State.InspectorClosed = StoredInspectorClosed(InspectorClosed(), FInspectorClosedByMode);
  State.InspectorTab = ActiveInspectorTab();
  return State;
}

void TMindMapEditorForm::RestoreState() {
  TDictionary Values;
  FormStateStore().GetStateDictionary(EditorHostStateName, Values);
  TEditorHostState Current = HostState();
  Current.InspectorTab = DefaultInspectorTab;
  const TEditorHostState State = ReadEditorHostState(Values, Current, ScreenPixelsPerInch());
  FOverview->resize(State.ZoomViewWidth, State.ZoomViewHeight);
  SetStatusbarVisible(State.StatusbarVisible);
  SetZoomOverviewVisible(State.ZoomViewVisible);
  if (State.InspectorWidth > 0) SetInspectorWidth(State.InspectorWidth);
  FInspectorShutter.SetClosed(State.InspectorClosed);
  // A name of a page this form does not have leaves the page as it is.
  if (const int Page = InspectorPageIndex(State.InspectorTab); Page >= 0) FInspectorPages.set_current_page(Page);
  InspectorPagesChange();
}

void TMindMapEditorForm::SaveState() {
  // Values the form does not know of stay as they were stored.
  TDictionary Values;
  FormStateStore().GetStateDictionary(EditorHostStateName, Values);
  WriteEditorHostState(HostState(), Values);
  FormStateStore().SetStateDictionary(EditorHostStateName, Values);
  if (FOutliner) FOutliner->SaveState();
  if (FStyleSelector) FStyleSelector->SaveState();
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
  TStorageMindMapEditor& E = Editor();
  TMindMap& Map = E.MindMap();
  UpdateModifiedIndicator(Map.IsLoaded() && Map.IsModified());
  UpdateReadOnly();
  // The note is written only while a topic is the primary selection.
  const TMindMapElement* Primary = Map.Selection().GetSelectedElement();
  if (FNotePanel) FNotePanel->SetReadOnly(FReadOnly || !Primary || Primary->GetElementType() != etNode);
  if (FStylePanel) {
    FStylePanel->UpdateFromSelection(const_cast<TMindMapElement*>(Primary), !FReadOnly);
    for (const auto& [Button, Name] : {std::pair{&FStylePanel->PresetsBtn, "StylePresetsAction"},
                                       std::pair{&FStylePanel->AddPresetBtn, "AddPresetAction"}}) {
      const TAction* A = FindAction(Name);
      Button->set_sensitive(A && A->Enabled());
    }
  }
  FCountsLabel.set_text(StatusCountsText());
  TEditorActionState State = EditorActionStateOf(&Map, FReadOnly, FUIMode);
  State.HasSlides = E.Slides().GetCount() > 0;
  State.ClipboardHasMapData = FClipboardHasMapData;
  State.TopicLinkCopied = CopiedTopicLink() != nullptr;
  // The history checks files on disk: only where the actions exist.
  if (FindAction("BackwardAction")) State.CanGoBack = E.CanGoBack();
  if (FindAction("ForwardAction")) State.CanGoForward = E.CanGoForward();
  if (TIWSpellChecker* Checker = SpellChecker()) State.SpellingAvailable = Checker->CheckOwner() == nullptr;
  UpdateEditorActions(*FActions, *FWindowActions, State);
  // The slide buttons step only where there is a slide to step to.
  const TMapSlides& Slides = E.Slides();
  const TMapSlide* Shown = E.SlideMode() ? E.FocusedSlide() : nullptr;
  FNextSlideBtn.set_sensitive(Shown && Shown != Slides.GetLastSlide());
  FPreviousSlideBtn.set_sensitive(Shown && Shown != Slides.GetFirstSlide());
  // The central themes' submenus (in the Edit menu and the map's popup) belong to no action.
  for (Gtk::MenuItem* Item : FCentralThemeItems) Item->set_sensitive(Map.IsLoaded());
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
  if (FSearchBar) FSearchBar->HideBar();
  SaveState();
  // A failed save does not lose the edits: the user retries, saves them elsewhere or gives them up.
  for (;;) {
    try {
      CommitChanges();
      return true;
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
