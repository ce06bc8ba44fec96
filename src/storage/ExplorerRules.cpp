// The folder explorer's enabling rules and name checks.
#include "storage/ExplorerRules.h"

#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "platform/SysUtils.h"

namespace iw {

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

std::string NewFolderCandidate(const std::string& Folder, std::string_view BaseName) {
  const std::string Base = IncludeTrailingPathDelimiter(Folder) + std::string(BaseName);
  std::string Candidate = Base;
  for (int N = 1; IsExistingDirectory(Candidate) || FileExistsQuiet(Candidate); ++N)
    Candidate = Base + "(" + std::to_string(N) + ")";
  return Candidate;
}

}  // namespace iw
