// The document named at start, opened as main does it (read and parsed ahead on a worker while
// the program comes up): one whose text had to be cut opens read-only with a notice on screen and
// is never written back; names that are no documents are told in a notice of the window that opens.
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProgramHooksKit.h"
#include "StorageTestKit.h"
#include "TestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/StartDocumentPrefetch.h"
#include "foundation/gui/NotificationFrm.h"
#include "model/document/IWMindMaps.h"
#include "model/filers/IWFilers.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/IWApps.h"
#include "shell/IWStartup.h"
#include "shell/PrevInst.h"
#include "shell/StartDocumentsAhead.h"
#include "shell/gui/IW2Apps.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/IW2Startup.h"
#include "shell/gui/MindMapEditorFrm.h"

namespace {

// A document whose central theme holds a text of Size bytes.
std::string DocumentWithText(size_t Size) {
  iw::InstallNativeFormat();
  iw::TMindMap Map;
  Map.InitNew("Long", "", iw::TNewMapContent::nmCentralTheme);
  std::string Xml = Map.SaveToText(iw::TMindMapFormatKind::mfkNative);
  const std::string Attribute = "text=\"Long\"";
  const size_t At = Xml.find(Attribute, Xml.find("<topic "));
  EXPECT_NE(At, std::string::npos);
  Xml.replace(At, Attribute.size(), "text=\"" + std::string(Size, 'x') + "\"");
  return iwtest::MakeStoredZip({{"document/mindmap.xml", Xml}});
}

TEST(StartDocument, ADocumentWhoseTextWasCutOpensReadOnlyWithANoticeAndIsNeverWritten) {
  iwtest::TSandboxHome Sandbox;
  const std::string Document = Sandbox.Home.File("Long.iwdx");
  iwtest::WriteFile(Document, DocumentWithText(iw::MaxTopicTextBytes * 3));
  const std::string Before = iwtest::ReadFile(Document);
  iwtest::PrepareProgramSettings();

  struct {
    bool Shown = false, ReadOnly = false, Modified = false;
    size_t TextSize = 0;
    std::string Title, Message;
  } Seen;
  iw::InstallGtkPlatform();
  // The notice is watched for from the start: on a loaded machine the first paint can come after
  // the notice's own time is over.
  sigc::connection Watch = Glib::signal_timeout().connect(
      [&] {
        auto* App = dynamic_cast<iw::TMultiWindowApp*>(iw::IdeaweaveApp());
        iw::TIW2EditorWindow* Window = App ? App->FirstEditorWindow() : nullptr;
        iw::TNotificationForm* Notice = Window ? Window->EditorForm().NotificationForm() : nullptr;
        if (!Notice || !Notice->get_mapped()) return true;
        Seen.Shown = true;
        Seen.Title = Notice->TitleLbl().get_text();
        Seen.Message = Notice->MessageLbl().get_text();
        return false;
      },
      20);
  iw::AfterFirstMapPaint([&] {
    auto* App = dynamic_cast<iw::TMultiWindowApp*>(iw::IdeaweaveApp());
    ASSERT_NE(App, nullptr);
    iw::TIW2EditorWindow* Window = App->FirstEditorWindow();
    ASSERT_NE(Window, nullptr);
    // Waits for the notice on screen (or gives up after a minute), then ends the program.
    auto Started = std::make_shared<gint64>(g_get_monotonic_time());
    Glib::signal_timeout().connect(
        [&, Window, Started] {
          if (!Seen.Shown && g_get_monotonic_time() - *Started < 60 * G_USEC_PER_SEC) return true;
          iw::TStorageMindMapEditor& Editor = Window->EditorForm().Editor();
          Seen.ReadOnly = Editor.GetReadOnly();
          iw::TMindMap& Map = Editor.MindMap();
          Seen.TextSize = Map.GetCentralThemeCount() > 0 ? Map.GetCentralTheme(0)->GetText().size() : 0;
          // Whatever else happens to the map, a save does not reach the file.
          Map.SetModified(true);
          Editor.CommitChanges();
          Seen.Modified = Map.IsModified();
          Map.SetModified(false);
          if (iw::TIdeaweaveApp* Running = iw::IdeaweaveApp()) Running->CloseAllDocuments();
          return false;
        },
        50);
  });
  std::string InitError;
  {
    // What main does: the document is read on a worker from the top of the program.
    std::unique_ptr<iw::TStartDocumentPrefetch> Ahead = iw::PrefetchStartDocument({Document});
    ASSERT_NE(Ahead, nullptr);
    iw::TStartupHooks Hooks = iw::ProgramStartupHooks();
    Hooks.ShowInitError = [&](const std::string& Text, const std::string&) { InitError = Text; };
    iw::TProgramStartup Startup(std::move(Hooks));
    EXPECT_EQ(Startup.Run({Document}, std::move(Ahead)), 0) << InitError;
  }
  Watch.disconnect();
  iw::ReleaseInstance();
  iwtest::RemoveProgramGuiHooks();

  EXPECT_TRUE(Seen.Shown) << "no notice came up";
  EXPECT_EQ(Seen.Title, iw::DocumentTextCutTitle());
  EXPECT_EQ(Seen.Message, iw::DocumentTextCutMessage());
  EXPECT_TRUE(Seen.ReadOnly);
  EXPECT_EQ(Seen.TextSize, iw::MaxTopicTextBytes);
  EXPECT_TRUE(Seen.Modified) << "the changes were taken for saved";
  EXPECT_EQ(iwtest::ReadFile(Document), Before);
}

// A missing file and a folder named at start: the window that opens in their place says which
// were skipped and why.
TEST(StartDocument, NamesThatAreNoDocumentsAreToldInTheWindowThatOpens) {
  iwtest::TSandboxHome Sandbox;
  const std::string Missing = Sandbox.Home.File("Missing.iwdx");
  const std::string Folder = Sandbox.Home.File("Plans");
  std::filesystem::create_directories(Folder);
  iwtest::PrepareProgramSettings();

  struct {
    bool Shown = false;
    std::string Title, Message;
  } Seen;
  iw::InstallGtkPlatform();
  sigc::connection Watch = Glib::signal_timeout().connect(
      [&] {
        auto* App = dynamic_cast<iw::TMultiWindowApp*>(iw::IdeaweaveApp());
        iw::TIW2EditorWindow* Window = App ? App->FirstEditorWindow() : nullptr;
        iw::TNotificationForm* Notice = Window ? Window->EditorForm().NotificationForm() : nullptr;
        if (!Notice || !Notice->get_mapped()) return true;
        Seen.Title = Notice->TitleLbl().get_text();
        Seen.Message = Notice->MessageLbl().get_text();
        Seen.Shown = Seen.Title != "";
        if (!Seen.Shown) return true;
        Window->get_display()->flush();
        App->CloseAllDocuments();
        return false;
      },
      20);
  // Ends the program after a minute when no notice came.
  sigc::connection Rescue = Glib::signal_timeout().connect_seconds(
      [] {
        if (iw::TIdeaweaveApp* Running = iw::IdeaweaveApp()) Running->CloseAllDocuments();
        return false;
      },
      60);
  std::string InitError;
  {
    iw::TStartupHooks Hooks = iw::ProgramStartupHooks();
    Hooks.ShowInitError = [&](const std::string& Text, const std::string&) { InitError = Text; };
    iw::TProgramStartup Startup(std::move(Hooks));
    EXPECT_EQ(Startup.Run({Missing, Folder}), 0) << InitError;
  }
  Watch.disconnect();
  Rescue.disconnect();
  iw::ReleaseInstance();
  iwtest::RemoveProgramGuiHooks();

  ASSERT_TRUE(Seen.Shown) << "no notice came up";
  EXPECT_EQ(Seen.Title, "2 of the documents to open were skipped");
  EXPECT_EQ(Seen.Message, "File not found: " + Missing + "\nA folder is not a Mind Map: " + Folder);
}

// A map on a read-only mount opens with the read-only sign set, so that the user knows before
// editing that a save cannot go there.
TEST(StartDocument, AMapOnAReadOnlyMountOpensReadOnly) {
  iwtest::TSandboxHome Sandbox;
  const std::string Mount = Sandbox.Home.File("Stick");
  std::filesystem::create_directories(Mount);
  if (::mount("tmpfs", Mount.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "no tmpfs mount here";
  const std::string Document = Mount + "/Plan.iwdx";
  iwtest::WriteFile(Document, DocumentWithText(10));
  ASSERT_EQ(::mount(nullptr, Mount.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  iwtest::PrepareProgramSettings();

  struct {
    bool Painted = false, FormReadOnly = false, EditorReadOnly = false, BoxTicked = false;
  } Seen;
  iw::InstallGtkPlatform();
  iw::AfterFirstMapPaint([&] {
    auto* App = dynamic_cast<iw::TMultiWindowApp*>(iw::IdeaweaveApp());
    ASSERT_NE(App, nullptr);
    iw::TIW2EditorWindow* Window = App->FirstEditorWindow();
    ASSERT_NE(Window, nullptr);
    Seen.Painted = true;
    Seen.FormReadOnly = Window->EditorForm().ReadOnly();
    Seen.EditorReadOnly = Window->EditorForm().Editor().GetReadOnly();
    Seen.BoxTicked = Window->EditorForm().Status().ReadOnlyBox().get_active();
    App->CloseAllDocuments();
  });
  std::string InitError;
  {
    iw::TStartupHooks Hooks = iw::ProgramStartupHooks();
    Hooks.ShowInitError = [&](const std::string& Text, const std::string&) { InitError = Text; };
    iw::TProgramStartup Startup(std::move(Hooks));
    EXPECT_EQ(Startup.Run({Document}), 0) << InitError;
  }
  iw::ReleaseInstance();
  iwtest::RemoveProgramGuiHooks();
  ::umount2(Mount.c_str(), MNT_DETACH);

  ASSERT_TRUE(Seen.Painted);
  EXPECT_TRUE(Seen.FormReadOnly);
  EXPECT_TRUE(Seen.EditorReadOnly);
  EXPECT_TRUE(Seen.BoxTicked) << "the status bar's read-only box shows the state";
}

}  // namespace
