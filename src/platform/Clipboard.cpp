// The program's clipboard slot, the clipboard in memory and the picture helpers.
#include "platform/Clipboard.h"

#include "platform/MainLoop.h"
#include "platform/Pictures.h"

namespace iw {

namespace {

// Keeps the process's one current clipboard and reads pictures through its abstract interface, so
// the memory clipboard and an installed one are handled alike. The slot is never left empty:
// installing nullptr puts in a fresh memory clipboard. Each access to it asserts the main thread.
std::unique_ptr<TClipboard>& ClipboardSlot() {
  AssertMainThread();
  static std::unique_ptr<TClipboard> Slot = std::make_unique<TMemoryClipboard>();
  return Slot;
}

}  // namespace

bool TMemoryClipboard::HasFormat(std::string_view Format) {
  for (const TClipboardItem& I : FContent.Items)
    if (I.Format == Format) return true;
  return false;
}

std::optional<std::string> TMemoryClipboard::GetData(std::string_view Format, size_t MaxBytes) {
  for (const TClipboardItem& I : FContent.Items)
    if (I.Format == Format) {
      // Only the first item of a format counts: when it is too long, a shorter duplicate behind it
      // is not tried.
      if (I.Data.size() > MaxBytes) return std::nullopt;
      return I.Data;
    }
  return std::nullopt;
}

std::optional<std::string> TMemoryClipboard::GetText(size_t MaxBytes) {
  if (FContent.Text.empty() || FContent.Text.size() > MaxBytes) return std::nullopt;
  return FContent.Text;
}

TClipboard& Clipboard() {
  return *ClipboardSlot();
}

std::unique_ptr<TClipboard> SetClipboard(std::unique_ptr<TClipboard> Clipboard) {
  if (!Clipboard) Clipboard = std::make_unique<TMemoryClipboard>();
  // The parameter now holds the previous clipboard; dropping the result destroys it and ends
  // earlier Clipboard() references.
  std::swap(ClipboardSlot(), Clipboard);
  return Clipboard;
}

bool ClipboardHasPicture(TClipboard& Clipboard) {
  for (std::string_view F : ClipboardPictureFormats)
    if (Clipboard.HasFormat(F)) return true;
  return false;
}

bool ReadClipboardPicture(TClipboard& Clipboard, TPicture& Picture) {
  for (std::string_view F : ClipboardPictureFormats) {
    if (!Clipboard.HasFormat(F)) continue;
    std::optional<std::string> Data = Clipboard.GetData(F, MaxClipboardPictureBytes);
    // No fallback: with an oversized PNG and a small JPEG offered, the result is false and Picture
    // stays untouched.
    if (!Data || Data->empty()) return false;
    Picture.LoadFromBytes(*Data);
    return true;
  }
  return false;
}

}  // namespace iw
