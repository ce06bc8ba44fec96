// Maps of the iThoughts program (".itmz" zip archives): the reader of their map XML, registered with
// the filer factory, and the importer that turns an archive with its pictures into a native document
// beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "exchange/NonNativeFilers.h"

namespace iw {

class TFileBasedImageStore;
enum class TFailureMode : uint8_t;
class TZipArchiveReader;

// The stored names of the iThoughts map XML and archive.
namespace itmz {
using N = std::string_view;
inline constexpr N MapEntry = "mapdata.xml";
inline constexpr N AssetsFolder = "assets/";
inline constexpr N Root = "iThoughts";
inline constexpr N Topics = "topics";
inline constexpr N Topic = "topic";
inline constexpr N Relationships = "relationships";
inline constexpr N Relationship = "relationship";
inline constexpr N Uuid = "uuid";
inline constexpr N Text = "text";
inline constexpr N Note = "note";
inline constexpr N Icon = "icon1";
inline constexpr N Link = "link";
inline constexpr N AttachmentId = "att-id";
inline constexpr N End1 = "end1-uuid";
inline constexpr N End2 = "end2-uuid";
inline constexpr N Tick = "tick";
inline constexpr N TickBox = "tickbox";
inline constexpr N MissingIcon = "missing";
}  // namespace itmz

// Pictures are stored reduced to fit this square.
inline constexpr int IThoughtsPictureMaxSide = 640;
// A picture whose header claims more pixels than this is skipped before any pixel is decoded.
inline constexpr int64_t IThoughtsPictureMaxPixels = int64_t(64) << 20;

// The image key under which the pictures of an "assets" subfolder are kept: the folder's name
// (ASCII case ignored) made into a content key, so that no name from an archive becomes a file name.
std::string IThoughtsImageKey(std::string_view AttachmentId);

// The stock icon that an iThoughts icon name stands for; "missing" for a name without one.
std::string IThoughtsIconName(std::string_view Name);

// The topic link of an iThoughts "link" value: a link into another iThoughts map becomes a document
// link to its converted ".iwdx" beside this map, a relative path a document link, any other address
// a web link.
void ApplyIThoughtsLink(TMindMapNode& Topic, std::string_view Link);

// Reads the map XML of an archive: topics with their texts, notes, check boxes, icons, links and
// pictures, and the cross links between them; then the outline import finish.
class TIThoughtsMindMapReader : public THierarchicalImporter {
 public:
  using THierarchicalImporter::THierarchicalImporter;

 protected:
  // Raises EForeignFormatError "Invalid itmz document" without "iThoughts"/"topics".
  void ReadRoot(const TXMLDocument& Document) override;
};

// Registers the reader for ".itmz" with the program-wide filer factory (the first registration stays).
void InstallIThoughtsReader();

// Turns one archive into a native document beside it.
class TIThoughtsImporter {
 public:
  // Reads FileName, writes the document and returns its name: the source's name with ".iwdx", made
  // unique. Raises ZADIzuzaVevudurov (the old-format message) for an archive without a readable map
  // and the archive's and the file system's errors; nothing is written then. An error in the map
  // XML is reported through the program's handler and gives a document without topics.
  std::string Convert(const std::string& FileName);

  // Reads the archive FileName into Map, whose pictures go to Images (the map's image store).
  // Failure says whether an error in the map XML raises or is reported. Raises as Convert.
  static void ReadArchive(const std::string& FileName, TMindMap& Map, TFileBasedImageStore& Images,
                          TFailureMode Failure);

 private:
  // Converts every picture in a subfolder of "assets" into Images; a picture that cannot be read,
  // or is larger than the limits, is skipped.
  static void ExtractPictures(TZipArchiveReader& Archive, TFileBasedImageStore& Images);
};

// ConvertIThoughtsFile: Convert through a new importer.
std::string ConvertIThoughtsFile(const std::string& FileName);

// Writes Map as a document archive NewFileName with the pictures of Images it uses, through the map
// XML written into WorkFolder.
void WriteImportedDocument(const TMindMap& Map, TFileBasedImageStore& Images, const std::string& WorkFolder,
                           const std::string& NewFileName);

// A new, empty folder below the user's temporary folder named Prefix and the first free number;
// it is removed with its content when the guard ends.
class TImportWorkFolder {
 public:
  explicit TImportWorkFolder(std::string_view Prefix);
  ~TImportWorkFolder();
  TImportWorkFolder(const TImportWorkFolder&) = delete;
  TImportWorkFolder& operator=(const TImportWorkFolder&) = delete;
  // With a trailing "/".
  const std::string& GetPath() const noexcept { return FPath; }

 private:
  std::string FPath;
};

}  // namespace iw
