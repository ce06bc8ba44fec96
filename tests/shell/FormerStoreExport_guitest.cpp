// The first start after an upgrade from the first version, through the real start-up: the
// settings are converted once, the wizard lists and exports the first version's maps into the
// folder the user chooses, and nothing else of the user's files changes.
#include <gtest/gtest.h>

#include <glibmm/main.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/messagedialog.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "OwnProcessKit.h"
#include "ProgramHooksKit.h"
#include "TestKit.h"
#include "foundation/ClassEx.h"
#include "foundation/IWPaths.h"
#include "foundation/VersRes.h"
#include "gui/DialogDrivers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/IWApps.h"
#include "shell/IWStartup.h"
#include "shell/PrevInst.h"
#include "shell/QuitSignals.h"
#include "shell/gui/IW2Apps.h"
#include "shell/gui/IW2Startup.h"
#include "storage/gui/ExportLocalDialogs.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> Snapshot(const std::string& Root) {
  std::map<std::string, std::string> Files;
  for (const auto& E : fs::recursive_directory_iterator(Root))
    Files[fs::relative(E.path(), Root).string()] = E.is_regular_file() ? iwtest::ReadFile(E.path().string()) : "/";
  return Files;
}

std::string StoreMapText(const std::string& Id, const std::string& Title, const std::string& LinkTo) {
  iw::InstallNativeFormat();
  iw::TMindMap Map;
  Map.InitNew(Title, "", iw::TNewMapContent::nmCentralTheme);
  Map.SetDocumentGuid(Id);
  if (!LinkTo.empty()) Map.GetCentralTheme(0)->SetMapLink(LinkTo, "");
  return Map.SaveToText(iw::TMindMapFormatKind::mfkNative);
}

// The first version's settings key and spelling list in Home, and with Maps its store with two maps
// in a folder tree.
bool WriteFirstVersion(const iwtest::TTempDir& Home, bool Maps) {
  {
    iw::TRegistry Reg;
    if (!Reg.OpenKey("\\" + iw::GetSettingsRegistryKey(1), true)) return false;
    Reg.WriteString("Language", "en");
    // The notice of new features of a first start is not part of this.
    if (!Reg.OpenKey("\\" + iw::GetSettingsRegistryKey(2) + "\\NewFeatures", true)) return false;
    Reg.WriteBool(iw::Format("new_features_v%d", static_cast<int>(iw::VersionRes().Build)), true);
  }
  iw::ResetUserRegistry();
  const std::string V1 = Home.File("data/HalvornTools/Ideaweave/1.0/");
  fs::create_directories(V1);
  iwtest::WriteFile(V1 + "custom_sp.adu", "Ideaweave\n");
  if (!Maps) return true;
  iw::SaveUtf8File(V1 + "a1.iwdx", StoreMapText("a1", "Alpha", ""));
  iw::SaveUtf8File(V1 + "b2.iwdx", StoreMapText("b2", "Beta", "a1"));
  iw::SaveUtf8File(V1 + "folder-index.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE diagram-index>\n<diagram-index>"
                   "<folder name=\"Mind Maps\" id=\"/.root\"><folder name=\"Work\" id=\"/w\"><diagram id=\"a1\"/>"
                   "</folder><diagram id=\"b2\"/></folder></diagram-index>");
  return true;
}

TEST(FormerStoreExport, TheFirstStartConvertsOnceAndExportsIntoTheChosenFolderOnly) {
  iwtest::TSandboxHome Sandbox;
  const iwtest::TTempDir& Home = Sandbox.Home;
  iw::ResetUserRegistry();

  ASSERT_TRUE(WriteFirstVersion(Home, true));
  const std::string Export = Home.File("export");
  fs::create_directories(Export);
  const auto Before = Snapshot(Home.Path());

  // The user goes through the wizard, picks the export folder, then opens an exported map.
  std::vector<iw::TExportPage> Pages;
  bool FolderCancelled = false, FolderAsked = false, OpenAsked = false;
  std::optional<iw::TExportPage> LastClicked;
  const std::string Opened = Export + "/Beta.iwdx";
  sigc::connection Poll = Glib::signal_timeout().connect(
      [&] {
        for (Gtk::Window* W : Gtk::Window::list_toplevels()) {
          if (!W->get_mapped()) continue;
          if (auto* Box = dynamic_cast<Gtk::MessageDialog*>(W)) {
            ADD_FAILURE() << "message: " << std::string(Box->property_text().get_value());
            Box->response(Gtk::RESPONSE_OK);
            return true;
          }
          if (auto* Chooser = dynamic_cast<Gtk::FileChooserDialog*>(W)) {
            if (Chooser->get_action() == Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER) {
              // The first chooser is cancelled: the wizard stays where it was, and Next asks again.
              if (!FolderCancelled) {
                FolderCancelled = true;
                LastClicked.reset();
                Chooser->response(Gtk::RESPONSE_CANCEL);
                return true;
              }
              if (!FolderAsked) Chooser->set_current_folder(Export);
              FolderAsked = true;
              if (Chooser->get_current_folder() == Export) Chooser->response(Gtk::RESPONSE_OK);
            } else {
              if (!OpenAsked) Chooser->select_filename(Opened);
              OpenAsked = true;
              if (Chooser->get_filename() == Opened) Chooser->response(Gtk::RESPONSE_OK);
            }
            return true;
          }
        }
        if (auto* Wizard = iwtest::ShownDialog<iw::TExportLocalDialog>()) {
          Pages.push_back(Wizard->Page());
          if (Wizard->Page() == iw::TExportPage::epWhatNext) Wizard->OpenMindMapRadio().set_active(true);
          // Clicked from an idle call: a chooser it opens runs a loop of its own, and this poll
          // has to keep running meanwhile.
          // Once per page: a click that opens the folder chooser keeps the page until it closes.
          if (Wizard->NextButton().is_sensitive() && Wizard->Page() != LastClicked) {
            LastClicked = Wizard->Page();
            Glib::signal_idle().connect_once([Wizard] { Wizard->NextButton().clicked(); });
          }
        }
        return true;
      },
      300);
  sigc::connection Rescue = Glib::signal_timeout().connect(
      [] {
        ADD_FAILURE() << "the start did not end";
        if (auto* Wizard = iwtest::ShownDialog<iw::TExportLocalDialog>()) Wizard->response(Gtk::RESPONSE_CANCEL);
        if (auto* Chooser = iwtest::ShownDialog<Gtk::FileChooserDialog>()) Chooser->response(Gtk::RESPONSE_CANCEL);
        if (iw::TIdeaweaveApp* App = iw::IdeaweaveApp()) App->CloseAllDocuments();
        return true;
      },
      90000);
  bool Painted = false;
  iw::InstallGtkPlatform();
  iw::AfterFirstMapPaint([&] {
    Painted = true;
    iw::PostToMainLoop([] {
      if (iw::TIdeaweaveApp* App = iw::IdeaweaveApp()) App->CloseAllDocuments();
    });
  });
  std::string InitError;
  iw::TV1Conversion Conversion = iw::TV1Conversion::vcNone;
  {
    iwtest::AnswerFirstRunQuestions();
    iw::TStartupHooks Hooks = iw::ProgramStartupHooks();
    Hooks.ShowInitError = [&](const std::string& Text, const std::string&) { InitError = Text; };
    iw::TProgramStartup Startup(std::move(Hooks));
    EXPECT_EQ(Startup.Run({Home.File("ignored.iwdx")}), 0) << InitError;
    Conversion = Startup.Conversion();
  }
  Poll.disconnect();
  Rescue.disconnect();
  iw::ReleaseInstance();
  iwtest::RemoveProgramGuiHooks();

  EXPECT_EQ(Conversion, iw::TV1Conversion::vcConverted);
  EXPECT_TRUE(Painted) << "the exported map was opened";
  // The pages in the order seen, each once (the poll may see a page more than once, and sees the
  // exporting page only when it falls within the export).
  using enum iw::TExportPage;
  std::erase(Pages, epExporting);
  Pages.erase(std::unique(Pages.begin(), Pages.end()), Pages.end());
  EXPECT_EQ(Pages, (std::vector<iw::TExportPage>{epGettingStarted, epSaving, epOpening, epChooseFolder, epExported,
                                                 epWhatNext}))
      << "the cancelled chooser kept the wizard on its page";
  EXPECT_TRUE(fs::is_regular_file(Export + "/Work/Alpha.iwdx"));
  EXPECT_TRUE(fs::is_regular_file(Export + "/Beta.iwdx"));
  EXPECT_EQ(iwtest::ReadFile(Home.File("data/HalvornTools/Ideaweave/2.0/Spelling/custom_sp.adu")), "Ideaweave\n");

  // Outside the export folder only this version's own settings and data changed.
  const auto Outside = [](std::map<std::string, std::string> Files) {
    std::erase_if(Files, [](const auto& E) {
      // A session bus or another desktop service may keep hidden folders in the home; the
      // program's own folders are the XDG ones below.
      if (E.first.starts_with(".")) return true;
      // The toolkit keeps its list of recently used files in the data folder.
      for (const char* Own :
           {"export", "config", "cache", "run", "data/HalvornTools/Ideaweave/2.0", "data/recently-used.xbel"})
        if (E.first == Own || E.first.starts_with(std::string(Own) + "/")) return true;
      // The program's own documents folder, where the open dialog starts, may be made empty.
      return (E.first == "Documents" || E.first == "Documents/Ideaweave") && E.second == "/";
    });
    return Files;
  };
  EXPECT_EQ(Outside(Snapshot(Home.Path())), Outside(Before));

  // The next start converts nothing.
  iw::ResetUserRegistry();
  EXPECT_EQ(iw::ProgramStartupHooks().ConvertVersion1Settings(), iw::TV1Conversion::vcNone);
  iw::ResetUserRegistry();
}

// Where the quit signal finds the first start after the upgrade.
enum class TQuitAt { qaFirstPage, qaFolderChooser, qaExportedPage, qaOpenDialog };

// The first start after the upgrade is ended by a quit signal (a logout) at some point of the
// wizard: the export is offered again at the next start unless the wizard was finished or its export
// has run, so that no map stays behind in the first version's store and none is written twice.
TEST(FormerStoreExport, AQuitSignalBeforeTheWizardIsDoneLeavesTheExportForTheNextStart) {
  using enum TQuitAt;
  const struct {
    const char* Name;
    bool Maps;  // the first version's store holds maps
    TQuitAt QuitAt;
    bool Pending;  // the next start offers the wizard again
  } Cases[] = {
      {"on the first page", true, qaFirstPage, true},
      {"in the folder chooser", true, qaFolderChooser, true},
      {"after the export, before Finish", true, qaExportedPage, false},
      {"at the open dialog after Finish, with no map to export", false, qaOpenDialog, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    iwtest::RunInProcessOfItsOwn([&] {
      iwtest::TSandboxHome Sandbox;
      const iwtest::TTempDir& Home = Sandbox.Home;
      iw::ResetUserRegistry();
      ASSERT_TRUE(WriteFirstVersion(Home, C.Maps));
      const std::string Export = Home.File("export");
      fs::create_directories(Export);
      // The signals reach the start-up as the program installs them: an open modal dialog is
      // answered as closed.
      iw::InstallQuitSignals(iw::AnswerModalDialogsAsClosed);

      bool Signalled = false;
      const auto Quit = [&] {
        Signalled = true;
        std::raise(SIGTERM);
      };
      std::optional<iw::TExportPage> LastClicked;
      sigc::connection Poll = Glib::signal_timeout().connect(
          [&] {
            // From the signal on the program ends by itself.
            if (Signalled) return false;
            for (Gtk::Window* W : Gtk::Window::list_toplevels()) {
              if (!W->get_mapped()) continue;
              if (auto* Box = dynamic_cast<Gtk::MessageDialog*>(W)) {
                ADD_FAILURE() << "message: " << std::string(Box->property_text().get_value());
                Box->response(Gtk::RESPONSE_OK);
                return true;
              }
              if (auto* Chooser = dynamic_cast<Gtk::FileChooserDialog*>(W)) {
                const bool FolderChooser = Chooser->get_action() == Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER;
                if (C.QuitAt == (FolderChooser ? qaFolderChooser : qaOpenDialog)) {
                  Quit();
                } else if (!FolderChooser) {
                  ADD_FAILURE() << "the open dialog came before the signal";
                  Chooser->response(Gtk::RESPONSE_CANCEL);
                } else if (Chooser->get_current_folder() != Export) {
                  Chooser->set_current_folder(Export);
                } else {
                  Chooser->response(Gtk::RESPONSE_OK);
                }
                return true;
              }
            }
            if (auto* Wizard = iwtest::ShownDialog<iw::TExportLocalDialog>()) {
              if ((C.QuitAt == qaFirstPage && Wizard->Page() == iw::TExportPage::epGettingStarted) ||
                  (C.QuitAt == qaExportedPage && Wizard->Page() == iw::TExportPage::epExported)) {
                Quit();
                return true;
              }
              if (Wizard->Page() == iw::TExportPage::epWhatNext) Wizard->OpenMindMapRadio().set_active(true);
              // Clicked from an idle call, once per page: a chooser it opens runs a loop of its own.
              if (Wizard->NextButton().is_sensitive() && Wizard->Page() != LastClicked) {
                LastClicked = Wizard->Page();
                Glib::signal_idle().connect_once([Wizard] { Wizard->NextButton().clicked(); });
              }
            }
            return true;
          },
          100);
      sigc::connection Rescue = Glib::signal_timeout().connect(
          [] {
            ADD_FAILURE() << "the start did not end";
            for (Gtk::Window* W : Gtk::Window::list_toplevels())
              if (auto* D = dynamic_cast<Gtk::Dialog*>(W); D && D->get_visible()) D->response(Gtk::RESPONSE_CANCEL);
            if (iw::TIdeaweaveApp* App = iw::IdeaweaveApp()) App->CloseAllDocuments();
            return true;
          },
          90000);
      iw::InstallGtkPlatform();
      std::string InitError;
      iw::TV1Conversion Conversion = iw::TV1Conversion::vcNone;
      {
        iwtest::AnswerFirstRunQuestions();
        iw::TStartupHooks Hooks = iw::ProgramStartupHooks();
        Hooks.ShowInitError = [&](const std::string& Text, const std::string&) { InitError = Text; };
        iw::TProgramStartup Startup(std::move(Hooks));
        EXPECT_EQ(Startup.Run({}), 0) << InitError;
        Conversion = Startup.Conversion();
      }
      Poll.disconnect();
      Rescue.disconnect();
      iw::ReleaseInstance();

      EXPECT_EQ(Conversion, iw::TV1Conversion::vcConverted);
      EXPECT_TRUE(Signalled);
      EXPECT_EQ(fs::is_regular_file(Export + "/Beta.iwdx"), C.QuitAt == qaExportedPage);
      // What the next start finds: the export still to do, or nothing.
      iw::ResetUserRegistry();
      EXPECT_EQ(iw::ProgramStartupHooks().ConvertVersion1Settings(),
                C.Pending ? iw::TV1Conversion::vcConverted : iw::TV1Conversion::vcNone);
      iw::ResetUserRegistry();
    });
  }
}

}  // namespace
