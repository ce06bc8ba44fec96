// The slides panel.
#include "editor/gui/SlidesForms.h"

#include <gdkmm/pixbuf.h>
#include <glibmm/main.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/menutoolbutton.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/separatortoolitem.h>

#include <string>

#include "editor/IWMindMapViewer.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/EmptyListLabels.h"
#include "editor/gui/SlidesExportDialog.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/TB2Config.h"
#include "foundation/gui/CondMsgDlg.h"
#include "foundation/gui/ToolbarEditForm.h"
#include "model/document/MapSlides.h"
#include "platform/ImageLists.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/ShortCutKeys.h"

namespace iw {

namespace {

// Shows the slides of the current map as rows of pictures and turns clicks, keys, drags and menu
// items into calls on FCore. FCore answers through its callbacks, which rebuild or redraw the
// rows, move the selection and set the option marks. A row stores just the index of its slide;
// CellData looks up the picture when GTK draws the row. FSelecting and FMarking tell the panel's
// own changes to the widgets from the user's, so that they are not sent back to FCore. The actions
// have to be built before the toolbar and the list, whose buttons and menus are made from them.
TImageList* ToolImages() {
  return IWImagesDM() ? &IWImagesDM()->GetToolImages() : nullptr;
}

// Caption is a function, not a text, so that the translation is looked up when the panel is built
// and the table can stay constexpr. An action without Image gets the image index -1.
struct TSlideActionInfo {
  const char* Name;
  std::string (*Caption)();
  std::optional<TToolImage> Image;
  TShortCut ShortCut;
};

// In the order of TSlideAction.
constexpr TSlideActionInfo SlideActionInfos[SlideActionCount] = {
    {"AddSlideAction", [] { return Translate("action_add_slide", "Add Slide"); }, TToolImage::Add, scNone},
    {"DefaultSlidesAction", [] { return Translate("action_add_default_slides", "Add Default Slides"); }, std::nullopt,
     scNone},
    {"ChildrenSequenceAction",
     [] { return Translate("action_slides_show_children_sequentially", "Show Children Sequentially"); }, std::nullopt,
     scNone},
    {"RetakeAction", [] { return Translate("action_retake_slide", "Retake Slide"); }, TToolImage::Edit, scNone},
    {"DeleteAction", [] { return Translate("action_delete", "Delete"); }, TToolImage::Delete, vkDelete},
    {"DeleteAllAction", [] { return Translate("editor_menu_delete_all", "Delete all"); }, std::nullopt, scNone},
    {"MoveUpAction", [] { return Translate("action_move_up", "Move up"); }, TToolImage::MoveUp, scCtrl | vkUp},
    {"MoveDownAction", [] { return Translate("action_move_down", "Move down"); }, TToolImage::MoveDown,
     scCtrl | vkDown},
    {"RefreshAction", [] { return Translate("action_refresh", "Refresh"); }, TToolImage::Refresh, vkF1 + 4},
};

// Tags of the actions that are no TSlideAction. They must not fall below SlideActionCount, because
// OnUpdate casts every smaller tag to a TSlideAction.
constexpr int ScrollAnimatedTag = 100;
constexpr int SuppressDimmedTag = 101;
constexpr int ExportTag = 102;
constexpr int ExportImage = ToolImageIndex(TToolImage::Export);

Glib::RefPtr<Gdk::Pixbuf> PixbufOf(const TImageSurface& Surface) {
  // The call returns a new reference, which Glib::wrap takes over without adding one. The pixels
  // are copied, so the result does not depend on Surface staying alive.
  GdkPixbuf* P = gdk_pixbuf_get_from_surface(Surface.Handle(), 0, 0, Surface.GetWidth(), Surface.GetHeight());
  return P ? Glib::wrap(P) : Glib::RefPtr<Gdk::Pixbuf>();
}

}  // namespace

TSlidesForm::TSlidesForm() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_name("SlidesPanel");
  FActionOwner.Visible = [this] { return get_mapped(); };
  BuildActions();
  BuildToolbar();
  BuildTree();
  FImageObserver =
      IWImagesDM() ? IWImagesDM()->AddImageSizeObserver([this](TIWImagesDM&) { UpdateToolImages(); }) : nullptr;
  UpdateToolImages();
  // Connected only now, when the widgets these callbacks touch exist.
  FCore.OnSlidesChanged = [this] { SlidesChanged(); };
  FCore.OnFocusChanged = [this] { FocusChanged(); };
  FCore.OnThumbnailChanged = [this](int Index) { ThumbnailChanged(Index); };
  FCore.OnOptionsChanged = [this] { UpdateOptionMarks(); };
  // The slides' own file could not be read: the user decides whether a change may replace it.
  FCore.OnConfirmBrokenFile = [](const std::string& Message) {
    const std::string Question =
        Message + "\r\r" +
        Translate("slideshow_change_replaces_unreadable_file",
                  "A change of the slides replaces the slides file that could not be read. Change the slides?");
    // Just a Yes lets the change go ahead; any other result counts as a No.
    return LocalizedMessageDlg(Question, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == mrYes;
  };
  FCore.RestoreState();
  // The first marks and the first empty-list state are set here, whether or not RestoreState has
  // reported a change.
  UpdateOptionMarks();
  SlidesChanged();
}

TSlidesForm::~TSlidesForm() {
  // The idle handlers and the callbacks capture this, so they are cut before anything is torn
  // down. The callbacks go before SetEditor unbinds the core, so that the unbinding cannot call
  // back into a panel that is being destroyed. FCore is the first member and therefore outlives
  // the widgets.
  FThumbnailPost.disconnect();
  FDropPost.disconnect();
  FCore.OnSlidesChanged = nullptr;
  FCore.OnFocusChanged = nullptr;
  FCore.OnThumbnailChanged = nullptr;
  FCore.OnOptionsChanged = nullptr;
  FCore.OnConfirmBrokenFile = nullptr;
  FCore.SetEditor(nullptr, nullptr);
}

void TSlidesForm::SetEditor(TStorageMindMapEditor* Editor) {
  // Binding the same editor again changes nothing, so the list keeps its rows and its selection.
  if (Editor == FEditor) return;
  FEditor = Editor;
  FCore.SetEditor(Editor, Editor ? &Editor->Slides() : nullptr);
}

void TSlidesForm::SetPlayAction(TAction& Action) {
  FPlayAction = &Action;
  if (!BoundAction(*FPlayBtn)) BindToolButton(*FPlayBtn, Action);
  if (!FPlayItem) {
    // The place counts from 0: the six add, retake and delete items are 0 to 5, a separator is 6,
    // the moving items are 7 and 8 and the next separator is 9. The play item takes 10 and pushes
    // the export item to 11. An item added further up in BuildTree shifts this number.
    FPlayItem = MakeActionMenuItem(Action);
    // After the moving items' separator.
    FPopup.insert(*FPlayItem, 10);
    // The popup's show_all ran in BuildTree, before this item existed.
    FPlayItem->show();
  }
}

int TSlidesForm::RowCount() const {
  return static_cast<int>(FStore->children().size());
}

// ---- Creation

void TSlidesForm::BuildActions() {
  // The actions of SlideActionInfos have to be added first and in their order, because Action()
  // uses the TSlideAction value as the index into the list.
  FActions = std::make_unique<TActionList>(&FActionOwner);
  for (int I = 0; I < SlideActionCount; ++I) {
    const TSlideActionInfo& Info = SlideActionInfos[I];
    TAction& A = FActions->AddAction(Info.Name);
    A.SetCaption(Info.Caption());
    A.SetImageIndex(Info.Image ? ToolImageIndex(*Info.Image) : -1);
    A.SetShortCut(Info.ShortCut);
    A.SetTag(I);
    A.OnExecute = [this, Kind = static_cast<TSlideAction>(I)](TAction&) { FCore.Execute(Kind); };
  }
  TAction& Scroll = FActions->AddAction("ScrollAnimatedAction");
  Scroll.SetCaption(Translate("option_animated_scrolling", "Animated scrolling"));
  Scroll.SetTag(ScrollAnimatedTag);
  Scroll.SetAutoCheck(true);
  Scroll.OnExecute = [this](TAction& A) { FCore.SetAnimatedScroll(A.Checked()); };
  TAction& Dimmed = FActions->AddAction("SuppressDimmedAction");
  Dimmed.SetCaption(Translate("option_suppress_elements_not_in_slide", "Only display topics defined in slide"));
  Dimmed.SetTag(SuppressDimmedTag);
  Dimmed.SetAutoCheck(true);
  Dimmed.OnExecute = [this](TAction& A) { FCore.SetSuppressDimmed(A.Checked()); };
  FExportDialog = std::make_unique<TSlidesExportDialog>();
  TAction& Export = FActions->AddAction("ExportAction");
  Export.SetCaption(Translate("action_export_slides", "Export Slides"));
  Export.SetImageIndex(ExportImage);
  Export.SetTag(ExportTag);
  Export.OnExecute = [this](TAction&) {
    if (!FEditor) return;
    // The export follows the panel's own option: topics outside a slide are hidden while it is on
    // and dimmed otherwise.
    ExportSlides(*FEditor, *FExportDialog,
                 FCore.SuppressDimmed() ? TSlideFocus::sfHideUnfocused : TSlideFocus::sfDimUnfocused, this);
  };
  // Has to come after the last SetCaption, since the hints are made from the captions.
  SetActionHintsFromCaptions(*FActions);
  FActions->OnUpdate = [this](TAction& A) {
    // Tags 100 and 101 match neither test, so the two option toggles keep their enabled state.
    if (A.Tag() < SlideActionCount) A.SetEnabled(FCore.ActionEnabled(static_cast<TSlideAction>(A.Tag())));
    if (A.Tag() == ExportTag) A.SetEnabled(FEditor && FCore.Count() > 0);
    return true;
  };
}

// Runs twice, for the toolbar's menu and for the submenu of the list's popup. FZoomItems collects
// the zoom items of both, so one call of UpdateOptionMarks keeps the two menus alike.
void TSlidesForm::BuildOptionsMenu(Gtk::Menu& Menu) {
  auto* ZoomItem = Gtk::make_managed<Gtk::MenuItem>(Translate("editor_menu_zoom", "Zoom"));
  auto* ZoomMenu = Gtk::make_managed<Gtk::Menu>();
  for (int Percent : SlideZoomPercentages) {
    auto* Item = Gtk::make_managed<Gtk::CheckMenuItem>(std::to_string(Percent) + "%");
    // These are plain check items without a radio group; that just one is marked is the work of
    // UpdateOptionMarks.
    Item->set_draw_as_radio(true);
    Item->signal_activate().connect([this, Percent] {
      // GTK raises activate for a set_active that changes the mark as well as for a click. Without
      // this test, clearing the mark of the old percentage would choose that percentage again. A
      // click on the marked item clears its mark, which the update below puts back.
      if (!FMarking) FCore.SetZoom(Percent);
      // The marks show the choice, not the click.
      UpdateOptionMarks();
    });
    FZoomItems.emplace_back(Item, Percent);
    ZoomMenu->append(*Item);
  }
  ZoomItem->set_submenu(*ZoomMenu);
  Menu.append(*ZoomItem);
  Menu.append(*MakeActionMenuItem(*FActions->FindAction("ScrollAnimatedAction")));
  Menu.append(*MakeActionMenuItem(*FActions->FindAction("SuppressDimmedAction")));
  Menu.show_all();
}

void TSlidesForm::UpdateOptionMarks() {
  FMarking = true;
  // A zoom that is not among the offered percentages leaves every item unmarked.
  for (auto& [Item, Percent] : FZoomItems) Item->set_active(Percent == FCore.Zoom());
  FMarking = false;
  if (TAction* A = FActions->FindAction("ScrollAnimatedAction")) A->SetChecked(FCore.AnimatedScroll());
  if (TAction* A = FActions->FindAction("SuppressDimmedAction")) A->SetChecked(FCore.SuppressDimmed());
}

void TSlidesForm::BuildToolbar() {
  FToolbar.set_toolbar_style(Gtk::TOOLBAR_ICONS);
  FToolbar.set_icon_size(Gtk::ICON_SIZE_SMALL_TOOLBAR);
  auto Fill = [this](Gtk::Menu& Menu, std::initializer_list<TSlideAction> Items) {
    for (TSlideAction A : Items) Menu.append(*MakeActionMenuItem(Action(A)));
    Menu.show_all();
  };
  // Items go by their names in the stored toolbar layouts.
  auto Append = [this](Gtk::ToolItem* Item, const char* Name) {
    Item->set_name(Name);
    FToolbar.append(*Item);
    return Item;
  };
  Gtk::MenuToolButton* AddBtn = MakeActionMenuToolButton(Action(TSlideAction::saAddSlide));
  Fill(FAddMenu, {TSlideAction::saAddSlide, TSlideAction::saDefaultSlides, TSlideAction::saChildrenSequence});
  AddBtn->set_menu(FAddMenu);
  Append(AddBtn, "AddBtn");
  Append(MakeActionToolButton(Action(TSlideAction::saRetake)), "EditBtn");
  Gtk::MenuToolButton* DeleteBtn = MakeActionMenuToolButton(Action(TSlideAction::saDelete));
  Fill(FDeleteMenu, {TSlideAction::saDelete, TSlideAction::saDeleteAll});
  DeleteBtn->set_menu(FDeleteMenu);
  Append(DeleteBtn, "DeleteBtn");
  // Hidden until the user shows them by customising the toolbar.
  SetLayoutHidden(*Append(MakeActionToolButton(Action(TSlideAction::saMoveUp)), "MoveUpBtn"), true);
  SetLayoutHidden(*Append(MakeActionToolButton(Action(TSlideAction::saMoveDown)), "MoveDownBtn"), true);
  FToolbar.append(*Gtk::make_managed<Gtk::SeparatorToolItem>());
  // Shows the slide-show action once the form gives it (SetPlayAction); nothing until then.
  FPlayBtn = Gtk::make_managed<Gtk::ToolButton>();
  // Keeps show_all_children in BuildTree from showing the button while it has no action.
  FPlayBtn->set_no_show_all(true);
  FPlayBtn->hide();
  Append(FPlayBtn, "PlayBtn");
  Append(MakeActionToolButton(ExportAction()), "ExportBtn");
  SetLayoutHidden(*Append(MakeActionToolButton(Action(TSlideAction::saRefresh)), "RefreshBtn"), true);
  FToolbar.append(*Gtk::make_managed<Gtk::SeparatorToolItem>());
  // A picture only: the inspector is narrow.
  auto* OptionsBtn = Gtk::make_managed<Gtk::ToolButton>(Translate("outline_options_options", "Options"));
  OptionsBtn->set_icon_name("open-menu-symbolic");
  ShowWidgetHint(*OptionsBtn, MakeTitledHint(Translate("outline_options_options", "Options"), ""), scNone);
  BuildOptionsMenu(FOptionsMenu);
  FOptionsMenu.attach_to_widget(*OptionsBtn);
  OptionsBtn->signal_clicked().connect([this, OptionsBtn] {
    FOptionsMenu.popup_at_widget(OptionsBtn, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
  });
  Append(OptionsBtn, "OptionsBtn");
  pack_start(FToolbar, Gtk::PACK_SHRINK);
  FToolbarView = std::make_shared<TGtkToolbarView>(FToolbar, "TSlidesForm", "Toolbar");
  // Comes after the last Append, so that the stored layout finds every item in the toolbar under
  // its name.
  ToolbarConfigStore().InitializeToolbar(FToolbarView, 0, SlidesPanelToolbarSignature);

  // The toolbar's popup.
  FLargeImagesItem = &BuildToolbarPopup(FCustomizePopup, FToolbar, [this] {
    // After the popup has closed.
    Glib::signal_idle().connect_once([this, Alive = std::weak_ptr<bool>(FAlive)] {
      // This idle handler is not one of those the destructor disconnects. FAlive goes with the
      // panel instead, and a call that comes later finds the weak pointer expired and does
      // nothing.
      if (!Alive.expired()) CustomizeItemClick();
    });
  });

  // Shown only while there are no slides.
  FDefaultSlidesBtn.set_relief(Gtk::RELIEF_NONE);
  BindAction(FDefaultSlidesBtn, Action(TSlideAction::saDefaultSlides));
  FEmptyListTools.pack_start(FDefaultSlidesBtn, Gtk::PACK_SHRINK);
  // The visibility follows the slide count in SlidesChanged, so show_all must pass this box by. It
  // then passes by the content too, which is why the button gets a show of its own.
  FEmptyListTools.set_no_show_all(true);
  FDefaultSlidesBtn.show();
  pack_start(FEmptyListTools, Gtk::PACK_SHRINK);
}

void TSlidesForm::BuildTree() {
  FStore = Gtk::ListStore::create(FColumns);
  FTree.set_model(FStore);
  FTree.set_headers_visible(false);
  // Otherwise typing in the list would open GTK's search box.
  FTree.set_enable_search(false);
  FTree.set_name("SlidesTree");
  FColumn.pack_start(FThumbRenderer, true);
  FColumn.set_cell_data_func(FThumbRenderer,
                             [this](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& Iter) { CellData(Iter); });
  // A fixed size keeps the rows at one height, so the list does not jump when a picture replaces
  // the placeholder. For a picture of full thumbnail size the 4 spare pixels of width are split 2
  // and 2 by the alignment of 0.5, and the 4 of height lie below it.
  FThumbRenderer.set_fixed_size(SlideThumbnailWidth + 4, SlideThumbnailHeight + 4);
  FThumbRenderer.set_alignment(0.5, 0);
  FTree.append_column(FColumn);
  FTree.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
  FTree.get_selection()->signal_changed().connect([this] { UserSelectionChanged(); });
  // Connected with false to run before the tree view's own handler: a shortcut such as Ctrl+Up
  // reaches the panel's action first, and returning true keeps the tree from using the key as
  // well.
  FTree.signal_key_press_event().connect([this](GdkEventKey* E) { return KeyPressed(E); }, false);
  FTree.signal_button_press_event().connect([this](GdkEventButton* E) { return ButtonPressed(E); }, false);
  // A slide dragged onto another row moves there; only rows of this list are taken.
  const std::vector<Gtk::TargetEntry> Targets = {Gtk::TargetEntry("GTK_TREE_MODEL_ROW", Gtk::TARGET_SAME_WIDGET)};
  FTree.enable_model_drag_source(Targets, Gdk::BUTTON1_MASK, Gdk::ACTION_MOVE);
  FTree.enable_model_drag_dest(Targets, Gdk::ACTION_MOVE);
  // Runs before the tree view's own drop handling, which never starts because DragDrop returns
  // true.
  FTree.signal_drag_drop().connect(
      [this](const Glib::RefPtr<Gdk::DragContext>& C, int X, int Y, guint T) { return DragDrop(C, X, Y, T); }, false);
  FScroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  FScroller.add(FTree);
  FOverlay.add(FScroller);
  FEmptyLabel.set_text(Translate("slideshow_empty_list_message", "No Slides Defined"));
  AddEmptyListLabel(FOverlay, FEmptyLabel);
  pack_start(FOverlay, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // Converted once and shared by the rows that have no picture yet.
  FPlaceholder = PixbufOf(SlidePlaceholderPicture());

  // The popup: the add items, retake, the delete items, moving, playing, refreshing, the options.
  for (TSlideAction A : {TSlideAction::saAddSlide, TSlideAction::saDefaultSlides, TSlideAction::saChildrenSequence,
                         TSlideAction::saRetake, TSlideAction::saDelete, TSlideAction::saDeleteAll})
    FPopup.append(*MakeActionMenuItem(Action(A)));
  FPopup.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
  FPopup.append(*MakeActionMenuItem(Action(TSlideAction::saMoveUp)));
  FPopup.append(*MakeActionMenuItem(Action(TSlideAction::saMoveDown)));
  FPopup.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
  // The play item goes before the export item once the form gives its action.
  FPopup.append(*MakeActionMenuItem(ExportAction()));
  FPopup.append(*MakeActionMenuItem(Action(TSlideAction::saRefresh)));
  FPopup.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
  auto* OptionsItem = Gtk::make_managed<Gtk::MenuItem>(Translate("outline_options_options", "Options"));
  auto* OptionsMenu = Gtk::make_managed<Gtk::Menu>();
  BuildOptionsMenu(*OptionsMenu);
  OptionsItem->set_submenu(*OptionsMenu);
  FPopup.append(*OptionsItem);
  FPopup.show_all();
  FPopup.attach_to_widget(FTree);
}

void TSlidesForm::UpdateToolImages() {
  // Called by the constructor and again whenever the image size changes, so the item's mark also
  // follows a change that was made elsewhere.
  FActions->SetImages(ToolImages());
  if (FLargeImagesItem) {
    FMarking = true;
    FLargeImagesItem->set_active(IWImagesDM() && IWImagesDM()->LargeImages());
    FMarking = false;
  }
}

void TSlidesForm::CustomizeItemClick() {
  CustomizeToolbar(*FToolbarView);
}

// ---- Following the slides

void TSlidesForm::SlidesChanged() {
  const int Count = FCore.Count();
  // Clearing the store drops the selection, which raises the same signal as a click. The count
  // above 0 makes UserSelectionChanged ignore it.
  ++FSelecting;
  // Every row is drawn anew: the slides behind the rows may have moved.
  FStore->clear();
  // Each row's stored index equals its place in the list. FocusChanged, ThumbnailChanged and the
  // mouse handlers rely on this when they use a slide index as a path or a path as a slide index.
  for (int I = 0; I < Count; ++I) (*FStore->append())[FColumns.Index] = I;
  --FSelecting;
  FEmptyListTools.set_visible(Count == 0);
  FEmptyLabel.set_visible(Count == 0);
  // The selection went with the old rows and is set again from the core's focus.
  FocusChanged();
  RequestActionUpdate();
}

void TSlidesForm::FocusChanged() {
  ++FSelecting;
  const int Index = FCore.FocusedIndex();
  // Checked against the rows in the store, not the core's count, because the path below needs an
  // existing row. With three rows, the indexes -1 and 3 both clear the selection.
  if (Index < 0 || Index >= RowCount()) {
    FTree.get_selection()->unselect_all();
  } else {
    const Gtk::TreeModel::Path Path(std::to_string(Index));
    FTree.set_cursor(Path);
    FTree.scroll_to_row(Path);
  }
  --FSelecting;
  FTree.queue_draw();
  RequestActionUpdate();
}

void TSlidesForm::ThumbnailChanged(int Index) {
  if (Index < 0 || Index >= RowCount()) return;
  const Gtk::TreeModel::Path Path(std::to_string(Index));
  // No stored value changes here; the signal makes the view draw the row again, and CellData then
  // finds the new picture.
  FStore->row_changed(Path, FStore->get_iter(Path));
}

void TSlidesForm::CellData(const Gtk::TreeModel::iterator& Iter) {
  const int Index = (*Iter)[FColumns.Index];
  // The rows can be drawn while the core has no slides or fewer than there are rows. The tests
  // keep GetSlide within range, and such a row shows the placeholder.
  const TImageSurface* Thumb =
      FCore.Slides() && Index < FCore.Count() ? FCore.Slides()->GetSlide(Index)->GetThumbnail() : nullptr;
  if (Thumb) {
    FThumbRenderer.property_pixbuf() = PixbufOf(*Thumb);
    return;
  }
  // Drawn later, one at a time; never here.
  FThumbRenderer.property_pixbuf() = FPlaceholder;
  PostThumbnail();
}

void TSlidesForm::PostThumbnail() {
  // Each placeholder that is drawn calls this method. Five such rows make five calls but leave one
  // idle handler, because the later calls find the first still connected.
  if (FThumbnailPost.connected() || !FCore.ThumbnailsMissing()) return;
  // The handler ends by returning false once no picture is missing. FThumbnailPost then no longer
  // counts as connected, and a later paint can start it again.
  FThumbnailPost = Glib::signal_idle().connect([this] {
    FCore.RenderNextThumbnail();
    // The next one on the next idle pass, until every slide has its picture.
    return FCore.ThumbnailsMissing();
  });
}

void TSlidesForm::UserSelectionChanged() {
  if (FSelecting > 0) return;
  Gtk::TreeModel::iterator Iter = FTree.get_selection()->get_selected();
  if (!Iter) return;
  const int Index = (*Iter)[FColumns.Index];
  // SelectSlide may call back into FocusChanged, which raises and lowers the count itself: 1, 2,
  // then 1 again. A plain flag would be cleared by the inner call while this one is still running.
  ++FSelecting;
  FCore.SelectSlide(Index, TSlideShowing::ssShow);
  --FSelecting;
}

bool TSlidesForm::KeyPressed(GdkEventKey* Event) {
  // Only Shift, Ctrl and Alt count, so Caps Lock or Num Lock does not keep Escape from ending the
  // show.
  const guint Mods = Event->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK);
  // Escape in a slide show ends it.
  if (Event->keyval == GDK_KEY_Escape && !Mods && FCore.Viewer() && FCore.Viewer()->SlideMode() && FPlayAction) {
    FPlayAction->Execute();
    return true;
  }
  // One key event can stand for several shortcut codes; the first that an action answers ends the
  // search.
  for (const TShortCut Code : ShortCutsOfKeyEvent(*Event))
    if (FActions->IsShortCut(Code)) return true;
  return false;
}

bool TSlidesForm::DragDrop(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y, guint Time) {
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewDropPosition Position = Gtk::TREE_VIEW_DROP_BEFORE;
  const bool OnRow = FTree.get_dest_row_at_pos(X, Y, Path, Position);
  // The slide takes the place of the row it is dropped on, whichever half of the row was hit. A
  // drop below the rows means the last place: with five slides, index 4.
  const int Target = OnRow ? Path.front() : FCore.Count() - 1;
  FTree.unset_drag_dest_row();
  // The list moves the slide itself: the tree's model is rebuilt from it, not dragged.
  Context->drag_finish(false, false, Time);
  // The focused slide is the one that moves, so a drop on its own row has nothing to do.
  if (Target != FCore.FocusedIndex() && !FCore.ReadOnly()) {
    // A move that is still waiting is replaced, so at most one is pending. It runs when idle
    // because it makes the core rebuild the rows, which must not happen while GTK is still
    // handling the drop on them.
    FDropPost.disconnect();
    FDropPost = Glib::signal_idle().connect([this, Target] {
      FCore.MoveFocusedTo(Target);
      return false;
    });
  }
  return true;
}

bool TSlidesForm::ButtonPressed(GdkEventButton* Event) {
  // Double clicks and the other buttons are left to the tree view, whose selection signal then
  // shows the slide.
  if (Event->type != GDK_BUTTON_PRESS || Event->button != 3) return false;
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewColumn* Column = nullptr;
  int CellX = 0, CellY = 0;
  // Returning true below skips the tree view's own handling of the press, so the focus has to be
  // taken here.
  FTree.grab_focus();
  // A right click selects the slide for the menu's commands without showing it in the map. Beside
  // the rows the selection stays as it was.
  if (FTree.get_path_at_pos(static_cast<int>(Event->x), static_cast<int>(Event->y), Path, Column, CellX, CellY))
    FCore.SelectSlide(Path.front(), TSlideShowing::ssSelectOnly);
  // Comes after the selection and before the popup, so that the menu opens with the enabled states
  // of the slide just selected.
  FActions->UpdateActions();
  FPopup.popup_at_pointer(reinterpret_cast<GdkEvent*>(Event));
  return true;
}

}  // namespace iw
