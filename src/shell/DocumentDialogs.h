// What the application's open and save dialogs offer: their titles, file types, default extension
// and choices, decided here without a display; the dialogs on screen only show them.
#pragma once

#include <string>
#include <vector>

#include "exchange/IWMindMapConverters.h"
#include "shell/IWApps.h"

namespace iw {

struct TDocumentDialogOptions {
  std::string Title;
  std::vector<TFileFilter> Filters;
  // 1-based: the filter selected when the dialog opens.
  int FilterIndex = 1;
  // Without its dot: added to a chosen name that has no extension.
  std::string DefaultExt;
  // Several files may be chosen at once.
  bool MultiSelect = false;
};

// The open dialog: maps, then every format that imports into a map (PDF bookmarks whether or not
// the tool that reads them is installed), "Open Mind Map"; several files in the multi-window form.
TDocumentDialogOptions OpenDocumentDialogOptions(TAppForm Form);
// The save dialog of new documents: maps only, "New Mind Map".
TDocumentDialogOptions SaveDocumentDialogOptions();

// The file a name chosen in an open dialog stands for: the name itself when it names a file or has
// an extension, else the name with the default extension.
std::string OpenedFileName(const std::string& Chosen, const TDocumentDialogOptions& Options);

}  // namespace iw
