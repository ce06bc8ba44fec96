// The open and save dialogs' options.
#include "shell/DocumentDialogs.h"

#include <filesystem>
#include <system_error>

#include "foundation/Localization.h"
#include "model/filers/IWFilers.h"

namespace iw {

namespace {

constexpr const char* DocumentExt = "iwdx";

TFileFilter FilterOf(TMindMapFormatKind Kind) {
  std::string Caption = GetImportFormatCaption(Kind);
  if (Kind == TMindMapFormatKind::mfkPdf) Caption += " (.pdf)";
  return {Caption, "*" + FormatExtension(Kind)};
}

}  // namespace

TDocumentDialogOptions OpenDocumentDialogOptions(TAppForm Form) {
  TDocumentDialogOptions O;
  O.Title = Translate("action_open_mind_map", "Open Mind Map");
  // The order here is the order in the dialog; maps come first because FilterIndex 1 selects them.
  for (TMindMapFormatKind Kind :
       {TMindMapFormatKind::mfkNative, TMindMapFormatKind::mfkText, TMindMapFormatKind::mfkOpml,
        TMindMapFormatKind::mfkFreeMind, TMindMapFormatKind::mfkIThoughts, TMindMapFormatKind::mfkPdf})
    O.Filters.push_back(FilterOf(Kind));
  O.DefaultExt = DocumentExt;
  // A single-window form shows one document, so just the multi-window form lets several files be
  // chosen.
  O.MultiSelect = Form == TAppForm::afMultiWindow;
  return O;
}

TDocumentDialogOptions SaveDocumentDialogOptions() {
  TDocumentDialogOptions O;
  O.Title = Translate("action_new_mindmap", "New Mind Map");
  O.Filters.push_back(FilterOf(TMindMapFormatKind::mfkNative));
  O.DefaultExt = DocumentExt;
  return O;
}

std::string OpenedFileName(const std::string& Chosen, const TDocumentDialogOptions& Options) {
  std::error_code Error;
  const std::filesystem::path Path(Chosen);
  // A failed look at the disk lands in Error instead of throwing and counts as no such file.
  // "Plan" becomes "Plan.iwdx" unless a file named "Plan" exists, while "Plan.v2" stays as it is
  // because ".v2" counts as an extension.
  if (Options.DefaultExt.empty() || Path.has_extension() || std::filesystem::exists(Path, Error)) return Chosen;
  return Chosen + "." + Options.DefaultExt;
}

}  // namespace iw
