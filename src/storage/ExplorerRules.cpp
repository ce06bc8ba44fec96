// The folder explorer's enabling rules and name checks.
#include "storage/ExplorerRules.h"

#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace iw {

// StackSize is the number of folders on the explorer's navigation stack: 0 means no folder is
// open, 1 that the topmost one is shown. Focused is empty when no item has the focus, which
// disables each action that works on an item.
bool ExplorerActionEnabled(TExplorerAction Action, size_t StackSize, std::optional<TFileListItemKind> Focused) {
  auto FocusedIs = [&](std::initializer_list<TFileListItemKind> Kinds) {
    if (!Focused) return false;
    for (TFileListItemKind K : Kinds)
      if (*Focused == K) return true;
    return false;
  };
  switch (Action) {
    case TExplorerAction::eaRefresh:
    case TExplorerAction::eaShowThumbnails:
    case TExplorerAction::eaShowDateModified:
      return true;
    case TExplorerAction::eaNavigateUp:
      // At 1 there is nothing above to return to; from 2 on there is a parent.
      return StackSize > 1;
    case TExplorerAction::eaOpenDirectory:
      return FocusedIs({TFileListItemKind::flkFolder});
    case TExplorerAction::eaNew:
    case TExplorerAction::eaAddFolder:
    case TExplorerAction::eaImport:
      return StackSize > 0;
    case TExplorerAction::eaDuplicate:
      return FocusedIs({TFileListItemKind::flkNative});
    case TExplorerAction::eaDelete:
    case TExplorerAction::eaRename:
      return Focused.has_value();
    case TExplorerAction::eaCopyMove:
      return FocusedIs({TFileListItemKind::flkNative, TFileListItemKind::flkOpml, TFileListItemKind::flkFreeMind});
    case TExplorerAction::eaConvert:
      return FocusedIs({TFileListItemKind::flkOpml, TFileListItemKind::flkFreeMind});
  }
  return false;
}

// Returns the message of the first rule broken, or an empty string for an acceptable name. The
// name is checked as given and never altered. The emptiness test must stay first, because front()
// and back() below are undefined on an empty view.
std::string ItemRenameError(std::string_view NewName, [[maybe_unused]] TFileListItemKind Kind) {
  if (Trim(NewName).empty()) return Translate("db_upload_empty_filename_error", "File names should not be empty.");
  // A leading dot makes a hidden file, which leaves the list ("..", a document, is "...iwdx"); a
  // trailing one is dropped by the systems that sync these folders, so the name would differ from
  // what was typed. Both hold for documents as for folders.
  if (NewName.front() == '.' || NewName.back() == '.')
    return Translate("filename_should_not_start_with_space_or_dot",
                     "File names should not start or end with spaces or dots.");
  if (HasInvalidFileNameChars(NewName))
    return Translate("db_upload_invalid_filename_error", "File names cannot contain > < : | / \\\\ \" * ?");
  return {};
}

// For "Maps" it tries "Maps", "Maps(1)", "Maps(2)" and so on. Plain files count as taken too,
// since a folder cannot share a name with one. Nothing is created, so the name is free only as of
// this check.
std::string NewFolderCandidate(const std::string& Folder, std::string_view BaseName) {
  const std::string Base = IncludeTrailingPathDelimiter(Folder) + std::string(BaseName);
  std::string Candidate = Base;
  for (int N = 1; IsExistingDirectory(Candidate) || FileExistsQuiet(Candidate); ++N)
    Candidate = Base + "(" + std::to_string(N) + ")";
  return Candidate;
}

TDeleteDisposal DeleteDisposalOf(const std::string& Path) {
  return CanMoveToTrash(Path) ? TDeleteDisposal::ddTrash : TDeleteDisposal::ddPermanent;
}

// Disposal should be the value later passed to the deletion, normally from DeleteDisposalOf for
// the same path; otherwise the user agrees to something other than what happens. Only the
// permanent case puts the warning about the missing trash before the question.
std::string DeleteQuestion(std::string_view Name, TDeleteTarget Target, TDeleteDisposal Disposal) {
  const bool Folder = Target == TDeleteTarget::dtFolder;
  if (Disposal == TDeleteDisposal::ddTrash)
    return Folder
               ? Format(Translate("explorer_trash_folder_message", "Move %s and contained files to the trash?"), Name)
               : Format(Translate("explorer_trash_file_message", "Move %s to the trash?"), Name);
  const std::string Question =
      Folder ? Format(Translate("explorer_delete_folder_message", "Permanently delete %s and contained files?"), Name)
             : Format(Translate("explorer_delete_file_message", "Permanently delete %s?"), Name);
  return Translate("explorer_no_trash_message", "This drive has no trash: what is deleted here cannot be restored.") +
         "\n\n" + Question;
}

void DeleteFolder(const std::string& Path, TDeleteDisposal Disposal) {
  if (Disposal == TDeleteDisposal::ddTrash) {
    MoveToTrash(Path);
    return;
  }
  // The quiet deletion's outcome is not looked at; whether the folder still exists afterwards
  // decides. When this throws, part of the contents may already be gone for good, so callers
  // should read the folder anew.
  DeleteFolderQuiet(Path);
  if (IsExistingDirectory(Path))
    throw EFileError(Format("Cannot delete folder \"%s\": some of its files could not be deleted.", Path));
}

}  // namespace iw
