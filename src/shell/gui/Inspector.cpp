// The inspector and its docked panels.
#include "shell/gui/Inspector.h"

#include <glibmm/main.h>
#include <gtkmm/separatortoolitem.h>
#include <gtkmm/viewport.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <array>
#include <utility>

#include "editor/IconPickerRules.h"
#include "editor/SpellCheckers.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/IconPickerPanels.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "editor/gui/NoteEditorForms.h"
#include "editor/gui/NotePanels.h"
#include "editor/gui/OutlinerPanels.h"
#include "editor/gui/SlidesForms.h"
#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "foundation/gui/ImageSpeedButtons.h"
#include "foundation/gui/SuperHintWindows.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/pictures/CustomImageStores.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Actions.h"
#include "platform/ImageLists.h"
#include "platform/Notices.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/ImageListViews.h"
#include "shell/gui/TopLevels.h"
#include "styles/gui/StylePanels.h"
#include "styles/gui/StyleSelectorPanels.h"

namespace iw {

namespace {

bool TopicIsPrimary(const TDockedPanelState& State) {
  return State.Primary && State.Primary->GetElementType() == etNode;
}

// ---- The icon picker's requests, applied to the selected topics of the shown map

// The name an icon gets in the shown document: an own icon ("#" + key) is copied into the
// document's image store first; "" when it cannot be.
std::string ResolveIconName(TMindMap& Map, const std::string& Name) {
  auto* DocStore = dynamic_cast<TCustomImageStore*>(Map.GetImageCache());
  if (!DocStore) return Name;
  return iw::ResolveIconName(Name, *DocStore, CustomIconsStore());
}

// The icon of that name ("" removes it), one undo step.
void IconChosen(const TInspectorHost& Host, const std::string& Name) {
  if (Host.ReadOnly()) return;
  TMindMap& Map = Host.Editor.MindMap();
  Map.ContentCommands().SetIcon(ResolveIconName(Map, Name));
  Host.Editor.Canvas().grab_focus();
}

// A picture file made the selected topics' icon through the document's image store.
void IconPictureChosen(const TInspectorHost& Host, const std::string& FileName) {
  if (Host.ReadOnly()) return;
  TMindMap& Map = Host.Editor.MindMap();
  auto* DocStore = dynamic_cast<TCustomImageStore*>(Map.GetImageCache());
  if (!DocStore) return;
  try {
    const std::string Key = AddCustomIconFromFile(*DocStore, FileName, CustomIconMaxSide);
    if (!Key.empty()) Map.ContentCommands().SetIcon(std::string(CustomIconNamePrefix) + Key);
  } catch (...) {
    HandleException(std::current_exception());
  }
  Host.Editor.Canvas().grab_focus();
}

// The icon added as a picture to the selected topic.
void ImageFromIconChosen(const TInspectorHost& Host, const std::string& Name) {
  TMindMap& Map = Host.Editor.MindMap();
  if (Host.ReadOnly() || !Map.Selection().GetSelectedNode()) return;
  const std::string Resolved = ResolveIconName(Map, Name);
  if (Resolved.empty()) return;
  const std::string Image = Resolved.starts_with(CustomIconNamePrefix) ? Resolved.substr(CustomIconNamePrefix.size())
                                                                       : std::string(StockIconImagePrefix) + Resolved;
  Map.ContentCommands().AddImage(Image, "", nullptr, 1.6, "");
  Host.Editor.Canvas().grab_focus();
}

// The user chose a sheet in the style sheet gallery.
void StyleSheetChosen(const TInspectorHost& Host, TStyleSheet& Sheet) {
  // The chosen sheet also becomes the sheet of new maps.
  StyleManager().SetDefaultStyleSheet(&Sheet);
  if (Host.ReadOnly()) return;
  Host.Editor.MindMap().SetStyleSheet(StyleManager().GetDefaultStyleSheet());
}

// ---- The pages

// A docked panel that is one widget of type P.
template <class P>
class TPanelPage : public TDockedPanel {
 public:
  template <class... Args>
  explicit TPanelPage(Args&&... A) : Panel(std::make_unique<P>(std::forward<Args>(A)...)) {}
  Gtk::Widget& Widget() override { return *Panel; }
  std::unique_ptr<P> Panel;
};

class TOutlinePage : public TPanelPage<TOutlinerPanel> {
 public:
  explicit TOutlinePage(const TInspectorHost& Host)
      : TPanelPage(Host.Editor.MindMap(), Host.Editor.Editor()), FForm(Host.Form) {
    Panel->OnEditNote = [this](TMindMapNode* Node, bool ReadOnly) {
      TNoteEditorForm::EditNote(Node, ReadOnly, TopLevelOf(FForm));
    };
    Panel->CopySyncedShortcuts(Host.Actions);
  }
  Gtk::Widget& FocusWidget() override { return Panel->Treeview(); }
  void FollowReadOnly(const TDockedPanelState& State) override { Panel->SetReadOnly(State.ReadOnly); }
  // The outline pauses while it cannot be seen.
  void SetSeen(bool Seen) override { Panel->SetSuspended(!Seen); }
  void SaveState() override { Panel->SaveState(); }
  void ActionsChanged(const TActionList& Actions) override { Panel->CopySyncedShortcuts(Actions); }

 private:
  Gtk::Widget& FForm;
};

class TNotePage : public TPanelPage<TNotePanel> {
 public:
  explicit TNotePage(const TInspectorHost& Host) : TPanelPage(Host.Editor.MindMap()) {
    TMindMap& Map = Host.Editor.MindMap();
    // The note panel edits the map's notes for every other editor of them.
    Map.SetModelessEditor(&Panel->ModelessEditor());
    // It shows the note of the topic selected before it was made.
    Panel->ModelessEditor().SelectionChanged(Map.Selection().GetSelectedElement());
  }
  Gtk::Widget& FocusWidget() override { return Panel->NoteMemo(); }
  // The note is written only while a topic is the primary selection.
  void FollowState(const TDockedPanelState& State) override {
    Panel->SetReadOnly(State.ReadOnly || !TopicIsPrimary(State));
  }
};

class TIconPage : public TPanelPage<TIconPickerPanel> {
 public:
  explicit TIconPage(const TInspectorHost& Host) {
    Panel->OnSelectIcon = [&Host](const std::string& Name) { IconChosen(Host, Name); };
    Panel->OnAddIconAsImage = [&Host](const std::string& Name) { ImageFromIconChosen(Host, Name); };
    Panel->OnIconFromFile = [&Host](const std::string& File) { IconPictureChosen(Host, File); };
  }
  // Icons are picked for topics only.
  void FollowReadOnly(const TDockedPanelState& State) override {
    Panel->SetDisabled(State.ReadOnly || !TopicIsPrimary(State));
  }
  void PagesChanged() override { Panel->FormResize(); }
};

class TStyleSheetPage : public TPanelPage<TStyleSelectorPanel> {
 public:
  explicit TStyleSheetPage(const TInspectorHost& Host) : FMap(Host.Editor.MindMap()) {
    Panel->OnSelectStyleSheet = [&Host](TStyleSheet& Sheet) { StyleSheetChosen(Host, Sheet); };
  }
  Gtk::Widget& FocusWidget() override { return Panel->Grid(); }
  void PagesChanged() override {
    // The gallery marks the map's sheet once it stands on its page.
    if (!std::exchange(FPlaced, true)) Panel->SelectStyleSheet(FMap.GetStyleSheet());
  }
  void SaveState() override { Panel->SaveState(); }
  void StyleSheetShown(TStyleSheet* Sheet) override { Panel->SelectStyleSheet(Sheet); }

 private:
  TMindMap& FMap;
  bool FPlaced = false;
};

class TSlidesPage : public TPanelPage<TSlidesForm> {
 public:
  explicit TSlidesPage(const TInspectorHost& Host) {
    Panel->SetEditor(&Host.Editor.Editor());
    if (TAction* Play = Host.FindAction("SlideShowAction")) Panel->SetPlayAction(*Play);
  }
  Gtk::Widget& FocusWidget() override { return Panel->SlidesTree(); }
  void FollowReadOnly(const TDockedPanelState& State) override { Panel->SetReadOnly(State.ReadOnly); }
};

class TStylePage : public TPanelPage<TStylePanel> {
 public:
  explicit TStylePage(const TInspectorHost& Host) : TPanelPage(Host.Editor.MindMap()) {
    // The buttons run the form's actions; one the form does not make leaves its button disabled.
    // The two captioned buttons keep their short captions and follow their action's enabling.
    for (auto& [Button, Name, Action] : Captioned()) {
      Button->set_sensitive(false);
      Action = Host.FindAction(Name);
      if (Action) {
        ShowWidgetHint(*Button, Action->Hint(), Action->ShortCut());
        Button->signal_clicked().connect([A = Action] { A->Execute(); });
      }
    }
    for (const auto& [Button, Name] :
         {std::pair{&Panel->CopyStyleBtn, "CopyStyleAction"}, std::pair{&Panel->PasteStyleBtn, "PasteStyleAction"},
          std::pair{&Panel->ClearBtn, "ClearCustomizationAction"}})
      if (TAction* A = Host.FindAction(Name))
        Button->SetAction(A);
      else
        Button->set_sensitive(false);
    // The panel is taller than most windows: it scrolls by itself, so that the other pages keep
    // their own height.
    FScroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    FScroller.set_shadow_type(Gtk::SHADOW_NONE);
    FScroller.add(*Panel);
  }
  // Before the scroller it stands in.
  ~TStylePage() override { Panel.reset(); }
  Gtk::Widget& Widget() override { return FScroller; }
  Gtk::Widget& FocusWidget() override { return *Panel; }
  void FollowState(const TDockedPanelState& State) override {
    Panel->UpdateFromSelection(const_cast<TMindMapElement*>(State.Primary), !State.ReadOnly);
    for (auto& [Button, Name, Action] : Captioned()) Button->set_sensitive(Action && Action->Enabled());
  }

 private:
  struct TCaptioned {
    Gtk::Button* Button;
    const char* Name;
    TAction*& Action;
  };
  std::array<TCaptioned, 2> Captioned() {
    return {
        {{&Panel->PresetsBtn, "StylePresetsAction", FPresets}, {&Panel->AddPresetBtn, "AddPresetAction", FAddPreset}}};
  }
  Gtk::ScrolledWindow FScroller;
  TAction* FPresets = nullptr;
  TAction* FAddPreset = nullptr;
};

template <class Page>
std::unique_ptr<TDockedPanel> MakePage(const TInspectorHost& Host) {
  return std::make_unique<Page>(Host);
}

// The pages by their sheets; the display-free rows give their order, Show actions and focus.
constexpr TInspector::TPageKind PageTable[] = {
    {"OutlinerTab", MakePage<TOutlinePage>}, {"NoteTab", MakePage<TNotePage>},
    {"IconPickerTab", MakePage<TIconPage>},  {"StyleSelectorTab", MakePage<TStyleSheetPage>},
    {"StyleTab", MakePage<TStylePage>},      {"SlidesTab", MakePage<TSlidesPage>},
};

}  // namespace

std::span<const TInspector::TPageKind> TInspector::PageKinds() noexcept {
  return PageTable;
}

TInspector::TInspector(TInspectorHost Host, Gtk::Box& MainPanel) : FHost(std::move(Host)) {
  FDefaultWidth = ScaleToScreen(DefaultInspectorWidth);
  FShutter.SetRefControl(&FPanel);
  FShutter.SetMinSize(InspectorMinSize);
  FShutter.SetTitle(MakeTitledHint(Translate("action_toggle_inspector", "Toggle Inspector"), ""));
  FShutter.OnCloseChange = [this](THVShutter&) {
    // The keyboard goes to the map when the panel it was in hides (the window has lost its focus
    // widget by then).
    if (Gtk::Window* Top = TopLevel(); Top && Closed()) {
      Gtk::Widget* Focus = Top->get_focus();
      if (!Focus || Focus->is_ancestor(FPanel)) FHost.Editor.Canvas().grab_focus();
    }
    UpdateSeen();
    UpdateTabBar();
  };
  FShutter.OnMoved = [this](THVShutter&) { UpdateSeen(); };
  // Any width the user drags it to; what does not fit is cut off, not forced wider.
  FPanel.set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_EXTERNAL);
  FPanel.set_shadow_type(Gtk::SHADOW_NONE);
  FPanel.set_size_request(FDefaultWidth, -1);
  FPages.set_scrollable(true);
  for (const TInspectorPageRow& Row : InspectorPageRows()) {
    const auto Kind =
        std::ranges::find_if(PageTable, [&Row](const TPageKind& K) { return SameTextAscii(K.Sheet, Row.Sheet); });
    TSheet Sheet{&Row, Kind == std::end(PageTable) ? nullptr : &*Kind,
                 std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL), nullptr};
    Sheet.Box->set_name(Row.Sheet);
    // The tabs (shown in the full-screen modes) carry the page's image, its name as hint.
    auto* Tab = Gtk::make_managed<TImageListIcon>();
    if (TAction* A = FHost.FindAction(Row.ShowAction)) {
      Tab->SetImage(A->ActionList().Images(), A->ImageIndex());
      Tab->set_tooltip_text(A->Caption());
    }
    Tab->show();
    FPages.append_page(*Sheet.Box, *Tab);
    FSheets.push_back(std::move(Sheet));
  }
  FPanel.add(FPages);
  if (auto* Viewport = dynamic_cast<Gtk::Viewport*>(FPanel.get_child())) Viewport->set_shadow_type(Gtk::SHADOW_NONE);
  // Shown or hidden by the shutter only: a host's show_all must not open a closed inspector.
  FPanel.show_all();
  FPanel.set_no_show_all(true);
  MainPanel.pack_start(FShutter, Gtk::PACK_SHRINK);
  MainPanel.pack_start(FPanel, Gtk::PACK_SHRINK);
  FPageSwitched = FPages.signal_switch_page().connect([this](Gtk::Widget*, guint Page) {
    // A page's panel is made before the page shows.
    EnsurePanel(static_cast<int>(Page));
    // Run once the page is current.
    Glib::signal_idle().connect_once([this, Alive = std::weak_ptr<bool>(FAlive)] {
      if (!Alive.expired() && *Alive.lock()) PagesChange();
    });
  });
  // A narrower window narrows the inspector; the shutter drags it no wider than that.
  FFormSignals.push_back(FHost.Form.signal_size_allocate().connect([this](Gtk::Allocation& A) {
    FShutter.SetMaxSize(InspectorWidthLimit(A.get_width(), FShutter.get_allocated_width(), ScreenPixelsPerInch()));
  }));
  FFormSignals.push_back(FHost.Form.signal_map().connect([this] { AdjustWidth(); }));
  BuildTabBar();
  if (!FSheets.empty()) FPages.set_current_page(0);
  // The note panel is made with its page, as the other panels are: its rich edit is the costliest
  // widget of the window to make, and every page of the inspector is measured when the window
  // shows. Until then the map has no modeless editor, and no note edit can be pending. The page
  // shown first (the window's state chooses it after this) is made as the inspector comes on screen.
  FPages.signal_map().connect([this] { EnsurePanel(FPages.get_current_page()); });
  MakeWaitingPanelsAfterFirstPaint();
}

TInspector::~TInspector() {
  *FAlive = false;
  for (sigc::connection& C : FFormSignals) C.disconnect();
  FShutter.OnCloseChange = nullptr;
  FShutter.OnMoved = nullptr;
  // The pages go before the page control.
  FPageSwitched.disconnect();
  // The panels leave the map before it goes with the control.
  TMindMap& Map = FHost.Editor.MindMap();
  Map.SetModelessEditor(nullptr);
  Map.ClearHierarchyListeners();
  for (TSheet& S : FSheets) S.Panel.reset();
}

Gtk::Window* TInspector::TopLevel() const {
  return TopLevelOf(FHost.Form);
}

void TInspector::EnsurePanel(int Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= FSheets.size()) return;
  TSheet& S = FSheets[static_cast<size_t>(Index)];
  if (S.Panel || !S.Kind) return;
  S.Panel = S.Kind->Make(FHost);
  Gtk::Widget& W = S.Panel->Widget();
  S.Box->pack_start(W, Gtk::PACK_EXPAND_WIDGET);
  W.show_all();
  S.Panel->PagesChanged();
  // The new panel takes the state the others follow (read-only, the selection's style, the
  // outline's rest while hidden).
  if (FHost.PanelMade) FHost.PanelMade();
  UpdateSeen();
}

bool TInspector::PanelMade(std::string_view Sheet) const {
  return Made(Sheet) != nullptr;
}

TDockedPanel* TInspector::Made(std::string_view Sheet) const {
  const int Index = InspectorPageIndex(Sheet);
  return Index < 0 ? nullptr : FSheets[static_cast<size_t>(Index)].Panel.get();
}

template <class P>
P& TInspector::PanelOf(std::string_view Sheet) {
  EnsurePanel(Sheet);
  return *MadePanelOf<P>(Sheet);
}

template <class P>
P* TInspector::MadePanelOf(std::string_view Sheet) const {
  auto* Page = dynamic_cast<TPanelPage<P>*>(Made(Sheet));
  return Page ? Page->Panel.get() : nullptr;
}

TOutlinerPanel& TInspector::OutlinerPanel() {
  return PanelOf<TOutlinerPanel>("OutlinerTab");
}

TNotePanel& TInspector::NotePanel() {
  return PanelOf<TNotePanel>("NoteTab");
}

TIconPickerPanel& TInspector::IconPicker() {
  return PanelOf<TIconPickerPanel>("IconPickerTab");
}

TStyleSelectorPanel& TInspector::StyleSelector() {
  return PanelOf<TStyleSelectorPanel>("StyleSelectorTab");
}

TSlidesForm& TInspector::SlidesPanel() {
  return PanelOf<TSlidesForm>("SlidesTab");
}

TStylePanel& TInspector::StylePanel() {
  return PanelOf<TStylePanel>("StyleTab");
}

TOutlinerPanel* TInspector::MadeOutliner() const {
  return MadePanelOf<TOutlinerPanel>("OutlinerTab");
}

TSlidesForm* TInspector::MadeSlidesPanel() const {
  return MadePanelOf<TSlidesForm>("SlidesTab");
}

TStylePanel* TInspector::MadeStylePanel() const {
  return MadePanelOf<TStylePanel>("StyleTab");
}

void TInspector::MakeWaitingPanelsAfterFirstPaint() {
  auto Drawn = std::make_shared<sigc::connection>();
  *Drawn = FHost.Editor.Canvas().signal_draw().connect(
      [this, Drawn](const Cairo::RefPtr<Cairo::Context>&) {
        Drawn->disconnect();
        Glib::signal_idle().connect(
            [this, Alive = std::weak_ptr<bool>(FAlive)] {
              if (Alive.expired() || !*Alive.lock()) return false;
              for (size_t I = 0; I < FSheets.size(); ++I)
                if (!FSheets[I].Panel && FSheets[I].Kind) {
                  EnsurePanel(static_cast<int>(I));
                  return true;
                }
              return false;
            },
            Glib::PRIORITY_LOW);
        return false;
      },
      false);
}

void TInspector::BuildTabBar() {
  for (Gtk::Widget* Child : FTabBar.get_children()) FTabBar.remove(*Child);
  FTabItems.clear();
  FTabBar.set_toolbar_style(Gtk::TOOLBAR_ICONS);
  FTabBar.set_show_arrow(false);
  for (size_t I = 0; I < FSheets.size(); ++I) {
    TAction* A = FHost.FindAction(FSheets[I].Row->ShowAction);
    auto* Item = Gtk::make_managed<Gtk::ToggleToolButton>();
    if (A) {
      auto* Icon = Gtk::make_managed<TImageListIcon>(A->ActionList().Images(), A->ImageIndex());
      Item->set_icon_widget(*Icon);
      Item->set_label(A->Caption());
      SetWidgetHint(*Item, A->Hint(), A->ShortCut());
    }
    Item->set_focus_on_click(false);
    Item->signal_toggled().connect([this, I] {
      if (!FTabBarGuard) TabClick(static_cast<int>(I));
    });
    FTabBar.append(*Item);
    FTabItems.push_back(Item);
  }
  // A disabled empty item keeps a gap at the dock's end.
  auto* Spacer = Gtk::make_managed<Gtk::SeparatorToolItem>();
  Spacer->set_draw(false);
  Spacer->set_sensitive(false);
  FTabBar.append(*Spacer);
  FTabBar.show_all();
  UpdateTabBar();
}

void TInspector::UpdateImages(const TImageList* List) {
  // The page tabs and the tab bar show their actions' pictures without a binding.
  auto Retake = [List](Gtk::Widget* W) {
    if (auto* Icon = dynamic_cast<TImageListIcon*>(W)) Icon->SetImage(List, Icon->Index());
  };
  for (int I = 0; I < FPages.get_n_pages(); ++I) Retake(FPages.get_tab_label(*FPages.get_nth_page(I)));
  for (Gtk::ToggleToolButton* Item : FTabItems) Retake(Item->get_icon_widget());
}

int TInspector::Width() const {
  int Width = 0, Height = 0;
  FPanel.get_size_request(Width, Height);
  return std::max(Width, 0);
}

void TInspector::SetWidth(int Width) {
  FPanel.set_size_request(std::max(Width, 0), -1);
}

std::string TInspector::ActiveTab() const {
  const int Page = FPages.get_current_page();
  if (Page < 0 || static_cast<size_t>(Page) >= FSheets.size()) return {};
  return FSheets[static_cast<size_t>(Page)].Row->Sheet;
}

bool TInspector::PageShowing(int PageIndex) const {
  return !Closed() && FPages.get_current_page() == PageIndex;
}

void TInspector::ShowPage(int PageIndex) {
  if (PageIndex < 0 || static_cast<size_t>(PageIndex) >= FSheets.size()) return;
  FClosedByMode = false;
  EnsurePanel(PageIndex);
  FPages.set_current_page(PageIndex);
  FShutter.SetClosed(false);
  SetWidth(InspectorWidthOnShow(Width(), FDefaultWidth));
  PagesChange();
}

void TInspector::ShowPageAction(int PageIndex) {
  ShowPage(PageIndex);
  if (PageIndex < 0 || static_cast<size_t>(PageIndex) >= FSheets.size()) return;
  const TSheet& S = FSheets[static_cast<size_t>(PageIndex)];
  if (!S.Row->FocusesControl || !S.Panel) return;
  Gtk::Widget* Focus = &S.Panel->FocusWidget();
  // A page shown just now takes the focus once it is mapped.
  if (Focus->get_mapped())
    Focus->grab_focus();
  else
    Glib::signal_idle().connect_once([Focus, Alive = std::weak_ptr<bool>(FAlive)] {
      if (!Alive.expired() && *Alive.lock()) Focus->grab_focus();
    });
}

void TInspector::Hide() {
  FHost.Editor.Editor().CancelInteraction();
  FShutter.SetClosed(true);
}

void TInspector::PagesChange() {
  if (TIWSpellChecker* Checker = SpellChecker(); Checker && Checker->CheckOwner()) Checker->StopCheck();
  UpdateSeen();
  UpdateTabBar();
  for (TSheet& S : FSheets)
    if (S.Panel) S.Panel->PagesChanged();
}

void TInspector::UpdateSeen() {
  const int Current = FPages.get_current_page();
  for (size_t I = 0; I < FSheets.size(); ++I)
    if (FSheets[I].Panel)
      FSheets[I].Panel->SetSeen(!OutlinerSuspended(Closed(), Width(), static_cast<int>(I) == Current));
}

void TInspector::UpdateTabBar() {
  FTabBarGuard = true;
  for (size_t I = 0; I < FTabItems.size(); ++I) FTabItems[I]->set_active(PageShowing(static_cast<int>(I)));
  FTabBarGuard = false;
}

void TInspector::TabClick(int PageIndex) {
  if (PageIndex < 0 || static_cast<size_t>(PageIndex) >= FSheets.size()) return;
  const char* Action =
      PageShowing(PageIndex) ? "HideInspectorAction" : FSheets[static_cast<size_t>(PageIndex)].Row->ShowAction;
  if (TAction* A = FHost.FindAction(Action)) A->Execute();
  // The items show the pages, not the clicks.
  UpdateTabBar();
}

void TInspector::AdjustWidth() {
  const int Limit =
      InspectorWidthLimit(FHost.Form.get_allocated_width(), FShutter.get_allocated_width(), ScreenPixelsPerInch());
  FShutter.SetMaxSize(Limit);
  if (FHost.Form.get_allocated_width() > 1 && Width() > Limit) SetWidth(Limit);
}

void TInspector::ModeChanging(TEditorUIMode From, TEditorUIMode To) {
  const TInspectorModeStep Step = InspectorModeStep(From, To, !Closed(), FClosedByMode);
  FClosedByMode = Step.ClosedByMode;
  if (Step.Action == TInspectorModeAction::imClose) FShutter.SetClosed(true);
  if (Step.Action == TInspectorModeAction::imOpen) FShutter.SetClosed(false);
}

void TInspector::FollowState(const TDockedPanelState& State) {
  for (TSheet& S : FSheets)
    if (S.Panel) S.Panel->FollowState(State);
}

void TInspector::FollowReadOnly(const TDockedPanelState& State) {
  for (TSheet& S : FSheets)
    if (S.Panel) S.Panel->FollowReadOnly(State);
}

void TInspector::ActionsChanged() {
  for (TSheet& S : FSheets)
    if (S.Panel) S.Panel->ActionsChanged(FHost.Actions);
}

void TInspector::StyleSheetShown(TStyleSheet* Sheet) {
  for (TSheet& S : FSheets)
    if (S.Panel) S.Panel->StyleSheetShown(Sheet);
}

void TInspector::StoreState(TEditorHostState& State) const {
  State.InspectorWidth = Width();
  State.InspectorClosed = StoredInspectorClosed(Closed(), FClosedByMode);
  State.InspectorTab = ActiveTab();
}

void TInspector::RestoreState(const TEditorHostState& State) {
  if (State.InspectorWidth > 0) SetWidth(State.InspectorWidth);
  FShutter.SetClosed(State.InspectorClosed);
  // A name of a page this form does not have leaves the page as it is.
  if (const int Page = InspectorPageIndex(State.InspectorTab); Page >= 0) FPages.set_current_page(Page);
  PagesChange();
}

void TInspector::SaveState() {
  for (TSheet& S : FSheets)
    if (S.Panel) S.Panel->SaveState();
}

}  // namespace iw
