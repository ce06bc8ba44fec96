// The menus and the toolbar of the editor form.
#include "shell/gui/EditorMenus.h"

#include <glib.h>
#include <glibmm/main.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/menutoolbutton.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/separatortoolitem.h>

#include <algorithm>
#include <utility>

#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "foundation/TB2Config.h"
#include "foundation/gui/SuperHintWindows.h"
#include "foundation/gui/ToolbarEditForm.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/Actions.h"
#include "platform/GLibMemory.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "platform/gui/ActionWidgets.h"
#include "shell/EditorCommands.h"
#include "shell/IWApps.h"
#include "shell/gui/IWAboutFrm.h"

namespace iw {

namespace {

// The first character map program of the desktop; "" for none.
std::string CharacterMapProgram() {
  // The names are tried in this order and the first one found on the program path wins. The path
  // is copied into the result before TGMemory releases GLib's buffer.
  for (const char* Name : {"gucharmap", "gnome-characters", "kcharselect"})
    if (TGMemory<gchar> Path{g_find_program_in_path(Name)}) return Path.get();
  return {};
}

// The items of the check-box menu that stand for a state of their own.
bool IsCheckboxStateItem(std::string_view Name) {
  if (Name == "CheckboxUncheckedItem" || Name == "CheckboxCheckedItem" || Name == "CheckboxResetItem") return true;
  // Takes in the progress states by pattern: "Progress50Item" matches, "Progress50" does not.
  return Name.starts_with("Progress") && Name.ends_with("Item");
}

bool HoldsEntry(const std::vector<TMenuEntry>& Entries, std::string_view Name) {
  for (const TMenuEntry& E : Entries)
    if (E.Name == Name || HoldsEntry(E.Items, Name)) return true;
  return false;
}

// A click on Button opens Menu below it, once Prepare has run.
void PopupOnClick(Gtk::ToolButton& Button, Gtk::Menu& Menu, std::function<void()> Prepare) {
  // The menu is captured by reference and not owned by the button, so it has to live as long as
  // the button can be clicked. FToolMenus keeps it.
  Menu.attach_to_widget(Button);
  Button.signal_clicked().connect([&Button, &Menu, Prepare = std::move(Prepare)] {
    // Runs before the menu is shown, so that items made late are there in time. The zoom menu
    // passes null, since its items exist from the start.
    if (Prepare) Prepare();
    Menu.popup_at_widget(&Button, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
  });
}

}  // namespace

TEditorMenus::TEditorMenus(TEditorMenusHost Host)
    : FHost(std::move(Host)), FMenuCaptions(std::make_unique<TActionList>()) {
  // Without the image module the caption actions simply show no icons.
  if (TIWImagesDM* Images = IWImagesDM()) FMenuCaptions->SetImages(&Images->GetToolImages());
  // Just the toolbar is built here. The main and popup menus wait for BuildMenus, and the
  // toolbar's own drop-down menus are queued for CompleteMenus.
  BuildToolbar();
}

TEditorMenus::~TEditorMenus() {
  *FAlive = false;
  FPopups.clear();
  FToolMenus.clear();
}

void TEditorMenus::EnableCentralThemeItems(bool Value) {
  for (Gtk::MenuItem* Item : FCentralThemeItems) Item->set_sensitive(Value);
}

Gtk::MenuItem* TEditorMenus::MakeMenuEntry(const TMenuEntry& Entry) {
  switch (Entry.Kind) {
    case TMenuEntryKind::mekSeparator:
      return Gtk::make_managed<Gtk::SeparatorMenuItem>();
    case TMenuEntryKind::mekAction:
      // Dereferenced without a test: the entries come from ShownEntries, which prunes them by
      // asking the same ShownAction.
      return MakeActionMenuItem(*FHost.ShownAction(Entry.Name), Entry.Caption);
    case TMenuEntryKind::mekSubmenu: {
      // A submenu is shown under its own action if it names one that is available, otherwise under
      // a plain caption made from the entry. Its items come from FillMenu, which calls back into
      // this method, so menus nest to any depth.
      TAction* Carrier = Entry.Action.empty() ? nullptr : FHost.ShownAction(Entry.Action);
      Gtk::MenuItem* Item = MakeActionMenuItem(Carrier ? *Carrier : CaptionAction(Entry));
      auto* Sub = Gtk::make_managed<Gtk::Menu>();
      FillMenu(*Sub, Entry.Items);
      Item->set_submenu(*Sub);
      return Item;
    }
    case TMenuEntryKind::mekNamedItem:
      break;
  }
  if (Entry.Tag) {
    // A state of the check-box menu, marked while it is the selection's.
    auto* Item = Gtk::make_managed<Gtk::CheckMenuItem>(Entry.Caption);
    Item->set_draw_as_radio(true);
    Item->signal_activate().connect([this, Tag = *Entry.Tag] {
      // set_active() also emits activate, so without this flag MarkCheckboxState would run the
      // command while it only marks the current state.
      if (!FCheckboxMarking) FHost.Commands.CheckboxMenuItemClick(Tag);
    });
    FCheckboxItems.emplace_back(Item, *Entry.Tag);
    return Item;
  }
  Gtk::MenuItem* Item = MakeActionMenuItem(CaptionAction(Entry));
  if (Entry.Name == "MainCTItem" || Entry.Name == "PopupCTItem") {
    auto* Sub = Gtk::make_managed<Gtk::Menu>();
    Item->set_submenu(*Sub);
    // The submenu is filled at each activation, so it lists the central themes the map has at that
    // moment.
    Item->signal_activate().connect([this, Sub] { FillCentralThemeMenu(*Sub); });
    // Enabled as ActionListUpdate keeps it.
    Item->set_sensitive(FHost.Editor.Editor().MindMap().IsLoaded());
    // Kept so that EnableCentralThemeItems can switch the item later.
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
    // The name is captured as a copy, because the entry belongs to a list that is gone once
    // CompleteMenus has filled the menu.
    Item->signal_activate().connect([this, Name = Entry.Name] {
      RunApplicationMenuItem(Name, FHost.WindowForm == TEditorWindowForm::ewfSingleWindow);
    });
  } else if (Entry.Name == "CustomizeItem") {
    Item->signal_activate().connect([this] {
      // After the popup has closed.
      Glib::signal_idle().connect_once([this, Alive = std::weak_ptr<bool>(FAlive)] {
        // The form may be closed between the click and the idle call. FAlive goes with this
        // object, the weak pointer expires, and the call does nothing.
        if (!Alive.expired()) CustomizeItemClick();
      });
    });
  } else if (Entry.Name == "CharMapItem") {
    Item->signal_activate().connect([] {
      const std::string Program = CharacterMapProgram();
      const char* Argv[] = {Program.c_str(), nullptr};
      // With G_SPAWN_DEFAULT GLib does not search the program path, so the first argument has to
      // be the full path that CharacterMapProgram returns.
      g_spawn_async(nullptr, const_cast<char**>(Argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr);
    });
  }
  return Item;
}

TAction& TEditorMenus::CaptionAction(const TMenuEntry& Entry) {
  // Shown like the action items beside it, with the same room for an icon.
  TAction& A = FMenuCaptions->AddAction(Entry.Name);
  A.SetCaption(Entry.Caption);
  // A negative index means that the application menu has no image for this name.
  if (const int Image = ApplicationMenuImageIndex(Entry.Name); Image >= 0) A.SetImageIndex(Image);
  return A;
}

std::vector<TMenuEntry> TEditorMenus::ShownEntries(const std::vector<TMenuEntry>& Items) {
  auto Exists = [this](const std::string& Name) { return FHost.ShownAction(Name) != nullptr; };
  auto HasItem = [this](const std::string& Name) {
    // Reopen is offered in the multi-window form and left out in the single window.
    if (Name == "ReopenItem") return FHost.WindowForm == TEditorWindowForm::ewfMultiWindow;
    // Kept until the program path has been searched, which waits until the menu is filled.
    if (Name == "CharMapItem") return FHasCharacterMap.value_or(true);
    if (Name == "CloseAppItem") return IdeaweaveApp() != nullptr;
    if (ApplicationMenuOffers(Name)) return true;
    if (IsCheckboxStateItem(Name)) return true;
    // A name not known here is pruned from the menus. A new named item therefore has to be added
    // both here and in MakeMenuEntry, where its click is connected.
    return Name == "MainCTItem" || Name == "PopupCTItem" || Name == "CustomizeItem";
  };
  return PruneMenu(Items, Exists, HasItem);
}

void TEditorMenus::FillMenu(Gtk::Menu& Menu, const std::vector<TMenuEntry>& Entries) {
  for (const TMenuEntry& E : Entries) Menu.append(*MakeMenuEntry(E));
  Menu.show_all();
  // Looks at the entries of this level alone. A nested check-box menu gets its own handler when
  // FillMenu runs for it, and its parent menu gets none.
  if (std::ranges::any_of(Entries, [](const TMenuEntry& E) { return E.Tag.has_value(); }))
    Menu.signal_show().connect([this, &Menu] {
      // Without a selected topic the check-box menu does not open.
      if (!MarkCheckboxState())
        Glib::signal_idle().connect_once([&Menu, Alive = std::weak_ptr<bool>(FAlive)] {
          if (!Alive.expired()) Menu.popdown();
        });
    });
}

bool TEditorMenus::MarkCheckboxState() {
  const std::optional<int> Current = CurrentCheckboxMenuTag(FHost.Editor.Editor().MindMap());
  if (!Current) return false;
  // Raised while the items are set and lowered by Done on leaving, even through an exception. A
  // flag left up would make the clicks on these items do nothing.
  FCheckboxMarking = true;
  TScopeExit Done([this] { FCheckboxMarking = false; });
  // Every item is set and not just the current one, so the mark of the former state goes away.
  for (auto& [Item, Tag] : FCheckboxItems) Item->set_active(Tag == *Current);
  // These two are ordinary actions without a tagged menu item, so their check mark is found by
  // comparing the tag they carry themselves.
  for (const char* Name : {"RemoveCheckboxAction", "RollupProgressAction"})
    if (TAction* A = FHost.FindAction(Name)) A->SetChecked(A->Tag() == *Current);
  return true;
}

IActionBarHost::TSubmenu TEditorMenus::MakeBarSubmenu(std::string_view Name) {
  std::optional<TNamedSubmenu> Sub = FindNamedSubmenu(Name);
  // The result is empty for an unknown name, and likewise below for an action that is not shown or
  // a submenu left without entries.
  if (!Sub) return {};
  TAction* Action = FHost.ShownAction(Sub->Action);
  std::vector<TMenuEntry> Entries = ShownEntries(Sub->Items);
  if (!Action || Entries.empty()) return {};
  auto Menu = std::make_unique<Gtk::Menu>();
  // Filled at once and not queued: the menu passes to the caller, and the queue would keep a bare
  // pointer to something this object does not own.
  FillMenu(*Menu, Entries);
  return {Action, std::move(Menu)};
}

bool TEditorMenus::FillLater(Gtk::Menu& Menu, const std::vector<TMenuEntry>& Items) {
  std::vector<TMenuEntry> Entries = ShownEntries(Items);
  if (Entries.empty()) return false;
  // The queue holds a bare pointer, so the menu must live until CompleteMenus has run. Moving its
  // unique_ptr into a container afterwards is fine, since the menu itself stays where it is.
  FPendingMenus.push_back({&Menu, std::move(Entries)});
  return true;
}

void TEditorMenus::CompleteMenus() {
  // Runs until the queue is empty, so a later call finds nothing to do. That lets the first paint,
  // FindPopup and the toolbar buttons all call it without asking who came first.
  while (!FPendingMenus.empty()) {
    // Taken before it is filled, so that a failure cannot leave a menu to be filled twice.
    TPendingMenu Next = std::move(FPendingMenus.front());
    FPendingMenus.erase(FPendingMenus.begin());
    // The program path is searched once per form, for the first menu that offers the character map.
    if (HoldsEntry(Next.Entries, "CharMapItem")) {
      if (!FHasCharacterMap) FHasCharacterMap = !CharacterMapProgram().empty();
      // Pruned a second time now that the answer is known: HasItem kept the item while
      // FHasCharacterMap was unset and drops it now.
      if (!*FHasCharacterMap) Next.Entries = ShownEntries(Next.Entries);
    }
    FillMenu(*Next.Menu, Next.Entries);
  }
}

void TEditorMenus::CompleteMenusAfterFirstPaint() {
  // The first picture shows none of the menus' items: the items are made once it is on screen,
  // unless an earlier request for a menu has made them already.
  auto Drawn = std::make_shared<sigc::connection>();
  *Drawn = FHost.Editor.Canvas().signal_draw().connect(
      [this, Drawn](const Cairo::RefPtr<Cairo::Context>&) {
        Drawn->disconnect();
        Glib::signal_idle().connect_once([this, Alive = std::weak_ptr<bool>(FAlive)] {
          if (!Alive.expired() && *Alive.lock()) CompleteMenus();
        });
        // False lets the emission go on to the control's own drawing.
        return false;
      },
      // Before the control's own handler, which ends the signal's emission.
      false);
}

void TEditorMenus::BuildMenus() {
  for (TMenuTable& T : EditorMainMenus()) {
    auto Menu = std::make_unique<Gtk::Menu>();
    // A menu that would show no items is dropped here and gets no place in the menu bar.
    if (FillLater(*Menu, T.Items)) FMainMenus.emplace_back(T.Caption, std::move(Menu));
  }
  for (TMenuTable& T : EditorPopupMenus()) {
    auto Menu = std::make_unique<Gtk::Menu>();
    if (!FillLater(*Menu, T.Items)) continue;
    Menu->attach_to_widget(FHost.Form);
    FPopups.emplace(T.Name, std::move(Menu));
  }
  CompleteMenusAfterFirstPaint();
}

void TEditorMenus::FillCentralThemeMenu(Gtk::Menu& Menu) {
  // get_children() returns a list of its own, so removing the items while walking through it is
  // fine.
  for (Gtk::Widget* Child : Menu.get_children()) Menu.remove(*Child);
  for (const TCentralThemeItem& T : CentralThemeMenuItems(FHost.Editor.Editor().MindMap())) {
    auto* Item = Gtk::make_managed<Gtk::CheckMenuItem>(T.Caption);
    Item->set_draw_as_radio(true);
    // Set before the handler is connected, since set_active() emits activate and would otherwise
    // run SetMainCentralTheme while the menu is being filled.
    Item->set_active(T.Checked);
    Item->signal_activate().connect([this, Index = T.Index] { FHost.Commands.SetMainCentralTheme(Index); });
    Menu.append(*Item);
  }
  Menu.show_all();
}

void TEditorMenus::FillHistoryMenu(Gtk::Menu& Menu) {
  for (Gtk::Widget* Child : Menu.get_children()) Menu.remove(*Child);
  for (const THistoryMenuItem& H : FHost.Editor.Editor().BuildHistoryMenu()) {
    auto* Item = Gtk::make_managed<Gtk::MenuItem>(H.Caption);
    SetWidgetHint(*Item, H.Hint);
    // Entries with a negative tag stand in the menu to be read and cannot be chosen. For the
    // others the tag tells OpenRecentEntry which one to open.
    if (H.Tag < 0)
      Item->set_sensitive(false);
    else
      Item->signal_activate().connect([this, Tag = H.Tag] { FHost.Editor.Editor().OpenRecentEntry(Tag); });
    Menu.append(*Item);
  }
  Menu.show_all();
}

Gtk::Menu* TEditorMenus::FindPopup(std::string_view Name) {
  // A popup asked for before the first paint gets its items now.
  CompleteMenus();
  auto It = FPopups.find(Name);
  return It == FPopups.end() ? nullptr : It->second.get();
}

Gtk::Menu* TEditorMenus::ViewPopup(TViewPopup Popup) {
  switch (Popup) {
    case TViewPopup::vpContext:
      // The context menu is the one view popup that depends on the mode of the form, so it is
      // chosen in EditingPanelPopup.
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

Gtk::Menu* TEditorMenus::EditingPanelPopup() {
  switch (FHost.UIMode()) {
    case TEditorUIMode::umPresentation:
      return FindPopup("PresentationModePopup");
    case TEditorUIMode::umSlideShow:
      return FindPopup("SlideShowPopup");
    default:
      return FindPopup("DiagramPopup");
  }
}

void TEditorMenus::PopupAtSelection(Gtk::Menu& Menu) {
  // Used when nothing is selected: a point near the top left corner of the view.
  TPoint At{8, 8};
  if (TMindMapElement* E = FHost.Editor.Editor().MindMap().Selection().GetSelectedElement()) {
    const TFloatRect R = FHost.Editor.Editor().Transform().MapRectToClient(E->Bounds());
    // The middle of the element in view coordinates: with a left edge at 100 and a width of 50 the
    // menu opens at X 125.
    At = {static_cast<int>(R.Left + R.Width / 2), static_cast<int>(R.Top + R.Height / 2)};
  }
  PopupAt(Menu, At.X, At.Y);
}

void TEditorMenus::PopupAt(Gtk::Menu& Menu, int X, int Y) {
  // Its items show the state of this moment.
  RunActionUpdates();
  FHost.Editor.PopupAt(Menu, X, Y);
}

std::vector<TEditorMenus::TMainMenu> TEditorMenus::MainMenus() const {
  std::vector<TMainMenu> Menus;
  // The pointers are lent: FMainMenus keeps the menus, so they are good for as long as this object
  // lives.
  for (const auto& [Caption, Menu] : FMainMenus) Menus.push_back({Caption, Menu.get()});
  return Menus;
}

void TEditorMenus::BuildToolbar() {
  FTopDock.set_toolbar_style(Gtk::TOOLBAR_BOTH_HORIZ);
  // Null for a menu without shown items.
  auto NewMenu = [this](std::vector<TMenuEntry> Items) -> Gtk::Menu* {
    auto Menu = std::make_unique<Gtk::Menu>();
    // On false nothing was queued, so the menu can be destroyed here without leaving a pointer
    // behind.
    if (!FillLater(*Menu, Items)) return nullptr;
    FToolMenus.push_back(std::move(Menu));
    return FToolMenus.back().get();
  };
  auto Complete = [this] { CompleteMenus(); };
  for (const TToolEntry& T : StdToolbarEntries()) {
    Gtk::ToolItem* Item = nullptr;
    switch (T.Kind) {
      case TToolKind::tkSeparator:
        Item = Gtk::make_managed<Gtk::SeparatorToolItem>();
        break;
      case TToolKind::tkButton:
        // A button whose action is not found leaves Item null and is skipped after the switch.
        if (TAction* A = FHost.FindAction(T.Action)) Item = MakeActionToolButton(*A);
        break;
      case TToolKind::tkSplit: {
        TAction* A = FHost.FindAction(T.Action);
        if (!A) break;
        Gtk::MenuToolButton* Button = MakeActionMenuToolButton(*A);
        Gtk::Menu* Menu = NewMenu(T.Items);
        if (!Menu) {
          // A split button needs a menu even without fixed items: those of OpenBtn and BackBtn are
          // filled when they open. The empty menu serves as their target.
          FToolMenus.push_back(std::make_unique<Gtk::Menu>());
          Menu = FToolMenus.back().get();
        }
        // Connected before the handlers below, which therefore run after it. The history handler
        // empties the menu and fills it anew, so queued items have to be in place by then and not
        // be added afterwards.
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
        TAction* A = FHost.ShownAction(T.Action);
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
        auto* Button = Gtk::make_managed<Gtk::ToolButton>(ZoomCaption(1.0));
        Button->set_is_important(true);
        SetWidgetHint(*Button, MakeTitledHint(Translate("editor_menu_zoom", "Zoom"), ""));
        FToolMenus.push_back(std::make_unique<Gtk::Menu>());
        Gtk::Menu* Menu = FToolMenus.back().get();
        for (int Percent : ZoomMenuPercentages) {
          auto* Z = Gtk::make_managed<Gtk::MenuItem>(Format("%d%%", Percent));
          // The divisor is a floating-point number, so 75 becomes a zoom of 0.75. An integer
          // division would give 0.
          Z->signal_activate().connect([this, Percent] { FHost.Editor.Editor().ZoomAtSelection(Percent / 100.0); });
          Menu->append(*Z);
        }
        Menu->append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
        if (TAction* Fit = FHost.FindAction("ZoomContentsAction")) Menu->append(*MakeActionMenuItem(*Fit));
        Menu->show_all();
        PopupOnClick(*Button, *Menu, nullptr);
        // Kept for UpdateZoomCaption, which writes the current zoom on the button.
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
  // Last is the latest item still visible, so hidden ones between two separators do not keep them
  // apart. For button, separator, hidden button, separator, button the second separator is hidden.
  // One left at the end is hidden after the loop.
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
  // Comes after the separators are tidied, so the stored layout is applied to the finished
  // standard toolbar. The two window forms have signatures of their own.
  ToolbarConfigStore().InitializeToolbar(FStdToolbarView, EditorToolbarVersion,
                                         FHost.WindowForm == TEditorWindowForm::ewfSingleWindow
                                             ? SingleWindowEditorToolbarSignature
                                             : MultiWindowEditorToolbarSignature);
  FTopDock.signal_popup_context_menu().connect([this](int, int, int) {
    Gtk::Menu* Menu = FindPopup("CustomizePopup");
    // Without the popup the signal counts as not handled.
    if (!Menu) return false;
    RunActionUpdates();
    Menu->popup_at_pointer(nullptr);
    return true;
  });
  // Separators resized inside the toolbar's own allocation would start another one at once.
  FTopDock.signal_size_allocate().connect(
      [this](Gtk::Allocation& A) {
        // New sizes for the separators lead to another allocation of the toolbar. Answering just a
        // change of width keeps that from going round in a circle.
        if (A.get_width() == FStretchedDockWidth) return;
        FStretchedDockWidth = A.get_width();
        Glib::signal_idle().connect_once([this, Alive = std::weak_ptr<bool>(FAlive)] {
          if (!Alive.expired()) ToolbarResize();
        });
      },
      true);
}

void TEditorMenus::CustomizeItemClick() {
  if (!FStdToolbarView || !CustomizeToolbar(*FStdToolbarView)) return;
  // The separators are new: they take the free width anew.
  FSeparatorStretch = 0;
  FSeparatorWidth = 0;
  ToolbarResize();
  if (FHost.Customized) FHost.Customized();
}

void TEditorMenus::ToolbarResize() {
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
  // Measured once, while the separators still have their own size. After set_size_request the
  // preferred width would be the stretched one.
  if (FSeparatorWidth == 0) Separators.front()->get_preferred_width(Minimum, FSeparatorWidth);
  FTopDock.get_preferred_width(Minimum, Natural);
  const int Count = static_cast<int>(Separators.size());
  // The width the toolbar asks for with separators of their own size.
  if (FSeparatorStretch > 0) Natural -= Count * (FSeparatorStretch - FSeparatorWidth);
  const TSeparatorStretch Stretch =
      ToolbarSeparatorStretch(FTopDock.get_allocated_width(), Natural, 0, Count, ScreenPixelsPerInch());
  // Nothing is set when the result is the same, which spares the toolbar another layout. The first
  // separator speaks for the rest, since the loop below gives them the same values.
  if (Stretch.Width == FSeparatorStretch && Stretch.DrawLine == Separators.front()->get_draw()) return;
  FSeparatorStretch = Stretch.Width;
  for (Gtk::SeparatorToolItem* S : Separators) {
    // A size request of -1 gives the separator its natural width back when there is nothing to
    // stretch.
    S->set_size_request(Stretch.Width > 0 ? Stretch.Width : -1, -1);
    S->set_draw(Stretch.DrawLine);
  }
}

void TEditorMenus::UpdateZoomCaption() {
  // The button is missing when the standard toolbar has no zoom entry.
  if (FScaleBtn) FScaleBtn->set_label(ZoomCaption(FHost.Editor.Editor().Transform().Zoom()));
}

}  // namespace iw
