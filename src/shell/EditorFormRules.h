// The display-free rules of the editor form: its UI modes and what each shows, the effective
// read-only state, and the enabling of the editor's actions by the first letter of their category
// and by the rules of the actions that need their own.
#pragma once

#include <cstdint>

namespace iw {

class TActionList;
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
  bool TopicHasParent = false;
  bool TopicHasChildren = false;
  bool HasSlides = false;
  TEditorUIMode Mode = TEditorUIMode::umNormal;
};
// The terms of Map (nullptr or not loaded: no document) in a view that is ReadOnly or not.
TEditorActionState EditorActionStateOf(const TMindMap* Map, bool ReadOnly, TEditorUIMode Mode);

// Whether an action of the category is enabled by the category loop; false for code "N" and
// unknown codes, which the loop leaves alone (Touched answers false then).
bool CategoryTouched(const char* Category) noexcept;
bool CategoryEnabled(const char* Category, const TEditorActionState& S) noexcept;

// One enabling pass over List: the category loop, then the rules of the named actions that List
// holds.
void UpdateEditorActions(TActionList& List, const TEditorActionState& S);

}  // namespace iw
