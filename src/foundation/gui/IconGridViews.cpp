/*
 * Draws a grid of equal cells and turns pointer and key events into calls to the owner with a cell
 * index. GridFor applies the owner's layout rule to a width, both for size requests and, at the
 * allocated width, for painting and hit tests, so these agree. A press records its cell and point,
 * motion may turn it into a drag, and the release ends it as a click or a move. Count and layout
 * are asked anew each time and not stored, so the owner has to call Relayout when they change.
 * Callbacks that are not set are skipped.
 */
#include "foundation/gui/IconGridViews.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace iw {

namespace {

// The pixels the pointer moves before a press becomes a drag.
int DragThreshold() {
  // Used when there are no settings, as without a display.
  int Threshold = 8;
  if (auto Settings = Gtk::Settings::get_default()) Threshold = Settings->property_gtk_dnd_drag_threshold().get_value();
  return std::max(Threshold, 1);
}

}  // namespace

// ---- TIconGridView

TIconGridView::TIconGridView() {
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK);
  set_has_tooltip(true);
  signal_query_tooltip().connect(
      [this](int X, int Y, bool, const Glib::RefPtr<Gtk::Tooltip>& Tooltip) { return QueryTooltip(X, Y, Tooltip); });
}

void TIconGridView::SetRowHeight(int Height) {
  // At least 1, so the row division in CellAt never divides by zero.
  FRowHeight = std::max(Height, 1);
  Relayout();
}

void TIconGridView::SetLineWidth(int Width) {
  FLineWidth = std::max(Width, 0);
  Relayout();
}

void TIconGridView::SetSelected(int Index) {
  if (Index == FSelected) return;
  FSelected = Index;
  queue_draw();
}

TIconGridSize TIconGridView::GridFor(int Width) const {
  // Without a layout rule the cells form a single column as wide as the widget.
  return Layout ? Layout(Width) : TIconGridSize{1, CellCount ? CellCount() : 0, Width};
}

TIconGridSize TIconGridView::Grid() const {
  return GridFor(get_allocated_width());
}

// A cell and the line after it form one step: with a row height of 36 and a line of 1, y = 80
// gives row 80 / 37 = 2, and y = 36, on the line, still gives row 0. Negative points are refused
// first because the cast would round -0.5 to 0.
int TIconGridView::CellAt(double X, double Y) const {
  const TIconGridSize G = Grid();
  if (X < 0 || Y < 0 || G.ColWidth <= 0) return -1;
  const int Col = static_cast<int>(X) / (G.ColWidth + FLineWidth);
  const int Row = static_cast<int>(Y) / (FRowHeight + FLineWidth);
  return GridCellIndex(Col, Row, G.Cols, CellCount ? CellCount() : 0);
}

Gdk::Rectangle TIconGridView::CellRect(int Index) const {
  const TIconGridSize G = Grid();
  // The column test guards the division below. Index is not checked against the count, so one past
  // the end gives a rectangle beyond the cells.
  if (Index < 0 || G.Cols <= 0) return {};
  const int Col = Index % G.Cols, Row = Index / G.Cols;
  return {Col * (G.ColWidth + FLineWidth), Row * (FRowHeight + FLineWidth), G.ColWidth, FRowHeight};
}

// Drops the highlight too, as an index may mean another cell afterwards; an owner that wants it
// kept has to set it again. Changing the row height or line width does the same.
void TIconGridView::Relayout() {
  FSelected = -1;
  queue_resize();
  queue_draw();
}

Gtk::SizeRequestMode TIconGridView::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void TIconGridView::get_preferred_width_vfunc(int& Minimum, int& Natural) const {
  // Narrower than one cell still shows one column, cut off.
  Minimum = 1;
  Natural = std::max(GridFor(1).ColWidth, 1);
}

void TIconGridView::get_preferred_height_for_width_vfunc(int Width, int& Minimum, int& Natural) const {
  const TIconGridSize G = GridFor(Width);
  // Each row counts with the line below it: two rows of 36 with a line of 1 need 74 pixels.
  Minimum = Natural = std::max(G.Rows * (FRowHeight + FLineWidth), 1);
}

void TIconGridView::get_preferred_height_vfunc(int& Minimum, int& Natural) const {
  get_preferred_height_for_width_vfunc(std::max(get_allocated_width(), 1), Minimum, Natural);
}

bool TIconGridView::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  const TIconGridSize G = Grid();
  const int Count = CellCount ? CellCount() : 0;
  if (Count <= 0) return true;
  // A disabled grid shows its icons faded.
  const bool Faded = !is_sensitive();
  // The whole grid is drawn into a group and faded once at the end, so overlapping parts do not
  // show through each other. Each push needs its pop below.
  if (Faded) Cr->push_group();
  // Grid lines between the cells, in the text colour made faint.
  const Gdk::RGBA Line = get_style_context()->get_color(get_state_flags());
  Cr->set_source_rgba(Line.get_red(), Line.get_green(), Line.get_blue(), 0.15);
  for (int Col = 1; Col < G.Cols; ++Col)
    Cr->rectangle(Col * (G.ColWidth + FLineWidth) - FLineWidth, 0, FLineWidth, G.Rows * (FRowHeight + FLineWidth));
  // Runs up to and including G.Rows, so the last row also gets a line below it, while the last
  // column gets none at its right.
  for (int Row = 1; Row <= G.Rows; ++Row)
    Cr->rectangle(0, Row * (FRowHeight + FLineWidth) - FLineWidth, G.Cols * (G.ColWidth + FLineWidth), FLineWidth);
  if (FLineWidth > 0) Cr->fill();
  // With a line width of 0 nothing was filled, and the empty rectangles are dropped here before
  // the cells are drawn.
  Cr->begin_new_path();
  for (int I = 0; I < Count; ++I) {
    const Gdk::Rectangle R = CellRect(I);
    if (I == FSelected || (FDragging && I == FDropCell)) {
      Cr->set_source_rgba(0.2, 0.45, 0.85, FDragging && I == FDropCell ? 0.5 : 0.35);
      Cr->rectangle(R.get_x(), R.get_y(), R.get_width(), R.get_height());
      Cr->fill();
    }
    if (PaintCell) {
      // Keeps the owner's changes of colour, clip or transform from reaching the next cell.
      Cr->save();
      PaintCell(Cr, I, R);
      Cr->restore();
    }
    if (I == FSelected && has_focus())
      get_style_context()->render_focus(Cr, R.get_x(), R.get_y(), R.get_width(), R.get_height());
  }
  if (Faded) {
    Cr->pop_group_to_source();
    Cr->paint_with_alpha(0.4);
  }
  return true;
}

// GTK sends a double click as press, release, press, double press, release, so OnCellClick runs
// for both releases, around OnCellDoubleClick.
bool TIconGridView::on_button_press_event(GdkEventButton* Event) {
  const int Cell = CellAt(Event->x, Event->y);
  if (Event->button == 3 && Event->type == GDK_BUTTON_PRESS) {
    if (OnCellMenu) OnCellMenu(Cell, Event);
    return true;
  }
  if (Event->button != 1) return false;
  if (Event->type == GDK_2BUTTON_PRESS) {
    if (Cell >= 0 && OnCellDoubleClick) OnCellDoubleClick(Cell);
    return true;
  }
  if (Event->type != GDK_BUTTON_PRESS) return true;
  FPressCell = Cell;
  FPressX = Event->x;
  FPressY = Event->y;
  FDragging = false;
  FDropCell = -1;
  return true;
}

bool TIconGridView::on_motion_notify_event(GdkEventMotion* Event) {
  if (!FDragEnabled || FPressCell < 0 || !(Event->state & GDK_BUTTON1_MASK)) return false;
  // With a threshold of 8, a move of 5 by 5 pixels (about 7.1) is still a click and one of 6 by 6
  // (about 8.5) starts the drag. Once started, it goes on even if the pointer returns.
  if (!FDragging && std::hypot(Event->x - FPressX, Event->y - FPressY) < DragThreshold()) return true;
  FDragging = true;
  const int Target = CellAt(Event->x, Event->y);
  // CanMoveCell is also asked about the pressed cell itself and about -1 outside the cells, so the
  // owner's rule has to handle both.
  const int Drop = CanMoveCell && CanMoveCell(FPressCell, Target) ? Target : -1;
  if (Drop != FDropCell) {
    FDropCell = Drop;
    queue_draw();
  }
  return true;
}

bool TIconGridView::on_button_release_event(GdkEventButton* Event) {
  if (Event->button != 1) return false;
  // Cleared before any callback runs, so none of them finds a press still pending.
  const int Pressed = std::exchange(FPressCell, -1);
  if (FDragging) {
    FDragging = false;
    FDropCell = -1;
    const int Target = CellAt(Event->x, Event->y);
    // The move is checked again for the release point instead of relying on the last motion's
    // FDropCell.
    if (FDragEnabled && CanMoveCell && CanMoveCell(Pressed, Target) && OnCellMove) OnCellMove(Pressed, Target);
    queue_draw();
    return true;
  }
  const int Cell = CellAt(Event->x, Event->y);
  if (Pressed >= 0 && Cell == Pressed && OnCellClick) OnCellClick(Cell);
  return true;
}

void TIconGridView::SetKeyboardNavigation(bool Value) {
  set_can_focus(Value);
  if (Value) add_events(Gdk::KEY_PRESS_MASK);
}

bool TIconGridView::on_key_press_event(GdkEventKey* Event) {
  const int Count = CellCount ? CellCount() : 0;
  // Keys with Ctrl or Alt are left to others, such as shortcuts.
  if (!get_can_focus() || Count <= 0 || (Event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) return false;
  const int Cols = std::max(Grid().Cols, 1);
  const int From = FSelected;
  int To = From;
  switch (Event->keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      To = From < 0 ? 0 : From - 1;
      break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      To = From < 0 ? 0 : From + 1;
      break;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      // Without a highlight the first arrow key goes to cell 0. With 10 cells in 4 columns, Up
      // from 6 gives 2, while Down from 7 would give 11 and is dropped below.
      To = From < 0 ? 0 : From - Cols;
      break;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      To = From < 0 ? 0 : From + Cols;
      break;
    case GDK_KEY_Home:
      To = 0;
      break;
    case GDK_KEY_End:
      To = Count - 1;
      break;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_space:
      if (From >= 0 && From < Count && OnCellClick) OnCellClick(From);
      return true;
    default:
      return false;
  }
  // A step off the grid is still taken as handled, so an arrow at the edge does not move the focus
  // out of the grid.
  if (To < 0 || To >= Count) return true;
  if (To != From) {
    SetSelected(To);
    if (OnCellKeyFocus) OnCellKeyFocus(To);
  }
  return true;
}

bool TIconGridView::QueryTooltip(int X, int Y, const Glib::RefPtr<Gtk::Tooltip>& Tooltip) {
  const int Cell = CellAt(X, Y);
  if (Cell < 0 || !CellHint) return false;
  const std::string Text = CellHint(Cell);
  if (Text.empty()) return false;
  Tooltip->set_text(Text);
  // Ties the hint to its cell, so GTK asks again once the pointer leaves that rectangle.
  Tooltip->set_tip_area(CellRect(Cell));
  return true;
}

}  // namespace iw
