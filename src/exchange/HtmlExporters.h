// The web site export: a map and every map reachable from it through map links become a small web
// site in one zip file, one page per map that shows the map's picture with an image map over it,
// so that a click on a link icon, note marker or free image follows the link, opens the note as a
// page of its own or opens a copy of the linked file. What the site cannot carry is collected as
// warnings for the user.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Float2D.h"
#include "foundation/PropInfo.h"

namespace iw {

class TCustomImageStore;
class TMindMap;
class TMindMapNode;
class TMindMapProvider;

// What the export turns into links; kept by the settings store under "ExportAsWebsite".
class THtmlExportOptions : public TPersistent {
 public:
  // E-mail contact links become "mailto:" areas.
  bool EmailContactLinks = true;
  // Links to other maps are followed and those maps exported too.
  bool LinkedMindMaps = true;
  // Phone contact links become "tel:" areas.
  bool PhoneContactLinks = false;
  const TPropTable& PublishedProps() const override;
};

// The program-wide options, made on first use. Main thread only.
THtmlExportOptions& HtmlExportOptions();

// What a click on an area opens.
enum class THtmlAreaKind : uint8_t {
  hakMapPage,     // the page of another map of the site; Href is that map's document path
  hakWebAddress,  // a web address, opened in a new window
  hakContact,     // a "tel:" or "mailto:" address
  hakNotePage,    // a note page below "notes/"
  hakLinkedFile   // a copy of a linked file below "files/"; Href is the file's path until the copy is made
};

// One clickable region, in pixels of the map's picture.
struct THtmlMapArea {
  TFloatRect Rect;
  // Appended to the target: the part of a PDF link from its "#" or "?" on.
  std::string Anchor;
  THtmlAreaKind Kind = THtmlAreaKind::hakWebAddress;
  std::string Href;
  // The tooltip's source; only note areas carry one.
  std::string Title;
};

// One map of the site.
struct THtmlMindMapInfo {
  std::string Path;
  // Absolute paths in the working folder; empty until made (the picture's also when it failed).
  std::string PageFileName;
  std::string ImageFileName;
  std::vector<THtmlMapArea> Areas;
  bool Exported = false;
  std::string Title;

  bool HasPage() const noexcept { return !PageFileName.empty() && !ImageFileName.empty(); }
  std::string GetPageName() const;
  std::string GetImageName() const;
};

// The text of a note area's tooltip: at most 10 lines and about 512 characters, "[…]" where lines
// were dropped, each line at most 512 characters.
std::string NoteTooltip(std::string_view Note);

// The page title of a map from its document's title: characters a file name cannot hold removed,
// cut to 79 characters, "." as blank; "Mind Map" when nothing is left.
std::string SiteMapTitle(std::string_view DocumentTitle);

// Schemes of web addresses that become areas; any other address (javascript:, data:, ...) does not.
bool IsSiteWebScheme(std::string_view Scheme);

// A local file that links of the site name, which the site can carry as a copy.
struct TSiteLinkedFile {
  // Absolute.
  std::string Path;
  // The folder of a map that links it holds it (at any depth, symbolic links followed).
  bool InMapFolder = false;
  // Copied into the site; proposed for files in a map's folder.
  bool Copy = false;
};

class THtmlExporter {
 public:
  // Maps are opened through Provider (not owned).
  explicit THtmlExporter(TMindMapProvider* Provider, const THtmlExportOptions& Options = HtmlExportOptions());
  // Deletes the working folder with its contents, ignoring errors.
  ~THtmlExporter();
  THtmlExporter(const THtmlExporter&) = delete;
  THtmlExporter& operator=(const THtmlExporter&) = delete;

  // Shown the local files the links name before any of them is copied and the zip is written, so
  // that the user sees what leaves the computer with the site and may tick or untick files (their
  // Copy); false cancels the export. Not asked when no link names a local file. Without it only
  // the files in a map's folder are copied.
  std::function<bool(std::vector<TSiteLinkedFile>& Files)> OnConfirmLinkedFiles;

  // Builds the site of the document and writes it to ZipFileName, replacing it only once the
  // archive is complete. Raises EAbort when the user cancels in OnConfirmLinkedFiles. A start document that cannot be
  // opened or read, a map whose XML cannot be read, a page that cannot be written and a zip that cannot be made raise;
  // no zip is left then. A linked map that cannot be opened, links the site cannot carry, linked files that are
  // missing, not copied, no regular files or cannot be copied, and pictures or entries that could not be written become
  // warnings.
  void Export(const std::string& DocumentPath, const std::string& ZipFileName);

  // Each warning is two lines: a message and "»   " followed by the link target. Empty when
  // everything was carried over.
  const std::vector<std::string>& Warnings() const noexcept { return FWarnings; }
  // The maps of the site in the order in which they were found.
  const std::vector<std::unique_ptr<THtmlMindMapInfo>>& Maps() const noexcept { return FMaps; }
  // With a trailing "/"; empty before Export.
  const std::string& WorkFolder() const noexcept { return FWorkFolder; }

 private:
  void MakeWorkFolder();
  THtmlMindMapInfo* FindMap(const std::string& Path) const;
  void ExportMap(THtmlMindMapInfo& Info, bool StartMap);
  void CollectAreas(THtmlMindMapInfo& Info, TMindMap& Map, const TCustomImageStore& Images);
  void AddLinkArea(THtmlMindMapInfo& Info, const TMindMapNode& Node, const TFloatRect& Rect);
  // The area of a link text that names a file or a web address; false when there is none.
  bool ResolveFileOrAddress(std::string_view Text, const std::string& MapPath, THtmlMapArea& Area);
  // Notes the file for the site (a picture of the map's own store is always copied); the area
  // names it by its path until CopyLinkedFiles gives it its name in the site.
  enum class TFileSource : uint8_t { fsLink, fsMapPicture };
  bool ResolveLocalFile(std::string Path, bool KeepAnchor, const std::string& MapPath, THtmlMapArea& Area,
                        TFileSource Source = TFileSource::fsLink);
  // Asks OnConfirmLinkedFiles and copies the files chosen into "files/".
  void CopyLinkedFiles();
  struct TLinkedFile;
  // Copies the file into "files/" unless done; false (and a warning) when it cannot be copied.
  bool CopyIntoSite(const std::string& Path, TLinkedFile& File);
  std::string WriteNotePage(const TMindMapNode& Node);
  void WriteMapPage(const THtmlMindMapInfo& Info);
  void WriteZip(const std::string& ZipFileName);
  void AddWarning(const std::string& Message, std::string_view Target);

  TMindMapProvider* FProvider;
  THtmlExportOptions FOptions;
  struct TLinkedFile {
    bool OwnPicture = false;
    bool InMapFolder = false;
    // "files/" + the copy's name; empty while not copied.
    std::string SiteName;
  };
  // By absolute path; FLinkedOrder keeps the order in which links named them.
  std::map<std::string, TLinkedFile> FLinkedFiles;
  std::vector<std::string> FLinkedOrder;
  std::vector<std::string> FWarnings;
  std::vector<std::string> FFiles;
  std::vector<std::unique_ptr<THtmlMindMapInfo>> FMaps;
  int FNoteCount = 0;
  std::string FWorkFolder;
};

}  // namespace iw
