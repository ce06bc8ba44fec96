// The map viewer's small companions: a time-based animation with easing and the smooth scroll built
// on it, panning by dragging, the rubber band, the auto-focus view mode, and the recogniser of the
// two touch taps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Float2D.h"
#include "platform/Screen.h"

namespace iw {

class IMindMapEditor;
class TCairoContext;
class TInfiniteScrollWindow;
class TMindMap;
class TMindMapNode;
class TPlatformTimer;

enum class TEasing : uint8_t { eLinear, eCosine, eQuadInOut, eCubicInOut, eSmoothStep };
// The eased value of progress P in [0, 1].
double Ease(TEasing Easing, double P) noexcept;

// Runs Animate with an eased progress from 0 to 1 over Duration ms, ticking every 25 ms on the main
// loop; the time comes from the program's tick count, so tests drive Tick with a manual clock.
class TAnimator {
 public:
  TAnimator();
  virtual ~TAnimator();
  TAnimator(const TAnimator&) = delete;
  TAnimator& operator=(const TAnimator&) = delete;

  static constexpr unsigned TickInterval = 25;
  TEasing Easing = TEasing::eSmoothStep;
  uint32_t Duration = 350;

  void Start();
  // Stops without a last Animate.
  void Stop();
  bool Running() const noexcept { return FRunning; }
  double Progress() const noexcept { return FProgress; }
  void SetProgress(double P);
  // One tick: the progress at the time now; at the end the progress is exactly 1 and it stops.
  void Tick();

 protected:
  virtual void Animate(double) {}

 private:
  bool FRunning = false;
  double FProgress = 0;
  uint32_t FStartTick = 0;
  std::unique_ptr<TPlatformTimer> FTimer;
};

// Scrolls a window smoothly by a pixel delta.
class TScrollAnimator : public TAnimator {
 public:
  explicit TScrollAnimator(TInfiniteScrollWindow& Window) : FWindow(Window) {}
  // Restarts from the current origin, dropping a running animation.
  void Start(TPoint Delta);

 protected:
  void Animate(double P) override;

 private:
  using TAnimator::Start;
  TInfiniteScrollWindow& FWindow;
  TFloatPoint FDelta;
  TFloatPoint FStartOrigin;
};

// Whether a pan follows the mouse from the press (it owns the release) or only once it moved.
enum class TPanStart : uint8_t { psDeferred, psImmediate };

// Panning: the map point under the mouse stays under it once the mouse moved 5 pixels.
class TMindMapScroller {
 public:
  explicit TMindMapScroller(TInfiniteScrollWindow& Window) : FWindow(Window) {}
  void Start(TPoint P, TPanStart Mode);
  void Stop();
  // False when not active.
  bool Track(TPoint P);
  // Whether the release belongs to the pan: always for an immediate pan, else when it moved.
  bool Finish();
  bool IsActive() const noexcept { return FActive; }
  std::function<void(TMindMapScroller& Sender)> OnActiveChanged;

 private:
  void SetActive(bool Value);
  TInfiniteScrollWindow& FWindow;
  TPoint FStartPoint;
  TFloatPoint FAnchor;
  bool FActive = false;
  bool FMoved = false;
  bool FImmediate = false;
};

// Whether a rubber band adds to the selection or replaces it.
enum class TBandMode : uint8_t { bmReplace, bmAdditive };

// The rubber band: selects the visible topics it overlaps.
class TDragSelector {
 public:
  // Scale gives the view's pixels per map unit.
  TDragSelector(IMindMapEditor& Editor, std::function<double()> Scale) : FEditor(Editor), FScale(std::move(Scale)) {}
  void Start(const TFloatPoint& P, TBandMode Mode);
  void Cancel();
  void Track(const TFloatPoint& P);
  // False when not active.
  bool Finish();
  // Adds the band's rectangle to the context's path while it is shown.
  bool Paint(TCairoContext& Context) const;
  bool IsActive() const noexcept { return FActive; }
  bool IsShown() const noexcept { return FShown; }

 private:
  IMindMapEditor& FEditor;
  std::function<double()> FScale;
  TFloatPoint FStart;
  TFloatPoint FCurrent;
  TBandMode FMode = TBandMode::bmReplace;
  bool FActive = false;
  bool FShown = false;
};

enum class TAutoFocusMode : uint8_t { afmDisabled, afmSelected, afmSelectedAndChildren, afmBranch, afmLocked };

// A topic remembered by its GUID, found again after undo replaced the elements.
struct TNodeReference {
  std::string Guid;
  TMindMapNode* Node = nullptr;
};

// The auto-focus view mode: marks the elements in focus so that the painter dims the rest.
class TAutoFocuser {
 public:
  TAutoFocusMode Mode() const noexcept { return FMode; }
  void SetMode(TAutoFocusMode Mode);
  bool Active() const noexcept { return FMode != TAutoFocusMode::afmDisabled; }
  int Depth() const noexcept;
  // Locks the selected root topics; false (and a warning notice) when no topic is selected.
  bool LockSelection(TMindMap& Map);
  const std::vector<TNodeReference>& Locked() const noexcept { return FLocked; }
  // Sets the in-focus flags of every element; run before every paint while active.
  void Apply(TMindMap& Map);
  std::function<void(TAutoFocuser& Sender)> OnChange;

  static bool IncludeCrossLinkedNodes() noexcept;
  static void SetIncludeCrossLinkedNodes(bool Value);
  // Told when the setting above changes (the live viewers).
  static inline std::function<void()> OnIncludeCrossLinkedNodesChanged;

 private:
  void ApplyLocked(TMindMap& Map);
  void ApplySelected(TMindMap& Map);
  TAutoFocusMode FMode = TAutoFocusMode::afmDisabled;
  std::vector<TNodeReference> FLocked;
};

// The touch gestures the view reacts to besides the pinch.
enum class TTouchGesture : uint8_t { tgTwoFingerTap, tgPressAndTap };

struct TRecognizedGesture {
  TTouchGesture Gesture = TTouchGesture::tgTwoFingerTap;
  // Client pixels: between the two fingers of a two-finger tap, the resting finger of a press and
  // tap.
  TFloatPoint Location;
};

// Tells the two taps from the raw touch points of a touch screen (client pixels, times in ms). Two
// fingers that land together and lift soon without moving are a two-finger tap; a finger that
// rests while a second one lands later and taps is a press and tap. A pinch, a drag, a long touch
// or a third finger is neither, and a gesture is reported once, when its tapping finger lifts.
class TTouchGestureRecognizer {
 public:
  // The second finger of a two-finger tap lands within this of the first.
  static constexpr uint32_t TogetherMs = 150;
  // A tapping finger lifts within this.
  static constexpr uint32_t TapMs = 400;
  // How far a tapping or resting finger may move.
  static constexpr double Slop = 10;

  void TouchBegin(uintptr_t Id, const TFloatPoint& P, uint32_t Time);
  void TouchUpdate(uintptr_t Id, const TFloatPoint& P);
  std::optional<TRecognizedGesture> TouchEnd(uintptr_t Id, const TFloatPoint& P, uint32_t Time);
  void TouchCancel(uintptr_t Id);

 private:
  struct TTouch {
    uintptr_t Id = 0;
    TFloatPoint Start, Last;
    uint32_t Down = 0, Up = 0;
    bool Ended = false;
  };
  TTouch* Find(uintptr_t Id);
  void Forget(uintptr_t Id);
  // In landing order; cleared when the last finger lifts.
  std::vector<TTouch> FTouches;
  // A third finger, a moving finger or a gesture already reported: nothing more until all lift.
  bool FSpoiled = false;
};

}  // namespace iw
