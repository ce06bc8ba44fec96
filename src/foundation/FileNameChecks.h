// The check of a document name the user types for a new map: the rules of the file-name dialog.
#pragma once

#include <string>
#include <string_view>

namespace iw {

// The translated error for Name, "" when it is a usable file name: no blanks or dots at either end,
// not empty, none of the characters that HasInvalidFileNameChars refuses.
std::string NewFileNameError(std::string_view Name);

}  // namespace iw
