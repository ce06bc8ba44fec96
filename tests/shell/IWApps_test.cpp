// The application object without a window: the documents it opens, imports, the hand-over's
// receiving side, the new-features notice and the start folder of the file dialogs.
#include "shell/IWApps.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestKit.h"
#include "foundation/IWPaths.h"
#include "foundation/Timers.h"
#include "model/IWFilers.h"
#include "model/IWStyleManager.h"
#include "model/ModelServiceOwner.h"
#include "platform/Actions.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "shell/PrevInst.h"

namespace {

class TTestApp : public iw::TIdeaweaveApp {
 public:
  using TIdeaweaveApp::TIdeaweaveApp;
  bool OpenDocuments(const std::vector<std::string>& Paths) override {
    Opened.push_back(ResolveDocuments(Paths));
    return !Opened.back().empty();
  }
  void AutoSaveDocuments() override {}
  void SaveModifiedDocuments() override {}
  void CloseAllDocuments() override {}
  bool OpenDocumentWithDialog(const std::string&) override { return false; }
  void OpenDocument(iw::TMindMapProvider*, const std::string&, const std::string&) override {}
  bool Run(iw::TV1Conversion, const std::vector<std::string>&) override { return true; }
  void ApplyShortcuts() override { ++Applied; }

  std::vector<std::vector<std::string>> Opened;
  int Asked = 0;
  int Applied = 0;

 protected:
  bool AskNewFeatures() override {
    ++Asked;
    return false;
  }
};

class AppObject : public testing::Test {
 protected:
  AppObject() {
    iw::InstallNativeFormat();
    std::filesystem::create_directories(Data);
  }
  ~AppObject() override { iw::TakePendingNotices(); }

  std::unique_ptr<TTestApp> MakeApp(uint16_t Build = 7) {
    iw::TAppEnvironment E;
    E.Hive = &Hive;
    E.SettingsRoot = "Software\\Test\\2.0";
    E.DataFolder = Data + "/";
    E.DocumentsFolder = Home.File("Documents/Ideaweave");
    E.Build = Build;
    return std::make_unique<TTestApp>(iw::TAppForm::afMultiWindow, E);
  }

  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv DataEnv{"XDG_DATA_HOME", Home.File("share").c_str()};
  iwtest::TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  std::string Data = Home.File("data");
  iw::TModelServiceOwner Services;
  iw::TRegistryHive Hive;
};

TEST_F(AppObject, ComesWithStylesTheDocumentsFolderAndOneProgramWideReference) {
  auto App = MakeApp();
  EXPECT_EQ(iw::IdeaweaveApp(), App.get());
  EXPECT_FALSE(App->SingleWindow());
  EXPECT_GT(iw::StyleManager().GetStyleSheetCount(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(Home.File("Documents/Ideaweave")));
  EXPECT_EQ(App->DefaultDirectory, Home.File("Documents/Ideaweave"));
  EXPECT_FALSE(App->AutoSaveTimer().Enabled());
  App.reset();
  EXPECT_EQ(iw::IdeaweaveApp(), nullptr);
}

TEST_F(AppObject, OneBadStartDocumentDoesNotKeepTheOthersFromOpening) {
  auto App = MakeApp();
  iwtest::WriteFile(Home.File("a.iwdx"), "x");
  iwtest::WriteFile(Home.File("picture.png"), "x");
  iwtest::WriteFile(Home.File("feed.opml"), "<opml/>");
  iwtest::WriteFile(Home.File("notes.doc"), "x");
  iwtest::WriteFile(Home.File("b.iwdx"), "x");
  App->OpenDocuments({Home.File("a.iwdx"), Home.File("missing.iwdx"), Home.File("picture.png"),
                      Home.File("feed.opml"), Home.File("notes.doc"), Home.File("b.iwdx")});
  ASSERT_EQ(App->Opened.size(), 1u);
  EXPECT_EQ(App->Opened[0], (std::vector<std::string>{Home.File("a.iwdx"), Home.File("b.iwdx")}));
  auto Notices = iw::TakePendingNotices();
  ASSERT_EQ(Notices.size(), 2u);
  EXPECT_NE(Notices[0].Text.find("Error importing Mind Map: invalid Mind Map document."), std::string::npos)
      << Notices[0].Text;
  // Until the outline readers are linked the import says so instead of failing unclearly.
  EXPECT_NE(Notices[1].Text.find("cannot be read"), std::string::npos) << Notices[1].Text;
  EXPECT_FALSE(std::filesystem::exists(Home.File("picture.iwdx")));
}

TEST_F(AppObject, HandedOverDocumentsAreOpenedAndTheirFileRemoved) {
  auto App = MakeApp();
  iwtest::WriteFile(Home.File("a.iwdx"), "x");
  std::string Params = iw::WriteParamsFile(Data + "/", {Home.File("a.iwdx"), Home.File("gone.iwdx")});
  App->HandleRemoteOpen(Params);
  ASSERT_EQ(App->Opened.size(), 1u);
  EXPECT_EQ(App->Opened[0], std::vector<std::string>{Home.File("a.iwdx")});
  EXPECT_FALSE(std::filesystem::exists(Params));
  // A name that is not a parameters file of the data folder is refused and its file left alone.
  App->HandleRemoteOpen(Home.File("a.iwdx"));
  EXPECT_EQ(App->Opened.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(Home.File("a.iwdx")));
  EXPECT_EQ(iw::TakePendingNotices().size(), 1u);
}

TEST_F(AppObject, NewFeaturesAreShownOncePerBuild) {
  auto App = MakeApp(7);
  EXPECT_TRUE(App->ShowNewFeaturesOnce());
  EXPECT_FALSE(App->ShowNewFeaturesOnce());
  EXPECT_EQ(App->Asked, 1);
  App.reset();
  auto Next = MakeApp(8);
  EXPECT_TRUE(Next->ShowNewFeaturesOnce()) << "another build's mark does not count";
  EXPECT_NE(Hive.FindValue("Software\\Test\\2.0\\NewFeatures", "new_features_v7"), nullptr);
}

TEST_F(AppObject, ShortcutsChangedOnThePageAreStoredAndApplied) {
  auto App = MakeApp();
  App->StoreShortcuts();  // the page was never opened
  EXPECT_FALSE(Hive.KeyExists("Software\\Test\\2.0\\Shortcuts\\Editor"));
  EXPECT_EQ(App->Applied, 0);

  iw::TActionList Editor;
  for (int I = 0; I < 5; ++I) Editor.AddAction("Action" + std::to_string(I)).SetCaption("Caption");
  Editor.Action(0).SetShortCut(0x4053);  // Ctrl+S
  App->BuildShortcutActionLists();
  iw::TIdeaweaveApp::CopyActions(Editor, *App->EditorShortcutActions());
  ASSERT_EQ(App->EditorShortcutActions()->ActionCount(), 5);
  EXPECT_EQ(App->EditorShortcutActions()->Action(0).Caption(), "Caption");
  App->EditorShortcutActions()->Action(1).SetShortCut(0x404E);  // the user's change: Ctrl+N
  App->StoreShortcuts();
  EXPECT_EQ(App->Applied, 1);
  EXPECT_EQ(App->EditorShortcutActions(), nullptr) << "the copies are freed once stored";

  App->LoadEditorShortcuts(Editor);
  EXPECT_EQ(Editor.Action(0).ShortCut(), 0x4053);
  EXPECT_EQ(Editor.Action(1).ShortCut(), 0x404E);
}

TEST_F(AppObject, DialogsStartInTheFirstFolderThatExists) {
  auto App = MakeApp();
  EXPECT_EQ(App->DialogFolder("/given"), "/given");
  App->DefaultDirectory = Home.File("gone");
  EXPECT_EQ(App->DialogFolder(""), Home.File("Documents/Ideaweave"));
  std::filesystem::remove(Home.File("Documents/Ideaweave"));
  EXPECT_EQ(App->DialogFolder(""), Home.File("Documents"));
  std::filesystem::remove(Home.File("Documents"));
  EXPECT_EQ(App->DialogFolder(""), "");
}

}  // namespace
