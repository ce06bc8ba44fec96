// The scroll window under the map viewer: an unbounded integer scroll origin without scroll bars,
// a back buffer that is refreshed only when dirty, and scrolling by keys. Display-free: the window
// it stands for is reached through IScrollWindowHost.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Screen.h"
#include "platform/ShortCuts.h"

namespace iw {

// Whether Shift, Ctrl or Alt is among the keys held.
constexpr bool HasModifierKeys(TShiftState Shift) noexcept {
  return Shift.Contains(TShiftStateItem::ssShift) || Shift.Contains(TShiftStateItem::ssCtrl) ||
         Shift.Contains(TShiftStateItem::ssAlt);
}

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// The cursors the map view shows: the black arrow over empty map area, the default arrow over
// elements, the hand over clickable parts, and over the tool handles the cursors of adding a
// topic, resizing and moving.
enum class TViewCursor : uint8_t {
  vcBlackArrow,
  vcDefault,
  vcHandPoint,
  vcShapeCreate,
  vcSizeWE,
  vcSizeNESW,
  vcSizeNWSE,
  vcMove
};

// What the display-free window asks of the real one.
class IScrollWindowHost {
 public:
  virtual ~IScrollWindowHost() = default;
  // Queues a redraw of the whole window.
  virtual void InvalidateWindow() = 0;
  virtual void SetCursor(TViewCursor Cursor) = 0;
  virtual void SetHint(const std::string& Hint) = 0;
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  virtual bool HasMouseCapture() const = 0;
  virtual void TakeFocus() = 0;
};

// What a scroll request asks for, as scroll bars send it.
enum class TScrollCode : uint8_t { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scOther };
enum class TScrollAxis : uint8_t { saHorizontal, saVertical };

class TInfiniteScrollWindow {
 public:
  TInfiniteScrollWindow();
  virtual ~TInfiniteScrollWindow() = default;
  TInfiniteScrollWindow(const TInfiniteScrollWindow&) = delete;
  TInfiniteScrollWindow& operator=(const TInfiniteScrollWindow&) = delete;

  void SetHost(IScrollWindowHost* Host) noexcept { FHost = Host; }
  IScrollWindowHost* GetHost() const noexcept { return FHost; }

  // The buffer pixel (0, 0) shows the content coordinate ScrollOrigin.
  TPoint ScrollOrigin() const noexcept { return FScrollOrigin; }
  // Nothing when P is the current origin; otherwise the validated P is taken and the window
  // repaints, also when validation gave back the old origin.
  void SetScrollOrigin(TPoint P);
  void OffsetOrigin(TPoint Delta);

  int ClientWidth() const noexcept { return FClientWidth; }
  int ClientHeight() const noexcept { return FClientHeight; }
  // The window's client area changed: the buffer follows it, the origin stays.
  void Resize(int Width, int Height);

  bool BufferDirty() const noexcept { return FBufferDirty; }
  void ClearBufferDirty() noexcept { FBufferDirty = false; }
  // Marks the buffer dirty and asks the window to repaint; every visible change goes through it.
  virtual void Invalidate();

  bool KeyboardScrolling = true;
  int SmallChange() const noexcept { return FSmallChange; }
  void SetSmallChange(int Value) noexcept { FSmallChange = Value < 1 ? 1 : Value; }
  int LargeChange() const noexcept { return FLargeChange; }
  void SetLargeChange(int Value) noexcept { FLargeChange = Value < 1 ? 1 : Value; }

  // The window's own key scrolling; true when Key (a virtual-key code) scrolled.
  bool ScrollKeyDown(uint8_t Key, TShiftState Shift);
  // One step as a scroll bar request would make it; Position is used by scPosition and scTrack.
  void ScrollStep(TScrollAxis Axis, TScrollCode Code, int16_t Position = 0);

 protected:
  // Turns a proposed origin into the one taken.
  virtual TPoint ValidateOrigin(TPoint Proposed) { return Proposed; }

 private:
  IScrollWindowHost* FHost = nullptr;
  TPoint FScrollOrigin{0, 0};
  int FClientWidth = 201;
  int FClientHeight = 201;
  bool FBufferDirty = true;
  int FSmallChange = 10;
  int FLargeChange = 100;
};

}  // namespace iw
