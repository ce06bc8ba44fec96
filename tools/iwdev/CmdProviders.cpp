// iwdev providers and history: the folder providers and sync folders the program finds, and the
// document history of the single-window form.
#include <cstdio>
#include <string>

#include "IwDev.h"
#include "foundation/IWPaths.h"
#include "storage/CloudFolders.h"
#include "storage/DocumentServices.h"
#include "storage/ExternalProviders.h"

namespace {

using namespace iw;

void PrintLine(TProviderKind Kind, const std::string& Caption, const std::string& Root) {
  std::printf("%s\t%s\t%s\n", std::string(ProviderKindName(Kind)).c_str(), Caption.c_str(), Root.c_str());
}

// One line per provider, KIND TAB CAPTION TAB ROOT, KIND as the provider list file names it: first
// the folder providers a start registers (those of external-providers.xml, else the default
// "Documents" provider on the documents folder), then each sync client's folder found on this
// machine (Dropbox, Google Drive, OneDrive).
int Providers(const iwdev::TArgs& Args) {
  if (!Args.empty()) return iwdev::UsageError("providers");
  for (const TExternalProvider* P : RegisterFolderProviders(GetDocumentsProductDir()))
    PrintLine(P->GetKind(), P->Title, P->GetRoot());
  const std::vector<std::string> Captions = ProviderKindCaptions();
  for (TProviderKind Kind : {TProviderKind::pkDropbox, TProviderKind::pkGoogleDrive, TProviderKind::pkOneDrive})
    if (const std::string Folder = ProbeSyncFolder(Kind); !Folder.empty())
      PrintLine(Kind, Captions[static_cast<size_t>(Kind) - 1], Folder);
  FreeMindMapProviders();
  return 0;
}

// The paths of the document history, newest first, one a line (entries whose file is gone are left
// out, as the program drops them).
int History(const iwdev::TArgs& Args) {
  if (!Args.empty()) return iwdev::UsageError("history");
  for (const std::string& Path : GetDocumentServices().GetPaths()) std::printf("%s\n", Path.c_str());
  FreeDocumentServices();
  FreeMindMapProviders();
  return 0;
}

iwdev::TRegister ProvidersReg("providers",
                              "  (one line each: KIND<TAB>CAPTION<TAB>ROOT; the folder providers of a start, then "
                              "the sync folders of the Dropbox, Google Drive and OneDrive clients found)",
                              Providers);
iwdev::TRegister HistoryReg("history", "  (the recent documents of the Files history, newest first, one path a line)",
                            History);

}  // namespace
