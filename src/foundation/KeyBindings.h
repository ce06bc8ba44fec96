// The keyboard shortcuts of action lists in the registry: one string value per action, named by
// the action, holding "#" + the decimal shortcut code + ";" + the shortcut's text ("#16467;Ctrl+S";
// only the number is read back), an empty text for no shortcut, or a text written by hand
// ("Ctrl+S"). The application keeps the editor's actions under "\Shortcuts\Editor" and the global
// ones under "\Shortcuts\Global" of the settings root.
#pragma once

#include <string>
#include <string_view>

#include "platform/ShortCuts.h"

namespace iw {

class TActionList;
class TRegistry;

// The shortcut's text, except that the key codes $2F and $3D (the program's codes for Ctrl+/ and
// Ctrl+=) show as "/" and "=".
std::string ShortCutToStoredText(TShortCut ShortCut);
// The same as the shortcut page shows it, with the modifier and key names in the user's words
// (ShortCutToDisplayText).
std::string ShortCutToShownText(TShortCut ShortCut);
// "#" + code + ";" + ShortCutToStoredText; empty for no shortcut.
std::string FormatStoredShortCut(TShortCut ShortCut);
// After "#": the decimal number up to the first ";" (scNone when it is not one); otherwise the text
// read as a shortcut text.
TShortCut ParseStoredShortCut(std::string_view Text);
// The values of the open key whose string data parses to a shortcut.
int CountStoredShortCuts(const TRegistry& Registry);
// True when at least one action has a shortcut and those that have one are at least 20 % of all.
bool HasEnoughShortCuts(const TActionList& ActionList);
// Reads the stored shortcuts into the actions of the list; a stored set of fewer than 7 % of the
// list's actions is ignored, so a nearly empty set cannot wipe the built-in shortcuts. A registry
// error on one action skips that action.
void LoadActionShortCuts(TActionList& ActionList, TRegistry& Registry);
// Writes every action's shortcut, unless the list has too few (HasEnoughShortCuts). A registry
// error on one action skips that action.
void SaveActionShortCuts(const TActionList& ActionList, TRegistry& Registry);

// The current language's word for a modifier or key name as ShortCutToText writes it ("Ctrl" gives
// "Strg" in German); empty for a name the text tables do not hold.
std::string TranslatedKeyName(std::string_view EnglishName);
// Makes ShortCutToDisplayText speak the current language (SetKeyNameTranslator).
void InstallKeyNameTranslator();

}  // namespace iw
