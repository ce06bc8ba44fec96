/*
 * Carries the advanced options between their owners (the editor options, the style manager and the
 * spell checker) and a plain value struct: loading fills it, and applying writes an edited copy
 * back.
 */
#include "shell/AdvancedOptionPages.h"

#include "editor/EditorOptions.h"
#include "foundation/ScopeExit.h"
#include "model/styles/IWStyleManager.h"

namespace iw {

TAdvancedOptionsPageValues LoadAdvancedOptionsPage() {
  const TEditorOptions& Options = EditorOptions();
  TAdvancedOptionsPageValues V;
  if (Options.TopicsHaveHideTool())
    V.Tools = TTopicToolsEntry::tteHideTool;
  else if (Options.TopicsHaveResizeTool())
    V.Tools = TTopicToolsEntry::tteResizeTool;
  V.DefaultWrap = Options.UseDefaultWrap();
  V.InputComposition = Options.InputComposition;
  V.CenterConnectedCTs = Options.CenterConnectedCTs();
  V.AutoAlignment = Options.AutoTextAlignment();
  V.ShowFontWarning = StyleManager().GetShowFontWarning();
  // Without a spell checker the field keeps its default, and applying then ignores it.
  if (const TIWSpellChecker* Spelling = SpellChecker()) V.SpellChecker = Spelling->Mode();
  return V;
}

void ApplyAdvancedOptionsPage(const TAdvancedOptionsPageValues& Values) {
  {
    TEditorOptions& Options = EditorOptions();
    Options.BeginUpdate();
    // The guard ends the update when the block is left, also when a setter throws.
    TScopeExit End([&] { Options.EndUpdate(); });
    // One list entry drives both flags, so at most one of them is requested.
    Options.SetTopicsHaveHideTool(Values.Tools == TTopicToolsEntry::tteHideTool);
    Options.SetTopicsHaveResizeTool(Values.Tools == TTopicToolsEntry::tteResizeTool);
    Options.SetUseDefaultWrap(Values.DefaultWrap);
    Options.SetCenterConnectedCTs(Values.CenterConnectedCTs);
    Options.SetAutoTextAlignment(Values.AutoAlignment);
    Options.InputComposition = Values.InputComposition;
    StyleManager().SetShowFontWarning(Values.ShowFontWarning);
  }
  if (TIWSpellChecker* Spelling = SpellChecker()) Spelling->SetMode(Values.SpellChecker);
}

}  // namespace iw
