// The extended list view (TListViewEx), its variant that scrolls by itself while something is
// dragged over its edges (TAutoScrollListView), and the hot key control (THotKeyEx).
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/entry.h>
#include <gtkmm/liststore.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/gui/ViewsExBase.h"
#include "platform/ShortCuts.h"

namespace iw {

class TIntervalTimer;

// A list of items, each with a caption, sub-items shown in further columns and a data value.
class TListViewEx : public TViewExBase {
 public:
  explicit TListViewEx(int SubItemCount = 0);
  ~TListViewEx() override;

  // The first column shows the captions (labels edit there), each further one a sub-item.
  Gtk::TreeViewColumn& AddColumn(std::string_view Title);
  void SetReadOnly(bool Value) { SetLabelsReadOnly(Value); }
  void SetMultiSelect(bool Value);

  // The items' small pictures in front of their captions; none are shown until this is called.
  void ShowItemImages();
  Gtk::CellRendererPixbuf& ImageRenderer() noexcept { return FImageRenderer; }
  void SetItemImage(int Index, const Glib::RefPtr<Gdk::Pixbuf>& Image);

  int ItemCount() const;
  int AddItem(std::string_view Caption, const std::vector<std::string>& SubItems = {}, intptr_t Data = 0);
  void SetCaption(int Index, std::string_view Caption);
  void SetSubItem(int Index, int SubIndex, std::string_view Text);
  void SetData(int Index, intptr_t Data);
  void Clear();
  std::string Caption(int Index) const;
  std::string SubItem(int Index, int SubIndex) const;
  intptr_t Data(int Index) const;
  bool Selected(int Index) const;
  // The first selected item, -1 for none.
  int ItemIndex() const;
  void SetSelected(int Index, bool Value);
  // The index of the row with the cursor, -1 for none.
  int FocusedIndex() const;
  void SetFocused(int Index);
  void SelectAll();
  // Moves the item at FromIndex to the insertion position ToIndex as counted before it leaves
  // (moving down one place passes its index + 2); it ends selected and focused.
  void MoveItem(int FromIndex, int ToIndex);
  void EditItem(int Index);
  // Fits the last column to the width the others leave.
  void AdjustLastColumn();
  int GetHeaderHeight() const { return HeaderHeight(); }

  bool AutoUpdateColumns() const noexcept { return FAutoUpdateColumns; }
  void SetAutoUpdateColumns(bool Value);
  const std::string& EmptyListText() const noexcept { return EmptyText(); }
  void SetEmptyListText(std::string_view Text) { SetEmptyText(Text); }

  Glib::RefPtr<Gtk::ListStore> Store() const { return FStore; }

 protected:
  void on_size_allocate(Gtk::Allocation& Allocation) override;
  void WindowCreated() override;
  void WindowDestroying() override;
  Gtk::TreeModel::iterator Row(int Index) const;

 private:
  struct TColumns : Gtk::TreeModelColumnRecord {
    explicit TColumns(int SubItemCount);
    Gtk::TreeModelColumn<Glib::ustring> Caption;
    std::vector<Gtk::TreeModelColumn<Glib::ustring>> SubItems;
    Gtk::TreeModelColumn<intptr_t> Data;
    Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> Image;
  };
  TColumns FColumns;
  Gtk::CellRendererPixbuf FImageRenderer;
  Glib::RefPtr<Gtk::ListStore> FStore;
  bool FAutoUpdateColumns = false;
  TSavedSelection FSavedSelection;
  sigc::connection FAdjustPending;
};

// A list view that scrolls by a row at a time, faster and faster, while something dragged over
// it stays in its top or bottom zone.
class TAutoScrollListView : public TListViewEx {
 public:
  explicit TAutoScrollListView(int SubItemCount = 0);
  ~TAutoScrollListView() override;

  TAutoScroller& AutoScroll() noexcept { return FScroller; }
  const TIntervalTimer& ScrollTimer() const noexcept { return *FTimer; }

 protected:
  bool on_drag_motion(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y, guint Time) override;
  void on_drag_leave(const Glib::RefPtr<Gdk::DragContext>& Context, guint Time) override;

 private:
  void FollowScroller();
  void Tick();
  int RowHeight() const;
  // The rows' coordinates: Y in the widget less the header.
  int TopIndex() const;

  TAutoScroller FScroller;
  std::unique_ptr<TIntervalTimer> FTimer;
  bool FDragInside = false;
};

// A field that takes a key combination: pressing keys shows them as the hot key.
class THotKeyEx : public Gtk::Entry {
 public:
  THotKeyEx();

  TShortCut HotKey() const noexcept { return FHotKey; }
  void SetHotKey(TShortCut Value);

  std::function<void(THotKeyEx& Sender)> OnChange;

 protected:
  bool on_key_press_event(GdkEventKey* Event) override;

 private:
  TShortCut FHotKey = scNone;
};

}  // namespace iw
