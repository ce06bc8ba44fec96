// The decisions of a shutter (a splitter with a collapse button in its middle): its geometry, what
// a press, a move and a release of the mouse do, the cursor and hint it shows, which way its chevron
// points, and opening and closing the panel it collapses. The widget (foundation/gui/Shutters.h)
// only draws and hands the mouse over.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Screen.h"

namespace iw {

// The side of its parent the shutter sticks to; the panel lies on the same side of it.
enum class TShutterAlign : uint8_t { saTop, saBottom, saLeft, saRight };

// What the pointer shows over the shutter. The four arrows point where a click on the button moves
// the bar.
enum class TShutterCursor : uint8_t {
  scArrowLeft,
  scArrowRight,
  scArrowUp,
  scArrowDown,
  scNoDrop,  // elsewhere on a closed shutter: it cannot be dragged
  scVSplit,  // elsewhere on a top or bottom shutter
  scHSplit,  // elsewhere on a left or right shutter
};

// The chevron bitmaps, by their number.
enum class TChevronKind : uint8_t { ckRight, ckLeft, ckUp, ckDown };

// Pixel sizes at 96 dpi; only the thickness follows the screen density.
inline constexpr int ShutterButtonLength = 79;
inline constexpr int ShutterFaceStart = 34, ShutterFaceEnd = 45;
inline constexpr int ShutterChevronStart = 36;

// The hints of an open and a closed shutter, formatted with its description.
inline constexpr const char* ShutterShowHint = "@Show|Show %s";
inline constexpr const char* ShutterHideHint = "@Hide|Hide %s";

bool IsHorizontalShutter(TShutterAlign Align) noexcept;
// 8 pixels at 96 dpi, rounded.
int ShutterThickness(int PixelsPerInch) noexcept;
// The button area of a shutter of that size: 79 pixels long, centred along the bar, across its
// whole thickness.
TRect ShutterButtonArea(TShutterAlign Align, int Width, int Height) noexcept;
// The area a press or the pointer must be in to count as on the button: one pixel more to the
// right and bottom.
TRect ShutterButtonHitArea(TShutterAlign Align, int Width, int Height) noexcept;
// The filled face from 34 to 45 pixels into the button area, one pixel in from both long edges.
TRect ShutterButtonFace(TShutterAlign Align, int Width, int Height) noexcept;
// The chevron: 7 x 4 on horizontal bars, 4 x 7 on vertical ones, 36 pixels into the button area
// and centred across the bar.
TRect ShutterChevronRect(TShutterAlign Align, int Width, int Height) noexcept;
// Down on a horizontal bar when closed equals top-aligned, else up; right on a vertical bar when
// closed equals left-aligned, else left.
TChevronKind ShutterChevron(TShutterAlign Align, bool Closed) noexcept;
// The chevron's pixels, row by row, 'X' set and '.' clear.
std::vector<std::string> ChevronRows(TChevronKind Kind);
TShutterCursor ShutterCursor(TShutterAlign Align, bool Closed, bool OverButton) noexcept;
// The hint while hot: Title when set, else with a Description "Show …" (closed) or "Hide …" (open)
// as a titled hint; empty while not hot or without either.
std::string ShutterHint(bool Hot, bool Closed, std::string_view Title, std::string_view Description);

// The panel a shutter collapses, as the shutter sees it.
class IShutterPanel {
 public:
  virtual ~IShutterPanel() = default;
  virtual bool PanelVisible() const = 0;
  virtual void SetPanelVisible(bool Value) = 0;
  // The panel's extent across the bar (its width beside a vertical bar).
  virtual int PanelSize() const = 0;
  virtual void SetPanelSize(int Value) = 0;
};

// What a press of the left button did.
enum class TShutterPress : uint8_t { spNone, spToggled, spDragStarted };

class TShutterCore {
 public:
  explicit TShutterCore(TShutterAlign Align = TShutterAlign::saLeft) noexcept : FAlign(Align) {}

  TShutterAlign Align() const noexcept { return FAlign; }
  // The size of the bar itself, for the button's place.
  void SetBarSize(int Width, int Height) noexcept;

  // The panel it collapses (RefControl); nullptr when there is none, or when the panel went.
  IShutterPanel* RefControl() const noexcept { return FPanel; }
  void SetRefControl(IShutterPanel* Panel) noexcept { FPanel = Panel; }

  // Closed: there is a panel and it is hidden.
  bool GetClosed() const;
  // Nothing without a panel or when Value is the current state; else shows or hides the panel and
  // tells OnCloseChange once.
  void SetClosed(bool Value);

  const std::string& Title() const noexcept { return FTitle; }
  void SetTitle(std::string_view Text);
  const std::string& Description() const noexcept { return FDescription; }
  void SetDescription(std::string_view Value);
  // The panel is never dragged smaller than this, nor larger than MaxSize (0: no limit).
  int MinSize = 30;
  int MaxSize = 0;

  bool Hot() const noexcept { return FHot; }
  bool Dragging() const noexcept { return FDragging; }
  // Points are in the bar's coordinates; Screen points in a frame that does not move with the bar.
  void MouseEnter(TPoint At);
  void MouseLeave();
  // The new panel size while a drag runs (already given to the panel); nothing otherwise.
  std::optional<int> MouseMove(TPoint At, TPoint Screen, bool LeftHeld);
  TShutterPress LeftDown(TPoint At, TPoint Screen);
  void LeftUp();
  bool InButton(TPoint At) const noexcept;

  TShutterCursor Cursor() const noexcept { return ShutterCursor(FAlign, GetClosed(), FHot); }
  std::string Hint() const { return ShutterHint(FHot, GetClosed(), FTitle, FDescription); }
  TChevronKind Chevron() const { return ShutterChevron(FAlign, GetClosed()); }

  // Fired after the closed state changed.
  std::function<void()> OnCloseChange;
  // Fired after a drag gave the panel a new size.
  std::function<void()> OnMoved;
  // The look changed (hot, closed, hint): repaint, renew cursor and hint.
  std::function<void()> OnChanged;

 private:
  void SetHot(bool Value);
  void Changed() const {
    if (OnChanged) OnChanged();
  }

  TShutterAlign FAlign;
  IShutterPanel* FPanel = nullptr;
  int FWidth = 0, FHeight = 0;
  std::string FTitle, FDescription;
  bool FHot = false;
  bool FDragging = false;
  // The left button went down on the bar and is still held.
  bool FPressed = false;
  TPoint FDragOrigin;
  int FDragStartSize = 0;
};

}  // namespace iw
