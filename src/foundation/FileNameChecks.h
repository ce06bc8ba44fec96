// The check of a document name the user types for a new map: the rules of the file-name dialog.
#pragma once

#include <string>
#include <string_view>

namespace iw {

// The longest name in bytes (UTF-8) a new map may get: with the document's extension and the
// replacement files of its saves it stays within the file systems' 255 bytes per name.
inline constexpr size_t MaxNewFileNameBytes = 200;

// The translated error for Name, "" when it is a usable file name: no blanks or dots at either end,
// not empty, none of the characters that HasInvalidFileNameChars refuses, not longer than
// MaxNewFileNameBytes.
std::string NewFileNameError(std::string_view Name);

}  // namespace iw
