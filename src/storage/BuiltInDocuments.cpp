// The documents the program carries.
#include "storage/BuiltInDocuments.h"

#include <gio/gio.h>

#include <fstream>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/ScopeExit.h"
#include "foundation/TextStrm.h"
#include "model/format/IwdxArchivers.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Looks up documents in the program's GLib resources and packs them into archives. Both public
// functions build the resource path through DocumentFolder, so names are folded to lower case in
// one place. Writing reads the map, unpacks it and the pictures into a temporary folder, and hands
// the archive writer the picture keys with a function that turns a key into its file path.
constexpr std::string_view MapResource = "mindmap.xml";
constexpr std::string_view ImagesResource = "images/";
constexpr std::string_view PictureExt = ".png";

std::string DocumentFolder(std::string_view ResourceName) {
  return std::string(BuiltInDocumentsResourceFolder) + AsciiLowerCase(ResourceName) + "/";
}

// The names in a resource folder; none when it does not exist.
std::vector<std::string> ResourceChildren(const std::string& Folder) {
  std::vector<std::string> Names;
  char** Children = g_resources_enumerate_children(Folder.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!Children) return Names;
  for (char** Child = Children; *Child; ++Child) Names.emplace_back(*Child);
  g_strfreev(Children);
  return Names;
}

void WriteBytes(const std::string& FileName, const std::string& Bytes) {
  std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
  Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  // One test covers opening, writing and flushing, as a failed stream stays failed.
  if (!Out.flush()) throw EFileError(Format("Cannot write %s", FileName));
}

}  // namespace

bool BuiltInDocumentExists(std::string_view ResourceName) {
  // The map alone decides; the null arguments skip its size and flags.
  return g_resources_get_info((DocumentFolder(ResourceName) + std::string(MapResource)).c_str(),
                              G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr);
}

void WriteBuiltInDocument(std::string_view ResourceName, const std::string& FileName) {
  const std::string Folder = DocumentFolder(ResourceName);
  // Read before the folder is made, so an unknown name fails with nothing to remove.
  const std::string MapXml = ReadResourceBytes(Folder + std::string(MapResource));

  // The archive writer packs files: the parts go through a private folder first.
  char* Made = g_dir_make_tmp("iwdoc-XXXXXX", nullptr);
  if (!Made) throw EFileError(Format("Cannot write %s", FileName));
  const std::string Work = IncludeTrailingPathDelimiter(Made);
  g_free(Made);
  // Removes the folder on exceptions too.
  TScopeExit Cleanup([&] { DeleteFolderQuiet(Work); });

  WriteBytes(Work + std::string(MapResource), MapXml);
  std::vector<std::string> Keys;
  for (const std::string& Name : ResourceChildren(Folder + std::string(ImagesResource))) {
    if (!Name.ends_with(PictureExt)) continue;
    std::string Key = Name.substr(0, Name.size() - PictureExt.size());
    if (!IsImageFileKey(Key)) continue;
    // Name equals the key plus ".png", the path the function below builds again from the key.
    WriteBytes(Work + Name, ReadResourceBytes(Folder + std::string(ImagesResource) + Name));
    Keys.push_back(std::move(Key));
  }
  TIwdxArchiveWriter::WriteArchiveFiles(
      FileName, Work + std::string(MapResource),
      [&Work](const std::string& Key) { return Work + Key + std::string(PictureExt); }, Keys, {});
}

}  // namespace iw
