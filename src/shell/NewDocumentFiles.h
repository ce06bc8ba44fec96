// New document files of the multi-window form's "Files" provider: the name the save dialog
// proposes, and the file written where the user chose.
#pragma once

#include <string>
#include <string_view>

namespace iw {

// Name, or "New Mind Map" when it is empty, on one line without the characters a file name may not
// hold, trimmed and cut to 79 characters, with ".iwdx".
std::string NewDocumentProposedName(std::string_view Name);
// Path with ".iwdx" unless it already ends with it (ignoring case).
std::string WithDocumentExtension(const std::string& Path);
// Writes the new document at Path, replacing a file there: a copy of SourceFile, or without one an
// empty map with a new id. The old file stays untouched when the write fails (EFileError).
void WriteNewDocumentFile(const std::string& Path, const std::string& SourceFile);

}  // namespace iw
