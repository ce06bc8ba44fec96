// The link dialog's widgets over TImageLinkChoice, and the picture file dialog.
#include "editor/gui/ImageLinkForm.h"

#include <gtkmm/filechooserdialog.h>

#include <algorithm>

#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/Localization.h"
#include "platform/Screen.h"
#include "platform/gui/GtkForms.h"

namespace iw {

namespace {

// Asks what becomes of a large picture's full-size version, and runs the shared picture file
// dialog. The form keeps no decisions in its widgets: each radio or combo change goes straight
// into TImageLinkChoice, which in turn tells which controls are enabled. Execute builds the form
// from the caller's data and the stored state, runs it, stores the state again and writes the
// result back on OK. The file dialog part is independent of the form.
constexpr std::string_view FormName = "TIW2ImageLinkForm";

// The stored state is handed over only if the form state store had an entry for this form;
// otherwise the choice gets a null pointer and starts from Data alone.
TImageLinkChoice MakeChoice(const TImageLinkData& Data) {
  TDictionary Stored;
  const bool Found = FormStateStore().GetStateDictionary(FormName, Stored);
  return TImageLinkChoice(Data, Found ? &Stored : nullptr);
}

}  // namespace

TIW2ImageLinkForm::TIW2ImageLinkForm(const TImageLinkData& Data)
    : TFormEx(FormName), FChoice(std::make_unique<TImageLinkChoice>(MakeChoice(Data))) {
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poOwnerFormCenter);
  SetCaption(Translate("action_add_linked_image", "Add Linked Image"));
  set_spacing(ScaleToScreen(8));
  set_border_width(static_cast<guint>(ScaleToScreen(8)));

  LinkModeRadios.set_label(Translate("image_picker_full_size_image_mode", "Full Size Image"));
  // The position of a caption becomes the mode's number, since the buttons are indexed by
  // TImageLinkMode, so this list must stay in the order of that enumeration.
  const std::string Captions[] = {
      Translate("node_border_style_none", "None"), Translate("image_picker_link_source", "Link to Source"),
      Translate("image_picker_save_in_mindmap_directory", "Save in same directory as Mind Map"),
      Translate("image_picker_embed_full_size_image", "Include in Mind Map file")};
  // Passing the same Group to each constructor makes the buttons exclude one another.
  Gtk::RadioButton::Group Group;
  for (const std::string& C : Captions) {
    auto B = std::make_unique<Gtk::RadioButton>(Group, C);
    B->signal_toggled().connect([this] { LinkModeRadiosClick(); });
    FModeBox.pack_start(*B, Gtk::PACK_SHRINK);
    FModeButtons.push_back(std::move(B));
  }
  FModeBox.set_border_width(static_cast<guint>(ScaleToScreen(6)));
  LinkModeRadios.add(FModeBox);
  pack_start(LinkModeRadios, Gtk::PACK_SHRINK);

  UploadSizeLbl.set_text(Translate("image_picker_full_size_image_limit", "Limit Full Size Image to:"));
  UploadSizeLbl.set_halign(Gtk::ALIGN_START);
  pack_start(UploadSizeLbl, Gtk::PACK_SHRINK);
  for (const TImageSizeItem& Item : FChoice->Sizes()) UploadSizeCombo.append(Item.Caption);
  // Selected before the signal is connected, so that filling the combo does not write an index
  // back into the choice.
  UploadSizeCombo.set_active(FChoice->SizeIndex());
  UploadSizeCombo.signal_changed().connect([this] { FChoice->SetSizeIndex(UploadSizeCombo.get_active_row_number()); });
  pack_start(UploadSizeCombo, Gtk::PACK_SHRINK);

  SetUpOkCancelButtons(FButtons, OKBtn, CancelBtn);
  FButtons.set_margin_top(ScaleToScreen(4));
  pack_start(FButtons, Gtk::PACK_SHRINK);

  // The mode is copied first because set_active fires the toggled handler, which writes to the
  // choice. If the button is already active, as the first of a group is from the start, no signal
  // comes; hence the explicit SetMode and the handler call that sets the size controls.
  const TImageLinkMode Mode = FChoice->Mode();
  FModeButtons[static_cast<size_t>(TImageLinkMode::ilmLinkSource)]->set_sensitive(FChoice->LinkSourceEnabled());
  FModeButtons[static_cast<size_t>(Mode)]->set_active(true);
  FChoice->SetMode(Mode);
  LinkModeRadiosClick();
  show_all_children();
  SetActiveControl(&OKBtn);
}

// Runs for the button that goes off as well as the one that goes on, so it looks for the active
// button instead of relying on the sender.
void TIW2ImageLinkForm::LinkModeRadiosClick() {
  for (size_t I = 0; I < FModeButtons.size(); ++I)
    if (FModeButtons[I]->get_active()) FChoice->SetMode(static_cast<TImageLinkMode>(I));
  UploadSizeLbl.set_sensitive(FChoice->SizeEnabled());
  UploadSizeCombo.set_sensitive(FChoice->SizeEnabled());
}

bool TIW2ImageLinkForm::Execute(TImageLinkData& Data) {
  TIW2ImageLinkForm Form(Data);
  const bool Ok = Form.ShowModal() == mrOk;
  // The state is stored after Cancel too; only Data depends on OK.
  TDictionary Stored;
  Form.Choice().SaveState(Stored);
  FormStateStore().SetStateDictionary(FormName, Stored);
  if (Ok) Form.Choice().Apply(Data);
  return Ok;
}

namespace {

std::vector<std::string> RunSelectImageDialog(Gtk::Widget* Near, bool Multiple) {
  Gtk::FileChooserDialog Dialog(Translate("explorer_select_image_title", "Select Image"),
                                Gtk::FILE_CHOOSER_ACTION_OPEN);
  // Without Near, or when its top-level widget is not a window, the dialog runs without a parent.
  if (auto* Top = Near ? dynamic_cast<Gtk::Window*>(Near->get_toplevel()) : nullptr) Dialog.set_transient_for(*Top);
  Dialog.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Dialog.add_button(Translate("open_button_title", "Open"), Gtk::RESPONSE_OK);
  Dialog.set_select_multiple(Multiple);
  auto Filter = Gtk::FileFilter::create();
  Filter->set_name(Translate("image_file_filter", "Pictures"));
  for (const char* Ext : {"png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "ico"}) {
    std::string Upper = Ext;
    // Subtracting 32 turns a lowercase ASCII letter into its capital ('p' 112 becomes 'P' 80), so
    // the extensions above must be lowercase letters only. Both spellings are added because the
    // patterns are case-sensitive.
    std::transform(Upper.begin(), Upper.end(), Upper.begin(), [](char C) { return static_cast<char>(C - 32); });
    Filter->add_pattern(std::string("*.") + Ext);
    Filter->add_pattern("*." + Upper);
  }
  Dialog.add_filter(Filter);
  if (RunModalDialog(Dialog) != Gtk::RESPONSE_OK) return {};
  std::vector<std::string> Files;
  for (const std::string& File : Dialog.get_filenames())
    if (!File.empty()) Files.push_back(File);
  return Files;
}

}  // namespace

std::optional<std::string> SelectImageFile(Gtk::Widget* Near) {
  // With multiple selection off the list holds one file at most, and an empty list means that
  // nothing was chosen.
  std::vector<std::string> Files = RunSelectImageDialog(Near, false);
  if (Files.empty()) return std::nullopt;
  return Files.front();
}

std::vector<std::string> SelectImageFiles(Gtk::Widget* Near) {
  return RunSelectImageDialog(Near, true);
}

}  // namespace iw
