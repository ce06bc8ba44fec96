// Takes back the hooks the program's start-up installs with the toolkit, so that the tests that
// ran it leave the rest of the test program as they found it (no message box where none was).
#pragma once

#include "exchange/IWMindMapConverters.h"
#include "exchange/PdfConverters.h"
#include "foundation/Editable.h"
#include "foundation/TouchCaps.h"
#include "foundation/gui/FormEx.h"
#include "model/document/IWMindMaps.h"
#include "platform/Notices.h"
#include "platform/gui/ActionWidgets.h"
#include "render/MapPaintSelections.h"
#include "storage/CloudFolders.h"
#include "storage/DocumentServices.h"
#include "storage/ExternalProviders.h"

namespace iwtest {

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
