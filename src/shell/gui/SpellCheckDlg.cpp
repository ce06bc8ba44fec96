// The spelling run's dialog.
#include "shell/gui/SpellCheckDlg.h"

#include <glibmm/markup.h>

#include "foundation/Localization.h"
#include "platform/Screen.h"

namespace iw {

// Asks the user in a modal dialog what to do with one doubtful word. The constructor fills the
// widgets from the question; each button, and activating a suggestion's row, ends in Choose, which
// records the answer and sets the modal result. Execute builds the form, shows it and then takes
// Reply, which joins the recorded answer with the text of the edit field. Selecting a suggestion
// merely copies it into that field, so the replacement is read from one place whether it was typed
// or picked.
TSpellCheckForm::TSpellCheckForm(const TSpellQuestion& Question) : TFormEx("TSpellCheckForm") {
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poOwnerFormCenter);
  SetCaption(Translate("action_check_spelling", "Check spelling"));
  set_spacing(ScaleToScreen(8));
  set_border_width(static_cast<guint>(ScaleToScreen(8)));

  // The word in its text, marked as the checker marks it in an edit.
  const std::string Before = Question.Text.substr(0, Question.Range.Start);
  // The range counts bytes and must lie within the text, since substr throws when its start is
  // past the end. In "a teh b" with Start 2 and Length 3, Before is "a " and After is " b".
  const std::string After = Question.Text.substr(Question.Range.Start + Question.Range.Length);
  FTextCaption.set_text(Question.IssueCaption());
  FTextCaption.set_xalign(0);
  // The three parts are escaped separately because the label parses the whole string as markup: a
  // raw ampersand or angle bracket in the user's text would break it.
  WordLabel.set_markup(Glib::Markup::escape_text(Before) + "<span foreground=\"#ff0000\" weight=\"bold\">" +
                       Glib::Markup::escape_text(Question.Word()) + "</span>" + Glib::Markup::escape_text(After));
  WordLabel.set_xalign(0);
  WordLabel.set_line_wrap(true);
  WordLabel.set_max_width_chars(50);
  FChangeCaption.set_text_with_mnemonic(Translate("spell_dialog_change_to", "C_hange To:"));
  FChangeCaption.set_mnemonic_widget(ChangeEdit);
  FChangeCaption.set_xalign(0);
  ChangeEdit.set_text(Question.InitialReplacement());
  ChangeEdit.set_activates_default(true);

  SuggestionList.SetReadOnly(true);
  SuggestionList.AddColumn(Translate("spell_dialog_suggestions", "Suggestions:"));
  SuggestionList.SetEmptyListText(Translate("spell_dialog_no_suggestions", "(no suggestions)"));
  for (const std::string& S : Question.Suggestions) SuggestionList.AddItem(S);
  SuggestionList.get_selection()->signal_changed().connect([this] {
    // A negative index means no row is selected; the text typed so far then stays.
    if (const int Index = SuggestionList.ItemIndex(); Index >= 0) ChangeEdit.set_text(SuggestionList.Caption(Index));
  });
  SuggestionList.signal_row_activated().connect(
      [this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { Choose(TSpellAnswer::saChange); });
  FScroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  FScroller.set_shadow_type(Gtk::SHADOW_IN);
  FScroller.set_size_request(-1, ScaleToScreen(120));
  FScroller.add(SuggestionList);

  FLeft.set_spacing(ScaleToScreen(4));
  FLeft.pack_start(FTextCaption, Gtk::PACK_SHRINK);
  FLeft.pack_start(WordLabel, Gtk::PACK_SHRINK);
  FLeft.pack_start(FChangeCaption, Gtk::PACK_SHRINK);
  FLeft.pack_start(ChangeEdit, Gtk::PACK_SHRINK);
  FLeft.pack_start(FScroller, Gtk::PACK_EXPAND_WIDGET);

  const std::pair<Gtk::Button*, TSpellAnswer> Buttons[] = {
      {&IgnoreBtn, TSpellAnswer::saIgnore}, {&IgnoreAllBtn, TSpellAnswer::saIgnoreAll}, {&AddBtn, TSpellAnswer::saAdd},
      {&ChangeBtn, TSpellAnswer::saChange}, {&CancelBtn, TSpellAnswer::saCancel},
  };
  IgnoreBtn.set_label(Translate("spell_dialog_ignore", "_Ignore"));
  IgnoreAllBtn.set_label(Translate("spell_menu_ignore_all", "Ignore All"));
  AddBtn.set_label(Translate("spell_menu_add", "Add to Dictionary"));
  ChangeBtn.set_label(Translate("spell_dialog_change", "_Change"));
  CancelBtn.set_label(Translate("cancel_button_title", "Cancel"));
  FButtons.set_layout(Gtk::BUTTONBOX_START);
  FButtons.set_spacing(ScaleToScreen(4));
  for (auto [Button, Answer] : Buttons) {
    Button->set_use_underline(true);
    // The answer is copied into the handler, which runs long after the loop variable is gone.
    Button->signal_clicked().connect([this, Answer = Answer] { Choose(Answer); });
    FButtons.add(*Button);
  }
  FBody.set_spacing(ScaleToScreen(12));
  FBody.pack_start(FLeft, Gtk::PACK_EXPAND_WIDGET);
  FBody.pack_start(FButtons, Gtk::PACK_SHRINK);
  pack_start(FBody, Gtk::PACK_EXPAND_WIDGET);
  SetDefaultButton(&ChangeBtn);
  SetCancelButton(&CancelBtn);
  show_all_children();
  // Must follow show_all_children, which would show an empty caption again.
  FTextCaption.set_visible(!FTextCaption.get_text().empty());
  SetActiveControl(&ChangeEdit);
}

void TSpellCheckForm::Choose(TSpellAnswer Answer) {
  FAnswer = Answer;
  // All answers but saCancel close with mrOk; FAnswer tells them apart.
  SetModalResult(Answer == TSpellAnswer::saCancel ? mrCancel : mrOk);
}

TSpellReply TSpellCheckForm::Reply() const {
  // A dialog closed without a choice gives the default reply, and the edited text is dropped.
  if (ModalResult() != mrOk) return {};
  return {FAnswer, ChangeEdit.get_text()};
}

TSpellReply TSpellCheckForm::Execute(const TSpellQuestion& Question) {
  TSpellCheckForm Form(Question);
  Form.ShowModal();
  return Form.Reply();
}

}  // namespace iw
