// The outline panel: the map of the editor control as a tree of topic texts, or as a flat list of
// topics with check boxes or dates, with editing from there (rename in place, add, move, reorder,
// cut, copy, paste, delete, tick, undo, drag rows onto rows, open a topic's note). The panel keeps
// no copy of the map: its tree model asks the map for every row, and the map's hierarchy listener
// tells it which rows changed, which the panel passes on to the tree.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/cellrenderertoggle.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/toolbutton.h>
#include <gtkmm/treeview.h>

#include <functional>
#include <memory>
#include <vector>

#include "editor/OutlinerRules.h"
#include "foundation/ActionListStates.h"
#include "model/document/IWMindMaps.h"
#include "platform/Actions.h"

namespace iw {

class TImageSizeObserver;
class TMindMapViewer;
class TOutlinerPanel;

// Hands the map's notices to its outline panel.
class TOutlineHierarchyListener : public TCustomHierarchyListener {
 public:
  explicit TOutlineHierarchyListener(TOutlinerPanel& APanel) noexcept : Panel(APanel) {}
  void SelectionChanged(TMindMapElement* Element) override;
  void CommitEdits(TMindMapElement* Element) override;
  void Clear() override;
  void HierarchyChanged() override;

  TOutlinerPanel& Panel;
};

// A check box or note icon that only some rows have: the renderer keeps its width on every row
// (the tree measures one row for all) and draws nothing on rows that lack it.
template <class TRenderer>
class TOutlineOptionalCell : public TRenderer {
 public:
  bool Shown = true;

 protected:
  void render_vfunc(const Cairo::RefPtr<Cairo::Context>& Cr, Gtk::Widget& Widget, const Gdk::Rectangle& Background,
                    const Gdk::Rectangle& Cell, Gtk::CellRendererState Flags) override {
    if (Shown) TRenderer::render_vfunc(Cr, Widget, Background, Cell, Flags);
  }
};

// The panel's action list is updated only while the panel is on screen.
class TOutlinerActionOwner : public TComponent {
 public:
  std::function<bool()> Visible;
  bool ReceivesActionUpdates() const override { return Visible && Visible(); }
};

class TOutlinerPanel : public Gtk::Box {
 public:
  // Map is the editor control's map and Editor its view, which the panel scrolls to the topics it
  // selects; both outlive the panel.
  TOutlinerPanel(TMindMap& Map, TMindMapViewer& Editor);
  ~TOutlinerPanel() override;

  // The view's read-only state.
  void SetReadOnly(bool Value);
  bool ReadOnly() const noexcept { return FReadOnly; }
  // The panel is out of sight: it keeps no rows until it is shown again.
  void SetSuspended(bool Value);
  bool Suspended() const noexcept { return FSuspended; }
  // The map holds a loaded document.
  void SetActive(bool Value);
  bool Active() const noexcept { return FActive; }
  void SetMode(TOutlinerMode Value);
  TOutlinerMode Mode() const noexcept { return FMode; }
  // The panel's "Synced" actions take the shortcuts of the form's actions of the same names.
  void CopySyncedShortcuts(const TActionList& FormActions);
  // The form's close query keeps the mode.
  void SaveState();

  // Opens the note editor for a topic whose note icon was clicked, read-only with the view; the
  // editor form installs it.
  std::function<void(TMindMapNode* Node, bool ReadOnly)> OnEditNote;

  Gtk::TreeView& Treeview() noexcept { return FTree; }
  TActionList& ActionList() noexcept { return *FActions; }
  TAction& Action(TOutlineAction Action) const { return FActions->Action(static_cast<int>(Action)); }
  Gtk::Menu& TreePopup() noexcept { return FPopup; }
  Gtk::ToolButton& FilterButton(TOutlinerMode Mode) const noexcept { return *FFilterButtons[static_cast<int>(Mode)]; }
  Gtk::Label& EmptyListLabel() noexcept { return FEmptyLabel; }
  bool Editing() const noexcept { return FEditing; }
  const TOutlinerRows& Rows() const noexcept { return FRows; }
  // The topic of the focused row; nil when no row is focused.
  TMindMapNode* FocusedTopic();
  // Starts the in-place edit of the focused row.
  void EditFocusedRow();

  // ---- What the listener calls
  int UpdateCount() const noexcept { return FUpdateCount; }
  void SyncSelection();
  void CancelEdit();
  void MapHierarchyChanged();
  void Rebuild();

 private:
  class TUpdating;
  void BuildActions();
  void BuildToolbar();
  void BuildTree();
  void TranslateTexts();
  void UpdateToolImages();
  void RestoreState();
  void ClearTree();
  void InstallModel(Glib::RefPtr<Gtk::TreeModel> Model);
  void ExpandRows(TMindMapNode* Parent);
  void UpdateTreeState();
  void UpdateDragMode();
  void UpdateEmptyMessage();
  void PostRebuild();
  // Tells the tree of the rows the pending changes made; false when the rows must be read anew.
  bool FollowHierarchyChanges();
  void SetEditing(bool Value);
  TOutlineActionContext ActionContext();
  void ExecuteAction(TOutlineAction Action);
  void AddTopic(TOutlineAddKind Kind);
  // Opens the date picker next to the focused row.
  void ShowRowDatePicker(TMindMapNode* Topic);
  void ToggleCheck(TMindMapNode* Topic);

  void CellData(Gtk::CellRenderer* Renderer, const Gtk::TreeModel::iterator& Iter);
  void SelectionChanged();
  void RowExpanded(const Gtk::TreeModel::iterator& Iter, const Gtk::TreeModel::Path& Path);
  void RowCollapsed(const Gtk::TreeModel::iterator& Iter, const Gtk::TreeModel::Path& Path);
  bool KeyPressed(GdkEventKey* Event);
  bool ButtonPressed(GdkEventButton* Event);
  void CheckToggled(const Glib::ustring& Path);
  void EditingStarted(Gtk::CellEditable* Editable, const Glib::ustring& Path);
  void Edited(const Glib::ustring& Path, const Glib::ustring& Text);
  void EditingCanceled();
  // The focus left the edited row's entry; ends the edit as Enter does unless it goes on.
  void EditFocusLeft();
  // Drops the watches on the entry of an edit that ended.
  void ForgetEditEntry();
  bool DragMotion(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y, guint Time);
  bool DragDrop(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y, guint Time);
  // The target row and the drop position at a point of the tree; false when the drop is refused.
  bool DropAt(int X, int Y, Gtk::TreeModel::Path& Path, Gtk::TreeViewDropPosition& Position, TMindMapNode*& Target,
              TOutlineDropMode& Mode);

  TMindMap& FMap;
  TMindMapViewer& FEditor;
  std::unique_ptr<TOutlineHierarchyListener> FListener;
  THierarchySubscription FListening;
  bool FReadOnly = false;
  bool FSuspended = false;
  bool FActive = false;
  bool FEditing = false;
  bool FRebuildSkipped = false;
  int FUpdateCount = 0;
  TOutlinerMode FMode = TOutlinerMode::omHierarchy;
  TOutlinerRows FRows;
  TOutlinerEdits FEdits;
  // The hierarchy's rows as the tree knows them, and the map's changes it has not been told yet.
  TOutlineShape FShape;
  THierarchyChanges FPendingChanges;
  std::vector<TOutlineRowChange> FRowChanges;
  std::vector<const void*> FSignature;
  std::vector<const void*> FPreviousSignature;
  Glib::RefPtr<Gtk::TreeModel> FModel;

  TOutlinerActionOwner FActionOwner;
  std::unique_ptr<TActionList> FActions;
  std::unique_ptr<TActionList> FFilterActions;
  TActionListState FActionListState;
  std::unique_ptr<TImageSizeObserver> FImageObserver;

  Gtk::Toolbar FToolbar;
  Gtk::ToolButton* FFilterButtons[OutlinerModeCount] = {};
  Gtk::Overlay FOverlay;
  Gtk::ScrolledWindow FScroller;
  Gtk::TreeView FTree;
  Gtk::TreeViewColumn FColumn;
  TOutlineOptionalCell<Gtk::CellRendererToggle> FCheckRenderer;
  TOutlineOptionalCell<Gtk::CellRendererPixbuf> FNoteRenderer;
  Gtk::CellRendererText FTextRenderer;
  Gtk::Label FEmptyLabel;
  Gtk::Menu FPopup;
  Gtk::CellEditable* FEditable = nullptr;
  // The edited row's entry: its focus leaving and its own context menu.
  std::vector<sigc::connection> FEditWatches;
  sigc::connection FRebuildPost;
  sigc::connection FEditNotePost;
  sigc::connection FDropPost;
  TMindMapNode* FDragTopic = nullptr;
};

}  // namespace iw
