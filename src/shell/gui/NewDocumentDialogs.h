// The application's file dialogs: the open dialog, and the save dialog through which the
// multi-window form's "Files" provider makes new documents (new maps, maps from a selection,
// duplicates).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

enum class TAppForm : uint8_t;

// The files the user chooses in the open dialog, starting in Folder (else the application's dialog
// folder); none when cancelled.
std::vector<std::string> AskDocumentsToOpen(const std::string& Folder, TAppForm Form);

// Asks where the new document goes, starting in Folder (else the application's dialog folder) with
// Name proposed, and writes it there: a copy of SourceFile, or an empty map. Returns its path; ""
// when cancelled. The folder chosen becomes the application's default folder.
std::string AskNewDocumentFile(const std::string& Folder, const std::string& SourceFile, std::string_view Name);

}  // namespace iw
