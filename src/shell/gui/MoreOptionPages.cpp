/*
 * Adds three option forms to the shared registry by passing their types, so the caller needs none
 * of the forms' own headers.
 */
#include "shell/gui/MoreOptionPages.h"

#include "shell/gui/AdvancedOptionsFrm.h"
#include "shell/gui/IW2ImageOptionsFrm.h"
#include "shell/gui/IWShortcutsFrm.h"

namespace iw {

void RegisterMoreOptionPages() {
  TOptionsRegistry& Registry = OptionsRegistry();
  Registry.RegisterPage(OptionsPageClassOf<TIW2ImageOptionsForm>());
  Registry.RegisterPage(OptionsPageClassOf<TIWShortcutsForm>());
  Registry.RegisterPage(OptionsPageClassOf<TAdvancedOptionsForm>());
}

}  // namespace iw
