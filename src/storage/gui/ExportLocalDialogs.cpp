// The wizard that exports the first version's private store.
#include "storage/gui/ExportLocalDialogs.h"

#include <gtkmm/filechooserdialog.h>
#include <gtkmm/main.h>
#include <pangomm/attrlist.h>

#include <algorithm>
#include <filesystem>

#include "foundation/Localization.h"
#include "foundation/UrlRedirectors.h"
#include "foundation/VersRes.h"
#include "platform/QuitRequests.h"
#include "platform/SysUtils.h"
#include "storage/LocalStoreExporters.h"
#include "storage/MindMapStores.h"

namespace iw {

namespace {

// Walks the user through a modal wizard that can write the maps of a store to a folder. Execute
// builds the dialog and runs it until the last page answers OK or the program is told to quit. The
// constructor lays out one fixed set of widgets, and ShowPage refills them for each page and
// records the page in FPage. Next goes through NextClicked, which asks NextExportPage for the
// following page, opens the folder chooser and export, or ends the run. FFolder and FExported
// carry the outcome back to Execute.
constexpr int MinButtonWidth = 81;

// The exporter's texts break lines with CR.
std::string LabelText(std::string Text) {
  // Replaced one for one, since a label breaks lines at LF: "A\rB" becomes "A\nB".
  std::replace(Text.begin(), Text.end(), '\r', '\n');
  return Text;
}

std::string GettingStartedHeader() {
  return Translate("setup_header_getting_started", "Getting started with Ideaweave 2.0");
}

// Shared by the choosing, exporting and exported pages, so that the heading stays the same through
// the whole move.
std::string MoveHeader() {
  return Translate("setup_header_move_local_mind_maps", "Move local Mind Maps");
}

void SizeButton(Gtk::Button& Button) {
  int Natural = 0, Minimum = 0;
  // The earlier size request is dropped first. The preferred width includes it, so a button once
  // made wide for a long caption would otherwise never get narrower.
  Button.set_size_request(-1, -1);
  Button.get_preferred_width(Minimum, Natural);
  // The caption gets 8 pixels of room above its natural width, but the button never goes below the
  // minimum: a natural width of 60 gives 81, one of 100 gives 108.
  Button.set_size_request(std::max(MinButtonWidth, Natural + 8), -1);
}

}  // namespace

// Depends on its arguments alone and changes nothing, so the page order can be followed without a
// dialog. With maps, epOpening leads over epChooseFolder, epExporting and epExported to
// epWhatNext; without maps it leads there directly. The last page is its own successor.
TExportPage NextExportPage(TExportPage Page, bool StoreHasMaps) noexcept {
  switch (Page) {
    case TExportPage::epGettingStarted:
      return TExportPage::epSaving;
    case TExportPage::epSaving:
      return TExportPage::epOpening;
    case TExportPage::epOpening:
      return StoreHasMaps ? TExportPage::epChooseFolder : TExportPage::epWhatNext;
    case TExportPage::epChooseFolder:
      return TExportPage::epExporting;
    case TExportPage::epExporting:
      return TExportPage::epExported;
    case TExportPage::epExported:
    case TExportPage::epWhatNext:
      return TExportPage::epWhatNext;
  }
  // Reached only by a value outside the enumeration; such a value ends at the last page.
  return TExportPage::epWhatNext;
}

TExportLocalDialog::TExportLocalDialog(TMindMapStore& Store, std::string Folder)
    : FStore(Store), FFolder(std::move(Folder)) {
  set_title(VersionRes().GetFileDescription());
  set_position(Gtk::WIN_POS_CENTER);
  set_resizable(false);
  // This is only a hint to the window manager. A close request can still arrive, and Execute's
  // loop deals with it.
  set_deletable(false);
  set_default_size(480, -1);

  FPicture.set_from_icon_name("folder-documents", Gtk::ICON_SIZE_DIALOG);
  FHeaderLabel.set_justify(Gtk::JUSTIFY_CENTER);
  FHeaderLabel.set_line_wrap(true);
  FHeaderLabel.set_max_width_chars(48);
  Pango::AttrList Attributes;
  // The scale multiplies the theme's font size, so a 9 point font gives a 14 point heading.
  Pango::AttrFloat Scale = Pango::Attribute::create_attr_scale(14.0 / 9.0);
  Pango::AttrInt Bold = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
  Attributes.insert(Scale);
  Attributes.insert(Bold);
  FHeaderLabel.set_attributes(Attributes);
  FProgressLabel.set_justify(Gtk::JUSTIFY_CENTER);
  FProgressLabel.set_line_wrap(true);
  FProgressLabel.set_max_width_chars(60);

  FCreateMindMapRadio.set_label(Translate("setup_finish_option_create_new_mind_map", "Create a new Mind Map"));
  FOpenMindMapRadio.set_label(Translate("setup_finish_option_open_mind_map", "Open a Mind Map"));
  // Joining the group makes the two choices exclusive. Opening a map is then preset, so CreateNew
  // needs a deliberate choice by the user.
  FOpenMindMapRadio.join_group(FCreateMindMapRadio);
  FOpenMindMapRadio.set_active(true);
  FChoices.set_halign(Gtk::ALIGN_CENTER);
  FChoices.pack_start(FCreateMindMapRadio, Gtk::PACK_SHRINK);
  FChoices.pack_start(FOpenMindMapRadio, Gtk::PACK_SHRINK);

  FHelpButton.set_label(Translate("action_more_info", "More Info…"));
  FHelpButton.signal_clicked().connect([] { UrlRedirector().OpenUrl("new-features-windows"); });
  FNextButton.signal_clicked().connect([this] { NextClicked(); });
  FNextButton.set_margin_end(12);
  FButtons.pack_start(FHelpButton, Gtk::PACK_SHRINK);
  FButtons.pack_end(FNextButton, Gtk::PACK_SHRINK);

  FBody.set_border_width(12);
  FBody.pack_start(FPicture, Gtk::PACK_SHRINK);
  FBody.pack_start(FHeaderLabel, Gtk::PACK_SHRINK);
  FBody.pack_start(FProgressLabel, Gtk::PACK_EXPAND_WIDGET);
  FBody.pack_start(FChoices, Gtk::PACK_SHRINK);
  get_content_area()->pack_start(FBody, Gtk::PACK_EXPAND_WIDGET);
  get_content_area()->pack_end(FButtons, Gtk::PACK_SHRINK);
  FButtons.set_margin_bottom(12);
  FButtons.set_margin_start(12);
  // Has to come before ShowPage, which hides the two choices on every page but the last; called
  // afterwards, it would bring them back on the first page.
  show_all_children();
  // Measured once, because this caption stays the same; ShowPage measures the Next button again
  // for each page.
  SizeButton(FHelpButton);
  ShowPage(TExportPage::epGettingStarted);
}

// The one place that changes FPage, so the page number and the visible texts stay in step. Each
// call starts from default texts, and nothing is left over from the page before.
void TExportLocalDialog::ShowPage(TExportPage Page) {
  FPage = Page;
  std::string Header = GettingStartedHeader(), Body, Next = Translate("action_next", "Next");
  switch (Page) {
    case TExportPage::epGettingStarted:
      Body = Translate("setup_message_getting_started_working_with_files",
                       "We redesigned the way Ideaweave works with Mind Map files. Let's help you get started with "
                       "Ideaweave 2.0");
      break;
    case TExportPage::epSaving:
      Header = Translate("getting_started_saving_mind_maps", "Saving Mind Maps");
      Body = Translate("setup_message_saving_mind_maps_no_explorer",
                       "The Mind Map explorer, the list with Mind Maps, has been removed.") +
             "\n\n" +
             Translate("setup_message_enable_explorer", "The Explorer can optionally be enabled in Preferences.") +
             "\n\n" +
             Translate("setup_message_saving_mind_maps_save_anywhere_windows",
                       "You can now save Mind Maps anywhere on your computer.");
      break;
    case TExportPage::epOpening:
      Header = Translate("setup_header_opening_mind_maps", "Opening Mind Maps");
      Body = Translate("setup_message_opening_mind_maps_use_file_open", "Use File > Open… to open your Mind Maps.");
      break;
    case TExportPage::epChooseFolder:
      Header = MoveHeader();
      Body = Translate("setup_message_move_local_mind_maps",
                       "Local Mind Maps, previously stored in a private directory, will be moved to a directory of "
                       "your choice.") +
             "\n\n" +
             Translate("message_select_directory_to_save_existing_local_mindmaps",
                       "Please, select a directory in which to save the existing local Mind Maps.");
      Next = Translate("action_select_directory", "Select Directory");
      break;
    // The body stays empty here; ShowProgress fills the label while the exporter runs.
    case TExportPage::epExporting:
      Header = MoveHeader();
      break;
    case TExportPage::epExported:
      Header = MoveHeader();
      // FFolder must already hold the chosen folder when this page is shown; ChooseFolderAndExport
      // sets it before the export.
      Body = Translate("setup_message_move_local_mind_maps_completed", "Your local Mind Maps have been saved in:") +
             "\n" + FFolder;
      break;
    case TExportPage::epWhatNext:
      Body = Translate("setup_message_completed_what_next", "What would you like to do next:");
      Next = Translate("action_finish", "Finish");
      break;
  }
  FHeaderLabel.set_text(Header);
  FProgressLabel.set_text(Body);
  FChoices.set_visible(Page == TExportPage::epWhatNext);
  FNextButton.set_label(Next);
  // The export handles pending events as it goes, so a click on Next could arrive in the middle of
  // it; the button is locked for that time.
  FNextButton.set_sensitive(Page != TExportPage::epExporting);
  SizeButton(FNextButton);
}

void TExportLocalDialog::NextClicked() {
  switch (FPage) {
    case TExportPage::epChooseFolder:
      ChooseFolderAndExport();
      return;
    case TExportPage::epWhatNext:
      response(Gtk::RESPONSE_OK);
      return;
    // A second guard beside the disabled button: a click during the export must not move the
    // wizard on.
    case TExportPage::epExporting:
      return;
    default:
      // The store is asked at the moment of the click. The answer matters only on epOpening, where
      // it decides whether the export pages appear.
      ShowPage(NextExportPage(FPage, FStore.GetFirstMap() != nullptr));
  }
}

// Cancelling the chooser, or getting no folder name from it, returns before anything is changed:
// the wizard stays on its page with the old folder and the user can try again.
void TExportLocalDialog::ChooseFolderAndExport() {
  std::string Chosen;
  {
    Gtk::FileChooserDialog Chooser(*this, Translate("action_select_directory", "Select Directory"),
                                   Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);
    Chooser.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
    Chooser.add_button(Translate("ok_button_title", "OK"), Gtk::RESPONSE_OK);
    Chooser.set_default_response(Gtk::RESPONSE_OK);
    // With an error code, a folder that cannot be examined counts as no directory instead of
    // throwing.
    std::error_code Error;
    if (!FFolder.empty() && std::filesystem::is_directory(FFolder, Error)) Chooser.set_current_folder(FFolder);
    if (Chooser.run() != Gtk::RESPONSE_OK) return;
    Chosen = Chooser.get_filename();
    // A folder entered but not selected in the list is the one the chooser shows.
    if (Chosen.empty()) Chosen = Chooser.get_current_folder();
  }
  if (Chosen.empty()) return;
  FFolder = Chosen;
  // The page is shown and pending events are handled before the export starts, because Export
  // occupies this thread and the page would not be drawn until later.
  ShowPage(TExportPage::epExporting);
  while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
  TLocalStoreExporter Exporter(FStore, FStore.GetFolderPath() + "Images/");
  Exporter.OnProgress = [this](const std::string& Text) { ShowProgress(Text); };
  Exporter.Export(FFolder);
  // The maps are out now, even if the program is told to end before the wizard is finished: a
  // second export would write them again.
  FExported = true;
  ShowPage(TExportPage::epExported);
}

// Called by the exporter through OnProgress. Handling the pending events repaints the label, but
// it also lets other handlers run in mid-export, so they must cope with epExporting.
void TExportLocalDialog::ShowProgress(const std::string& Text) {
  FProgressLabel.set_text(LabelText(Text));
  while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
}

TExportWizardResult TExportLocalDialog::Execute(std::string& Folder) {
  return Execute(MindMapStore(), Folder);
}

TExportWizardResult TExportLocalDialog::Execute(TMindMapStore& Store, std::string& Folder) {
  TExportLocalDialog Dialog(Store, Folder);
  int Response = Gtk::RESPONSE_DELETE_EVENT;
  // The wizard ends only through its last page; closing the window does not end it, but the
  // program being told to end does: the first version's store is left as it is.
  while ((Response = Dialog.run()) == Gtk::RESPONSE_DELETE_EVENT && !QuitSignalled()) {
  }
  // Handed back however the run ended; without a choice it is still the proposed folder.
  Folder = Dialog.Folder();
  const bool Finished = Response == Gtk::RESPONSE_OK;
  // If the program quits after the export but before the last page, Done is true and CreateNew
  // false, whichever radio button is active. If it quits before the export, both are false.
  return {.Done = Finished || Dialog.Exported(), .CreateNew = Finished && Dialog.CreateMindMapRadio().get_active()};
}

}  // namespace iw
