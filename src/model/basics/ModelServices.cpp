// Default implementations of the model's hooks.
#include "model/basics/ModelServices.h"

#include "model/basics/MarkDownParsers.h"
#include "model/basics/RichTextSpanParsers.h"
#include "platform/MainLoop.h"

namespace iw {

TModelEditorPreferences& EditorPreferences() {
  AssertMainThread();
  static TModelEditorPreferences Preferences;
  return Preferences;
}

std::string FilterMarkupText(TTextFormat Format, std::string_view Text) {
  switch (Format) {
    case tfMarkdown:
      return TMarkdownSpanParser::FilterText(Text);
    case tfRichText:
      return TRichTextSpanParser::FilterText(Text);
    case tfPlain:
      break;
  }
  return std::string(Text);
}

}  // namespace iw
