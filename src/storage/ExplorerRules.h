// The decisions of the folder explorer that need no window: which of its actions are enabled, the
// checks of a new name typed for an item, the name of a new folder, and the question before a delete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/FileUtil.h"
#include "storage/FileListItems.h"

namespace iw {

enum class TExplorerAction : uint8_t {
  eaRefresh,
  eaNavigateUp,
  eaOpenDirectory,
  eaNew,
  eaDuplicate,
  eaAddFolder,
  eaDelete,
  eaRename,
  eaImport,
  eaCopyMove,
  eaConvert,
  eaShowThumbnails,
  eaShowDateModified,
};

// Whether Action is enabled with a path stack of StackSize entries and the focused item's kind
// (none when no item is focused).
bool ExplorerActionEnabled(TExplorerAction Action, size_t StackSize, std::optional<TFileListItemKind> Focused);

// The error shown for a new name of a folder or a document, "" when the name may be used. A blank
// name is refused (it would leave a nameless or hidden entry), and so is a name that starts or ends
// with a dot.
std::string ItemRenameError(std::string_view NewName, TFileListItemKind Kind);

// The first of Base, Base(1), Base(2), ... in Folder (with a trailing "/") that is no folder yet.
std::string NewFolderCandidate(const std::string& Folder, std::string_view BaseName);

// Where an item deleted in an explorer goes: the trash whenever it takes the item.
TDeleteDisposal DeleteDisposalOf(const std::string& Path);

enum class TDeleteTarget : uint8_t { dtDocument, dtFolder };
// The question asked before an item goes. Name is what the question shows (a document's path, a
// folder's name). An item that cannot go to the trash is said to be deleted for good, with the
// reason, before the user answers.
std::string DeleteQuestion(std::string_view Name, TDeleteTarget Target, TDeleteDisposal Disposal);

// Deletes a folder as the user chose: to the trash (EFileError when the trash refuses it), or for
// good, when what could not be deleted is reported (EFileError) rather than passed over.
void DeleteFolder(const std::string& Path, TDeleteDisposal Disposal);

}  // namespace iw
