// The first-run questions of language, appearance and application form.
#include "shell/FirstRunQuestions.h"

#include "foundation/Localization.h"
#include "foundation/UIStyleControllers.h"
#include "platform/QuitRequests.h"
#include "shell/IWSettingsStore.h"

namespace iw {

void SelectLanguageAndAppearance(TTranslationManager& Translations, TRegistryHive& Hive, const std::string& Root,
                                 const TLanguageSelectionDialog& ShowLanguageSelection) {
  const std::optional<bool> StoredDark = TUIStyleController::ReadStoredDarkMode(Hive, Root);
  if (Translations.HasLanguageSetting(Root) && StoredDark) {
    Translations.LoadLanguageSetting(Root);
    return;
  }
  bool Dark = StoredDark.value_or(false);
  if (ShowLanguageSelection)
    if (const std::optional<bool> Chosen = ShowLanguageSelection(Dark)) Dark = *Chosen;
  // The program was told to end while the question was open: that is no answer of the user's, and
  // the next start asks again.
  if (QuitSignalled()) return;
  // Closing the dialog without OK keeps the language it started with and the appearance offered:
  // both count as the answer, so the question does not come back at every start.
  Translations.SaveLanguageSetting(Root);
  TUIStyleController::StoreDarkMode(Hive, Root, Dark);
}

void ConfirmApplicationStyle(TRegistryHive& Hive, const std::string& Root,
                             const TApplicationStyleDialog& ShowApplicationStyleQuestion) {
  if (TIWSettingsStorer::AppStyleConfirmed(Hive, Root)) return;
  bool MultiWindow = true;
  if (ShowApplicationStyleQuestion)
    if (const std::optional<bool> Chosen = ShowApplicationStyleQuestion(MultiWindow)) MultiWindow = *Chosen;
  if (QuitSignalled()) return;
  TIWSettingsStorer::StoreAppStyle(Hive, Root, MultiWindow);
}

}  // namespace iw
