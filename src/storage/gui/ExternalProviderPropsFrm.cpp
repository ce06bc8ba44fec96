// The folder provider properties dialog over Gtk::Dialog.
#include "storage/gui/ExternalProviderPropsFrm.h"

#include <glibmm/markup.h>
#include <gtkmm/filechooserdialog.h>

#include "foundation/ClassEx.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "platform/SysUtils.h"
#include "platform/gui/GtkForms.h"
#include "platform/gui/ImageListViews.h"

namespace iw {

namespace {

// Lets the user enter the settings of a folder provider and hands them back only once they are
// accepted. Execute runs the form in a loop: OK goes through AcceptInput, and Result then gathers
// the values. In new mode a change of kind refills title and directory, and the directory is
// checked; in edit mode only the title can change. FFilling keeps the constructor's own filling
// from counting as a choice of the user. Combo rows and kinds are tied by this offset, so row 0 is
// kind 1.
constexpr int FirstOfferedKind = 1;  // the combo offers kinds 1 (Dropbox) to 6 (Generic Directory)

}  // namespace

TExternalProviderPropsForm::TExternalProviderPropsForm(TProviderPropsMode Mode, const TExternalProviderProps& Props)
    : Gtk::Dialog(Translate("action_properties", "Properties"), true), FMode(Mode), FProps(Props) {
  set_name("TExternalProviderPropsForm");
  if (Gtk::Window* Parent = ActiveWindow()) set_transient_for(*Parent);
  set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  set_resizable(false);

  KindLabel.set_text(Translate("cloud_storage_kind_title", "Kind"));
  TitleLabel.set_text(Translate("title_title", "Title"));
  DirLabel.set_text(Translate("save_to_file_dialog_directory", "Directory"));
  BrowseBtn.set_label(AppendEllipsis(Translate("browse_button_title", "Browse")));
  for (Gtk::Label* L : {&KindLabel, &TitleLabel, &DirLabel}) L->set_xalign(0);
  KindCombo.set_name("KindCombo");
  TitleEdit.set_name("TitleEdit");
  DirectoryEdit.set_name("DirectoryEdit");
  BrowseBtn.set_name("BrowseBtn");
  ErrorLabel.set_name("ErrorLabel");
  ErrorLabel.set_xalign(0);
  ErrorLabel.set_line_wrap(true);
  TitleEdit.set_width_chars(40);
  // Enter in either entry presses the default button, which set_default_response makes OK further
  // down.
  TitleEdit.set_activates_default(true);
  DirectoryEdit.set_activates_default(true);

  FKinds = Gtk::ListStore::create(FColumns);
  const std::vector<std::string> Captions = ProviderKindCaptions();
  for (size_t I = 0; I < Captions.size(); ++I) {
    auto Row = *FKinds->append();
    // The row number plus the offset gives the kind, so the captions must come in the order of the
    // kinds: the third caption, I = 2, belongs to kind 3.
    Row[FColumns.Kind] = FirstOfferedKind + static_cast<int>(I);
    Row[FColumns.Caption] = Captions[I];
  }
  KindCombo.set_model(FKinds);
  KindCombo.pack_start(FIconRenderer, false);
  KindCombo.set_cell_data_func(FIconRenderer, [this](const Gtk::TreeModel::iterator& Row) {
    // The kind's provider icon from the screen's tool images, when the image module is there.
    const int Kind = (*Row)[FColumns.Kind];
    // The renderer's own type: no converted copy is made for the property (GCC 12 takes the
    // release of such a copy for a use after free).
    Cairo::RefPtr<Cairo::Surface> Picture;
    if (TIWImagesDM* Images = IWImagesDM()) {
      const TImageList& List = Images->GetScreenToolImages();
      const int Index = ProviderKindImageIndex(static_cast<uint8_t>(Kind));
      // An index outside the list leaves Picture empty, and the blank one below takes its place.
      if (Index >= 0 && Index < List.Count()) Picture = RasterToSurface(List.Get(Index), List.DeviceScale());
    }
    // One renderer draws all rows, so each row has to set a picture; a row without an icon gets a
    // transparent pixel, or it could show that of another row.
    if (!Picture) Picture = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 1, 1);
    FIconRenderer.property_surface() = Picture;
  });
  KindCombo.pack_start(FColumns.Caption);
  KindCombo.signal_changed().connect(sigc::mem_fun(*this, &TExternalProviderPropsForm::KindComboSelect));
  BrowseBtn.signal_clicked().connect(sigc::mem_fun(*this, &TExternalProviderPropsForm::BrowseBtnClick));

  FGrid.set_row_spacing(6);
  FGrid.set_column_spacing(8);
  FGrid.set_border_width(8);
  FGrid.attach(KindLabel, 0, 0);
  FGrid.attach(KindCombo, 1, 0, 2, 1);
  FGrid.attach(TitleLabel, 0, 1);
  FGrid.attach(TitleEdit, 1, 1, 2, 1);
  FGrid.attach(DirLabel, 0, 2);
  FGrid.attach(DirectoryEdit, 1, 2);
  FGrid.attach(BrowseBtn, 2, 2);
  FGrid.attach(ErrorLabel, 0, 3, 3, 1);
  DirectoryEdit.set_hexpand(true);
  get_content_area()->pack_start(FGrid, Gtk::PACK_EXPAND_WIDGET);

  OKBtn = add_button(Translate("ok_button_title", "OK"), Gtk::RESPONSE_OK);
  OKBtn->set_name("OKBtn");
  CancelBtn = add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  CancelBtn->set_name("CancelBtn");
  set_default_response(Gtk::RESPONSE_OK);

  // set_active raises the changed signal. Without the flag, KindComboSelect would answer it in new
  // mode by looking up a sync folder before the user has chosen anything.
  FFilling = true;
  const int Index = static_cast<int>(Props.Kind) - FirstOfferedKind;
  // A kind that is not offered falls back to the first row: kind 3 selects row 2, while kind 0
  // would give -1 and so selects row 0.
  KindCombo.set_active(Index >= 0 && Index < static_cast<int>(Captions.size()) ? Index : 0);
  TitleEdit.set_text(Props.Title);
  DirectoryEdit.set_text(Props.Directory);
  FFilling = false;
  const bool Edit = Mode == TProviderPropsMode::ppmEdit;
  KindCombo.set_sensitive(!Edit);
  BrowseBtn.set_sensitive(!Edit);
  // Only made read-only, not insensitive, so that the folder of an existing provider can still be
  // selected and copied.
  DirectoryEdit.set_editable(!Edit);
  show_all_children();
  // Comes after show_all_children, which would show the empty message too.
  ErrorLabel.hide();
}

// The reverse of the row calculation: row 2 gives kind 3. With no active row it answers the first
// kind.
TProviderKind TExternalProviderPropsForm::SelectedKind() const {
  const int Index = KindCombo.get_active_row_number();
  return static_cast<TProviderKind>(FirstOfferedKind + (Index < 0 ? 0 : Index));
}

// The title and directory follow through the combo's changed signal, so choosing the row that is
// already active leaves them as they are.
void TExternalProviderPropsForm::SelectKind(TProviderKind Kind) {
  KindCombo.set_active(static_cast<int>(Kind) - FirstOfferedKind);
}

void TExternalProviderPropsForm::KindComboSelect() {
  // Fills nothing during the constructor's set-up, in edit mode, where title and folder belong to
  // an existing provider, or when no row is active.
  if (FFilling || FMode != TProviderPropsMode::ppmNew || KindCombo.get_active_row_number() < 0) return;
  // Both entries are replaced, including text the user typed before changing the kind.
  TitleEdit.set_text((*KindCombo.get_active())[FColumns.Caption]);
  DirectoryEdit.set_text(ProbeSyncFolder(SelectedKind()));
}

void TExternalProviderPropsForm::BrowseBtnClick() {
  Gtk::FileChooserDialog Chooser(*this, Translate("select_cloud_root_directory_title", "Select Cloud ROOT directory"),
                                 Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);
  Chooser.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Chooser.add_button(Translate("ok_button_title", "OK"), Gtk::RESPONSE_OK);
  // Trimmed as in Result, so blanks around the path do not keep the chooser from starting in that
  // folder.
  const std::string Current = Trim(DirectoryEdit.get_text().raw());
  if (!Current.empty()) Chooser.set_current_folder(Current);
  if (Chooser.run() == Gtk::RESPONSE_OK) DirectoryEdit.set_text(Chooser.get_filename());
}

bool TExternalProviderPropsForm::AcceptInput() {
  // In edit mode the directory cannot have changed, so there is nothing to check.
  if (FMode != TProviderPropsMode::ppmNew) return true;
  std::string Directory = DirectoryEdit.get_text().raw();
  try {
    CheckNewProviderDirectory(Directory);
    // The variable is written back on success and on failure alike, so the entry shows the text
    // that was judged.
    DirectoryEdit.set_text(Directory);
    ErrorLabel.hide();
    return true;
  } catch (const Exception& E) {
    DirectoryEdit.set_text(Directory);
    // The message becomes part of markup, so it has to be escaped: a folder named "A & B" would
    // otherwise make the markup invalid.
    ErrorLabel.set_markup("<b><span foreground=\"#FF0000\">" + Glib::Markup::escape_text(E.Message).raw() +
                          "</span></b>");
    ErrorLabel.show();
    DirectoryEdit.grab_focus();
    return false;
  }
}

TExternalProviderProps TExternalProviderPropsForm::Result() const {
  // Starts from the properties passed in, so whatever the form does not edit keeps its value; in
  // edit mode that includes kind and directory.
  TExternalProviderProps R = FProps;
  if (FMode == TProviderPropsMode::ppmNew) {
    R.Kind = SelectedKind();
    R.Directory = Trim(DirectoryEdit.get_text().raw());
  }
  R.Title = Trim(TitleEdit.get_text().raw());
  return R;
}

bool TExternalProviderPropsForm::Execute(TProviderPropsMode Mode, TExternalProviderProps& Props) {
  TExternalProviderPropsForm Form(Mode, Props);
  for (;;) {
    if (Form.run() != Gtk::RESPONSE_OK) return false;
    // The same form runs again, so the entries and the error message stay for the user to correct.
    if (!Form.AcceptInput()) continue;
    // The caller's Props are written only here; cancelling leaves them untouched.
    Props = Form.Result();
    return true;
  }
}

void InstallProviderPropsDialog() {
  SetProviderPropsDialog(&TExternalProviderPropsForm::Execute);
}

}  // namespace iw
