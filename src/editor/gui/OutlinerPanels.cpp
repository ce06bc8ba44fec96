/*
 * Shows the map's topics as rows of a tree and keeps tree and map in step in both directions.
 * Changes of the map arrive through the listener and end in Rebuild, which follows them row by row
 * in the hierarchy or installs a new model. Clicks, keys, drags and row edits go the other way, as
 * selections and commands on the map, whose own notifications then bring the rows up to date. The
 * update count, held by TUpdating scopes, keeps the two directions from answering each other, and
 * rebuilds asked for inside such a scope wait for the main loop to be idle. Topics are looked up
 * from rows when needed and checked against the map before a change that runs later.
 */
#include "editor/gui/OutlinerPanels.h"

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/entry.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/separatortoolitem.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/IWMindMapViewer.h"
#include "editor/gui/DatePickerForm.h"
#include "editor/gui/EmptyListLabels.h"
#include "editor/gui/OutlinerTreeModels.h"
#include "foundation/Dictionaries.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/gui/ControlSizing.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/ImageLists.h"
#include "platform/SysUtils.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/ImageListViews.h"
#include "platform/gui/ShortCutKeys.h"

namespace iw {

namespace {

// The form-state name and value of the panel.
constexpr std::string_view StateName = "TOutlinerPanel";
constexpr std::string_view ModeValue = "OutlinerMode";
// The tool images of the filter buttons and the note icon.
constexpr TToolImage FilterImages[OutlinerModeCount] = {TToolImage::Hierarchy, TToolImage::Checkbox, TToolImage::Square,
                                                        TToolImage::Checked, TToolImage::Date};
constexpr int NoteImage = ToolImageIndex(TToolImage::NoteMarker);
// The drag of a row: only within this tree.
const char* const RowTarget = "GTK_TREE_MODEL_ROW";

// Null while there is no image module; UpdateToolImages then falls back to a themed icon for the
// note column.
TImageList* ToolImages() {
  return IWImagesDM() ? &IWImagesDM()->GetToolImages() : nullptr;
}

// The colour channels have 16 bits and the markup wants 8, so the low byte is dropped: 0x8080
// becomes 80. The result has seven characters and a terminator, which the buffer holds.
std::string ColorMarkup(const Gdk::RGBA& Color) {
  char Buffer[16];
  std::snprintf(Buffer, sizeof Buffer, "#%02x%02x%02x", static_cast<unsigned>(Color.get_red_u() >> 8),
                static_cast<unsigned>(Color.get_green_u() >> 8), static_cast<unsigned>(Color.get_blue_u() >> 8));
  return Buffer;
}

}  // namespace

// ---- Listener

void TOutlineHierarchyListener::SelectionChanged(TMindMapElement*) {
  // Selections made by the panel itself run under a TUpdating scope. Answering them here would
  // cancel edits and move the cursor in the middle of the tree event that caused them.
  if (Panel.UpdateCount() == 0) Panel.SyncSelection();
}

void TOutlineHierarchyListener::CommitEdits(TMindMapElement*) {
  Panel.CancelEdit();
}

// The way back to active is not here but in MapHierarchyChanged, which sees that the map is loaded
// while the panel is inactive.
void TOutlineHierarchyListener::Clear() {
  Panel.SetActive(false);
}

void TOutlineHierarchyListener::HierarchyChanged() {
  Panel.MapHierarchyChanged();
}

// Raises the update count for a scope: tree events are ignored meanwhile, and a rebuild asked for
// meanwhile runs once the outermost scope ends.
class TOutlinerPanel::TUpdating {
 public:
  explicit TUpdating(TOutlinerPanel& Panel) noexcept : FPanel(Panel) { ++FPanel.FUpdateCount; }
  ~TUpdating() {
    // Scopes nest: going from 2 to 1 does nothing, and only the step from 1 to 0 looks at the
    // skipped rebuild. It is posted rather than run, because the scope often ends inside a signal
    // of the tree, which must return before its model is replaced.
    if (--FPanel.FUpdateCount == 0 && FPanel.FRebuildSkipped) FPanel.PostRebuild();
  }
  // A copy would lower the count a second time for one raise, and tree events would be let through
  // too early.
  TUpdating(const TUpdating&) = delete;
  TUpdating& operator=(const TUpdating&) = delete;

 private:
  TOutlinerPanel& FPanel;
};

// ---- Creation

TOutlinerPanel::TOutlinerPanel(TMindMap& Map, TMindMapViewer& Editor)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), FMap(Map), FEditor(Editor), FRows(Map), FEdits(Map) {
  set_name("OutlinerPanel");
  FActionOwner.Visible = [this] { return get_mapped(); };
  // The actions must exist before the toolbar and the tree: the filter buttons and the popup
  // menu's items are made from them.
  BuildActions();
  BuildToolbar();
  BuildTree();
  FImageObserver =
      IWImagesDM() ? IWImagesDM()->AddImageSizeObserver([this](TIWImagesDM&) { UpdateToolImages(); }) : nullptr;
  UpdateToolImages();
  TranslateTexts();
  RestoreState();
  // Listening starts after the widgets, actions and saved mode are in place, since a notification
  // may at once rebuild the rows and read all of them.
  FListener = std::make_unique<TOutlineHierarchyListener>(*this);
  FListening = FMap.ListenToHierarchy(*FListener);
  UpdateTreeState();
  // A panel made for a map that already shows a document lists it at once.
  if (FMap.IsLoaded()) SetActive(true);
  UpdateEmptyMessage();
}

TOutlinerPanel::~TOutlinerPanel() {
  // The watches and posted idle handlers hold a plain pointer to the panel, so they are cut before
  // anything is taken down; one that ran later would use a destroyed panel. The view lets go of
  // the model before the model is detached from its rows.
  ForgetEditEntry();
  FRebuildPost.disconnect();
  FEditNotePost.disconnect();
  FDropPost.disconnect();
  FListening.Reset();
  FEdits.Forget();
  FTree.unset_model();
  DetachOutlineTreeModel(FModel);
}

void TOutlinerPanel::BuildActions() {
  FActions = std::make_unique<TActionList>(&FActionOwner);
  // Actions are added in the order of TOutlineAction, and the tag repeats the number.
  // TranslateTexts and SetMode rely on this when they reach an action by its index, and OnUpdate
  // when it turns the tag back into the kind.
  for (int I = 0; I < OutlineActionCount; ++I) {
    const auto Kind = static_cast<TOutlineAction>(I);
    const TOutlineActionInfo& Info = OutlineActionInfo(Kind);
    TAction& A = FActions->AddAction(Info.Name);
    A.SetCategory(Info.Category);
    A.SetImageIndex(Info.Image ? ToolImageIndex(*Info.Image) : -1);
    A.SetShortCut(Info.ShortCut);
    A.SetTag(I);
    A.OnExecute = [this, Kind](TAction&) { ExecuteAction(Kind); };
  }
  // Whether an action is enabled is worked out from the panel's present state each time it is
  // asked for, so no code that changes the focused row, the mode or the read-only state has to
  // switch actions itself.
  FActions->OnUpdate = [this](TAction& A) {
    A.SetEnabled(IsOutlineActionEnabled(static_cast<TOutlineAction>(A.Tag()), ActionContext()));
    return true;
  };
  FActionListState.SetActionList(FActions.get());

  FFilterActions = std::make_unique<TActionList>(&FActionOwner);
  static constexpr std::string_view FilterNames[OutlinerModeCount] = {"HierarchyFilter", "CheckboxFilter",
                                                                      "UncheckedFilter", "CheckedFilter", "DateFilter"};
  for (int I = 0; I < OutlinerModeCount; ++I) {
    TAction& A = FFilterActions->AddAction(FilterNames[I]);
    // The five filters share one group. SetMode only checks the chosen action and unchecks none,
    // so it depends on the group to release the former one.
    A.SetGroupIndex(1);
    A.SetAutoCheck(true);
    A.SetTag(I);
    A.SetImageIndex(ToolImageIndex(FilterImages[I]));
    A.OnExecute = [this](TAction& Sender) { SetMode(static_cast<TOutlinerMode>(Sender.Tag())); };
  }
  FFilterActions->Action(0).SetChecked(true);
}

void TOutlinerPanel::BuildToolbar() {
  FToolbar.set_toolbar_style(Gtk::TOOLBAR_ICONS);
  FToolbar.set_icon_size(Gtk::ICON_SIZE_SMALL_TOOLBAR);
  for (int I = 0; I < OutlinerModeCount; ++I) {
    // The separators fall before the buttons 1 and 4, which splits the bar into the hierarchy, the
    // three check box filters and the date filter.
    if (I == 1 || I == 4) FToolbar.append(*Gtk::make_managed<Gtk::SeparatorToolItem>());
    FFilterButtons[I] = MakeActionToolButton(FFilterActions->Action(I));
    FToolbar.append(*FFilterButtons[I]);
  }
  pack_start(FToolbar, Gtk::PACK_SHRINK);
}

void TOutlinerPanel::BuildTree() {
  FTree.set_headers_visible(false);
  FTree.set_enable_search(false);
  FTree.set_name("Treeview");
  // The fixed height mode set below demands that the columns have fixed sizing, so this has to be
  // done before the mode is switched on.
  FColumn.set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  FColumn.set_expand(true);
  FColumn.pack_start(FCheckRenderer, false);
  FColumn.pack_start(FNoteRenderer, false);
  FColumn.pack_start(FTextRenderer, true);
  // One function serves the three renderers and tells them apart by address. R is captured by
  // value, since the loop variable is gone when the view calls the function.
  for (Gtk::CellRenderer* R :
       {static_cast<Gtk::CellRenderer*>(&FCheckRenderer), static_cast<Gtk::CellRenderer*>(&FNoteRenderer),
        static_cast<Gtk::CellRenderer*>(&FTextRenderer)})
    FColumn.set_cell_data_func(
        *R, [this, R](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& Iter) { CellData(R, Iter); });
  FCheckRenderer.set_fixed_size(20, -1);
  FNoteRenderer.set_fixed_size(18, -1);
  FTextRenderer.property_ellipsize() = Pango::ELLIPSIZE_END;
  FTextRenderer.set_padding(2, 0);
  FTree.append_column(FColumn);
  FTree.set_expander_column(FColumn);
  // The view takes the height of one row for all rows and need not measure the others, which keeps
  // large maps quick. A renderer that gave some rows another height would break the layout.
  FTree.set_fixed_height_mode(true);
  FTree.get_selection()->set_mode(Gtk::SELECTION_SINGLE);

  FTree.get_selection()->signal_changed().connect([this] { SelectionChanged(); });
  // A topic's note is the hint of its row.
  FTree.set_has_tooltip(true);
  FTree.signal_query_tooltip().connect([this](int X, int Y, bool Keyboard, const Glib::RefPtr<Gtk::Tooltip>& Tip) {
    Gtk::TreeModel::iterator Iter;
    Gtk::TreeModel::Path Path;
    if (!FModel || !FTree.get_tooltip_context_iter(X, Y, Keyboard, Iter)) return false;
    const TMindMapNode* Topic = OutlineTopicAt(Iter);
    if (!Topic || !Topic->HasNote()) return false;
    // Set as plain text, not as markup, so that an ampersand or angle bracket in a note shows as
    // it is.
    Tip->set_text(Topic->GetNotePlainText());
    FTree.set_tooltip_row(Tip, FModel->get_path(Iter));
    return true;
  });
  FTree.signal_row_expanded().connect(
      [this](const Gtk::TreeModel::iterator& I, const Gtk::TreeModel::Path& P) { RowExpanded(I, P); });
  FTree.signal_row_collapsed().connect(
      [this](const Gtk::TreeModel::iterator& I, const Gtk::TreeModel::Path& P) { RowCollapsed(I, P); });
  // This handler and the one for the mouse are connected to run before the tree view's own.
  // Returning true from them keeps the event from the view's built-in keys, such as Space and Tab;
  // returning false lets the view go on.
  FTree.signal_key_press_event().connect([this](GdkEventKey* E) { return KeyPressed(E); }, false);
  FTree.signal_button_press_event().connect([this](GdkEventButton* E) { return ButtonPressed(E); }, false);
  FCheckRenderer.signal_toggled().connect([this](const Glib::ustring& P) { CheckToggled(P); });
  FTextRenderer.signal_editing_started().connect(
      [this](Gtk::CellEditable* E, const Glib::ustring& P) { EditingStarted(E, P); });
  FTextRenderer.signal_edited().connect([this](const Glib::ustring& P, const Glib::ustring& T) { Edited(P, T); });
  FTextRenderer.signal_editing_canceled().connect([this] { EditingCanceled(); });

  const std::vector<Gtk::TargetEntry> Targets = {Gtk::TargetEntry(RowTarget, Gtk::TARGET_SAME_WIDGET)};
  // The view only supplies the drag's start and its drop marker. The motion and drop handlers
  // below run first and return true, so the view never moves rows in the model itself: the topic
  // is moved in the map and the rows follow.
  FTree.enable_model_drag_dest(Targets, Gdk::ACTION_MOVE);
  FTree.signal_drag_begin().connect([this](const Glib::RefPtr<Gdk::DragContext>&) { FDragTopic = FocusedTopic(); });
  FTree.signal_drag_end().connect([this](const Glib::RefPtr<Gdk::DragContext>&) { FDragTopic = nullptr; });
  FTree.signal_drag_motion().connect(
      [this](const Glib::RefPtr<Gdk::DragContext>& C, int X, int Y, guint T) { return DragMotion(C, X, Y, T); }, false);
  FTree.signal_drag_drop().connect(
      [this](const Glib::RefPtr<Gdk::DragContext>& C, int X, int Y, guint T) { return DragDrop(C, X, Y, T); }, false);
  FTree.signal_drag_leave().connect(
      [this](const Glib::RefPtr<Gdk::DragContext>&, guint) { FTree.unset_drag_dest_row(); }, false);

  FScroller.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  FScroller.add(FTree);
  FOverlay.add(FScroller);
  FEmptyLabel.set_line_wrap(true);
  FEmptyLabel.set_justify(Gtk::JUSTIFY_CENTER);
  AddEmptyListLabel(FOverlay, FEmptyLabel);
  pack_start(FOverlay, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();

  static constexpr TOutlineAction PopupItems[] = {
      TOutlineAction::oaAddChild, TOutlineAction::oaAddSibling, TOutlineAction::oaInsertSibling,
      TOutlineAction::oaCut,      TOutlineAction::oaCopy,       TOutlineAction::oaPaste,
      TOutlineAction::oaDelete,   TOutlineAction::oaMoveUp,     TOutlineAction::oaMoveDown,
      TOutlineAction::oaOrderUp,  TOutlineAction::oaOrderDown,  TOutlineAction::oaUndo,
      TOutlineAction::oaRedo,     TOutlineAction::oaSetDate};
  for (const TOutlineAction Item : PopupItems) {
    if (Item == TOutlineAction::oaCut || Item == TOutlineAction::oaMoveUp || Item == TOutlineAction::oaUndo ||
        Item == TOutlineAction::oaSetDate)
      FPopup.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
    FPopup.append(*MakeActionMenuItem(Action(Item)));
  }
  FPopup.show_all();
}

void TOutlinerPanel::TranslateTexts() {
  for (int I = 0; I < OutlineActionCount; ++I)
    FActions->Action(I).SetCaption(OutlineActionCaption(static_cast<TOutlineAction>(I)));
  // Comes after the loop, because the hints are made from the captions set there.
  SetActionHintsFromCaptions(*FActions);
  const std::string Hints[OutlinerModeCount] = {
      Translate("outline_options_hierarchy_outline", "Hierarchy Outline"),
      Translate("outline_options_check_list", "Checklist"), Translate("outline_options_todo_list", "TODO list"),
      Translate("outline_options_done_list", "DONE list"), Translate("outline_options_date_list", "Date list")};
  for (int I = 0; I < OutlinerModeCount; ++I) {
    FFilterActions->Action(I).SetCaption(Hints[I]);
    FFilterActions->Action(I).SetHint(MakeTitledHint(Hints[I], ""));
  }
  FEmptyLabel.set_text(Translate("outliner_empty_list", "Empty Mind Map - or all topics filtered"));
}

void TOutlinerPanel::UpdateToolImages() {
  TImageList* Images = ToolImages();
  FActions->SetImages(Images);
  FFilterActions->SetImages(Images);
  // The index is checked against the list, so that a list without this picture leads to the themed
  // icon instead of a read past its end.
  if (Images && NoteImage < Images->Count()) {
    const Cairo::RefPtr<Cairo::ImageSurface> Surface =
        RasterToSurface(Images->Get(NoteImage), std::max(1, Images->DeviceScale()));
    // The property takes its own reference to the surface, so the local one may end with this
    // block. A surface, unlike a pixbuf, carries the device scale and stays sharp on dense
    // screens.
    g_object_set(FNoteRenderer.gobj(), "surface", Surface->cobj(), nullptr);
  } else {
    FNoteRenderer.property_icon_name() = "accessories-text-editor";
  }
  FTree.queue_draw();
}

// With no saved state, or a mode name that is not known, the panel keeps the mode it has.
void TOutlinerPanel::RestoreState() {
  TDictionary Values;
  if (!FormStateStore().GetStateDictionary(StateName, Values)) return;
  if (const std::optional<TOutlinerMode> M = OutlinerModeFromName(Values.GetValue(ModeValue))) SetMode(*M);
}

void TOutlinerPanel::SaveState() {
  TDictionary Values;
  // The stored values are read first and only the mode is replaced; writing a fresh dictionary
  // would lose whatever else is kept under this name.
  FormStateStore().GetStateDictionary(StateName, Values);
  Values.SetValue(ModeValue, OutlinerModeName(FMode));
  FormStateStore().SetStateDictionary(StateName, Values);
}

// Only actions of the "Synced" category take the form's shortcut, matched by action name. An
// action the form does not have keeps its own.
void TOutlinerPanel::CopySyncedShortcuts(const TActionList& FormActions) {
  for (int I = 0; I < FActions->ActionCount(); ++I) {
    TAction& A = FActions->Action(I);
    if (!SameTextAscii(A.Category(), "Synced")) continue;
    if (const TAction* Source = FormActions.FindAction(A.Name())) A.SetShortCut(Source->ShortCut());
  }
}

// ---- States

void TOutlinerPanel::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  CancelEdit();
  UpdateTreeState();
}

// Suspending drops the model and the recorded shape, so changes of the map are no longer gathered
// meanwhile. Resuming therefore has no model to compare with, and Rebuild makes the rows anew; on
// an inactive panel it returns at once.
void TOutlinerPanel::SetSuspended(bool Value) {
  if (Value == FSuspended) return;
  FSuspended = Value;
  CancelEdit();
  if (Value)
    ClearTree();
  else
    Rebuild();
}

void TOutlinerPanel::SetActive(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  // The map lets go of its document here (undo, redo, another document or none) and is half way
  // through that change: a topic added from a row keeps the state it has, so the row's edit ends
  // without deleting it. Deleting it now would leave the selection, and the document an undo keeps
  // for redo, holding a topic that is gone.
  if (!Value) FEdits.Forget();
  // Must follow Forget: cancelling the entry leads to EditingCanceled, which takes the new topic
  // back if it still finds a pending undo.
  CancelEdit();
  if (Value)
    Rebuild();
  else
    ClearTree();
  UpdateTreeState();
}

// Everything after the first line runs even if the mode stays the same, so the checked button, the
// visible actions and the drag setting are put right in each case. Actions that change the tree's
// structure are shown only in the hierarchy, as a filtered list has no places to move a topic to.
void TOutlinerPanel::SetMode(TOutlinerMode Value) {
  if (Value != FMode) FMode = Value;
  FFilterActions->Action(static_cast<int>(FMode)).SetChecked(true);
  for (int I = 0; I < OutlineActionCount; ++I)
    if (OutlineActionInfo(static_cast<TOutlineAction>(I)).Structure)
      FActions->Action(I).SetVisible(FMode == TOutlinerMode::omHierarchy);
  UpdateDragMode();
  Rebuild();
}

void TOutlinerPanel::MapHierarchyChanged() {
  // The changes wait for the next rebuild, however late it comes: every change until then is told
  // here too, so none of the topics they name can go unnoticed.
  if (FShape.Valid()) {
    // Changes are gathered only while the shape is valid, that is, while hierarchy rows exist to
    // apply them to. Without it the next rebuild reads the whole map anyway.
    const THierarchyChanges& Changes = FMap.DispatchedHierarchyChanges();
    if (Changes.All) {
      // All makes single entries pointless, so the lists are emptied, and later changes are not
      // added until a rebuild has reset the record.
      FPendingChanges.All = true;
      FPendingChanges.Parents.clear();
      FPendingChanges.Deleted.clear();
    } else if (!FPendingChanges.All) {
      // Both lists count towards the limit together: 4000 parents and 96 deleted topics are still
      // followed one by one, while one more makes 4097 and turns the record into All.
      FPendingChanges.Parents.insert(FPendingChanges.Parents.end(), Changes.Parents.begin(), Changes.Parents.end());
      FPendingChanges.Deleted.insert(FPendingChanges.Deleted.end(), Changes.Deleted.begin(), Changes.Deleted.end());
      // Past this many, reading the rows anew is cheaper than following each change.
      if (FPendingChanges.Parents.size() + FPendingChanges.Deleted.size() > 4096)
        FPendingChanges = {.All = true, .Parents = {}, .Deleted = {}};
    }
  }
  // Equal means loaded and active, which rebuilds, or neither, where Rebuild returns at once. If
  // they differ, SetActive fills or clears the tree itself.
  if (FMap.IsLoaded() == FActive)
    Rebuild();
  else
    SetActive(FMap.IsLoaded());
}

void TOutlinerPanel::UpdateTreeState() {
  FTree.set_sensitive(FActive);
  FTextRenderer.property_editable() = !FReadOnly;
  UpdateDragMode();
}

void TOutlinerPanel::UpdateDragMode() {
  // Rows can be dragged only in a writable hierarchy. DropAt tests the same conditions again,
  // since they may change while a drag is under way.
  if (FReadOnly || IsFilteredMode(FMode))
    FTree.unset_rows_drag_source();
  else
    FTree.enable_model_drag_source({Gtk::TargetEntry(RowTarget, Gtk::TARGET_SAME_WIDGET)}, Gdk::BUTTON1_MASK,
                                   Gdk::ACTION_MOVE);
}

// ---- Rows

void TOutlinerPanel::Rebuild() {
  if (FSuspended || !FActive) return;
  // A tree event or another rebuild is under way. The request is only noted, and the destructor of
  // the outermost TUpdating posts it.
  if (FUpdateCount > 0) {
    FRebuildSkipped = true;
    return;
  }
  FRebuildSkipped = false;
  // The edit ends before the rows change, as its entry sits on a row that may move or vanish.
  CancelEdit();
  TUpdating Updating(*this);
  // Read before the rows are counted for FMode, while FRows still tells which mode the present
  // model was made for.
  const bool SameMode = FModel && FRows.Mode() == FMode;
  // The current model reads the rows: it lets go of them before they are counted again, unless
  // they keep their shape.
  FRows.CalcRootNodeCount(FMode);
  if (FMode == TOutlinerMode::omHierarchy) {
    // The hierarchy follows the map's changes row by row; texts, ticks, dates and notes are read
    // when the rows are drawn.
    if (SameMode && FollowHierarchyChanges()) {
      // The model need not change for this: CellData reads the topics at drawing time, so a
      // repaint is enough to show new texts and ticks.
      FTree.queue_draw();
    } else {
      // The shape is recorded together with the new model. It is the state from which the next
      // FollowHierarchyChanges starts, so the two must describe the same rows.
      InstallModel(MakeOutlineTreeModel(FRows));
      FShape.Build(FMap);
    }
    FPendingChanges = {};
    FSignature.clear();
  } else {
    // Filtered lists do not follow single changes. An invalid shape also stops MapHierarchyChanged
    // from gathering them.
    FShape.Clear();
    FPendingChanges = {};
    // The last signature moves to the other buffer and the new one is written in its place. If the
    // two agree in the same mode, the list has the same rows, so model, cursor and scroll position
    // can stay.
    std::swap(FSignature, FPreviousSignature);
    FRows.StructureSignature(FSignature);
    if (SameMode && FSignature == FPreviousSignature)
      FTree.queue_draw();
    else
      InstallModel(MakeOutlineTreeModel(FRows));
  }
  const bool Hierarchy = FMode == TOutlinerMode::omHierarchy;
  if (FTree.get_enable_tree_lines() != Hierarchy) FTree.set_enable_tree_lines(Hierarchy);
  if (FTree.get_show_expanders() != Hierarchy) FTree.set_show_expanders(Hierarchy);
  UpdateEmptyMessage();
  // Still inside the update scope, so the cursor and selection changes made here do not come back
  // through SelectionChanged as if the user had clicked.
  SyncSelection();
}

bool TOutlinerPanel::FollowHierarchyChanges() {
  FRowChanges.clear();
  // False means that the changes cannot be followed from the recorded shape; Rebuild then installs
  // a new model.
  if (!FShape.Apply(FMap, FPendingChanges, FRowChanges)) return false;
  EmitOutlineRowChanges(FModel, FRowChanges);
  // New rows open as a rebuild would open them: each one whose topic is not collapsed in the
  // outline, below a row that is open.
  for (const TOutlineRowChange& C : FRowChanges) {
    // The topics of new rows are in the map: nothing deletes topics while the tree is told.
    if (C.Kind == TOutlineRowChangeKind::rcDeleted || !C.Topic) continue;
    TMindMapNode* Topic = C.Topic;
    if (Topic->OutlineCollapsed || Topic->GetChildCount() == 0) continue;
    const Gtk::TreeModel::Path Path = OutlinePathOf(FModel, *Topic);
    if (Path.empty() || FTree.row_expanded(Path)) continue;
    // For the row 2:0:1 the parent 2:0 must be open. A top row such as 3 has no parent row to ask.
    Gtk::TreeModel::Path Up = Path;
    if (Up.size() > 1 && (!Up.up() || !FTree.row_expanded(Up))) continue;
    if (FTree.expand_row(Path, false)) ExpandRows(Topic);
  }
#ifndef NDEBUG
  // A change the map did not report would leave rows that point at nothing.
  if (!FShape.Matches(FMap)) {
    std::fprintf(stderr, "The outline missed a change of the map's tree.\n");
    std::abort();
  }
#endif
  return true;
}

// Puts Model in the view, or empties the view if it is null, and opens the rows of a hierarchy as
// the topics' outline flags say. Callers hold a TUpdating scope, so the signals raised on the way
// are ignored.
void TOutlinerPanel::InstallModel(Glib::RefPtr<Gtk::TreeModel> Model) {
  const double Scroll = FScroller.get_vadjustment()->get_value();
  // The old model's rows may point at topics that are gone: it answers nothing from now on, also
  // while the view lets go of it.
  DetachOutlineTreeModel(FModel);
  FModel = std::move(Model);
  if (FModel)
    FTree.set_model(FModel);
  else
    FTree.unset_model();
  if (FModel && FMode == TOutlinerMode::omHierarchy) ExpandRows(nullptr);
  // Restored last, because the position is a pixel offset that depends on which rows are open. The
  // adjustment keeps the value within its range if the list has become shorter.
  FScroller.get_vadjustment()->set_value(Scroll);
}

void TOutlinerPanel::ExpandRows(TMindMapNode* Parent) {
  // Opens the rows below Parent (all rows for nil) whose topics are not collapsed in the outline,
  // each parent before its children; iterative, as maps can nest deeper than the call stack.
  std::vector<TMindMapNode*> Stack;
  // Pushed in reverse so that the first child is popped first: A, B, C go in as C, B, A, and A
  // with the rows below it is done before B.
  if (Parent)
    Stack.assign(Parent->Children().rbegin(), Parent->Children().rend());
  else
    Stack.assign(FMap.CentralThemes().rbegin(), FMap.CentralThemes().rend());
  // Each expand_row raises the view's signal. Without the scope RowExpanded would answer it and
  // call this method again for every row opened.
  TUpdating Updating(*this);
  while (!Stack.empty()) {
    TMindMapNode* N = Stack.back();
    Stack.pop_back();
    // A collapsed topic ends the walk on its branch. The flags deeper down stay as they are and
    // count when the user opens the row, as RowExpanded then calls this method for it.
    if (N->OutlineCollapsed || N->GetChildCount() == 0) continue;
    const Gtk::TreeModel::Path Path = OutlinePathOf(FModel, *N);
    // Opens one level only; the levels below depend on each topic's own flag and come off the
    // stack later.
    if (Path.empty() || !FTree.expand_row(Path, false)) continue;
    Stack.insert(Stack.end(), N->Children().rbegin(), N->Children().rend());
  }
}

void TOutlinerPanel::ClearTree() {
  TUpdating Updating(*this);
  FRows.Clear();
  FShape.Clear();
  FPendingChanges = {};
  FSignature.clear();
  InstallModel({});
  UpdateEmptyMessage();
}

void TOutlinerPanel::UpdateEmptyMessage() {
  const bool Empty = !FModel || FRows.RootCount() == 0;
  FEmptyLabel.set_visible(Empty);
}

void TOutlinerPanel::PostRebuild() {
  // Requests made before the main loop gets to the handler share one rebuild.
  if (FRebuildPost.connected()) return;
  FRebuildPost = Glib::signal_idle().connect([this] {
    Rebuild();
    return false;
  });
}

void TOutlinerPanel::SyncSelection() {
  if (FSuspended || !FActive) return;
  TUpdating Updating(*this);
  CancelEdit();
  const Glib::RefPtr<Gtk::TreeSelection> Selection = FTree.get_selection();
  TMindMapNode* Selected = FMap.Selection().GetSelectedNode();
  Gtk::TreeModel::Path Path;
  if (Selected && FModel) Path = OutlinePathOf(FModel, *Selected);
  // A row below a collapsed row is not shown: it cannot be selected.
  if (!Path.empty() && Path.size() > 1) {
    // Asking the direct parent is enough, since the view forgets the open rows under a row that is
    // collapsed. For 1:0:2 it asks 1:0, which is not open if 1 is closed.
    Gtk::TreeModel::Path Up = Path;
    Up.up();
    if (!FTree.row_expanded(Up)) Path.clear();
  }
  if (Path.empty()) {
    Selection->unselect_all();
    return;
  }
  // Moving the cursor to where it is would end a click on the row that is under way.
  Gtk::TreeModel::Path Cursor;
  Gtk::TreeViewColumn* Column = nullptr;
  FTree.get_cursor(Cursor, Column);
  // The cursor and the selection are tested apart, because the cursor can stay on a row whose
  // selection was cleared.
  if (Cursor.empty() || Cursor != Path || !Selection->is_selected(Path)) {
    FTree.set_cursor(Path);
    Selection->select(Path);
  }
  FTree.scroll_to_row(Path);
}

// The topic under the tree's cursor, on which the keys and actions work. It can differ from the
// map's selection, so ExecuteAction selects it in the map before commands that work on the
// selection. Null without a model or a cursor.
TMindMapNode* TOutlinerPanel::FocusedTopic() {
  if (!FModel) return nullptr;
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewColumn* Column = nullptr;
  FTree.get_cursor(Path, Column);
  if (Path.empty()) return nullptr;
  return OutlineTopicAt(FModel->get_iter(Path));
}

// ---- Drawing

void TOutlinerPanel::CellData(Gtk::CellRenderer* Renderer, const Gtk::TreeModel::iterator& Iter) {
  const TMindMapNode* Topic = OutlineTopicAt(Iter);
  if (!Topic) return;
  if (Renderer == &FCheckRenderer) {
    const TOutlineCheckState State = OutlineCheckState(*Topic);
    FCheckRenderer.Shown = State != TOutlineCheckState::ocsNone;
    // A row without a box, or a read-only panel, must not react when the cell is activated.
    FCheckRenderer.property_activatable() = FCheckRenderer.Shown && !FReadOnly;
    FCheckRenderer.set_active(State == TOutlineCheckState::ocsChecked);
    FCheckRenderer.property_inconsistent() = State == TOutlineCheckState::ocsMixed;
  } else if (Renderer == &FNoteRenderer) {
    FNoteRenderer.Shown = Topic->HasNote();
  } else {
    const Glib::RefPtr<Gtk::StyleContext> Style = FTree.get_style_context();
    const std::string Grey = ColorMarkup(Style->get_color(Gtk::STATE_FLAG_INSENSITIVE));
    std::string Markup;
    // Topic text is escaped before any tags are put round it; a topic named R&D would otherwise
    // make the whole markup invalid. During a search the hits are bold and the other topics grey.
    const std::string Text = Glib::Markup::escape_text(GetDisplayText(*Topic));
    if (FMap.Search().IsSearchActive())
      Markup = Topic->SearchHit ? "<b>" + Text + "</b>" : "<span foreground=\"" + Grey + "\">" + Text + "</span>";
    else
      Markup = Text;
    const std::string Static = GetStaticText(*Topic);
    if (!Static.empty())
      Markup += " <span foreground=\"" + Grey + "\">" + Glib::Markup::escape_text(Static) + "</span>";
    FTextRenderer.property_markup() = Markup;
  }
}

// ---- Tree events

void TOutlinerPanel::SelectionChanged() {
  if (FUpdateCount > 0) return;
  const Gtk::TreeModel::iterator Iter = FTree.get_selection()->get_selected();
  TMindMapNode* Topic = OutlineTopicAt(Iter);
  if (!Topic || !FMap.ContainsNode(Topic)) return;
  // Selecting in the map notifies the listener, which would set the tree's selection while the
  // tree is still reporting its own. The scope holds that back.
  TUpdating Updating(*this);
  FMap.RevealNode(Topic);
  FMap.Selection().SelectElement(Topic);
  FEditor.MakeNodeVisible(Topic, TScrollMotion::smAnimated);
}

void TOutlinerPanel::RowExpanded(const Gtk::TreeModel::iterator& Iter, const Gtk::TreeModel::Path&) {
  if (FUpdateCount > 0) return;
  TMindMapNode* Topic = OutlineTopicAt(Iter);
  if (!Topic || FMode != TOutlinerMode::omHierarchy) return;
  // The outline's own flag: neither the map view's collapse state nor a change of the document.
  Topic->OutlineCollapsed = false;
  // The view has lost the open state of the rows below since the row was closed, so it is restored
  // from the topics' flags.
  ExpandRows(Topic);
}

void TOutlinerPanel::RowCollapsed(const Gtk::TreeModel::iterator& Iter, const Gtk::TreeModel::Path&) {
  if (FUpdateCount > 0) return;
  TMindMapNode* Topic = OutlineTopicAt(Iter);
  if (Topic && FMode == TOutlinerMode::omHierarchy) Topic->OutlineCollapsed = true;
}

bool TOutlinerPanel::KeyPressed(GdkEventKey* Event) {
  if (FEditing) return false;
  // Caps Lock and Num Lock also set bits in the state. Keeping only these three lets F2 and Space,
  // which demand no modifier, work while a lock is on.
  const guint Mods = Event->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK);
  TMindMapNode* Topic = FocusedTopic();
  const bool Writable = FActive && !FReadOnly;
  switch (Event->keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
      if (Mods & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) break;
      // Tab indents the row under its previous sibling, Shift+Tab outdents it.
      if (!Topic || FMode != TOutlinerMode::omHierarchy) break;
      if (Writable) {
        const bool Out = (Mods & GDK_SHIFT_MASK) || Event->keyval == GDK_KEY_ISO_Left_Tab;
        ExecuteAction(Out ? TOutlineAction::oaOrderUp : TOutlineAction::oaOrderDown);
      }
      // A read-only panel takes the Tab too, so that the focus does not jump away depending on
      // that state.
      return true;
    case GDK_KEY_F2:
      if (Mods || !Topic || !Writable) break;
      EditFocusedRow();
      return true;
    case GDK_KEY_space:
      if (Mods || !Topic) break;
      // Space ticks the row's box, or gives the topic one; it never starts editing the text.
      if (!Writable) return true;
      if (Topic->HasCheckbox()) {
        ToggleCheck(Topic);
        return true;
      }
      FMap.RevealNode(Topic);
      FMap.Selection().SelectElement(Topic);
      FMap.ContentCommands().ToggleChecked();
      return true;
    default:
      break;
  }
  // One key event can stand for several shortcut codes. The first that an action accepts ends the
  // search, and the view does not see the key.
  for (const TShortCut Code : ShortCutsOfKeyEvent(*Event))
    if (FActions->IsShortCut(Code)) return true;
  return false;
}

bool TOutlinerPanel::ButtonPressed(GdkEventButton* Event) {
  // Double and triple clicks arrive as extra events beside the single presses, which are handled
  // on their own.
  if (Event->type != GDK_BUTTON_PRESS) return false;
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewColumn* Column = nullptr;
  int ColumnX = 0, ColumnY = 0;
  const bool OnRow =
      FTree.get_path_at_pos(static_cast<int>(Event->x), static_cast<int>(Event->y), Path, Column, ColumnX, ColumnY);
  if (Event->button == 3) {
    FTree.grab_focus();
    // The cursor moves first, because the popup's actions work on the row under it and
    // UpdateActions decides by that row what is enabled.
    if (OnRow) FTree.set_cursor(Path);
    FActions->UpdateActions();
    FPopup.popup_at_pointer(reinterpret_cast<GdkEvent*>(Event));
    return true;
  }
  if (Event->button != 1 || !OnRow || !FModel) return false;
  int Start = 0, Width = 0;
  TMindMapNode* Topic = OutlineTopicAt(FModel->get_iter(Path));
  // Renderer places count from the row's cell, after its indent and expander.
  Gdk::Rectangle Cell;
  FTree.get_cell_area(Path, FColumn, Cell);
  // With the cell at 40, a click at 52 gives 12. If the box starts at 0 and is 20 wide, 12 hits it
  // and 20 is already past it.
  const int CellX = static_cast<int>(Event->x) - Cell.get_x();
  // The renderers' places are those of the row whose data they hold.
  FColumn.cell_set_cell_data(FModel, FModel->get_iter(Path), false, false);
  if (Topic && Topic->HasCheckbox() && !FReadOnly && FActive &&
      FColumn.get_cell_position(FCheckRenderer, Start, Width) && CellX >= Start && CellX < Start + Width) {
    // A click on a check box ticks it at once, also on a row that was not selected.
    FTree.grab_focus();
    ToggleCheck(Topic);
    // Taking the press keeps it from the view, whose check renderer would report the same click to
    // CheckToggled and tick the box back.
    return true;
  }
  if (Topic && Topic->HasNote() && FColumn.get_cell_position(FNoteRenderer, Start, Width) && CellX >= Start &&
      CellX < Start + Width) {
    // A click on the note icon opens the note once the click is over.
    FMap.Selection().SelectElement(Topic);
    FMap.RevealNode(Topic);
    // Only the last click counts. When the handler runs, the topic may have been deleted or
    // another selected, so it is looked up in the map before it is used. The press itself still
    // goes on to the view, which moves the cursor.
    FEditNotePost.disconnect();
    FEditNotePost = Glib::signal_idle().connect([this, Topic] {
      if (FMap.ContainsNode(Topic) && FMap.Selection().GetSelectedNode() == Topic && OnEditNote)
        OnEditNote(Topic, FReadOnly);
      return false;
    });
  }
  return false;
}

void TOutlinerPanel::CheckToggled(const Glib::ustring& PathText) {
  if (FUpdateCount > 0 || FReadOnly || !FModel) return;
  TMindMapNode* Topic = OutlineTopicAt(FModel->get_iter(Gtk::TreeModel::Path(PathText)));
  if (!Topic || !FMap.ContainsNode(Topic)) return;
  ToggleCheck(Topic);
}

void TOutlinerPanel::ToggleCheck(TMindMapNode* Topic) {
  {
    // The inner block ends the scope before the rebuild is posted. If the scope has already posted
    // one for a skipped rebuild, the call after it adds nothing.
    TUpdating Updating(*this);
    FMap.RevealNode(Topic);
    FMap.Selection().SelectElement(Topic);
    FEditor.MakeNodeVisible(Topic, TScrollMotion::smAnimated);
    FMap.ContentCommands().ToggleChecked();
  }
  // The tree shows the map's real state once it is out of its own event.
  PostRebuild();
}

// ---- In-place editing

void TOutlinerPanel::EditFocusedRow() {
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewColumn* Column = nullptr;
  FTree.get_cursor(Path, Column);
  if (Path.empty() || FReadOnly) return;
  FTree.grab_focus();
  FTree.set_cursor(Path, FColumn, FTextRenderer, true);
}

void TOutlinerPanel::SetEditing(bool Value) {
  // An edit can end twice: CancelEdit raises EditingCanceled, which calls this, and then calls it
  // again itself. The early return keeps each saving of the shortcuts paired with one restoring.
  if (Value == FEditing) return;
  FEditing = Value;
  // While a row is edited the panel's keys reach the edit.
  if (Value)
    FActionListState.SaveShortCuts(TShortCutSaving::ssClearShortCuts);
  else
    FActionListState.RestoreShortCuts();
}

void TOutlinerPanel::EditingStarted(Gtk::CellEditable* Editable, const Glib::ustring& PathText) {
  ForgetEditEntry();
  FEditable = Editable;
  FEdits.EditStarted();
  SetEditing(true);
  auto* Entry = dynamic_cast<Gtk::Entry*>(Editable);
  if (!Entry || !FModel) return;
  if (const TMindMapNode* Topic = OutlineTopicAt(FModel->get_iter(Gtk::TreeModel::Path(PathText)))) {
    // The renderer fills the entry with all the cell shows, including the grey static text. Only
    // the topic's own text may be edited, or accepting it would write the static part into the
    // topic.
    Entry->set_text(GetDisplayText(*Topic));
    Entry->select_region(0, -1);
  }
  // Tab does nothing while a row is edited.
  Entry->signal_key_press_event().connect(
      [](GdkEventKey* E) { return E->keyval == GDK_KEY_Tab || E->keyval == GDK_KEY_ISO_Left_Tab; }, false);
  // The toolkit's renderer drops the text when the focus leaves the entry; this handler runs before
  // its own and ends the edit with the text first, which disconnects the renderer's.
  FEditWatches.push_back(Entry->signal_focus_out_event().connect(
      [this](GdkEventFocus*) {
        EditFocusLeft();
        // The entry takes the focus change as well.
        return false;
      },
      false));
  // Opening the entry's context menu takes the focus from the entry as well. FEdits is told when
  // the menu opens and closes, so that it can tell this from the user leaving the row.
  FEditWatches.push_back(Entry->signal_populate_popup().connect([this](Gtk::Menu* Menu) {
    FEdits.EntryMenuOpened();
    if (Menu) FEditWatches.push_back(Menu->signal_unmap().connect([this] { FEdits.EntryMenuClosed(); }));
  }));
}

void TOutlinerPanel::EditFocusLeft() {
  if (!FEditable || FEdits.FocusLeftEdit() != TOutlineFocusLoss::flAcceptText) return;
  // As Enter ends it: the renderer reports the text (Edited), then the entry goes.
  Gtk::CellEditable* Editable = FEditable;
  g_object_set(Editable->gobj(), "editing-canceled", FALSE, nullptr);
  Editable->editing_done();
  Editable->remove_widget();
}

void TOutlinerPanel::ForgetEditEntry() {
  for (sigc::connection& Watch : FEditWatches) Watch.disconnect();
  FEditWatches.clear();
}

void TOutlinerPanel::Edited(const Glib::ustring& PathText, const Glib::ustring& Text) {
  // Cleared first: accepting the text may change the map, and the notifications call CancelEdit,
  // which must not cancel an edit that has just been finished.
  FEditable = nullptr;
  ForgetEditEntry();
  SetEditing(false);
  if (!FModel) return;
  TMindMapNode* Topic = OutlineTopicAt(FModel->get_iter(Gtk::TreeModel::Path(PathText)));
  // Read before AcceptText, which settles the pending undo. It tells a topic just added by
  // AddTopic from one that was only renamed.
  const bool WasNew = FEdits.HasPendingUndo();
  {
    TUpdating Updating(*this);
    FEdits.AcceptText(Topic, Text.raw());
  }
  if (WasNew && Topic && FMap.ContainsNode(Topic)) FEditor.ShowSelection();
  PostRebuild();
}

void TOutlinerPanel::EditingCanceled() {
  FEditable = nullptr;
  ForgetEditEntry();
  SetEditing(false);
  if (FEdits.HasPendingUndo()) FEdits.CancelText();
}

void TOutlinerPanel::CancelEdit() {
  if (!FEditable) return;
  // The member is cleared before the entry is told to finish, as that raises EditingCanceled and
  // may change the map, and either can lead back here. The second call then returns at once.
  Gtk::CellEditable* Editable = std::exchange(FEditable, nullptr);
  g_object_set(Editable->gobj(), "editing-canceled", TRUE, nullptr);
  Editable->editing_done();
  Editable->remove_widget();
  SetEditing(false);
}

// ---- Actions

TOutlineActionContext TOutlinerPanel::ActionContext() {
  TOutlineActionContext C;
  C.Focused = FActive ? FocusedTopic() : nullptr;
  C.TreeFocused = FTree.has_focus();
  C.Mode = FMode;
  C.ReadOnly = FReadOnly;
  C.CanUndo = FMap.CanUndo();
  C.CanRedo = FMap.CanRedo();
  return C;
}

void TOutlinerPanel::ExecuteAction(TOutlineAction Kind) {
  // Handled before the focused topic is looked up, since undo and redo need no row. The map gives
  // up its document on the way, which makes the tree insensitive and costs it the focus, so the
  // focus is set again afterwards.
  if (Kind == TOutlineAction::oaUndo || Kind == TOutlineAction::oaRedo) {
    if (FReadOnly) return;
    if (Kind == TOutlineAction::oaUndo && FMap.CanUndo()) FMap.Undo();
    if (Kind == TOutlineAction::oaRedo && FMap.CanRedo()) FMap.Redo();
    SafeSetFocus(&FTree);
    return;
  }
  TMindMapNode* Topic = FActive ? FocusedTopic() : nullptr;
  if (!Topic || !FMap.ContainsNode(Topic)) return;
  const bool Structure = !FReadOnly && FMode == TOutlinerMode::omHierarchy;
  switch (Kind) {
    case TOutlineAction::oaCut:
    case TOutlineAction::oaCopy:
    case TOutlineAction::oaDelete:
      if (FReadOnly && Kind != TOutlineAction::oaCopy) return;
      FMap.Selection().SelectElement(Topic);
      if (Kind == TOutlineAction::oaCut) FMap.Clipboard().CutToClipboard();
      if (Kind == TOutlineAction::oaCopy) FMap.Clipboard().CopyToClipboard();
      if (Kind == TOutlineAction::oaDelete) FMap.StructureCommands().DeleteSelection();
      return;
    case TOutlineAction::oaPaste:
      if (FReadOnly) return;
      FMap.Selection().SelectElement(Topic);
      FMap.RevealNode(Topic);
      FMap.Clipboard().Paste();
      // Pasting may have removed the topic, hence the second check. It is opened in the map so
      // that pasted children can be seen.
      if (FMap.ContainsNode(Topic)) Topic->SetCollapsed(false);
      return;
    case TOutlineAction::oaMoveUp:
      // The index names a gap counted while the topic is still in its old place. A topic at 1 goes
      // up with 0 and down with 3, the gap behind its next sibling; 2 would be the gap right
      // behind itself and move nothing.
      if (Structure && Topic->GetIndex() > 0)
        FMap.StructureCommands().MoveNode(Topic, Topic->GetParent(), Topic->GetIndex() - 1);
      return;
    case TOutlineAction::oaMoveDown:
      if (Structure && !Topic->IsLastChild())
        FMap.StructureCommands().MoveNode(Topic, Topic->GetParent(), Topic->GetIndex() + 2);
      return;
    case TOutlineAction::oaOrderUp:
    case TOutlineAction::oaOrderDown:
      if (!Structure) return;
      FMap.Selection().Select(Topic);
      if (Kind == TOutlineAction::oaOrderUp)
        FMap.StructureCommands().OrderUp();
      else
        FMap.StructureCommands().OrderDown();
      return;
    case TOutlineAction::oaAddChild:
      if (Structure) AddTopic(TOutlineAddKind::akChild);
      return;
    case TOutlineAction::oaAddSibling:
      if (Structure) AddTopic(TOutlineAddKind::akSibling);
      return;
    case TOutlineAction::oaInsertSibling:
      if (Structure) AddTopic(TOutlineAddKind::akInsertSibling);
      return;
    case TOutlineAction::oaSetDate:
      if (!FReadOnly) ShowRowDatePicker(Topic);
      return;
    case TOutlineAction::oaUndo:
    case TOutlineAction::oaRedo:
      return;
  }
}

void TOutlinerPanel::ShowRowDatePicker(TMindMapNode* Topic) {
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewColumn* Column = nullptr;
  FTree.get_cursor(Path, Column);
  if (Path.empty()) return;
  Gdk::Rectangle Cell;
  FTree.get_cell_area(Path, FColumn, Cell);
  int X = 0, Y = 0;
  // The cell area counts from the view's scrolled inner window. It is converted to the widget and
  // then added to the widget's place on the screen: a tree at 300 with a cell at 40 puts the
  // picker at 340.
  FTree.convert_bin_window_to_widget_coords(Cell.get_x(), Cell.get_y(), X, Y);
  const TRect Tree = WidgetScreenRect(FTree);
  const TRect Anchor = TRect::FromBounds(Tree.Left + X, Tree.Top + Y, Cell.get_width(), Cell.get_height());
  // The answer is for the focused row's topic, which the picker's hold on the input keeps focused.
  TDatePickerForm::ShowDatePicker(
      *this, Anchor,
      [this](TDatePickKind Kind, double Date) {
        // The answer comes later, so the focus, the read-only state and the topic's place in the
        // map are all asked again.
        TMindMapNode* Focused = FActive ? FocusedTopic() : nullptr;
        if (!Focused || FReadOnly || !FMap.ContainsNode(Focused)) return;
        FMap.Selection().Select(Focused);
        ApplyDatePick(FMap, Kind, Date);
      },
      DatePickerStartDate(Topic, NowAsDateTime()));
}

void TOutlinerPanel::AddTopic(TOutlineAddKind Kind) {
  TMindMapNode* Focused = FocusedTopic();
  if (!Focused) return;
  // If nothing was added, the cursor is still on the old row, and going on would edit that one. No
  // TUpdating scope may be open here: it would put off the rebuild and SyncSelection, and the new
  // row would not have the cursor yet.
  if (!FEdits.AddTopic(Focused, Kind)) return;
  // Selecting the new topic moved the tree's cursor to its row.
  EditFocusedRow();
}

// ---- Dragging rows

bool TOutlinerPanel::DropAt(int X, int Y, Gtk::TreeModel::Path& Path, Gtk::TreeViewDropPosition& Position,
                            TMindMapNode*& Target, TOutlineDropMode& Mode) {
  // Both results are set before the first return, so a caller never reads a target left over from
  // elsewhere.
  Target = nullptr;
  Mode = TOutlineDropMode::dmNowhere;
  if (FReadOnly || IsFilteredMode(FMode) || !FModel || !FDragTopic || !FMap.ContainsNode(FDragTopic)) return false;
  if (!FTree.get_dest_row_at_pos(X, Y, Path, Position)) return false;
  Target = OutlineTopicAt(FModel->get_iter(Path));
  switch (Position) {
    case Gtk::TREE_VIEW_DROP_BEFORE:
      Mode = TOutlineDropMode::dmAbove;
      break;
    case Gtk::TREE_VIEW_DROP_AFTER:
      Mode = TOutlineDropMode::dmBelow;
      break;
    // Both halves of a row's middle mean a drop onto the topic; only the edges mean above or below
    // it.
    case Gtk::TREE_VIEW_DROP_INTO_OR_BEFORE:
    case Gtk::TREE_VIEW_DROP_INTO_OR_AFTER:
      Mode = TOutlineDropMode::dmOnNode;
      break;
  }
  return PlanOutlineDrop(FDragTopic, Target, Mode).Allowed;
}

// Returns true also when the drop is refused, which keeps the view's own motion handler from
// giving another answer.
bool TOutlinerPanel::DragMotion(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y, guint Time) {
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewDropPosition Position = Gtk::TREE_VIEW_DROP_BEFORE;
  TMindMapNode* Target = nullptr;
  TOutlineDropMode Mode = TOutlineDropMode::dmNowhere;
  if (DropAt(X, Y, Path, Position, Target, Mode)) {
    FTree.set_drag_dest_row(Path, Position);
    Context->drag_status(Gdk::ACTION_MOVE, Time);
  } else {
    FTree.unset_drag_dest_row();
    Context->drag_refuse(Time);
  }
  return true;
}

bool TOutlinerPanel::DragDrop(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y, guint Time) {
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewDropPosition Position = Gtk::TREE_VIEW_DROP_BEFORE;
  TMindMapNode* Target = nullptr;
  TOutlineDropMode Mode = TOutlineDropMode::dmNowhere;
  const bool Allowed = DropAt(X, Y, Path, Position, Target, Mode);
  // Copied now, because the end of the drag clears FDragTopic before the posted move runs.
  TMindMapNode* Dragged = FDragTopic;
  FTree.unset_drag_dest_row();
  // The second argument must stay false: asking for deletion would make the view remove the source
  // row from the model, while the move is made in the map.
  Context->drag_finish(Allowed, false, Time);
  // The move rebuilds the rows: it runs once the drag is over.
  if (Allowed) {
    FDropPost.disconnect();
    FDropPost = Glib::signal_idle().connect([this, Dragged, Target, Mode] {
      // The topics are only pointers kept since the drop. Either may have been deleted before the
      // handler runs, so both are looked up in the map first.
      if (FMap.ContainsNode(Dragged) && FMap.ContainsNode(Target)) ExecuteOutlineDrop(FMap, Dragged, Target, Mode);
      return false;
    });
  }
  return true;
}

}  // namespace iw
