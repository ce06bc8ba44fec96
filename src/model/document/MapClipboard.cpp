// Reading the clipboard for the map document, within limits.
#include "model/document/MapClipboard.h"

#include <optional>

#include "foundation/Localization.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/format/IwdxFormat.h"
#include "platform/Clipboard.h"
#include "platform/Utf8.h"

namespace iw {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

[[noreturn]] void RaiseTooLarge() {
  throw Exception(Translate("error_clipboard_too_large", "The clipboard holds more data than can be pasted."));
}

}  // namespace

std::string ReadClipboardParcel() {
  TClipboard& C = Clipboard();
  if (!C.HasFormat(iwdx::ClipboardSelectionFormat)) return std::string();
  std::optional<std::string> Data = C.GetData(iwdx::ClipboardSelectionFormat, MaxClipboardParcelBytes);
  if (!Data) RaiseTooLarge();
  std::string_view Text(*Data);
  Text = Text.substr(0, Text.find('\0'));
  return SanitizeUtf8(Text);
}

std::string ReadClipboardText() {
  TClipboard& C = Clipboard();
  if (!C.HasText()) return std::string();
  std::optional<std::string> Data = C.GetText(MaxClipboardTextBytes);
  if (!Data) RaiseTooLarge();
  if (!IsValidUtf8(*Data))
    throw Exception(Translate("error_clipboard_text_not_utf8",
                              "The text on the clipboard cannot be pasted: it is not valid UTF-8 text."));
  std::string Text = Trim(*Data);
  // Text copied from a file may start with the file's byte-order mark.
  while (std::string_view(Text).starts_with(Utf8Bom)) Text = Trim(std::string_view(Text).substr(Utf8Bom.size()));
  return Text;
}

std::string GetClipboardStyleSheetKey() {
  TClipboard& C = Clipboard();
  if (!C.HasFormat(iwdx::ClipboardStyleSheetRefFormat)) return std::string();
  std::optional<std::string> Data = C.GetData(iwdx::ClipboardStyleSheetRefFormat, MaxClipboardStyleSheetKeyBytes);
  if (!Data) return std::string();
  std::string_view Key(*Data);
  return SanitizeUtf8(Key.substr(0, Key.find('\0')));
}

}  // namespace iw
