// The slides panel on the editor form's inspector: the slides of the shown map as a list of
// thumbnails, with commands to add slides from the selected topics or from the map's branches, to
// retake, reorder and delete them, the play button of the slide show, and the options of showing a
// slide (largest zoom, animated scrolling, hiding what is not in the slide). A click on a slide
// shows it in the map. Thumbnails are drawn one at a time when the main loop is idle, never inside
// a paint. What the commands do is TSlidesPanelCore's.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/menu.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/toolbutton.h>
#include <gtkmm/treeview.h>

#include <memory>
#include <vector>

#include "editor/SlidesPanelCore.h"
#include "platform/Actions.h"

namespace iw {

class TGtkToolbarView;
class TImageSizeObserver;
class TSlidesExportDialog;
class TStorageMindMapEditor;

// The panel's actions are updated only while it is on screen.
class TSlidesActionOwner : public TComponent {
 public:
  std::function<bool()> Visible;
  bool ReceivesActionUpdates() const override { return Visible && Visible(); }
};

class TSlidesForm : public Gtk::Box {
 public:
  TSlidesForm();
  ~TSlidesForm() override;

  // The editor control whose slides the panel shows (nullptr: none); it outlives the binding.
  void SetEditor(TStorageMindMapEditor* Editor);
  void SetReadOnly(bool Value) { FCore.SetReadOnly(Value); }
  // The action of the play button and of the list's play item (the form's slide show).
  void SetPlayAction(TAction& Action);

  // Run by the editor form during a slide show.
  void StartShow() { FCore.StartShow(); }
  void NextSlide() { FCore.NextSlide(); }
  void PreviousSlide() { FCore.PreviousSlide(); }

  TSlidesPanelCore& Core() noexcept { return FCore; }
  Gtk::TreeView& SlidesTree() noexcept { return FTree; }
  TActionList& ActionList() noexcept { return *FActions; }
  TAction& Action(TSlideAction A) const { return FActions->Action(static_cast<int>(A)); }
  // "Export Slides": every slide as a picture into a zip archive the user names.
  TAction& ExportAction() const { return *FActions->FindAction("ExportAction"); }
  TSlidesExportDialog& ExportDialog() noexcept { return *FExportDialog; }
  Gtk::Widget& EmptyListTools() noexcept { return FEmptyListTools; }
  Gtk::Label& EmptyListLabel() noexcept { return FEmptyLabel; }
  Gtk::Menu& SlidesPopup() noexcept { return FPopup; }
  // The toolbar's popup: "Customize..." and "Use Large Images".
  Gtk::Menu& CustomizePopup() noexcept { return FCustomizePopup; }
  Gtk::Toolbar& Toolbar() noexcept { return FToolbar; }
  // The toolbar customisation dialog for the toolbar.
  void CustomizeItemClick();
  // The rows the list shows.
  int RowCount() const;
  // A thumbnail drawing is waiting for the main loop.
  bool ThumbnailPending() const noexcept { return FThumbnailPost.connected(); }

 private:
  void BuildActions();
  void BuildToolbar();
  void BuildTree();
  void BuildOptionsMenu(Gtk::Menu& Menu);
  void UpdateOptionMarks();
  void UpdateToolImages();
  void SlidesChanged();
  void FocusChanged();
  void ThumbnailChanged(int Index);
  void CellData(const Gtk::TreeModel::iterator& Iter);
  void PostThumbnail();
  void UserSelectionChanged();
  bool KeyPressed(GdkEventKey* Event);
  bool ButtonPressed(GdkEventButton* Event);
  bool DragDrop(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y, guint Time);

  struct TColumns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<int> Index;
    TColumns() { add(Index); }
  };

  TSlidesPanelCore FCore;
  TStorageMindMapEditor* FEditor = nullptr;
  TSlidesActionOwner FActionOwner;
  std::unique_ptr<TActionList> FActions;
  TAction* FPlayAction = nullptr;
  std::unique_ptr<TImageSizeObserver> FImageObserver;
  // Its resolution carries over from one export to the next.
  std::unique_ptr<TSlidesExportDialog> FExportDialog;
  TColumns FColumns;
  Glib::RefPtr<Gtk::ListStore> FStore;
  Gtk::Toolbar FToolbar;
  // The toolbar as the layout store knows it.
  std::shared_ptr<TGtkToolbarView> FToolbarView;
  // Shows the slide-show action once the form gives it.
  Gtk::ToolButton* FPlayBtn = nullptr;
  Gtk::Menu FCustomizePopup;
  Gtk::CheckMenuItem* FLargeImagesItem = nullptr;
  Gtk::Box FEmptyListTools{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button FDefaultSlidesBtn;
  Gtk::Overlay FOverlay;
  Gtk::ScrolledWindow FScroller;
  Gtk::TreeView FTree;
  Gtk::TreeViewColumn FColumn;
  Gtk::CellRendererPixbuf FThumbRenderer;
  Gtk::Label FEmptyLabel;
  Gtk::Menu FPopup;
  Gtk::Menu FOptionsMenu;
  Gtk::Menu FAddMenu, FDeleteMenu;
  Gtk::MenuItem* FPlayItem = nullptr;
  // The zoom items with their percentages, marked for the chosen zoom.
  std::vector<std::pair<Gtk::CheckMenuItem*, int>> FZoomItems;
  bool FMarking = false;
  // Above 0 while the panel itself changes the list's selection.
  int FSelecting = 0;
  sigc::connection FThumbnailPost;
  sigc::connection FDropPost;
  Glib::RefPtr<Gdk::Pixbuf> FPlaceholder;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace iw
