// Takes back the hooks the program's start-up installs with the toolkit, so that the tests that
// ran it leave the rest of the test program as they found it (no message box where none was).
#pragma once

#include "exchange/IWMindMapConverters.h"
#include "exchange/PdfConverters.h"
#include "foundation/Editable.h"
#include "foundation/IWPaths.h"
#include "foundation/TouchCaps.h"
#include "foundation/VersRes.h"
#include "foundation/gui/FormEx.h"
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
  iw::SetProviderPropsDialog(nullptr);
  iw::SetHistoryNewDocumentFile(nullptr);
  iw::SetApplicationDropHandler(nullptr);
  iw::SetWidgetHintFunction(nullptr);
}

}  // namespace iwtest
