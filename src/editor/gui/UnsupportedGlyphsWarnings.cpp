// The unsupported-glyphs warning.
#include "editor/gui/UnsupportedGlyphsWarnings.h"

#include "foundation/FeedbackCenters.h"
#include "foundation/Localization.h"
#include "foundation/UrlRedirectors.h"
#include "foundation/gui/CondMsgDlg.h"
#include "model/IWStyleManager.h"
#include "render/MapPaintSelections.h"

namespace iw {

// Tells the user that a written PDF contains characters its fonts could not show. The installed
// hook receives the file name, builds one message from it, and shows that message either as a
// dialog or, when the style manager's font warning setting is off, as a feedback notice.
std::string UnsupportedGlyphsMessage(std::string_view FileName) {
  return Translate("unsupported_glyphs_in_pdf_warning",
                   "The created pdf contains unsupported characters.\\nFix this by using a different font.") +
         "\n\n" + std::string(FileName);
}

void ShowUnsupportedGlyphsWarning(std::string_view FileName) {
  const std::string Message = UnsupportedGlyphsMessage(FileName);
  TStyleManager& Styles = StyleManager();
  if (!Styles.GetShowFontWarning()) {
    FeedbackCenter().ShowFeedback(Translate("warning_caption", "Warning"), Message, fkWarning);
    return;
  }
  bool DontShowAgain = false;
  const TModalResult Result =
      DontAskAgainMessageDlg(Message, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, DontShowAgain,
                             Translate("message_option_dont_show_again", "Don't show again"));
  // The setting is only ever switched off here, and the tick counts whichever button closed the
  // dialog, so asking for help does not lose it.
  if (DontShowAgain) Styles.SetShowFontWarning(false);
  if (Result == mrHelp) UrlRedirector().OpenUrl("unsupported_pdf_glyphs_windows");
}

void InstallUnsupportedGlyphsWarning() {
  SetUnsupportedGlyphsHook(ShowUnsupportedGlyphsWarning);
}

}  // namespace iw
