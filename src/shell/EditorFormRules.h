// The display-free rules of the editor form: its UI modes and what each shows, the effective
// read-only state, the enabling of the editor's actions by the first letter of their category and
// by the rules of the actions that need their own, the state the form keeps between windows, and
// the stretch of the toolbar's separators.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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
  // The selected relation's path was adjusted by hand; some selected element is a cross link.
  bool RelationHasCustomPath = false;
  bool SelectionHasCrossLink = false;
  // The selected free text or image (E): it exists, sits in a topic, has a next or previous
  // peer, is a free text nested in a topic.
  bool ContainedSelected = false;
  bool ContainedInTopic = false;
  bool ContainedHasNextPeer = false;
  bool ContainedHasPrevPeer = false;
  bool NestedLabelSelected = false;
  // The selected topic has a link; the selected contained element is a picture locked in place.
  bool TopicHasLink = false;
  bool ImagePositionLocked = false;
  // A link to a topic was copied (the program's one copied topic link).
  bool TopicLinkCopied = false;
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
// caller adds the clipboard, history, spelling, slide and copied-link terms.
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
inline constexpr const char* InspectorWidthValue = "InspectorWidth";
inline constexpr const char* InspectorClosedValue = "InspectorClosed";
inline constexpr const char* InspectorTabValue = "InspectorTab";
// The page a form shows when nothing was stored (the current value a form reads with).
inline constexpr const char* DefaultInspectorTab = "StyleSelectorTab";

struct TEditorHostState {
  bool StatusbarVisible = true;
  bool ZoomViewVisible = false;
  // The overview's size in pixels.
  int ZoomViewWidth = 0;
  int ZoomViewHeight = 0;
  // The inspector's width in pixels, whether the user left it closed, and the component name of its
  // active page ("" for none: then nothing is written).
  int InspectorWidth = 0;
  bool InspectorClosed = false;
  std::string InspectorTab = {};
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

// ---- The inspector: a side panel of pages right of the map, behind a shutter

// A page of the inspector: its sheet's component name, the action that shows it, and whether that
// action gives the page's main control the focus. Adding a page is adding a row.
struct TInspectorPageRow {
  const char* Sheet;
  const char* ShowAction;
  bool FocusesControl;
};
// The pages this form offers, in tab order.
std::span<const TInspectorPageRow> InspectorPageRows() noexcept;
// The index of the page whose sheet is named Sheet (compared ignoring case); -1 for none.
int InspectorPageIndex(std::string_view Sheet) noexcept;

// The shutter's minimum size and the inspector's default width, at 96 dpi.
inline constexpr int InspectorMinSize = 60;
inline constexpr int DefaultInspectorWidth = 220;
// The width an inspector of Width gets when a page is shown: one no wider than the shutter's
// minimum size gets DefaultWidth (already scaled).
int InspectorWidthOnShow(int Width, int DefaultWidth) noexcept;
// The width the inspector may have in a form of ClientWidth: the client less the shutter and 64
// pixels (scaled), at least 0.
int InspectorWidthLimit(int ClientWidth, int ShutterWidth, int PixelsPerInch) noexcept;

// What a change of the UI mode does to the inspector.
enum class TInspectorModeAction : uint8_t { imNone, imClose, imOpen };
struct TInspectorModeStep {
  TInspectorModeAction Action = TInspectorModeAction::imNone;
  // The inspector is closed by a presentation mode and opens again when editing resumes.
  bool ClosedByMode = false;
  friend bool operator==(const TInspectorModeStep&, const TInspectorModeStep&) = default;
};
// Modes 2 and 3 close the inspector and remember whether it was open; modes 0 and 1 open it again
// when a mode closed it. The mark stays until a page is shown, so every later return to editing
// opens the inspector. A switch from one presentation mode to the other keeps the mark.
TInspectorModeStep InspectorModeStep(TEditorUIMode From, TEditorUIMode To, bool InspectorOpen,
                                     bool ClosedByMode) noexcept;
// The "InspectorClosed" value to store: closed, and not by a presentation mode.
bool StoredInspectorClosed(bool ShutterClosed, bool ClosedByMode) noexcept;
// The outline panel pauses while it cannot be seen: the shutter is closed, the inspector has no
// width, or another page is active.
bool OutlinerSuspended(bool ShutterClosed, int InspectorWidth, bool OutlinerPageActive) noexcept;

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

// The widths of the status bar's panels that follow the window: the overview button's and the
// progress bar's panels fit their controls, and what the bar leaves after them, the read-only and
// Modified panels and a size grip as high as the bar goes to the progress text (half, at most 220)
// and the counts (the rest). No panel is narrower than nothing.
struct TStatusPanelWidths {
  int Counts = 0;
  int Progress = 0;
  int ProgressText = 0;
  int Zoom = 0;
  friend bool operator==(const TStatusPanelWidths&, const TStatusPanelWidths&) = default;
};
TStatusPanelWidths EditorStatusPanelWidths(int ClientWidth, int BarHeight, int ReadOnlyPanel, int ModifiedPanel,
                                           int ProgressBarWidth, int ZoomButtonWidth) noexcept;

}  // namespace iw
