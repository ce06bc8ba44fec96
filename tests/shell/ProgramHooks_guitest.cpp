// Every hook that a lower layer declares for the program to fill is filled by the program's real
// start-up. The hooks are found by reading the headers of src/, so a hook declared later without an
// installer fails here until the start-up installs it (or it is listed below with its reason).
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ProgramHooksKit.h"
#include "TestKit.h"
#include "editor/IWMindMapViewer.h"
#include "foundation/Editable.h"
#include "foundation/FeedbackCenters.h"
#include "model/document/IWMindMaps.h"
#include "model/filers/IWFilers.h"
#include "platform/MainLoop.h"
#include "platform/ProgramHooks.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/IWApps.h"
#include "shell/IWStartup.h"
#include "shell/PrevInst.h"
#include "shell/gui/IW2Apps.h"
#include "shell/gui/IW2Startup.h"

namespace {

namespace fs = std::filesystem;

// Setters of the lower layers that the start-up leaves alone, each with its reason.
const std::map<std::string, std::string> NotFilledByStartUp = {
    {"SetTickSource", "the clock of tests; the monotonic clock serves the program"},
    {"SetStyleDataFactory", "for code without a service owner; the start-up's owner takes the factory"},
    {"SetCurrentEditor", "set by the single-window form's editor form; this start is multi-window"},
    {"SetApplicationShortCutHandler", "the global actions module is not built yet"},
};

// Hooks that live in objects rather than behind a setter: each answers whether every object of
// the running program has it filled (false when there is no such object).
std::map<std::string, std::function<bool()>> ObjectHooks() {
  const auto EveryViewer = [](const std::function<bool(const iw::TMindMapViewer&)>& Filled) {
    const auto& Viewers = iw::EditorInstances();
    return !Viewers.empty() && std::all_of(Viewers.begin(), Viewers.end(), [&](auto* V) { return Filled(*V); });
  };
  return {
      {"FeedbackCenter().Delegate", [] { return iw::FeedbackCenter().Delegate != nullptr; }},
      // The group border style's editor: without it "Add Group Border" shows "No editor found".
      {"EditorFactory() group border editor",
       [] { return iw::EditorFactory().GetEditorClass(9) != &iw::DefaultEditorClass(); }},
      {"TMindMapViewer::OnOpenUrl",
       [=] { return EveryViewer([](const iw::TMindMapViewer& V) { return static_cast<bool>(V.OnOpenUrl); }); }},
      {"TMindMapViewer::OnLinkError",
       [=] { return EveryViewer([](const iw::TMindMapViewer& V) { return static_cast<bool>(V.OnLinkError); }); }},
  };
}

// Comments dropped (line ends kept), so that a hook named in prose is not taken for one.
std::string WithoutComments(const std::string& Code) {
  std::string Out;
  Out.reserve(Code.size());
  for (size_t I = 0; I < Code.size(); ++I) {
    if (Code.compare(I, 2, "//") == 0) {
      I = std::min(Code.find('\n', I), Code.size()) - 1;
    } else if (Code.compare(I, 2, "/*") == 0) {
      const size_t End = Code.find("*/", I + 2);
      I = End == std::string::npos ? Code.size() : End + 1;
    } else {
      Out += Code[I];
    }
  }
  return Out;
}

std::vector<std::string> Headers() {
  std::vector<std::string> Files;
  for (const auto& E : fs::recursive_directory_iterator(fs::path(IW_SOURCE_DIR) / "src"))
    if (E.is_regular_file() && E.path().extension() == ".h") Files.push_back(E.path().string());
  std::sort(Files.begin(), Files.end());
  return Files;
}

// The program-wide hook setters declared in the headers: free functions "void SetX(...)" whose
// last parameter is something to call or an interface to talk to (std::function, an alias of one
// or of a function pointer, a shared pointer to an interface, a pointer to an interface).
std::set<std::string> DeclaredHookSetters() {
  std::vector<std::string> Codes;
  for (const std::string& File : Headers()) Codes.push_back(WithoutComments(iwtest::ReadFile(File)));
  std::set<std::string> Callables;
  const std::regex Alias(R"(\busing\s+(\w+)\s*=\s*(std::function<|[\w:]+\s*\(\s*\*\s*\)|std::shared_ptr<I[A-Z]))");
  for (const std::string& Code : Codes)
    for (std::sregex_iterator M(Code.begin(), Code.end(), Alias), End; M != End; ++M) Callables.insert((*M)[1]);
  const std::regex Setter(R"((?:^|\n)void\s+(Set\w+)\s*\(([^;{]*)\)\s*(?:noexcept\s*)?;)");
  const std::regex LastParameter(R"((?:^|,)\s*(?:const\s+)?([\w:]+)\s*(<[^>]*>|\s*\*)?[\s&]*\w+\s*$)");
  std::set<std::string> Found;
  for (const std::string& Code : Codes)
    for (std::sregex_iterator M(Code.begin(), Code.end(), Setter), End; M != End; ++M) {
      const std::string Parameters = (*M)[2];
      const bool IsFunction = Parameters.find("std::function<") != std::string::npos;
      std::smatch P;
      const bool Typed = std::regex_search(Parameters, P, LastParameter);
      const std::string Type = Typed ? P[1].str() : "";
      const std::string Tail = Typed ? P[2].str() : "";
      const bool IsInterface =
          (Type == "std::shared_ptr" && Tail.starts_with("<I")) ||
          (Type.size() > 1 && Type[0] == 'I' && std::isupper(static_cast<unsigned char>(Type[1])) &&
           Tail.find('*') != std::string::npos);
      if (IsFunction || Callables.count(Type) || IsInterface) Found.insert((*M)[1]);
    }
  return Found;
}

std::string SampleMapText() {
  iw::InstallNativeFormat();
  iw::TMindMap Map;
  Map.InitNew("Hooks", "", iw::TNewMapContent::nmCentralTheme);
  return Map.SaveToText(iw::TMindMapFormatKind::mfkNative);
}

TEST(ProgramHooks, TheStartUpFillsEveryHookTheLowerLayersDeclare) {
  const std::set<std::string> Setters = DeclaredHookSetters();
  // The scan itself: hooks known to be declared are found.
  for (const char* Known :
       {"SetNoticeHandler", "SetDeleteConfirmation", "SetUnsupportedGlyphsHook", "SetFileNameQuery",
        "SetDocumentThumbnailRenderer", "SetScreenProvider", "SetProviderRegistry", "SetReplaceFileWaiting"})
    EXPECT_TRUE(Setters.count(Known)) << Known;
  for (const auto& [Name, Reason] : NotFilledByStartUp)
    EXPECT_TRUE(Setters.count(Name)) << Name << " is no longer declared: remove it from NotFilledByStartUp";

  iwtest::TSandboxHome Sandbox;
  const iwtest::TTempDir& Home = Sandbox.Home;
  const std::string Document = Home.File("Hooks.iwdx");
  iwtest::WriteFile(Document, SampleMapText());
  // The check runs after the first paint; a modal notice before it would wait for a user.
  iwtest::PrepareProgramSettings();

  // What main does, in this process; the hooks are read once the first map is on screen.
  std::map<std::string, bool> Installed;
  bool Read = false;
  // Held, so that no later font map takes its address.
  PangoFontMap* const FontsBefore = PANGO_FONT_MAP(g_object_ref(pango_cairo_font_map_get_default()));
  PangoFontMap* FontsAtPaint = nullptr;
  iw::InstallGtkPlatform();
  iw::AfterFirstMapPaint([&] {
    Read = true;
    FontsAtPaint = pango_cairo_font_map_get_default();
    for (const std::string& Name : Setters) Installed[Name] = iw::IsHookInstalled(Name);
    for (const auto& [Name, Filled] : ObjectHooks()) Installed[Name] = Filled();
    iw::PostToMainLoop([] {
      if (iw::TIdeaweaveApp* App = iw::IdeaweaveApp()) App->CloseAllDocuments();
    });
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
  ASSERT_TRUE(Read) << "the map was never painted";
  EXPECT_NE(FontsAtPaint, FontsBefore) << "the main thread took the font map its first fonts were loaded into";
  g_object_unref(FontsBefore);

  for (const auto& [Name, Filled] : Installed) {
    if (NotFilledByStartUp.count(Name)) continue;
    EXPECT_TRUE(Filled) << Name << " is declared for the program but the start-up leaves it empty (a setter "
                        << "must also call NoteHookInstalled with its name)";
  }
}

// The start-up's own hooks that the display-free stages call.
TEST(ProgramHooks, TheStartUpConvertsTheFirstVersionsSettings) {
  EXPECT_TRUE(iw::ProgramStartupHooks().ConvertVersion1Settings);
}

}  // namespace
