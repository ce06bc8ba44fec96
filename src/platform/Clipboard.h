// The system clipboard as the display-free code sees it: data under named formats (MIME-like target
// names), plain text alongside, and pictures. The GUI installs the real clipboard; until then, and
// in tests, the process keeps a clipboard of its own in memory.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SysUtils.h"

namespace iw {

class TPicture;

// The clipboard could not be read or written (another program holds it, a transfer failed).
class EClipboardException : public Exception {
 public:
  using Exception::Exception;
};

// The picture formats the program takes from the clipboard, in order of preference.
inline constexpr std::string_view ClipboardPngFormat = "image/png";
inline constexpr std::string_view ClipboardPictureFormats[] = {ClipboardPngFormat, "image/jpeg", "image/bmp",
                                                               "image/gif"};

// One piece of clipboard content: Data offered under Format.
struct TClipboardItem {
  std::string Format;
  std::string Data;
};

// What a copy puts on the clipboard: the items, and Text as plain text when it is not empty.
struct TClipboardContent {
  std::vector<TClipboardItem> Items;
  std::string Text;
};

class TClipboard {
 public:
  TClipboard() = default;
  TClipboard(const TClipboard&) = delete;
  TClipboard& operator=(const TClipboard&) = delete;
  virtual ~TClipboard() = default;

  virtual bool HasFormat(std::string_view Format) = 0;
  // The bytes offered under Format; nothing when the format is not offered or the data is longer
  // than MaxBytes. Whatever another program publishes arrives here: callers give a limit that fits
  // what they expect.
  virtual std::optional<std::string> GetData(std::string_view Format, size_t MaxBytes) = 0;
  virtual bool HasText() = 0;
  // The plain text as UTF-8; nothing when there is none or it is longer than MaxBytes.
  virtual std::optional<std::string> GetText(size_t MaxBytes) = 0;
  // Replaces everything the clipboard held.
  virtual void SetContent(TClipboardContent Content) = 0;
};

// A clipboard inside the process: the default one, and the fake of the tests.
class TMemoryClipboard : public TClipboard {
 public:
  bool HasFormat(std::string_view Format) override;
  std::optional<std::string> GetData(std::string_view Format, size_t MaxBytes) override;
  bool HasText() override { return !FContent.Text.empty(); }
  std::optional<std::string> GetText(size_t MaxBytes) override;
  void SetContent(TClipboardContent Content) override { FContent = std::move(Content); }

  const TClipboardContent& Content() const noexcept { return FContent; }

 private:
  TClipboardContent FContent;
};

// The program's clipboard (a TMemoryClipboard until another one is installed). Main thread only.
TClipboard& Clipboard();
// Installs Clipboard (nullptr: a fresh memory clipboard) and gives back the one it replaces.
std::unique_ptr<TClipboard> SetClipboard(std::unique_ptr<TClipboard> Clipboard);

// The largest picture data taken from the clipboard.
inline constexpr size_t MaxClipboardPictureBytes = size_t(64) << 20;

// A picture in one of ClipboardPictureFormats is offered.
bool ClipboardHasPicture(TClipboard& Clipboard);
// Decodes the first offered picture format into Picture; false when none is offered or its data is
// too long. A picture that does not decode raises EPictureError (its size is checked before any
// pixel is decoded).
bool ReadClipboardPicture(TClipboard& Clipboard, TPicture& Picture);

}  // namespace iw
