// The display-free rules of the editor form: its UI modes and what each shows, the effective
// read-only state, the enabling of the editor's actions by the first letter of their category and
// by the rules of the actions that need their own, the state the form keeps between windows, and
// the stretch of the toolbar's separators.
#pragma once

#include <cstdint>
#include <string>

namespace iw {

class TActionList;
class TDictionary;
class TMindMap;

enum class TEditorUIMode : uint8_t { umNormal, umFullScreen, umPresentation, umSlideShow };

// What the form shows in a mode.
struct TUIModeLayout {
  bool TopDockVisible = true;
  bool StatusBarVisible = true;
  bool InspectorClosed = false;  // closed by the mode (else as the user left it)
  bool SlideButtonsVisible = false;
  bool ReadOnly = false;  // the mode itself makes the view read-only
  bool SlideMode = false;
};
TUIModeLayout UIModeLayout(TEditorUIMode Mode, bool UserStatusBarVisible) noexcept;

// The user's read-only switch, a presentation mode or a document whose write lock the editor
// does not hold.
bool EffectiveReadOnly(bool UserReadOnly, TEditorUIMode Mode, bool WriteLocked) noexcept;

// The terms the enabling rules read.
struct TEditorActionState {
  bool M = false;   // a document is shown
  bool RO = false;  // the view is read-only
  uint8_t T = 0;    // type of the primary selected element (0 none .. 6 group border)
  bool N = false;   // M and the primary selected element is a topic
  bool X = false;   // more than one element is selected
  bool C = false;   // the selected topic is collapsed
  bool Modified = false;
  bool CanUndo = false;
  bool CanRedo = false;
  std::string UndoCaption, RedoCaption;
  bool TopicHasParent = false;
  bool TopicHasChildren = false;
  bool TopicHasPrevSibling = false;
  // The topic places its children itself: its own layout is free or it lays out by hand.
  bool TopicArrangesFreely = false;
  // The selected relation's target topic exists and is visible.
  bool RelationTargetVisible = false;
  // The selected free text or image (E): it exists, sits in a topic, has a next or previous
  // peer, is a free text nested in a topic.
  bool ContainedSelected = false;
  bool ContainedInTopic = false;
  bool ContainedHasNextPeer = false;
  bool ContainedHasPrevPeer = false;
  bool NestedLabelSelected = false;
  // The clipboard holds a copied selection or text.
  bool ClipboardHasMapData = false;
  bool CanGoBack = false;
  bool CanGoForward = false;
  // The spell checker is there and no check is running.
  bool SpellingAvailable = false;
  bool HasSlides = false;
  TEditorUIMode Mode = TEditorUIMode::umNormal;
};
// The terms of Map (nullptr or not loaded: no document) in a view that is ReadOnly or not; the
// caller adds the clipboard, history, spelling and slide terms.
TEditorActionState EditorActionStateOf(const TMindMap* Map, bool ReadOnly, TEditorUIMode Mode);

// Whether an action of the category is enabled by the category loop; false for code "N" and
// unknown codes, which the loop leaves alone (Touched answers false then).
bool CategoryTouched(const char* Category) noexcept;
bool CategoryEnabled(const char* Category, const TEditorActionState& S) noexcept;

// One enabling pass: the category loop over the editor's list, then the rules of the named actions
// that either list holds (the window-level list is reached only through the rules).
void UpdateEditorActions(TActionList& Editor, TActionList& Window, const TEditorActionState& S);
inline void UpdateEditorActions(TActionList& List, const TEditorActionState& S) {
  UpdateEditorActions(List, List, S);
}

// The form state the editor forms share in the form-state store, and its values.
inline constexpr const char* EditorHostStateName = "MindMapEditorHost";
inline constexpr const char* StatusbarVisibleValue = "StatusbarVisible";
inline constexpr const char* ZoomViewVisibleValue = "ZoomViewVisible";
inline constexpr const char* ZoomViewWidthValue = "ZoomViewWidth";
inline constexpr const char* ZoomViewHeightValue = "ZoomViewHeight";

struct TEditorHostState {
  bool StatusbarVisible = true;
  bool ZoomViewVisible = false;
  // The overview's size in pixels.
  int ZoomViewWidth = 0;
  int ZoomViewHeight = 0;
  friend bool operator==(const TEditorHostState&, const TEditorHostState&) = default;
};
// The overview is never made smaller than this (at 96 dpi), whatever was stored.
inline constexpr int MinZoomViewWidth = 21;
inline constexpr int MinZoomViewHeight = 32;

// Sets the state's values in Dictionary and keeps the other values there.
void WriteEditorHostState(const TEditorHostState& State, TDictionary& Dictionary);
// The stored values; a missing or unreadable one is that of Current, and a size below the minimum
// (scaled to PixelsPerInch) is raised to it.
TEditorHostState ReadEditorHostState(const TDictionary& Dictionary, const TEditorHostState& Current, int PixelsPerInch);

// How the toolbar's separators share the width the toolbar leaves free in the top dock.
struct TSeparatorStretch {
  int Width = 0;  // 0: the separator's own size
  bool DrawLine = true;
  friend bool operator==(const TSeparatorStretch&, const TSeparatorStretch&) = default;
};
// The free width (the dock's, less the toolbar's natural width with separators of their own size
// and the tab bar's) split evenly over the separators, at most 64 pixels each; a share of 8 pixels
// or less leaves them as they are, and a share above 16 pixels draws them as gaps (all at 96 dpi,
// scaled to PixelsPerInch).
TSeparatorStretch ToolbarSeparatorStretch(int DockWidth, int NaturalWidth, int TabBarWidth, int SeparatorCount,
                                          int PixelsPerInch) noexcept;

}  // namespace iw
