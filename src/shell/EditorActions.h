// The editor form's actions as one table: name, caption, shortcut, enabling category, image and
// hint of each, and how the form makes them: the editor's own actions, the window-level ones that
// the host window routes its keys to, the actions that only carry a submenu, and those that this
// installation or window form does not offer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ShortCuts.h"

namespace iw {

enum class TToolImage : int;
class TAction;
class TActionList;

// The categories whose first letter decides an action's enabling (see EditorFormRules.h).
inline constexpr const char* catMindMap = "MindMapReadOnly";  // M: a document is shown
inline constexpr const char* catTopic = "ReadOnlyNode";       // R: a topic is selected
inline constexpr const char* catSelected = "Selected";        // S: an editable topic is selected
inline constexpr const char* catWritable = "WritableMap";     // W: an editable document is shown
inline constexpr const char* catOwnRule = "NOT";              // N: own rule, or always enabled

// Where an action lives in the form.
enum class TEditorActionPlace : uint8_t {
  eapEditor,   // the editor's action list: its shortcuts pause while a text is edited in place
  eapWindow,   // window-level: its shortcut works anywhere in the host window, always
  eapSubmenu,  // only carries a submenu; no enabling, no shortcut list
};

// Which window form offers an action.
enum class TEditorActionForms : uint8_t { eafBoth, eafSingleWindowOnly };

enum class TEditorActionCheck : uint8_t { eacNone, eacToggle, eacRadio };

struct TEditorActionRow {
  const char* Name;
  // Translated; "…" already appended for a command that opens a dialog.
  std::string Caption;
  bool Ellipsis = false;
  TShortCut ShortCut = scNone;
  const char* Category = catOwnRule;
  std::optional<TToolImage> Image{};
  // The second line of the hint (translated); the hint's title is the caption unless HintTitle says.
  std::string HintText{};
  std::string HintTitle{};
  int Tag = 0;
  TEditorActionCheck Check = TEditorActionCheck::eacNone;
  // The group of a radio action; one mark per group.
  int Group = 1;
  TEditorActionForms Forms = TEditorActionForms::eafBoth;
};

// The tags of the check-box menu's items: a percentage for a progress bar, or one of these.
inline constexpr int CheckboxTagNone = -1;
inline constexpr int CheckboxTagUnchecked = -2;
inline constexpr int CheckboxTagChecked = -3;
inline constexpr int CheckboxTagRollUp = -4;
// Topics of different states: no item is marked.
inline constexpr int CheckboxTagMixed = -5;
inline constexpr int CheckboxTagReset = -6;
inline constexpr int CheckboxTagToggle = -7;
// The radio group of the check-box actions that name a state.
inline constexpr int CheckboxActionGroup = 2;

// Every action the editor form makes, in the form's order, with its texts in the current language.
std::vector<TEditorActionRow> EditorActionRows();

// The window-level actions: those of the File menu's items (at any depth) and of the Share items,
// and the history, mode and focus actions that work anywhere in the host window.
bool IsWindowLevelAction(std::string_view Name);
// The actions that only carry a submenu.
bool IsSubmenuCarrier(std::string_view Name);
TEditorActionPlace EditorActionPlace(std::string_view Name);

enum class TEditorWindowForm : uint8_t { ewfMultiWindow, ewfSingleWindow };

// What the installation offers.
struct TEditorFeatures {
  TEditorWindowForm Form = TEditorWindowForm::ewfMultiWindow;
  bool SpellChecker = false;
};

bool IsSupportedAction(const TEditorActionRow& Row, const TEditorFeatures& Features);

// The lists the form's actions go to.
struct TEditorActionLists {
  TActionList& Editor;
  TActionList& Window;
  TActionList& Submenus;
  // Invisible, without shortcut: features this installation or window form lacks.
  TActionList& Unsupported;
};

// Makes every action of the table in the list of its place, with caption, hint (a titled hint of
// the caption and its second line), shortcut, category, image, tag and check behaviour.
void CreateEditorActions(const TEditorActionLists& Lists, const TEditorFeatures& Features);

// The action of that name in the editor's or the window's list; nullptr for none.
TAction* FindEditorAction(const TEditorActionLists& Lists, std::string_view Name);

}  // namespace iw
