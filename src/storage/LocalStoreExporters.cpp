// The export of the first version's private store.
#include "storage/LocalStoreExporters.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "foundation/FileUtil.h"
#include "foundation/HVStrUtils.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/MapSlides.h"
#include "model/filers/IwdxDataExtractors.h"
#include "model/filers/SlidesFilers.h"
#include "model/format/IwdxArchivers.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"
#include "storage/ExternalStorages.h"
#include "storage/MindMapStores.h"

namespace iw {

namespace fs = std::filesystem;

namespace {
// Writes the maps of a store as document files into a folder tree modelled on the store's own,
// then repairs the links between them. Export works in two passes. ExportFolder walks the tree,
// and ExportMap writes each archive and records its path under the map's id. ConvertLinks then
// opens the written files as ordinary storages and replaces ids with relative paths; it has to
// come second, because a link may lead to a map that is exported later. A failure in one map goes
// to the exception handler, and the others go on.
bool EntryExists(const std::string& Path) {
  std::error_code Error;
  return fs::exists(fs::symlink_status(Path, Error));
}
}  // namespace

// ---- TExportProvider

TExportProvider::TExportProvider() : TExternalProviderBase(TProviderKind::pkDocument) {
  Name = "#export";
  Title = "Exporting";
}

// Nothing to list or create here: the link pass uses this provider only to open storages by path.
void TExportProvider::BuildFolderTree(TStorageFolder&) {}

std::string TExportProvider::NewDocument(TMindMapStorage*, const std::string&, std::string_view) {
  return {};
}

// ---- TLocalStoreExporter

TLocalStoreExporter::TLocalStoreExporter(TMindMapStore& Store, std::string ImagesFolder)
    : FStore(Store), FImagesFolder(IncludeTrailingPathDelimiter(ImagesFolder)) {}

std::string TLocalStoreExporter::ImageFileName(const std::string& Key) const {
  std::string Stem;
  return ImageKeyFileStem(Key, Stem) ? FImagesFolder + Stem + std::string(ImageFileExt) : std::string();
}

std::string TLocalStoreExporter::SafeName(std::string_view Text, TSafeNameKind Kind) {
  std::string Name = CleanDocumentName(Text);
  // An empty name would give a folder path ending in "/" or a file called just ".iwdx", so a fixed
  // name steps in.
  if (Name.empty()) Name = Kind == TSafeNameKind::snkFolder ? "Folder" : "Mind Map";
  return Name;
}

void TLocalStoreExporter::Progress(const std::string& Text) const {
  if (OnProgress) OnProgress(Text);
}

void TLocalStoreExporter::Export(const std::string& Target) {
  try {
    FTargetRoot = ExcludeTrailingPathDelimiter(Target);
    // The results of an earlier run are dropped, as its ids and folder pointers would otherwise
    // mix with this one's.
    FExportedMaps.clear();
    FExportedPaths.clear();
    FFolders.clear();
    ExportFolder(FStore.Root());
    ConvertLinks();
    Progress(Format("Exported %d Mind Maps", static_cast<int>(FExportedMaps.size())));
  } catch (...) {
    HandleException(std::current_exception());
  }
}

void TLocalStoreExporter::ExportFolder(const TMindMapStoreFolder& Folder) {
  // Returning before the recursion leaves out everything below the recycle bin too. A folder
  // holding nothing but empty subfolders is still created.
  if ((Folder.Folders().empty() && Folder.Maps().empty()) || Folder.Kind == TStoreFolderKind::sfkRecycleBin) return;
  std::string Target = FTargetRoot;
  if (const TMindMapStoreFolder* Parent = Folder.GetParent()) {
    // A folder that cannot be made keeps its content in its parent's folder.
    Target = FFolders.at(Parent);
    const std::string Path = Target + "/" + SafeName(Folder.GetTitle(), TSafeNameKind::snkFolder);
    std::error_code Error;
    // An existing directory is reused, so two sibling folders whose titles give the same safe name
    // share one directory; ExportMap keeps their files apart.
    if (IsExistingDirectory(Path) || (fs::create_directory(Path, Error) && !Error)) {
      Target = Path;
      Progress(Format("Created folder:\r%s", Path));
    }
  }
  FFolders[&Folder] = Target;
  // The store's index is read to a bounded depth, so this recursion is bounded too.
  for (const auto& Sub : Folder.Folders()) ExportFolder(*Sub);
  for (const auto& Map : Folder.Maps()) ExportMap(*Map, Target);
}

void TLocalStoreExporter::ExportMap(const TMindMapInfoItem& Map, const std::string& Folder) {
  try {
    const std::string Name = Folder + "/" + SafeName(Map.GetTitle(), TSafeNameKind::snkMap);
    std::string Path = Name + ".iwdx";
    // Counts up to a free name: Plan.iwdx, Plan1.iwdx, Plan2.iwdx. The check does not follow
    // links, so a link that leads nowhere also counts as taken.
    for (int N = 1; EntryExists(Path); ++N) Path = Name + std::to_string(N) + ".iwdx";
    WriteArchive(Map, Path);
    // Recorded only once the archive is written. A map that failed is therefore not opened in the
    // second pass, and links to it are removed there.
    FExportedMaps.emplace_back(Map.GetId(), Path);
    FExportedPaths[Map.GetId()] = Path;
    Progress(Format("Copied Mind Map:\r%s", Path));
  } catch (...) {
    HandleException(std::current_exception());
  }
}

void TLocalStoreExporter::WriteArchive(const TMindMapInfoItem& Map, const std::string& Path) const {
  std::vector<std::string> Keys;
  if (Map.HasImages()) {
    TIwdxDataExtractor Extractor;
    Extractor.Extract(Map.GetMapText(), ekImages);
    // A picture the store lost leaves its place empty rather than the map behind. Keys in upper case
    // (other editions write them so) name the same lower-case file, which the archive takes by that name.
    for (const std::string& Key : Extractor.GetLinks())
      if (std::string Stem;
          !IsSpecialImageName(Key) && ImageKeyFileStem(Key, Stem) && FileExistsQuiet(ImageFileName(Stem)))
        Keys.push_back(std::move(Stem));
  }
  TIwdxArchiveWriter::WriteArchiveFiles(
      Path, Map.GetFileName(), [this](const std::string& Key) { return ImageFileName(Key); }, Keys,
      Map.GetSlidesFileName());
}

void TLocalStoreExporter::ConvertLinks() {
  TExportProvider Provider;
  for (const auto& [Id, Path] : FExportedMaps) {
    // Caught for each file, so one that fails does not keep the remaining files from being
    // converted.
    try {
      ConvertLinks(Provider, Path);
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
}

void TLocalStoreExporter::ConvertLinks(TExportProvider& Provider, const std::string& Path) {
  std::unique_ptr<TMindMapStorage> Storage = Provider.OpenStorage(Path);
  Storage->Open();
  // Declared before Map and Slides, so it runs after both are destroyed; Map uses the storage's
  // image store until then.
  TScopeExit Close([&] { Storage->Close(); });
  TMindMap Map(&Storage->GetImageStore());
  TMapSlides Slides(Map);
  {
    // Slides is put into its loading state before the map's text is read, and the end of the
    // block, or an exception, takes it out again before any link is changed.
    Slides.BeginLoading();
    TScopeExit EndLoading([&] { Slides.EndLoading(); });
    Map.LoadFromText(Storage->ReadMindMapXml(), Path, TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    TSlidesFiler::LoadFromFile(Slides, Storage->GetSlidesFileName());
  }
  bool Changed = false;
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    TMindMapNode* Node = Map.GetNode(I);
    const TDiagramLink* Link = Node->GetLink();
    if (!Link || Link->GetKind() != dlkDiagramRef) continue;
    auto Target = FExportedPaths.find(Link->GetTarget());
    if (Target != FExportedPaths.end()) {
      // A copy, because setting the new link may replace the object Link points to.
      const std::string Element = Link->GetElement();
      // The path is relative to the folder of the linking map: from /out/A/One.iwdx to
      // /out/B/Two.iwdx it is "../B/Two.iwdx".
      Node->SetCloudMapLink(MakeStorageRelativePath(Target->second, Storage.get()), "", Element);
    } else {
      // The target was not exported, and its id leads nowhere outside the store.
      Node->RemoveLink();
    }
    Changed = true;
  }
  // A map without such links keeps the archive written by the first pass and is not packed again.
  if (!Changed) return;
  Storage->Save(Map, &Slides);
  Progress(Format("Links converted:\r%s", Path));
}

}  // namespace iw
