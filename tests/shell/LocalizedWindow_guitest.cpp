// The editor window in the language the user chose: the language stored in the settings is the one
// the window's menus speak. Each main menu is opened and the screen written to a PNG under the
// build folder (test-artefacts/screenshots/<language>/menu-<n>.png) for a reviewer to look at.
#include <gdkmm/screen.h>
#include <gtkmm/label.h>
#include <gtkmm/menuitem.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <set>

#include "EditorWindowKit.h"
#include "foundation/IWPaths.h"
#include "foundation/KeyBindings.h"
#include "foundation/Localization.h"
#include "platform/Registry.h"
#include "shell/EditorMenus.h"

namespace {

using iw::TUILanguage;

struct TLanguageCase {
  TUILanguage Language;
  const char* Folder;
  // The language is written in another script: a caption with Latin letters must also hold
  // characters of that script, or English was left in it.
  bool NonLatin;
};

// The captions inside a menu item (its own label, or the labels of the box an action's item holds),
// not the shortcut shown beside them.
void CollectCaptions(Gtk::Widget& W, std::vector<std::string>& Labels) {
  if (auto* Label = dynamic_cast<Gtk::Label*>(&W)) {
    if (!Label->get_style_context()->has_class("accelerator") && !Label->get_text().empty())
      Labels.push_back(Label->get_text());
  } else if (auto* Container = dynamic_cast<Gtk::Container*>(&W)) {
    for (Gtk::Widget* Child : Container->get_children()) CollectCaptions(*Child, Labels);
  }
}

// The shortcuts shown beside a menu's items, submenus included.
void CollectShortCuts(Gtk::Widget& W, std::vector<std::string>& Texts) {
  if (auto* Label = dynamic_cast<Gtk::Label*>(&W)) {
    if (Label->get_style_context()->has_class("accelerator") && !Label->get_text().empty())
      Texts.push_back(Label->get_text());
  } else if (auto* Container = dynamic_cast<Gtk::Container*>(&W)) {
    for (Gtk::Widget* Child : Container->get_children()) CollectShortCuts(*Child, Texts);
  }
  if (auto* Item = dynamic_cast<Gtk::MenuItem*>(&W))
    if (Gtk::Menu* Sub = Item->get_submenu()) CollectShortCuts(*Sub, Texts);
}

// Every caption of a menu's items, submenus included, but not those of Skip (file names).
void CollectLabels(Gtk::Menu& Menu, const Gtk::Menu* Skip, std::vector<std::string>& Labels) {
  for (Gtk::Widget* W : Menu.get_children())
    if (auto* Item = dynamic_cast<Gtk::MenuItem*>(W)) {
      CollectCaptions(*Item, Labels);
      if (Gtk::Menu* Sub = Item->get_submenu(); Sub && Sub != Skip) CollectLabels(*Sub, Skip, Labels);
    }
}

bool HasLatinLetter(const std::string& S) {
  return std::any_of(S.begin(), S.end(), [](char C) { return std::isalpha(static_cast<unsigned char>(C)); });
}

bool HasNonAscii(const std::string& S) {
  return std::any_of(S.begin(), S.end(), [](char C) { return static_cast<unsigned char>(C) >= 0x80; });
}

class LocalizedWindow : public iwtest::TEditorWindowTest, public testing::WithParamInterface<TLanguageCase> {
 protected:
  void SetUp() override {
    FPrevious = iw::TranslationManager().Language();
    // The English captions, to compare with.
    iw::TranslationManager().SetLanguage(TUILanguage::lanEN);
    for (const iw::TMenuTable& T : iw::EditorMainMenus()) EnglishCaptions.push_back(T.Caption);

    // The user's settings hold the language chosen in the options; the start-up reads it from there.
    FHomeEnv.emplace("HOME", Home.Path().c_str());
    FConfigEnv.emplace("XDG_CONFIG_HOME", Home.File("config").c_str());
    FCacheEnv.emplace("XDG_CACHE_HOME", Home.File("cache").c_str());
    iw::ResetUserRegistry();
    {
      iw::TRegistryHive Hive(iw::UserRegistryFileName());
      iw::TRegistry Registry(Hive);
      ASSERT_TRUE(Registry.OpenKey(iw::GetSettingsRegistryKey(2) + "\\UILanguage", true));
      Registry.WriteString("Language", std::string(iw::UILanguageEnumName(GetParam().Language)));
      Hive.Flush();
    }
    iw::TranslationManager().SetSettingStore(std::make_shared<iw::TRegistryLanguageSettingStore>());
    iw::TranslationManager().LoadLanguageSetting(iw::GetSettingsRegistryKey(2));
    ASSERT_EQ(iw::TranslationManager().Language(), GetParam().Language);
    // As the start-up does: shortcuts show the language's key names.
    iw::InstallKeyNameTranslator();
    TEditorWindowTest::SetUp();
  }
  void TearDown() override {
    TEditorWindowTest::TearDown();
    iw::SetKeyNameTranslator(nullptr);
    iw::TranslationManager().SetSettingStore(nullptr);
    iw::TranslationManager().SetLanguage(FPrevious);
    iw::ResetUserRegistry();
  }

  // The whole screen, so that an open menu is in the picture.
  static void SaveScreen(const std::string& FileName) {
    gdk_display_sync(gdk_display_get_default());
    auto Root = Gdk::Screen::get_default()->get_root_window();
    Gdk::Pixbuf::create(Root, 0, 0, Root->get_width(), Root->get_height())->save(FileName, "png");
  }

  std::vector<std::string> EnglishCaptions;

 private:
  TUILanguage FPrevious = TUILanguage::lanEN;
  std::optional<iwtest::TScopedEnv> FHomeEnv, FConfigEnv, FCacheEnv;
};

TEST_P(LocalizedWindow, MenusSpeakTheStoredLanguage) {
  const std::string Folder = iwtest::ArtefactPath("screenshots") + "/" + GetParam().Folder;
  std::filesystem::create_directories(Folder);
  const std::vector<iw::TEditorMenus::TMainMenu> Menus = Form().Menus().MainMenus();
  ASSERT_EQ(Menus.size(), EnglishCaptions.size());
  // Captions that stay as they are in every language: the product's name, and "Zoom" in some.
  const std::set<std::string> SameEverywhere = {"Ideaweave", "Zoom"};
  int N = 0;
  std::vector<std::string> ShortCuts;
  for (size_t I = 0; I < Menus.size(); ++I) {
    const iw::TEditorMenus::TMainMenu& M = Menus[I];
    SCOPED_TRACE(EnglishCaptions[I]);
    if (!SameEverywhere.count(EnglishCaptions[I])) EXPECT_NE(M.Caption, EnglishCaptions[I]);
    if (GetParam().NonLatin && EnglishCaptions[I] != "Ideaweave") EXPECT_TRUE(HasNonAscii(M.Caption)) << M.Caption;

    auto* Bar = dynamic_cast<Gtk::MenuItem*>(M.Menu->get_attach_widget());
    ASSERT_NE(Bar, nullptr);
    EXPECT_EQ(Bar->get_label(), M.Caption);
    ASSERT_TRUE(iwtest::PointAt(*Bar, iwtest::TPointerAction::paClick));
    ASSERT_TRUE(iwtest::PumpUntil([&] { return M.Menu->get_mapped(); }));
    iwtest::PumpFor(300);
    SaveScreen(Folder + "/menu-" + std::to_string(++N) + ".png");

    std::vector<std::string> Labels;
    CollectLabels(*M.Menu, &Form().Menus().ReopenMenu(), Labels);
    EXPECT_FALSE(Labels.empty());
    if (GetParam().NonLatin)
      for (const std::string& L : Labels)
        EXPECT_TRUE(!HasLatinLetter(L) || HasNonAscii(L) || L.find("Ideaweave") != std::string::npos)
            << "English left in the menu: " << L;

    CollectShortCuts(*M.Menu, ShortCuts);

    Keys({"Escape"});
    ASSERT_TRUE(iwtest::PumpUntil([&] { return !M.Menu->get_mapped(); }));
  }
  // The shortcuts beside the items name the keys as the language's keyboards do.
  ASSERT_FALSE(ShortCuts.empty());
  const auto Shows = [&](const std::string& Part) {
    return std::any_of(ShortCuts.begin(), ShortCuts.end(),
                       [&](const std::string& S) { return S.find(Part) != std::string::npos; });
  };
  EXPECT_EQ(Shows("Strg+"), GetParam().Language == TUILanguage::lanDE) << testing::PrintToString(ShortCuts);
  if (GetParam().Language != TUILanguage::lanDE) EXPECT_TRUE(Shows("Ctrl+")) << testing::PrintToString(ShortCuts);
}

INSTANTIATE_TEST_SUITE_P(Languages, LocalizedWindow,
                         testing::Values(TLanguageCase{TUILanguage::lanDE, "de", false},
                                         TLanguageCase{TUILanguage::lanJA, "ja", true},
                                         TLanguageCase{TUILanguage::lanTH, "th", true}),
                         [](const testing::TestParamInfo<TLanguageCase>& Info) {
                           return std::string(Info.param.Folder);
                         });

}  // namespace
