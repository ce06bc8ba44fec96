// A grid of equal cells drawn by its owner, with clicks, a drag from cell to cell and keyboard
// focus handed to the owner by cell index.
#pragma once

#include <gtkmm/drawingarea.h>
#include <gtkmm/tooltip.h>

#include <functional>
#include <string>

#include "foundation/IconGrids.h"

namespace iw {

// A grid of icon cells drawn by its owner. Its height follows its width (the owner's layout rule);
// a click, a double click, a right click and, in the drag mode, a drag from one cell to another are
// handed to the owner by cell index.
class TIconGridView : public Gtk::DrawingArea {
 public:
  TIconGridView();
  // The grid for a width; the cells are ColWidth x RowHeight with LineWidth between them.
  std::function<TIconGridSize(int Width)> Layout;
  std::function<int()> CellCount;
  std::function<void(const Cairo::RefPtr<Cairo::Context>& Cr, int Index, const Gdk::Rectangle& Cell)> PaintCell;
  std::function<void(int Index)> OnCellClick;
  std::function<void(int Index)> OnCellDoubleClick;
  // A right click: the cell (-1 outside any cell) and the event.
  std::function<void(int Index, GdkEventButton* Event)> OnCellMenu;
  // A drag released over another cell; only while DragEnabled.
  std::function<bool(int From, int To)> CanMoveCell;
  std::function<void(int From, int To)> OnCellMove;
  // Keyboard focus moved to a cell (arrows, Home, End); only while the grid takes the focus.
  std::function<void(int Index)> OnCellKeyFocus;
  // The text of the cell's hint; "" for none.
  std::function<std::string(int Index)> CellHint;

  void SetRowHeight(int Height);
  void SetLineWidth(int Width);
  void SetDragEnabled(bool Value) noexcept { FDragEnabled = Value; }
  // The grid takes the keyboard focus: the arrows move the highlight from cell to cell, Return and
  // Space click the highlighted cell.
  void SetKeyboardNavigation(bool Value);
  // The highlighted cell; -1 for none.
  int Selected() const noexcept { return FSelected; }
  void SetSelected(int Index);
  // The grid as it is laid out now.
  TIconGridSize Grid() const;
  // The cell under a point of the widget; -1 for none.
  int CellAt(double X, double Y) const;
  Gdk::Rectangle CellRect(int Index) const;
  // The layout changed (count, width rule): asks for a new size and repaints.
  void Relayout();

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& Minimum, int& Natural) const override;
  void get_preferred_height_for_width_vfunc(int Width, int& Minimum, int& Natural) const override;
  void get_preferred_height_vfunc(int& Minimum, int& Natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;
  bool on_button_press_event(GdkEventButton* Event) override;
  bool on_motion_notify_event(GdkEventMotion* Event) override;
  bool on_button_release_event(GdkEventButton* Event) override;
  bool on_key_press_event(GdkEventKey* Event) override;

 private:
  bool QueryTooltip(int X, int Y, const Glib::RefPtr<Gtk::Tooltip>& Tooltip);
  TIconGridSize GridFor(int Width) const;
  int RowHeight() const noexcept { return FRowHeight; }
  int FRowHeight = 36;
  int FLineWidth = 1;
  int FSelected = -1;
  bool FDragEnabled = false;
  // The cell a press went down on, the drag's current target, and where it started.
  int FPressCell = -1;
  int FDropCell = -1;
  bool FDragging = false;
  double FPressX = 0, FPressY = 0;
};

}  // namespace iw
