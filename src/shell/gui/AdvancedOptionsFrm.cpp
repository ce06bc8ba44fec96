/*
 * Builds the Advanced Options page and carries its settings between the widgets and a
 * TAdvancedOptionsPageValues record. The constructor lays out the controls and has TranslateTexts
 * fill in captions, hints and list entries. LoadOptions then puts the stored values into the
 * controls, and ApplyOptions gathers them into a new record and hands it over. The tools list and
 * the spelling group are tied to their enumerations by position alone, so the order of their
 * entries in TranslateTexts must match the numbers used when loading and applying.
 */
#include "shell/gui/AdvancedOptionsFrm.h"

#include "foundation/Localization.h"
#include "platform/Screen.h"
#include "shell/AdvancedOptionPages.h"

namespace iw {

// The order of the last steps matters: the texts fill the combo box, show_all_children makes every
// child visible, and only then can the hint that depends on the combo box be hidden again.
TAdvancedOptionsForm::TAdvancedOptionsForm(TComponent* AOwner) : TOptionsForm(OptionsClassName, AOwner) {
  set_spacing(ScaleToScreen(8));
  set_border_width(static_cast<guint>(ScaleToScreen(8)));
  const int G = ScaleToScreen(4);
  FGeneralGrid.set_row_spacing(static_cast<guint>(G));
  FGeneralGrid.set_column_spacing(static_cast<guint>(G));
  FGeneralGrid.set_border_width(static_cast<guint>(ScaleToScreen(6)));
  ToolsConfigLbl.set_xalign(0);
  ToolsConfigLbl.set_mnemonic_widget(ToolsConfigCombo);
  // Connected before the list is filled, so the handler can already run while TranslateTexts
  // changes the entries; it must cope with no active row.
  ToolsConfigCombo.signal_changed().connect([this] { ToolsConfigComboChange(); });
  for (THVHintImage* Image : {&HideToolHintImage, &WordWrapHintImage, &UnsupportedPdfCharsHintImage})
    Image->set_valign(Gtk::ALIGN_CENTER);
  // Column 0 holds the controls and column 1 the hint images. Rows without a hint span both
  // columns.
  FGeneralGrid.attach(ToolsConfigLbl, 0, 0, 2, 1);
  FGeneralGrid.attach(ToolsConfigCombo, 0, 1, 1, 1);
  FGeneralGrid.attach(HideToolHintImage, 1, 1, 1, 1);
  FGeneralGrid.attach(DefaultWrapCheck, 0, 2, 1, 1);
  FGeneralGrid.attach(WordWrapHintImage, 1, 2, 1, 1);
  FGeneralGrid.attach(ShowUnsupportedGlyphsWarningBox, 0, 3, 1, 1);
  FGeneralGrid.attach(UnsupportedPdfCharsHintImage, 1, 3, 1, 1);
  FGeneralGrid.attach(InputCompositionCheckbox, 0, 4, 2, 1);
  FGeneralGrid.attach(CenterConnectedCTsCheck, 0, 5, 2, 1);
  FGeneralGrid.attach(AutoAlignmentCheck, 0, 6, 2, 1);
  // Keeps the combo box at its natural width instead of filling the column it shares with the
  // check boxes.
  ToolsConfigCombo.set_halign(Gtk::ALIGN_START);
  GeneralGroup.add(FGeneralGrid);
  pack_start(GeneralGroup, Gtk::PACK_SHRINK);
  pack_start(SpellingGroup, Gtk::PACK_SHRINK);
  TranslateTexts();
  show_all_children();
  ToolsConfigComboChange();
}

std::string TAdvancedOptionsForm::GetTitle() {
  return Translate("advanced_options_title", "Advanced Options");
}

// The list is emptied before it is filled, so a repeated call does not double the entries, but the
// selection goes back to the first one.
void TAdvancedOptionsForm::TranslateTexts() {
  GeneralGroup.set_label(Translate("general_options_tab_title", "General"));
  ToolsConfigLbl.set_text(Translate("general_options_topic_tools_title", "Topic Tools"));
  ToolsConfigCombo.remove_all();
  ToolsConfigCombo.append(Translate("default_button_title", "Default"));
  ToolsConfigCombo.append(Translate("global_style_options_topic_hide_tool", "Display Hide tool for topics"));
  ToolsConfigCombo.append(Translate("global_style_options_topic_resize_tool", "Display Resize tool for topics"));
  ToolsConfigCombo.set_active(0);
  DefaultWrapCheck.set_label(Translate("action_default_word_wrap", "Default Word Wrap"));
  // The hint takes its title from the check box's caption, so the caption must be set first. The
  // same holds for the pdf warning below.
  WordWrapHintImage.SetHint(
      MakeTitledHint(DefaultWrapCheck.get_label().raw(),
                     Translate("global_style_options_default_word_wrap_message",
                               "Word wrap new topics and labels to a default width/height ratio.")));
  ShowUnsupportedGlyphsWarningBox.set_label(
      Translate("global_options_check_unsupported_pdf_chars", "Check unsupported characters when creating a pdf"));
  UnsupportedPdfCharsHintImage.SetHint(
      MakeTitledHint(ShowUnsupportedGlyphsWarningBox.get_label().raw(),
                     Translate("global_options_check_unsupported_pdf_chars_message",
                               "When generating a pdf document, Ideaweave verifies the "
                               "selected topic fonts\\nare "
                               "capable of displaying the Mind Map text.\\nWhen undisplayable "
                               "text is found a warning "
                               "is displayed.")));
  HideToolHintImage.SetHint(HideToolHint);
  InputCompositionCheckbox.set_label(
      Translate("option_optimize_for_far_east_languages", "Optimize for Far East languages"));
  CenterConnectedCTsCheck.set_label(
      Translate("option_center_connected_central_themes", "Center connected Central Themes"));
  AutoAlignmentCheck.set_label(Translate("option_auto_left_right_text_alignment", "Auto Left/Right Text Alignment"));
  SpellingGroup.set_label(Translate("title_spell_checker_options", "Spell Checker"));
  // Positions 0, 1 and 2 are cast to and from TSpellCheckMode, and LoadOptions addresses the
  // Windows entry as button 0. A new or moved entry needs the enumeration changed with it.
  SpellingGroup.SetItems({Translate("spell_checker_windows", "Windows"),
                          Translate("spell_checker_legacy", "Legacy - discontinued"),
                          Translate("spell_checker_none", "None")});
}

// Row 1 is the Hide tool entry. With no active row the number is -1, which hides the image too.
void TAdvancedOptionsForm::ToolsConfigComboChange() {
  HideToolHintImage.set_visible(ToolsConfigCombo.get_active_row_number() == 1);
}

void TAdvancedOptionsForm::LoadOptions() {
  const TAdvancedOptionsPageValues V = LoadAdvancedOptionsPage();
  ToolsConfigCombo.set_active(static_cast<int>(V.Tools));
  // GTK sends no change signal when the row set is already the active one, so the hint is updated
  // explicitly.
  ToolsConfigComboChange();
  DefaultWrapCheck.set_active(V.DefaultWrap);
  InputCompositionCheckbox.set_active(V.InputComposition);
  CenterConnectedCTsCheck.set_active(V.CenterConnectedCTs);
  AutoAlignmentCheck.set_active(V.AutoAlignment);
  ShowUnsupportedGlyphsWarningBox.set_active(V.ShowFontWarning);
  // Only the button is greyed out: a stored Windows mode is still passed on as the selected item
  // when proofing is unavailable.
  SpellingGroup.Button(0).set_sensitive(RichEditProofingAvailable());
  SpellingGroup.SetItemIndex(static_cast<int>(V.SpellChecker));
}

// Starts from a fresh record, not from the stored values, so a setting not copied from its control
// here would be applied with its initial value.
void TAdvancedOptionsForm::ApplyOptions() {
  TAdvancedOptionsPageValues V;
  const int Tools = ToolsConfigCombo.get_active_row_number();
  // Row 0 and no active row (-1) both give the default entry. LoadOptions casts the other way, so
  // the enumerators must keep the values 0, 1 and 2 for a choice to come back on the same row.
  V.Tools = Tools == 1   ? TTopicToolsEntry::tteHideTool
            : Tools == 2 ? TTopicToolsEntry::tteResizeTool
                         : TTopicToolsEntry::tteDefault;
  V.DefaultWrap = DefaultWrapCheck.get_active();
  V.InputComposition = InputCompositionCheckbox.get_active();
  V.CenterConnectedCTs = CenterConnectedCTsCheck.get_active();
  V.AutoAlignment = AutoAlignmentCheck.get_active();
  V.ShowFontWarning = ShowUnsupportedGlyphsWarningBox.get_active();
  // A negative index means no button is chosen; casting it would give a mode outside the
  // enumeration.
  const int Spelling = SpellingGroup.ItemIndex();
  // No entry chosen keeps the current mode.
  V.SpellChecker = Spelling >= 0 ? static_cast<TSpellCheckMode>(Spelling) : LoadAdvancedOptionsPage().SpellChecker;
  ApplyAdvancedOptionsPage(V);
}

}  // namespace iw
