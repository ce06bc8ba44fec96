// What the map document takes from the clipboard besides the parcel reader's own reading: size
// limits for data any program can publish, the clipboard's plain text and the copied map's style
// sheet key.
#pragma once

#include <cstddef>
#include <string>

namespace iw {

// The largest selection parcel, plain text and style sheet key taken from the clipboard.
inline constexpr size_t MaxClipboardParcelBytes = size_t(64) << 20;
inline constexpr size_t MaxClipboardTextBytes = size_t(16) << 20;
inline constexpr size_t MaxClipboardStyleSheetKeyBytes = 1024;

// The selection parcel on the clipboard, up to its first NUL; empty when there is none. Raises an
// Exception with a clear message when the parcel is larger than MaxClipboardParcelBytes.
std::string ReadClipboardParcel();
// The clipboard's plain text without a leading byte-order mark, trimmed; empty when there is none.
// Raises an Exception when the text is larger than MaxClipboardTextBytes or not valid UTF-8, each
// with its own message.
std::string ReadClipboardText();
// The key of the copying map's style sheet; empty when the clipboard holds none (or a key too long
// to be one).
std::string GetClipboardStyleSheetKey();

}  // namespace iw
