// Takes back the hooks the program's start-up installs with the toolkit, so that the tests that
// ran it leave the rest of the test program as they found it (no message box where none was).
#pragma once

#include <filesystem>

#include "TestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "exchange/IWMindMapConverters.h"
#include "exchange/PdfConverters.h"
#include "foundation/Editable.h"
#include "foundation/FileReplacement.h"
#include "foundation/IWPaths.h"
#include "foundation/TouchCaps.h"
#include "foundation/VersRes.h"
#include "foundation/gui/EditPopupMenus.h"
#include "foundation/gui/FormEx.h"
#include "foundation/gui/SuperHintWindows.h"
#include "model/document/IWMindMaps.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/gui/ActionWidgets.h"
#include "render/MapPaintSelections.h"
#include "storage/CloudFolders.h"
#include "storage/DocumentServices.h"
#include "storage/ExternalProviders.h"

namespace iwtest {

// A user's home of its own for a start of the program: HOME, the XDG data, settings and cache
// folders below it, and a private runtime folder for the instance lock and socket.
struct TSandboxHome {
  TSandboxHome() {
    std::filesystem::create_directories(Home.File("run"));
    std::filesystem::permissions(Home.File("run"), std::filesystem::perms::owner_all);
  }

  TTempDir Home;
  TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  TScopedEnv Runtime{"XDG_RUNTIME_DIR", Home.File("run").c_str()};
  TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  TScopedEnv Config{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  TScopedEnv Cache{"XDG_CACHE_HOME", Home.File("cache").c_str()};
  // A bus address that leads nowhere: with none set, GLib would start a session bus of its own on
  // a desktop that has dbus-launch, and that bus would write into this home.
  TScopedEnv Bus{"DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + Home.File("run/no-session-bus")).c_str()};
};

// This build's new features count as shown in the user's settings (of the HOME in force): no modal
// notice comes up a second after the start, whatever the test is doing then.
inline void MarkNewFeaturesSeen() {
  iw::TRegistryHive Hive(iw::UserRegistryFileName());
  iw::TRegistry Registry(Hive);
  if (!Registry.OpenKey(iw::GetSettingsRegistryKey(2) + "\\NewFeatures", true)) return;
  Registry.WriteBool(iw::Format("new_features_v%d", static_cast<int>(iw::VersionRes().Build)), true);
  Hive.Flush();
  // The program's hive is read again, from this HOME, when next used.
  iw::ResetUserRegistry();
}

// The questions of a first start count as answered in the user's settings (of the HOME in force),
// so that no language, appearance or application-form dialog waits for a user: a language and an
// appearance are stored unless the test stored its own (English, light), and the application form
// is marked as answered without touching the editor option that chooses it.
inline void AnswerFirstRunQuestions() {
  iw::TRegistryHive Hive(iw::UserRegistryFileName());
  iw::TRegistry Registry(Hive);
  const std::string Root = iw::GetSettingsRegistryKey(2);
  if (!Registry.OpenKey(Root, true)) return;
  Registry.WriteBool("appStyleConfirmed", true);
  if (Registry.OpenKey("\\" + Root + "\\UILanguage", true) && !Registry.ValueExists("Language"))
    Registry.WriteString("Language", "lanEN");
  if (Registry.OpenKey("\\" + Root + "\\UIStyle", true) && !Registry.ValueExists("DarkMode"))
    Registry.WriteBool("DarkMode", false);
  Hive.Flush();
  iw::ResetUserRegistry();
}

// What every test that starts the program in a sandboxed HOME stores first: no modal dialog of a
// first start and no new-features notice comes up.
inline void PrepareProgramSettings() {
  MarkNewFeaturesSeen();
  AnswerFirstRunQuestions();
}

inline void RemoveProgramGuiHooks() {
  iw::SetNoticeHandler(nullptr);
  iw::SetExceptionHandler(nullptr);
  iw::SetDefaultEditorBox(nullptr);
  iw::SetConverterDialogs(nullptr);
  iw::SetPdfToolRunner(nullptr);
  iw::SetTouchCapabilitiesQuery(nullptr);
  iw::SetDeleteConfirmation(nullptr);
  iw::SetUnsupportedGlyphsHook(nullptr);
  iw::SetFileNameQuery(nullptr);
  iw::SetReplaceFileWaiting(nullptr);
  iw::SetProviderPropsDialog(nullptr);
  iw::SetHistoryNewDocumentFile(nullptr);
  iw::SetApplicationDropHandler(nullptr);
  iw::SetWidgetHintFunction(nullptr);
  iw::SetKeyNameTranslator(nullptr);
  iw::SetDocumentFileUsedHook(nullptr);
  iw::UninstallHintHidePause();
  iw::UninstallEntryEditMenus();
}

}  // namespace iwtest
