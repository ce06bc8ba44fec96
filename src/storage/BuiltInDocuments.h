// The documents the program carries: the templates and the getting-started map. Each is kept in
// the program's resources as its map XML and its pictures, below "/ideaweave/documents/" + its name
// in lower case ("mindmap.xml" and "images/" + key + ".png"), and written out as a native document
// archive when a file of it is wanted.
#pragma once

#include <string>
#include <string_view>

namespace iw {

inline constexpr std::string_view BuiltInDocumentsResourceFolder = "/ideaweave/documents/";

// Whether the program carries the document of that name (names compare ignoring case).
bool BuiltInDocumentExists(std::string_view ResourceName);
// Writes the document of that name to FileName as a native document archive holding its map and
// every picture it carries; the file appears only once complete. Raises EResourceNotFound for a
// name the program does not carry, and the file and archive errors of writing.
void WriteBuiltInDocument(std::string_view ResourceName, const std::string& FileName);

}  // namespace iw
