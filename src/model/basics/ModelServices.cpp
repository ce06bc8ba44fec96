// Default implementations of the model's hooks.
#include "model/basics/ModelServices.h"

#include "model/basics/MarkDownParsers.h"
#include "model/basics/RichTextSpanParsers.h"
#include "platform/MainLoop.h"

namespace iw {

// Built on the first call and handed out by reference, so a change made through it is seen by
// later readers.
TModelEditorPreferences& EditorPreferences() {
  AssertMainThread();
  static TModelEditorPreferences Preferences;
  return Preferences;
}

std::string FilterMarkupText(TTextFormat Format, std::string_view Text) {
  std::string Plain;
  FilterMarkupText(Format, Text, Plain);
  return Plain;
}

void FilterMarkupText(TTextFormat Format, std::string_view Text, std::string& Plain) {
  switch (Format) {
    case tfMarkdown:
      TMarkdownSpanParser::FilterText(Text, Plain);
      return;
    case tfRichText:
      TRichTextSpanParser::FilterText(Text, Plain);
      return;
    case tfPlain:
      break;
  }
  // Reached for tfPlain and also for a value outside the enumeration, so a text in an unknown
  // format is copied unfiltered instead of being lost.
  Plain.assign(Text);
}

}  // namespace iw
