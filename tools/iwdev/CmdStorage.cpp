// iwdev open-save and thumb-cache: documents through a folder provider and its storages, the way
// the editor and the explorers reach them.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "IwDev.h"
#include "MapDocuments.h"
#include "foundation/FileUtil.h"
#include "foundation/SHA.h"
#include "model/document/IWMindMaps.h"
#include "model/document/MapSlides.h"
#include "model/filers/IWFilers.h"
#include "model/filers/SlidesFilers.h"
#include "model/pictures/CustomImageStores.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/IWStyles.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "storage/ThumbnailManagers.h"

namespace {

using namespace iw;

void PrepareModel() {
  InstallNativeFormat();
  if (StyleManager().GetStyleSheetCount() == 0) RegisterBuiltInStyles();
}

std::string AbsolutePath(const std::string& Path) {
  if (char* Real = ::realpath(Path.c_str(), nullptr)) {
    std::string R = Real;
    std::free(Real);
    return R;
  }
  return Path;
}

// Opens FILE through a folder provider on its folder, marks the map modified and commits it: the
// program's own save. Prints "<file>: saved, <n> topics, <n> slides, <n> pictures".
int OpenSave(const iwdev::TArgs& Args) {
  if (Args.size() != 1) return iwdev::UsageError("open-save");
  PrepareModel();
  const std::string File = AbsolutePath(Args[0]);
  TExternalProvider Provider(TProviderKind::pkLocal, ExtractFilePath(File));
  std::unique_ptr<TMindMapStorage> Storage = Provider.OpenStorage(File);
  Storage->Open();
  TMindMap Map(&Storage->GetImageStore());
  Map.LoadFromText(Storage->ReadMindMapXml(), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  TMapSlides Slides(Map);
  TSlidesFiler::LoadFromFile(Slides, Storage->GetSlidesFileName());
  Map.SetModified(true);
  if (!Storage->Save(Map, &Slides)) {
    std::fprintf(stderr, "%s: a save of this document is in progress\n", File.c_str());
    return 1;
  }
  Map.SetModified(false);
  std::vector<std::string> Keys = Map.GetUsedImageKeys();
  std::sort(Keys.begin(), Keys.end());
  Keys.erase(std::unique(Keys.begin(), Keys.end()), Keys.end());
  Storage->Close();
  std::printf("%s: saved, %d topics, %d slides, %d pictures\n", File.c_str(), Map.GetNodeCount(), Slides.GetCount(),
              static_cast<int>(Keys.size()));
  return 0;
}

// The ".iwdx" files below Folder, links left out, in name order.
std::vector<std::string> DocumentsBelow(const std::string& Folder) {
  std::vector<std::string> Found, Pending{Folder};
  while (!Pending.empty()) {
    const std::string Dir = Pending.back();
    Pending.pop_back();
    DIR* D = ::opendir(Dir.c_str());
    if (!D) continue;
    while (dirent* E = ::readdir(D)) {
      const std::string Name = E->d_name;
      if (Name == "." || Name == "..") continue;
      const std::string Path = Dir + "/" + Name;
      struct stat St {};
      if (::lstat(Path.c_str(), &St) != 0) continue;
      if (S_ISDIR(St.st_mode))
        Pending.push_back(Path);
      else if (S_ISREG(St.st_mode) && EndsText(".iwdx", Name))
        Found.push_back(Path);
    }
    ::closedir(D);
  }
  std::sort(Found.begin(), Found.end());
  return Found;
}

// Renders the thumbnail of every document below FOLDER into the cache of a folder provider on it.
// Prints one line per document, "<picture file><TAB><document>", or "-<TAB><document>" when it
// could not be rendered.
int ThumbCache(const iwdev::TArgs& Args) {
  if (Args.size() != 1) return iwdev::UsageError("thumb-cache");
  // The program's services and hooks: the same painter draws the thumbnails as in the program.
  devtool::TModelSetup Model(devtool::TTextMeasuring::tmPango);
  if (!HasDocumentThumbnailRenderer()) {
    std::fprintf(stderr,
                 "thumb-cache: this build has no map renderer installed, so no thumbnail can be made; the render "
                 "layer installs it\n");
    return 1;
  }
  const std::string Folder = ExcludeTrailingPathDelimiter(AbsolutePath(Args[0]));
  if (!IsExistingDirectory(Folder)) {
    std::fprintf(stderr, "thumb-cache: \"%s\" is no folder\n", Folder.c_str());
    return 1;
  }
  TExternalProvider Provider(TProviderKind::pkExternalDirectory, Folder);
  // A folder provider is named by a 32-digit id; this one by its folder.
  Provider.Name = StringHashHex(Folder).substr(0, 32);
  int Failed = 0;
  {
    TThumbnailManager Manager(Provider);
    for (const std::string& Document : DocumentsBelow(Folder)) {
      const std::optional<TMindMapListInfo> Info = Provider.GetFileInfo(Document);
      const std::string Picture = Manager.PictureFileName(Document, "");
      if (Info && Info->ImageIndex >= 0 && FileExistsQuiet(Picture)) {
        std::printf("%s\t%s\n", Picture.c_str(), Document.c_str());
      } else {
        std::printf("-\t%s\n", Document.c_str());
        ++Failed;
      }
    }
  }
  return Failed == 0 ? 0 : 1;
}

iwdev::TRegister OpenSaveReg("open-save", "FILE", OpenSave);
iwdev::TRegister ThumbCacheReg("thumb-cache", "FOLDER", ThumbCache);

}  // namespace
