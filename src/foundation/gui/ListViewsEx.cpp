// The extended list view, the auto-scrolling list view and the hot key control.
#include "foundation/gui/ListViewsEx.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>

#include "foundation/Timers.h"
#include "platform/gui/ShortCutKeys.h"

namespace iw {

// The order of the add calls fixes the model's column numbers: two sub-items give caption 0,
// sub-items 1 and 2, data 3 and image 4. The vector gets its final size first, since add registers
// each element in place. A negative count is treated as zero.
TListViewEx::TColumns::TColumns(int SubItemCount) : SubItems(static_cast<size_t>(std::max(SubItemCount, 0))) {
  add(Caption);
  for (auto& S : SubItems) add(S);
  add(Data);
  add(Image);
}

// FColumns must be complete before the store is created from it, which holds because it is
// declared before FStore. Later changes to the record would not reach the store.
TListViewEx::TListViewEx(int SubItemCount) : FColumns(SubItemCount), FStore(Gtk::ListStore::create(FColumns)) {
  set_model(FStore);
  FImageRenderer.set_visible(false);
}

TListViewEx::~TListViewEx() {
  // The pending idle call captures this, so it must not run after the view is gone.
  FAdjustPending.disconnect();
}

Gtk::TreeViewColumn& TListViewEx::AddColumn(std::string_view Title) {
  const size_t Index = get_columns().size();
  if (Index == 0) {
    Gtk::TreeViewColumn& Column = AppendLabelColumn(Title, FColumns.Caption);
    // The picture goes in front of the caption.
    Column.pack_start(FImageRenderer, false);
    // pack_start places the picture after the caption's renderer, which is already in the column;
    // position 0 moves it to the front.
    Column.reorder(FImageRenderer, 0);
    Column.add_attribute(FImageRenderer.property_pixbuf(), FColumns.Image);
    return Column;
  }
  // Column 0 is the caption, so column N shows sub-item N - 1. With two sub-items three columns
  // fit, and a fourth call arrives with Index 3 and throws.
  if (Index > FColumns.SubItems.size()) throw std::out_of_range("TListViewEx: no sub-item for another column");
  append_column(std::string(Title), FColumns.SubItems[Index - 1]);
  // Index was the column count before the append, which makes it the new column's position.
  Gtk::TreeViewColumn& Column = *get_column(static_cast<int>(Index));
  Column.set_resizable(true);
  return Column;
}

void TListViewEx::SetMultiSelect(bool Value) {
  get_selection()->set_mode(Value ? Gtk::SELECTION_MULTIPLE : Gtk::SELECTION_SINGLE);
}

int TListViewEx::ItemCount() const {
  return static_cast<int>(FStore->children().size());
}

// The range check for the item methods: those that take an item index go through here and throw
// std::out_of_range for a bad one.
Gtk::TreeModel::iterator TListViewEx::Row(int Index) const {
  if (Index < 0 || Index >= ItemCount()) throw std::out_of_range("TListViewEx: item index out of range");
  return FStore->children()[static_cast<unsigned>(Index)];
}

int TListViewEx::AddItem(std::string_view Caption, const std::vector<std::string>& SubItems, intptr_t Data) {
  const bool WasEmpty = ItemCount() == 0;
  Gtk::TreeModel::Row R = *FStore->append();
  R[FColumns.Caption] = std::string(Caption);
  // Texts beyond the sub-items the list was built with are dropped, and missing ones stay empty:
  // with one sub-item, {"a", "b"} stores only "a".
  for (size_t I = 0; I < SubItems.size() && I < FColumns.SubItems.size(); ++I) R[FColumns.SubItems[I]] = SubItems[I];
  R[FColumns.Data] = Data;
  // The empty text goes with the first item.
  if (WasEmpty) queue_draw();
  return ItemCount() - 1;
}

void TListViewEx::ShowItemImages() {
  FImageRenderer.set_visible(true);
}

void TListViewEx::SetItemImage(int Index, const Glib::RefPtr<Gdk::Pixbuf>& Image) {
  (*Row(Index))[FColumns.Image] = Image;
}

void TListViewEx::SetCaption(int Index, std::string_view Caption) {
  (*Row(Index))[FColumns.Caption] = std::string(Caption);
}

// The list must have been built with this sub-item; at() throws otherwise. A negative SubIndex
// becomes a huge size_t and throws as well.
void TListViewEx::SetSubItem(int Index, int SubIndex, std::string_view Text) {
  (*Row(Index))[FColumns.SubItems.at(static_cast<size_t>(SubIndex))] = std::string(Text);
}

void TListViewEx::SetData(int Index, intptr_t Data) {
  (*Row(Index))[FColumns.Data] = Data;
}

void TListViewEx::Clear() {
  FStore->clear();
  // An empty list shows its empty text, which needs a repaint of the whole view.
  queue_draw();
}

std::string TListViewEx::Caption(int Index) const {
  return Glib::ustring((*Row(Index))[FColumns.Caption]);
}

std::string TListViewEx::SubItem(int Index, int SubIndex) const {
  return Glib::ustring((*Row(Index))[FColumns.SubItems.at(static_cast<size_t>(SubIndex))]);
}

intptr_t TListViewEx::Data(int Index) const {
  return (*Row(Index))[FColumns.Data];
}

bool TListViewEx::Selected(int Index) const {
  return const_cast<TListViewEx*>(this)->get_selection()->is_selected(Row(Index));
}

int TListViewEx::ItemIndex() const {
  const std::vector<Gtk::TreeModel::Path> Rows = const_cast<TListViewEx*>(this)->get_selection()->get_selected_rows();
  // The model is flat, so a path holds a single number, the item's index.
  return Rows.empty() ? -1 : Rows.front().front();
}

void TListViewEx::SetSelected(int Index, bool Value) {
  if (Value)
    get_selection()->select(Row(Index));
  else
    get_selection()->unselect(Row(Index));
}

int TListViewEx::FocusedIndex() const {
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewColumn* Column = nullptr;
  const_cast<TListViewEx*>(this)->get_cursor(Path, Column);
  // get_cursor leaves the path empty when no row has the cursor.
  return Path.empty() ? -1 : Path.front();
}

void TListViewEx::SetFocused(int Index) {
  // The cursor moves without changing the selection.
  const auto Mode = get_selection()->get_mode();
  // set_cursor selects the row it moves to and drops the rest, so the selection is copied first,
  // then cleared and put back.
  const std::vector<Gtk::TreeModel::Path> Keep = get_selection()->get_selected_rows();
  set_cursor(FStore->get_path(Row(Index)));
  get_selection()->unselect_all();
  if (Mode != Gtk::SELECTION_MULTIPLE && Keep.size() > 1) return;
  for (const auto& P : Keep) get_selection()->select(P);
}

void TListViewEx::SelectAll() {
  get_selection()->select_all();
}

void TListViewEx::MoveItem(int FromIndex, int ToIndex) {
  const Gtk::TreeModel::iterator Item = Row(FromIndex);
  // ToIndex may equal ItemCount(), which stands for the place after the last item. That position
  // has no row, so it is handled apart from the others below.
  if (ToIndex < 0 || ToIndex > ItemCount()) throw std::out_of_range("TListViewEx: move target out of range");
  if (ToIndex == ItemCount())
    FStore->move(Item, FStore->children().end());
  else
    FStore->move(Item, Row(ToIndex));
  // The store places the item before the row that was at ToIndex. Moving item 1 to 3 puts it
  // before the old item 3, and since its own place closes up it ends at index 2.
  const int Index = MovedItemIndex(FromIndex, ToIndex);
  get_selection()->select(Row(Index));
  // Setting the cursor also selects the row and clears other selected ones, so after a move only
  // the moved item is selected.
  set_cursor(FStore->get_path(Row(Index)));
}

void TListViewEx::EditItem(int Index) {
  EditLabel(FStore->get_path(Row(Index)));
}

void TListViewEx::AdjustLastColumn() {
  const std::vector<Gtk::TreeViewColumn*> Columns = get_columns();
  std::vector<int> Widths;
  for (Gtk::TreeViewColumn* C : Columns) Widths.push_back(C->get_width());
  // LastColumnWidth works on the widths GTK last laid out, so calling this before the first layout
  // gives it no useful widths.
  const std::optional<int> Width = LastColumnWidth(get_allocated_width(), Widths);
  if (!Width) return;
  Gtk::TreeViewColumn* Last = Columns.back();
  // Fixed sizing keeps GTK from fitting the column to its contents again. The floor of 1 keeps a
  // zero or negative width from reaching GTK when the view is too narrow.
  Last->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  Last->set_fixed_width(std::max(*Width, 1));
}

void TListViewEx::SetAutoUpdateColumns(bool Value) {
  FAutoUpdateColumns = Value;
  if (Value) AdjustLastColumn();
}

void TListViewEx::on_size_allocate(Gtk::Allocation& Allocation) {
  TViewExBase::on_size_allocate(Allocation);
  // The columns' widths are known once GTK has laid them out: adjust after this pass.
  if (FAutoUpdateColumns && !FAdjustPending.connected())
    FAdjustPending = Glib::signal_idle().connect([this] {
      AdjustLastColumn();
      // Returning false removes the idle handler, so the connection counts as closed and the next
      // size change can schedule another. Until then further allocations share the one pending
      // call.
      return false;
    });
}

// Keeps the selection and the cursor row in FSavedSelection, from which WindowCreated puts them
// back.
void TListViewEx::WindowDestroying() {
  std::vector<bool> Selection;
  for (int I = 0; I < ItemCount(); ++I) Selection.push_back(Selected(I));
  FSavedSelection.Save(std::move(Selection), FocusedIndex());
}

void TListViewEx::WindowCreated() {
  if (!FSavedSelection.Saved()) return;
  // The selection is restored before the cursor, because SetFocused keeps whatever selection it
  // finds.
  if (const auto Selection = FSavedSelection.TakeSelection(ItemCount())) {
    for (int I = 0; I < ItemCount(); ++I) SetSelected(I, (*Selection)[static_cast<size_t>(I)]);
  }
  const int Focused = FSavedSelection.TakeFocused();
  // The list may have become shorter in between, so the saved index is checked before Row could
  // throw on it.
  if (Focused >= 0 && Focused < ItemCount()) {
    SetFocused(Focused);
    scroll_to_row(FStore->get_path(Row(Focused)));
  }
}

TAutoScrollListView::TAutoScrollListView(int SubItemCount)
    : TListViewEx(SubItemCount), FTimer(std::make_unique<TIntervalTimer>()) {
  // The callback may capture this because the view owns the timer.
  FTimer->OnTimer = [this](TTimerPoolComponent&) { Tick(); };
}

// Defined here because the header only declares TIntervalTimer, and the unique_ptr needs the
// complete type to destroy it.
TAutoScrollListView::~TAutoScrollListView() = default;

int TAutoScrollListView::RowHeight() const {
  if (ItemCount() == 0) return 0;
  Gdk::Rectangle R;
  // TopIndex is -1 when no row is visible; the first row is measured then. The view needs at least
  // one column, as the area is asked for column 0.
  const int Top = std::max(TopIndex(), 0);
  auto* Self = const_cast<TAutoScrollListView*>(this);
  Self->get_background_area(Store()->get_path(Row(Top)), *Self->get_column(0), R);
  return R.get_height();
}

int TAutoScrollListView::TopIndex() const {
  Gtk::TreeModel::Path Start, End;
  if (!const_cast<TAutoScrollListView*>(this)->get_visible_range(Start, End) || Start.empty()) return -1;
  return Start.front();
}

bool TAutoScrollListView::on_drag_motion(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y, guint Time) {
  const bool Result = TListViewEx::on_drag_motion(Context, X, Y, Time);
  // The scroller counts from the top of the rows, so the header's height comes off; over the
  // header RowY is negative.
  const int RowY = Y - GetHeaderHeight();
  // GTK has no drag-enter signal for widgets, so the first motion after a leave serves as one. The
  // view's height and the row height are measured only then; later motions pass just the position
  // and whether there are items.
  if (!FDragInside) {
    FDragInside = true;
    FScroller.Enter(get_allocated_height() - GetHeaderHeight(), RowHeight(), ItemCount() > 0, RowY);
  } else {
    FScroller.Move(RowY, ItemCount() > 0);
  }
  FollowScroller();
  return Result;
}

void TAutoScrollListView::on_drag_leave(const Glib::RefPtr<Gdk::DragContext>& Context, guint Time) {
  TListViewEx::on_drag_leave(Context, Time);
  // GTK also sends drag-leave just before a drop, so dropping ends the scrolling the same way as
  // leaving.
  FDragInside = false;
  FScroller.Leave();
  FollowScroller();
}

void TAutoScrollListView::FollowScroller() {
  // The interval is set before the timer is switched on, so that it starts with the current one.
  // The timer is touched only where it differs from the scroller.
  if (FScroller.TimerRunning() && FTimer->Interval() != FScroller.Interval()) FTimer->SetInterval(FScroller.Interval());
  if (FTimer->Enabled() != FScroller.TimerRunning()) FTimer->SetEnabled(FScroller.TimerRunning());
}

void TAutoScrollListView::Tick() {
  Gtk::TreeModel::Path Start, End;
  const int Top = TopIndex();
  int Visible = 0;
  // Both ends are included: rows 3 to 7 visible make 5. Without a visible range the count stays 0.
  if (get_visible_range(Start, End) && !Start.empty() && !End.empty()) Visible = End.front() - Start.front() + 1;
  const int By = FScroller.Tick(Top, Visible, ItemCount());
  if (By != 0) {
    if (auto Adjustment = get_vadjustment()) Adjustment->set_value(Adjustment->get_value() + By);
  }
  // The tick may have changed the scroller's interval or stopped it, and the timer has to follow.
  FollowScroller();
}

THotKeyEx::THotKeyEx() {
  // Typed characters must not enter the text, which comes only from SetHotKey.
  set_editable(false);
  SetHotKey(scNone);
}

void THotKeyEx::SetHotKey(TShortCut Value) {
  FHotKey = Value;
  set_text(Value == scNone ? std::string() : ShortCutToDisplayText(Value));
}

bool THotKeyEx::on_key_press_event(GdkEventKey* Event) {
  const std::vector<TShortCut> Keys = ShortCutsOfKeyEvent(*Event);
  // One key event can yield several shortcuts; the first is used, or scNone when there are none.
  const THotKeyKey Key = HotKeyKey(Keys.empty() ? scNone : Keys.front());
  // Keys the control does not take go to the entry, so they keep their usual effect there.
  if (Key.Action == THotKeyAction::hkaPass) return Gtk::Entry::on_key_press_event(Event);
  SetHotKey(Key.HotKey);
  // OnChange runs for each key taken, even if the hot key stays the same, and not for SetHotKey
  // calls from code.
  if (OnChange) OnChange(*this);
  return true;
}

}  // namespace iw
