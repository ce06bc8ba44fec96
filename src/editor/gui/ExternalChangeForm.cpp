// The external-change question.
#include "editor/gui/ExternalChangeForm.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>

#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "foundation/gui/ControlSizing.h"
#include "platform/Appearance.h"
#include "platform/Screen.h"

namespace iw {

namespace {

// Each button's result. Any other way of closing the dialog keeps both versions: an answer given
// without a choice must never throw the local changes away.
constexpr TModalResult ReloadResult = mrRetry;
constexpr TModalResult CommitResult = mrYes;
constexpr TModalResult CopyResult = mrAll;

// The pictures on the buttons.
constexpr int PictureSize = 24;

void SetCss(Gtk::Widget& W, const std::string& Css) {
  auto P = Gtk::CssProvider::create();
  P->load_from_data(Css);
  W.get_style_context()->add_provider(P, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

TExternalChangeForm::TExternalChangeForm() : TFormEx("TExternalChangeForm") {
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poOwnerFormCenter);
  SetCaption(Translate("confirm_caption", "Confirm"));
  // A question about the document: it waits for its answer also while another change comes.
  SetModalKind(TModalWindowKind::mwkMessage);

  // Everything lies on one white panel.
  SetCss(FPanel, "* { background-color: #ffffff; }");
  FPanel.add(FContent);
  pack_start(FPanel, Gtk::PACK_EXPAND_WIDGET);
  const int Pad = ScaleToScreen(16);
  FContent.set_border_width(static_cast<guint>(Pad));
  FContent.set_spacing(ScaleToScreen(4));

  Image.set_from_icon_name("dialog-question", Gtk::ICON_SIZE_DIALOG);
  Image.set_valign(Gtk::ALIGN_START);
  MessageLabel.set_text(ReplaceLineBreaks(Translate("external_changes_resolution_message",
                                                    "Mind Map was externally modified.\\nLocal changes have been "
                                                    "made in the editor.\\nHow would you like to proceed:"),
                                          "\n"));
  MessageLabel.set_xalign(0);
  MessageLabel.set_valign(Gtk::ALIGN_START);
  FHeader.set_spacing(ScaleToScreen(12));
  FHeader.pack_start(Image, Gtk::PACK_SHRINK);
  FHeader.pack_start(MessageLabel, Gtk::PACK_SHRINK);
  FHeader.set_margin_bottom(ScaleToScreen(8));
  FContent.pack_start(FHeader, Gtk::PACK_SHRINK);

  struct TChoiceRow {
    Gtk::Button& Button;
    Gtk::Label& Label;
    std::string Title, Text;
    const char* Icon;
    TModalResult Result;
  };
  TChoiceRow Rows[] = {
      {ReloadBtn, ReloadLbl, Translate("external_changes_discard_local_changes_title", "Discard  local changes"),
       Translate("external_changes_discard_local_changes_message", "Reload the mind map, discard  local changes"),
       "view-refresh", ReloadResult},
      {CommitBtn, CommitLbl, Translate("external_changes_discard_external_changes_title", "Keep local changes"),
       Translate("external_changes_discard_external_changes_message", "Save local changes, discard external changes"),
       "document-save", CommitResult},
      {CopyBtn, CopyLbl, Translate("external_changes_create_conflict_copy_title", "Keep both versions"),
       Translate("external_changes_create_conflict_copy_message",
                 "Keep both versions, save local changes in a new file"),
       "edit-copy", CopyResult},
  };
  // The buttons line up under the message, right of the question picture.
  const int Indent = ScaleToScreen(48) + FHeader.get_spacing();
  for (TChoiceRow& R : Rows) {
    auto* Picture = Gtk::make_managed<Gtk::Image>();
    Picture->set_from_icon_name(R.Icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
    Picture->set_pixel_size(ScaleToScreen(PictureSize));
    Picture->set_margin_start(ScaleToScreen(8));
    Picture->set_margin_end(ScaleToScreen(8));
    R.Button.set_image(*Picture);
    R.Button.set_always_show_image(true);
    R.Button.set_label(R.Title);
    R.Button.set_use_underline(false);
    R.Button.set_halign(Gtk::ALIGN_START);
    R.Button.set_margin_start(Indent);
    R.Button.signal_clicked().connect([this, Result = R.Result] { SetModalResult(Result); });
    R.Label.set_text(R.Text);
    R.Label.set_xalign(0);
    R.Label.set_margin_start(Indent);
    R.Label.set_margin_bottom(ScaleToScreen(8));
    R.Label.override_color(Gdk::RGBA("#0000b0"));
    FContent.pack_start(R.Button, Gtk::PACK_SHRINK);
    FContent.pack_start(R.Label, Gtk::PACK_SHRINK);
  }

  show_all_children();
  SetDefaultButton(&CopyBtn);
  SetCancelButton(&CopyBtn);
  SetActiveControl(&CopyBtn);
}

TExternalChangeForm::~TExternalChangeForm() = default;

void TExternalChangeForm::on_realize() {
  TFormEx::on_realize();
  // Texts measure only once the form is in its window: all three buttons get the width of the
  // widest one, or of the widest label beside a picture.
  const int Indent = ScaleToScreen(48) + FHeader.get_spacing();
  int ButtonWidth = 0;
  for (auto [Button, Label] : {std::pair{&ReloadBtn, &ReloadLbl}, {&CommitBtn, &CommitLbl}, {&CopyBtn, &CopyLbl}}) {
    Button->set_size_request(-1, -1);
    ButtonWidth = std::max(
        {ButtonWidth, NaturalWidth(*Button), ScaleToScreen(72) + ScaleToScreen(PictureSize) + NaturalWidth(*Label)});
  }
  for (Gtk::Button* Button : {&ReloadBtn, &CommitBtn, &CopyBtn}) Button->set_size_request(ButtonWidth, -1);
  FContent.set_size_request(std::max(NaturalWidth(MessageLabel), ButtonWidth) + Indent + ScaleToScreen(32), -1);
}

TExternalChangeChoice TExternalChangeForm::Choice() const noexcept {
  switch (ModalResult()) {
    case ReloadResult:
      return TExternalChangeChoice::eccReload;
    case CommitResult:
      return TExternalChangeChoice::eccKeepLocal;
    default:
      return TExternalChangeChoice::eccKeepBoth;
  }
}

void TExternalChangeForm::DoShow() {
  TFormEx::DoShow();
  // A question that needs an answer takes the keyboard, also where no window manager hands it
  // over: once its window is on screen, it asks the X server for the focus itself.
  if (Gtk::Window* Host = HostWindow()) {
    auto Focus = std::make_shared<sigc::connection>();
    *Focus = Host->signal_map_event().connect([Host, Focus](GdkEventAny*) {
      // The current time, not the last user event's: an older time loses to the focus change
      // that made the owner window active.
      if (Glib::RefPtr<Gdk::Window> W = Host->get_window()) W->focus(GDK_CURRENT_TIME);
      Focus->disconnect();
      return false;
    });
  }
}

TExternalChangeChoice ShowExternalChangeDialog() {
  TExternalChangeForm Form;
  Form.ShowModal();
  return Form.Choice();
}

}  // namespace iw
