// Default implementations of the model's hooks.
#include "model/ModelServices.h"

#include "model/MarkDownParsers.h"
#include "model/RichTextSpanParsers.h"
#include "platform/MainLoop.h"

namespace iw {

namespace {

// Holds the replaceable text lookup, the shared editor preferences and the choice of markup filter
// by text format. With no hook set, ModelText returns a copy of the default it was given.
TTextHook& TextHook() {
  static TTextHook Hook;
  return Hook;
}

}  // namespace

std::string ModelText(std::string_view Key, std::string_view Default) {
  const TTextHook& Hook = TextHook();
  return Hook ? Hook(Key, Default) : std::string(Default);
}

void SetModelTextHook(TTextHook Hook) {
  TextHook() = std::move(Hook);
}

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
    // Plain text, like a format value outside the list, leaves the switch and is returned
    // unchanged.
    case tfPlain:
      break;
  }
  return std::string(Text);
}

}  // namespace iw
