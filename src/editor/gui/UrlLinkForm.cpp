// The web link dialog's widgets over TUrlLinkChoice.
#include "editor/gui/UrlLinkForm.h"

#include <gtkmm/window.h>

#include <algorithm>

#include "editor/LinkLaunchers.h"
#include "foundation/Localization.h"
#include "foundation/gui/CondMsgDlg.h"
#include "platform/Screen.h"

namespace iw {

namespace {

// The width the dialog may take, at design size.
constexpr int MinWidth = 401, MaxWidth = 1028;

}  // namespace

// Builds the widgets around FChoice, which holds the text and decides which buttons are usable.
// The edit is filled before its change signal is connected, so the call to UrlEditChange near the
// end sets the first button states.
TUrlLinkForm::TUrlLinkForm(const std::string& Link) : TFormEx("TUrlLinkForm"), FChoice(Link) {
  SetBorderStyle(TFormBorderStyle::bsSizeable);
  SetPosition(TPosition::poOwnerFormCenter);
  SetCaption(Translate("action_link_to_webpage", "Link to Web Page"));
  set_spacing(ScaleToScreen(8));
  set_border_width(static_cast<guint>(ScaleToScreen(12)));

  UrlLabel.set_text(UrlLinkLabelText(Translate("web_link_dialog_message", "Web link must include http://")));
  UrlLabel.set_mnemonic_widget(UrlEdit);
  UrlLabel.set_halign(Gtk::ALIGN_START);
  UrlLabel.set_line_wrap(true);
  pack_start(UrlLabel, Gtk::PACK_SHRINK);

  UrlEdit.set_placeholder_text("https://");
  // Enter in the edit triggers the window's default button, which is set to OKBtn below.
  UrlEdit.set_activates_default(true);
  UrlEdit.set_text(FChoice.Text());
  UrlEdit.signal_changed().connect([this] { UrlEditChange(); });
  pack_start(UrlEdit, Gtk::PACK_SHRINK);

  TestLinkBtn.set_label(Translate("hyperlink_test_link", "Test Link"));
  ClearBtn.set_label(Translate("action_remove_link", "Remove Link"));
  CancelBtn.set_label(Translate("cancel_button_title", "Cancel"));
  OKBtn.set_label(Translate("ok_button_title", "OK"));
  TestLinkBtn.signal_clicked().connect([this] { TestLinkBtnClick(); });
  // mrAbort stands for removing the link; ShowUrlLinkDialog tells it apart from cancelling.
  ClearBtn.signal_clicked().connect([this] { SetModalResult(mrAbort); });
  CancelBtn.signal_clicked().connect([this] { SetModalResult(mrCancel); });
  OKBtn.signal_clicked().connect([this] {
    if (FChoice.OkEnabled()) SetModalResult(mrOk);
  });
  FButtons.set_spacing(ScaleToScreen(8));
  FButtons.set_margin_top(ScaleToScreen(12));
  FButtons.pack_start(TestLinkBtn, Gtk::PACK_SHRINK);
  FButtons.pack_start(ClearBtn, Gtk::PACK_SHRINK);
  FButtons.pack_end(OKBtn, Gtk::PACK_SHRINK);
  FButtons.pack_end(CancelBtn, Gtk::PACK_SHRINK);
  pack_start(FButtons, Gtk::PACK_SHRINK);
  OKBtn.set_can_default(true);
  SetDefaultButton(&OKBtn);
  SetCancelButton(&CancelBtn);
  SetAcceptFiles(true);

  UrlEditChange();
  show_all_children();
  SetActiveControl(&UrlEdit);
}

// Sets the size limits once a host window exists, since they are hints on that window and not on
// the form.
void TUrlLinkForm::DoShow() {
  TFormEx::DoShow();
  Gtk::Window* Host = HostWindow();
  if (!Host) return;
  // Wider for a long address, never taller: the height is what the controls need.
  int MinW = 0, NaturalW = 0, MinH = 0, NaturalH = 0;
  get_preferred_width(MinW, NaturalW);
  // The label wraps, so the height depends on the width. It is measured at the natural width, but
  // at least at the scaled minimum: a natural width of 300 at scale 1 is measured at 401.
  get_preferred_height_for_width(std::max(NaturalW, ScaleToScreen(MinWidth)), MinH, NaturalH);
  Gdk::Geometry G{};
  G.min_width = std::max(MinW, ScaleToScreen(MinWidth));
  // Never below the minimum, even if the controls need more than the scaled MaxWidth.
  G.max_width = std::max(G.min_width, ScaleToScreen(MaxWidth));
  G.min_height = G.max_height = NaturalH;
  Host->set_geometry_hints(*Host, G, Gdk::HINT_MIN_SIZE | Gdk::HINT_MAX_SIZE);
}

// Keeps FChoice equal to the edit's text. The buttons are updated after SetText because their
// states are read from the choice.
void TUrlLinkForm::UrlEditChange() {
  FChoice.SetText(UrlEdit.get_text());
  OKBtn.set_sensitive(FChoice.OkEnabled());
  TestLinkBtn.set_sensitive(FChoice.TestLinkEnabled());
}

void TUrlLinkForm::TestLinkBtnClick() {
  if (!FChoice.TestLinkEnabled()) return;
  // The result is the error message; an empty one means success and shows nothing.
  std::string Failure = OpenTopicUrl(FChoice.Text());
  if (Failure.empty()) return;
  std::replace(Failure.begin(), Failure.end(), '\r', '\n');
  CustomMessageDlg(Failure, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK},
                   {.Caption = Translate("editor_link_error_dialog_title", "Cannot navigate")});
}

bool TUrlLinkForm::DropFiles(const std::vector<std::string>& Files, int /*X*/, int /*Y*/) {
  if (!FChoice.DropFiles(Files)) return false;
  // Setting a different text fires the changed signal, so UrlEditChange refreshes the buttons
  // without a call here.
  UrlEdit.set_text(FChoice.Text());
  return true;
}

bool TUrlLinkForm::ShowUrlLinkDialog(std::string& Link) {
  TUrlLinkForm Form(Link);
  const TModalResult Result = Form.ShowModal();
  // Any result other than OK or mrAbort, such as closing the window, counts as cancelling. A
  // missing result from the choice then leaves Link untouched.
  const TUrlLinkClose How = Result == mrOk      ? TUrlLinkClose::ucOk
                            : Result == mrAbort ? TUrlLinkClose::ucRemoveLink
                                                : TUrlLinkClose::ucCancel;
  const std::optional<std::string> NewLink = Form.Choice().Result(How);
  if (!NewLink) return false;
  Link = *NewLink;
  return true;
}

}  // namespace iw
