// Reading the clipboard for the map document, within limits.
#include "model/document/MapClipboard.h"

#include <optional>
#include <string_view>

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

// S without the characters up to and including blank at both ends, as Trim removes them.
std::string_view TrimmedView(std::string_view S) noexcept {
  size_t I = 0, E = S.size();
  while (I < E && static_cast<unsigned char>(S[I]) <= ' ') ++I;
  while (E > I && static_cast<unsigned char>(S[E - 1]) <= ' ') --E;
  return S.substr(I, E - I);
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
  // Text copied from a file may start with the file's byte-order mark; the marks and the blanks
  // around them go in place, so that a text of many marks costs no more than its length.
  std::string_view Text = TrimmedView(*Data);
  while (Text.starts_with(Utf8Bom)) Text = TrimmedView(Text.substr(Utf8Bom.size()));
  return std::string(Text);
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
