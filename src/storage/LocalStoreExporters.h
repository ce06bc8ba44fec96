// The export of the first version's private store: every map becomes a document file in a folder
// tree that mirrors the store's folders, and links between store maps become relative links
// between the new files.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/ExternalProviders.h"

namespace iw {

class TMindMapInfoItem;
class TMindMapStore;
class TMindMapStoreFolder;

// The provider through which exported documents are reopened to convert their links; never
// registered.
class TExportProvider : public TExternalProviderBase {
 public:
  TExportProvider();
  void BuildFolderTree(TStorageFolder& Parent) override;
  std::string NewDocument(TMindMapStorage* Storage, const std::string& TemplateFile, std::string_view Name) override;
};

enum class TSafeNameKind : uint8_t { snkFolder, snkMap };

class TLocalStoreExporter {
 public:
  // ImagesFolder: where the store's pictures lie (only read).
  TLocalStoreExporter(TMindMapStore& Store, std::string ImagesFolder);

  // Called with each progress text.
  std::function<void(const std::string& Text)> OnProgress;

  // Writes every map below Target, then converts the links. A map or link conversion that fails
  // is shown by the application's exception handler and the next one follows.
  void Export(const std::string& Target);

  // Map id and path of each written document, in export order.
  const std::vector<std::pair<std::string, std::string>>& ExportedMaps() const noexcept { return FExportedMaps; }

  // A file name made from a title: one line, without characters not allowed in file names and
  // without leading or trailing blanks and dots (so never "." or ".."), cut to 79 characters from
  // 80; "Folder" or "Mind Map" when nothing is left.
  static std::string SafeName(std::string_view Text, TSafeNameKind Kind);

 private:
  void ExportFolder(const TMindMapStoreFolder& Folder);
  void ExportMap(const TMindMapInfoItem& Map, const std::string& Folder);
  void WriteArchive(const TMindMapInfoItem& Map, const std::string& Path) const;
  void ConvertLinks();
  void ConvertLinks(TExportProvider& Provider, const std::string& Path);
  void Progress(const std::string& Text) const;
  std::string ImageFileName(const std::string& Key) const;

  TMindMapStore& FStore;
  std::string FImagesFolder;
  std::vector<std::pair<std::string, std::string>> FExportedMaps;
  std::map<std::string, std::string> FExportedPaths;
  std::map<const TMindMapStoreFolder*, std::string> FFolders;
  std::string FTargetRoot;
};

}  // namespace iw
