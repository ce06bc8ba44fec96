// The warning about characters missing from a PDF.
#include "editor/GlyphWarnings.h"

#include <exception>

#include "foundation/FeedbackCenters.h"
#include "foundation/Localization.h"
#include "foundation/UrlRedirectors.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Notices.h"

namespace iw {

void WarnUnsupportedGlyphs(std::string_view FileName, const TGlyphWarningBox& Box) {
  const std::string Message = Translate("unsupported_glyphs_in_pdf_warning",
                                        "The created pdf contains unsupported characters.\\nFix this by using a "
                                        "different font.");
  // Box is called only while the font warning is on. With it off, the caller gets a passing notice
  // without FileName and the function ends there.
  TStyleManager& Manager = StyleManager();
  if (!Manager.GetShowFontWarning()) {
    FeedbackCenter().ShowFeedback(Translate("warning_caption", "Warning"), Message, TFeedbackKind::fkWarning);
    return;
  }
  bool DontShowAgain = false;
  const TModalResult Result = Box(Message + "\n\n" + std::string(FileName), DontShowAgain);
  // The check box counts whichever button closed the box, so it is stored before the Help test
  // below can return.
  if (DontShowAgain) Manager.SetShowFontWarning(false);
  if (Result != mrHelp) return;
  // An exception from opening the help page goes to HandleException instead of to the caller,
  // whose PDF is already written.
  try {
    UrlRedirector().OpenUrl("unsupported_pdf_glyphs_windows");
  } catch (...) {
    HandleException(std::current_exception());
  }
}

}  // namespace iw
