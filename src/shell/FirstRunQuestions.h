// The first-run questions: the user-interface language with the light or dark appearance (asked in
// stage 2 of the start-up, before the chosen language's texts are loaded) and the application form
// (stage 6). Each answer is stored at once, whether or not the user confirmed the dialog, so each
// question is asked once per user; a quit signal that ends a dialog is no answer and stores nothing. The dialogs are
// function objects: the toolkit supplies them, and tests drive the decisions without a window.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace iw {

class TRegistryHive;
class TTranslationManager;

// Shows the language and appearance dialog with Dark preselected. On OK it has switched the
// translation manager to the chosen language and answers the chosen appearance (true: dark);
// nullopt when the dialog was closed in another way.
using TLanguageSelectionDialog = std::function<std::optional<bool>(bool Dark)>;
// Shows the application-form question with MultiWindow preselected; answers the choice on OK,
// nullopt otherwise.
using TApplicationStyleDialog = std::function<std::optional<bool>(bool MultiWindow)>;

// When a language and an appearance are stored below Root (an appearance counts as stored, light,
// on a screen too dense for dark), the stored language is loaded. Otherwise the dialog is shown and
// the translation manager's current language and the appearance are stored.
void SelectLanguageAndAppearance(TTranslationManager& Translations, TRegistryHive& Hive, const std::string& Root,
                                 const TLanguageSelectionDialog& ShowLanguageSelection);

// Unless the application form counts as answered (TIWSettingsStorer::AppStyleConfirmed), asks with
// multiple windows preselected and stores the answer (multiple windows when not confirmed).
void ConfirmApplicationStyle(TRegistryHive& Hive, const std::string& Root,
                             const TApplicationStyleDialog& ShowApplicationStyleQuestion);

}  // namespace iw
