// The web site export: collecting the maps, their pictures, areas, note pages and linked files in
// a private working folder, writing the pages and packing everything into the zip.
#include "exchange/HtmlExporters.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "exchange/ExchangeServices.h"
#include "exchange/IWMindMapConverters.h"
#include "foundation/FileUtil.h"
#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "foundation/TextStrm.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/NodeDecorations.h"
#include "model/format/IwdxArchivers.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/Files.h"
#include "platform/GLibMemory.h"
#include "platform/MainLoop.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"
#include "render/IwMindMapPainter.h"
#include "render/MapPaintSelections.h"
#include "storage/ExternalStorages.h"
#include "storage/Providers.h"

namespace iw {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view WarningTargetPrefix = "\xC2\xBB   ";  // "»" and three blanks
constexpr std::string_view Ellipsis = "\xE2\x80\xA6";
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr size_t TooltipMaxLines = 10;
// Counted in UTF-16 units, so a character outside the Basic Multilingual Plane counts as two.
// NoteTooltip applies it twice: to the running total that decides where lines are dropped, and to
// each single line.
constexpr size_t TooltipMaxChars = 512;
// Side of the clickable square around a note marker, in map units; they equal picture pixels
// because the picture is painted at scale 1.0.
constexpr double NoteAreaSize = 16;
// A linked file larger than this is not copied into the site.
constexpr uint64_t MaxLinkedFileBytes = uint64_t(1) << 30;

std::string CannotOpenText() {
  return Translate("cannot_open_linked_document", "Cannot open linked Document");
}

// Text for an HTML text node or a double-quoted attribute value. Line breaks inside attributes
// stay line breaks (a tooltip keeps its lines).
std::string HtmlEscape(std::string_view S) {
  std::string R;
  R.reserve(S.size());
  for (const char C : S) {
    switch (C) {
      case '&':
        R += "&amp;";
        break;
      case '<':
        R += "&lt;";
        break;
      case '>':
        R += "&gt;";
        break;
      case '"':
        R += "&quot;";
        break;
      // Written as character references so that the parser cannot normalise them away: a tooltip's
      // "\r\n" reaches the page as "&#13;&#10;".
      case '\r':
        R += "&#13;";
        break;
      case '\n':
        R += "&#10;";
        break;
      default:
        // Other control characters have no place in a page.
        if (static_cast<unsigned char>(C) < 0x20 && C != '\t')
          R += ' ';
        else
          R += C;
    }
  }
  return R;
}

// A relative address of a file inside the site: each byte outside the unreserved characters is
// percent-encoded, "/" separates folders.
std::string SiteAddress(std::string_view RelativeName) {
  // Works on bytes, so a UTF-8 character becomes one escape per byte: "é" is C3 A9 and gives
  // "%C3%A9", and "a b.html" gives "a%20b.html". "#" and "?" are encoded too, which is why an
  // anchor must be appended after this call and not passed through it.
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string R;
  for (const char C : RelativeName) {
    const auto B = static_cast<unsigned char>(C);
    // The test for B < 0x80 comes first so that the locale cannot make isalnum accept a byte of a
    // multi-byte character.
    if ((B < 0x80 && std::isalnum(B) != 0) || std::string_view("-._~/()").find(C) != std::string_view::npos) {
      R += C;
    } else {
      R += '%';
      R += Hex[B >> 4];
      R += Hex[B & 15];
    }
  }
  return R;
}

// The start of every page: a UTF-8 HTML5 document with the site icon.
std::string PageHead(std::string_view Title, std::string_view IconHref) {
  return std::string(Utf8Bom) + "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>" +
         HtmlEscape(Title) + "</title>\r\n<link rel=\"shortcut icon\" type=\"image/png\" href=\"" +
         std::string(IconHref) + "\">\r\n</head>\r\n";
}

// Path names a file or folder; lstat, so a symbolic link counts as existing.
bool PathExists(const std::string& Path) {
  struct stat St {};
  return ::lstat(Path.c_str(), &St) == 0;
}

// A name in Folder that no file has yet, taken at once with an empty file so that no later name
// of this export can take it: Name itself, else "name(N).ext".
std::string TakeUniqueName(const std::string& Folder, const std::string& Name) {
  std::string Path = MakeUniqueFileName(Folder + Name);
  for (int Try = 0; Try < 1000; ++Try) {
    // O_EXCL makes the check and the creation one step: when the name was taken since
    // MakeUniqueFileName looked, open fails with EEXIST and the next name is tried. Other errors
    // would hit each name alike, so they end the loop.
    const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (Fd >= 0) {
      ::close(Fd);
      return Path;
    }
    if (errno != EEXIST) break;
    Path = MakeUniqueFileName(Path);
  }
  throw EFileError(Format("Cannot create a file in \"%s\": %s", Folder, ErrnoText(errno)));
}

// Path lies in Folder or below it once symbolic links are followed: a link inside the folder to a
// file elsewhere does not count.
bool IsInFolder(const std::string& Path, const std::string& Folder) {
  std::error_code Error;
  // Both paths must exist to be resolved; a failure counts as outside. Canonical form also drops a
  // trailing "/" of the folder, which would otherwise be an extra empty component and spoil the
  // comparison.
  const fs::path File = fs::canonical(Path, Error);
  if (Error) return false;
  const fs::path Base = fs::canonical(Folder, Error);
  if (Error) return false;
  // Compares whole path components, not characters: "/a/maps2/x.pdf" is not in "/a/maps", although
  // the text begins the same. The second condition of the result excludes the folder itself.
  const auto [BaseEnd, FileIt] = std::mismatch(Base.begin(), Base.end(), File.begin(), File.end());
  return BaseEnd == Base.end() && FileIt != File.end();
}

// Splits a PDF link's anchor ("#page=3" or "?x") off the path; the anchor comes back.
std::string SplitPdfAnchor(std::string& Path) {
  // The search runs on a lower-case copy, the cut on the original, so the case of the name
  // survives: "/d/Report.PDF#page=3" leaves "/d/Report.PDF" and returns "#page=3". The 4 skips
  // ".pdf" and keeps the "#" or "?" in the anchor.
  const std::string Lower = AsciiLowerCase(Path);
  size_t Pos = Lower.find(".pdf#");
  if (Pos == std::string::npos) Pos = Lower.find(".pdf?");
  if (Pos == std::string::npos) return std::string();
  std::string Anchor = Path.substr(Pos + 4);
  Path.erase(Pos + 4);
  return Anchor;
}

// Why a linked file cannot be copied: empty when it was copied to Target.
enum class TCopyResult : uint8_t { crCopied, crNotRegular, crFailed };

// Copies a regular file (no symbolic link, device, pipe or folder; not larger than the limit) to
// Target, which exists already (empty).
TCopyResult CopyRegularFile(const std::string& Source, const std::string& Target) {
  // O_NOFOLLOW makes a symbolic link as the last component fail with ELOOP, and O_NONBLOCK keeps
  // the open from waiting for a writer when the path is a pipe.
  const int In = ::open(Source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (In < 0) return errno == ELOOP ? TCopyResult::crNotRegular : TCopyResult::crFailed;
  TScopeExit CloseIn([In] { ::close(In); });
  // The type and size are asked of the open descriptor, not of the path, so they belong to the
  // very file that is read below even if the path is replaced meanwhile.
  struct stat St {};
  if (::fstat(In, &St) != 0) return TCopyResult::crFailed;
  if (!S_ISREG(St.st_mode)) return TCopyResult::crNotRegular;
  if (static_cast<uint64_t>(St.st_size) > MaxLinkedFileBytes) return TCopyResult::crFailed;
  // There is no O_CREAT: the empty file that TakeUniqueName made must still be there, otherwise
  // the copy fails.
  const int Out = ::open(Target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (Out < 0) return TCopyResult::crFailed;
  bool Ok = true;
  char Buffer[65536];
  for (;;) {
    const ssize_t N = ::read(In, Buffer, sizeof Buffer);
    if (N == 0) break;
    if (N < 0) {
      if (errno == EINTR) continue;
      Ok = false;
      break;
    }
    // A write may take fewer bytes than offered, so the rest of the block is offered again from
    // Done on. An interrupted call is repeated; a result of zero counts as failure, which keeps
    // the loop from spinning.
    for (ssize_t Done = 0; Done < N;) {
      const ssize_t W = ::write(Out, Buffer + Done, static_cast<size_t>(N - Done));
      if (W < 0 && errno == EINTR) continue;
      if (W <= 0) {
        Ok = false;
        break;
      }
      Done += W;
    }
    if (!Ok) break;
  }
  // Some file systems report a failed write only on close, so its result decides too whether the
  // copy is complete.
  if (::close(Out) != 0) Ok = false;
  return Ok ? TCopyResult::crCopied : TCopyResult::crFailed;
}

}  // namespace

// ---- Options

const TPropTable& THtmlExportOptions::PublishedProps() const {
  // Built once and shared by all instances: the entries hold member pointers, not values of one
  // object.
  static const TPropTable Table = {
      Prop("EmailContactLinks", &THtmlExportOptions::EmailContactLinks),
      Prop("LinkedMindMaps", &THtmlExportOptions::LinkedMindMaps),
      Prop("PhoneContactLinks", &THtmlExportOptions::PhoneContactLinks),
  };
  return Table;
}

// The creation on first use takes no lock; the main thread assertion is what keeps two callers
// from making the object twice. An exporter copies the options it is given, so later changes here
// do not reach an export under way.
THtmlExportOptions& HtmlExportOptions() {
  AssertMainThread();
  std::unique_ptr<THtmlExportOptions>& Options = ExchangeServices().HtmlExportOptions;
  if (!Options) Options = std::make_unique<THtmlExportOptions>();
  return *Options;
}

// ---- Names and texts

std::string THtmlMindMapInfo::GetPageName() const {
  // Map pages and pictures lie directly in the working folder, so the bare file name is also the
  // address that other map pages use once it is encoded.
  return ExtractFileName(PageFileName);
}

std::string THtmlMindMapInfo::GetImageName() const {
  return ExtractFileName(ImageFileName);
}

std::string NoteTooltip(std::string_view Note) {
  std::vector<std::string> Lines;
  {
    // Line breaks are unified first, so splitting at "\n" is enough. An empty note gives one empty
    // line, never an empty list.
    const std::string Text = ReplaceLineBreaks(Note, "\n");
    size_t Start = 0;
    for (;;) {
      const size_t End = Text.find('\n', Start);
      Lines.push_back(Text.substr(Start, End == std::string::npos ? std::string::npos : End - Start));
      if (End == std::string::npos) break;
      Start = End + 1;
    }
  }
  bool Dropped = false;
  if (Lines.size() > TooltipMaxLines) {
    Lines.resize(TooltipMaxLines);
    Dropped = true;
  }
  size_t Total = 0;
  for (size_t I = 0; I < Lines.size(); ++I) {
    // Line breaks are not counted. The line that passes the limit is still kept and only those
    // after it go: with ten lines of 200 characters the total is 600 at the third, so three lines
    // remain and the marker follows.
    Total += Utf16Length(Lines[I]);
    if (Total > TooltipMaxChars && I + 1 < Lines.size()) {
      Lines.resize(I + 1);
      Dropped = true;
      break;
    }
  }
  // The marker comes on top of the kept lines: a note of 12 short lines gives ten lines and "[…]".
  if (Dropped) Lines.push_back("[" + std::string(Ellipsis) + "]");
  std::string R;
  for (size_t I = 0; I < Lines.size(); ++I) {
    std::string Line = Lines[I];
    // Needed for a single long line, which the total above cannot drop: a note of one line with
    // 600 characters is cut to 512 followed by " […]".
    if (Utf16Length(Line) > TooltipMaxChars)
      Line = Utf16Left(Line, TooltipMaxChars) + " [" + std::string(Ellipsis) + "]";
    if (I > 0) R += "\r\n";
    R += Line;
  }
  return TrimRight(R);
}

std::string SiteMapTitle(std::string_view DocumentTitle) {
  std::string Title = LimitFileNameLength(ReplaceInvalidFileNameChars(DocumentTitle, ""));
  // ExportMap derives the file names from this title and appends the extension itself, so a title
  // such as "Plan 1.2" brings no dot of its own into them.
  std::replace(Title.begin(), Title.end(), '.', ' ');
  if (Title.empty()) Title = Translate("mindmap_mindmap", "Mind Map");
  return Title;
}

bool IsSiteWebScheme(std::string_view Scheme) {
  const std::string S = AsciiLowerCase(Scheme);
  return S == "http" || S == "https" || S == "ftp" || S == "mailto";
}

// ---- The exporter

THtmlExporter::THtmlExporter(TMindMapProvider* Provider, const THtmlExportOptions& Options)
    : FProvider(Provider), FOptions(Options) {}

// The folder name is empty when no export got as far as making one. The error code overload keeps
// a failed removal from throwing out of the destructor.
THtmlExporter::~THtmlExporter() {
  if (FWorkFolder.empty()) return;
  std::error_code Ignored;
  fs::remove_all(FWorkFolder, Ignored);
}

// Adds two entries per warning, message first, so the list has an even length and readers can take
// it in pairs.
void THtmlExporter::AddWarning(const std::string& Message, std::string_view Target) {
  FWarnings.push_back(Message);
  FWarnings.push_back(std::string(WarningTargetPrefix) + std::string(Target));
}

void THtmlExporter::MakeWorkFolder() {
  // A folder only this user can enter, under a name nobody can guess ahead.
  std::string Pattern = std::string(g_get_tmp_dir()) + "/iwp_html_export_XXXXXX";
  // mkdtemp replaces the six X in Pattern itself, so the string holds the real name afterwards.
  // The folder is created with mode 0700.
  if (!::mkdtemp(Pattern.data()))
    throw EFileError(Format("Cannot create a working folder in \"%s\": %s", g_get_tmp_dir(), ErrnoText(errno)));
  // Set before the subfolders are made, so that the destructor removes the folder even when one of
  // them fails. The trailing "/" matters: names are appended directly, and WriteZip cuts off
  // exactly this length to get the entry names.
  FWorkFolder = Pattern + "/";
  for (const char* Sub : {"notes", "files"})
    if (::mkdir((FWorkFolder + Sub).c_str(), 0700) != 0)
      throw EFileError(Format("Cannot create the folder \"%s\": %s", FWorkFolder + Sub, ErrnoText(errno)));
}

// Compares the text exactly, so callers must pass a normalised path. The pointer stays valid while
// FMaps grows, because the list owns the objects through unique_ptr and only the pointers move.
THtmlMindMapInfo* THtmlExporter::FindMap(const std::string& Path) const {
  for (const auto& M : FMaps)
    if (M->Path == Path) return M.get();
  return nullptr;
}

// The order of the steps is fixed. Maps are collected first, then linked files get their names in
// the site, and only then are the pages written, since a page needs the page names and titles of
// maps found after it and the names of the copies. The zip comes last and takes what FFiles lists.
void THtmlExporter::Export(const std::string& DocumentPath, const std::string& ZipFileName) {
  if (FWorkFolder.empty()) MakeWorkFolder();
  {
    // Taken before any map's files, because the pages refer to the icon by this fixed name; a map
    // titled "favicon" then has to give its picture another one.
    const std::string Icon = TakeUniqueName(FWorkFolder, "favicon.png");
    WriteFileAtomic(Icon, ReadResourceBytes("/ideaweave/icons/web_fav_icon_png.png"));
    FFiles.push_back(Icon);
  }
  // Normalised the same way as the targets in AddLinkArea, so that a link back to the start
  // document finds this entry and does not export it a second time.
  const std::string Start = fs::path(DocumentPath).lexically_normal().string();
  if (!FindMap(Start)) {
    auto Info = std::make_unique<THtmlMindMapInfo>();
    Info->Path = Start;
    FMaps.push_back(std::move(Info));
  }
  // Maps found through links join the end of the list: the site is collected breadth first.
  for (size_t I = 0; I < FMaps.size(); ++I) {
    // ExportMap can append to FMaps, which would invalidate an iterator; the index and this
    // reference to the separately allocated object survive it.
    THtmlMindMapInfo& Info = *FMaps[I];
    if (Info.Exported) continue;
    Info.Exported = true;
    ExportMap(Info, Info.Path == Start);
  }
  CopyLinkedFiles();
  for (const auto& M : FMaps)
    if (M->HasPage()) {
      WriteMapPage(*M);
      // Only pages that were really written join the list. The placeholder page of a map without a
      // picture stays in the working folder and does not reach the zip.
      FFiles.push_back(M->PageFileName);
    }
  WriteZip(ZipFileName);
}

// Opens one map, paints its picture and collects its areas, but leaves only a placeholder page
// behind; WriteMapPage fills it after all maps are known. Nothing of the map or its storage is
// kept after the return, so whatever the site needs from them must be copied into Info or into the
// working folder here.
void THtmlExporter::ExportMap(THtmlMindMapInfo& Info, bool StartMap) {
  if (!FProvider) throw EInvalidOperation("The web site export has no provider");
  std::unique_ptr<TMindMapStorage> Storage = FProvider->OpenStorage(Info.Path);
  if (!Storage) throw EFileError(Format("Cannot open \"%s\"", Info.Path));
  try {
    Storage->Open();
  } catch (const Exception& E) {
    // The document the user exports must be there; a site without it would be reported as done.
    if (StartMap) throw;
    AddWarning(Translate("editor_linked_map_not_found", "Linked Mind Map not found"), E.Message);
    return;
  }
  // Registered only after a successful Open. Map is declared later and therefore destroyed
  // earlier, so the image store it points to is still open during its whole life.
  TScopeExit Close([&Storage] { Storage->Close(); });
  Info.Title = SiteMapTitle(Storage->GetTitle());

  TMindMap Map(&Storage->GetImageStore());
  // Unreadable XML raises and ends the whole export, for a linked map too; only a failing Open of
  // a linked map is turned into a warning.
  Map.LoadFromText(Storage->ReadMindMapXml(), Storage->GetPath(), TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  // The painter and CollectAreas both read positions from the layout, so it must be up to date
  // before either runs.
  Map.UpdateLayout();

  // For the title "My Plan" the names start as "my_plan.html" and "my_plan.png". The two are made
  // unique separately, so their numbers may differ, and each is therefore stored in full.
  const std::string Base = ReplaceWhiteSpace(Utf8LowerCase(Info.Title), "_");
  Info.PageFileName = TakeUniqueName(FWorkFolder, Base + ".html");
  WriteFileAtomic(Info.PageFileName, std::string(Utf8Bom) +
                                         "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<title>Untitled"
                                         "</title>\r\n</head>\r\n<body>\r\n</body>\r\n</html>\r\n");
  const std::string Image = TakeUniqueName(FWorkFolder, Base + ".png");
  try {
    // The resolver holds a plain pointer to the storage, so it is taken off the map again at the
    // end of this block, also when painting throws.
    Map.SetFullSizeImageResolver(std::make_shared<TFullSizeImageResolver>(Map, Storage.get()));
    TScopeExit Unresolve([&Map] { Map.SetFullSizeImageResolver(nullptr); });
    // At scale 1.0 one map unit is one pixel. CollectAreas relies on this, since it moves
    // rectangles but does not scale them; another factor here would have to be applied there as
    // well.
    TMindMapPainter::ExportToFile(Map, TMindMapPaintSelection::TScope::psAll, 1.0, Image);
    // Set only after the painter has finished, because HasPage takes a filled name as proof that
    // the picture exists.
    Info.ImageFileName = Image;
    FFiles.push_back(Image);
  } catch (const std::exception& E) {
    // Without its picture the map has no page; the user hears why.
    AddWarning(Format(Translate("html_export_picture_failed", "The picture of the Mind Map could not be made: %s"),
                      std::string(E.what())),
               Info.Path);
  }
  // Without a picture nothing is collected: the map's notes get no pages and its links to other
  // maps are not followed.
  if (Info.HasPage()) CollectAreas(Info, Map, Storage->GetImageStore());
}

// Turns link icons, note markers and pictures into areas, in this order for each node. The order
// counts: where rectangles overlap, a browser follows the first area in the list.
void THtmlExporter::CollectAreas(THtmlMindMapInfo& Info, TMindMap& Map, const TCustomImageStore& Images) {
  // The picture's top-left pixel: the painted bounds with their margin.
  TMindMapPaintSelection Painted(Map);
  Painted.SelectAll();
  const TFloatRect Bounds = TMindMap::AddMargin30(Painted.Bounds);
  // Changes the position only; width and height stay. If the bounds start at (-230, -130), a
  // rectangle at (-200, -100) comes to lie at (30, 30) in the picture.
  auto Moved = [&Bounds](TFloatRect R) {
    R.Left -= Bounds.Left;
    R.Top -= Bounds.Top;
    return R;
  };
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    // Topics inside collapsed branches too: their notes keep their pages, and their areas lie
    // where the topics would be drawn.
    const TMindMapNode& Node = *Map.GetNode(I);
    if (TDiagramLink* Link = Node.GetLink()) {
      const TNodeIcon& Icon = Link->GetIcon();
      const TFloatPoint Pos = TNodeDecorations(Node).GetLinkIconPos();
      const TFloatPoint Size = Icon.GetSize();
      // The icon's margin is not clickable. Limiting it to half the size keeps the width from
      // going negative: 20 wide with margin 4 leaves 12, with margin 15 it leaves 0.
      const double DX = std::min<double>(Icon.GetHorizontalMargin(), Size.X / 2);
      const double DY = std::min<double>(Icon.GetVerticalMargin(), Size.Y / 2);
      AddLinkArea(Info, Node, Moved({Pos.X + DX, Pos.Y + DY, Size.X - 2 * DX, Size.Y - 2 * DY}));
    }
    if (Node.HasNote()) {
      const TFloatPoint C = TMindMapPainter::GetNoteMarkerCenter(Node);
      THtmlMapArea Area;
      Area.Kind = THtmlAreaKind::hakNotePage;
      // The note page is written at once, because the node is gone when the map pages are written;
      // the address returned is already relative to the site.
      Area.Href = WriteNotePage(Node);
      // Kept in full here; WriteMapPage shortens it through NoteTooltip.
      Area.Title = Node.GetNotePlainText();
      Area.Rect = Moved({C.X - NoteAreaSize / 2, C.Y - NoteAreaSize / 2, NoteAreaSize, NoteAreaSize});
      Info.Areas.push_back(std::move(Area));
    }
    for (int E = 0; E < Node.GetElementCount(); ++E) {
      const auto* Picture = dynamic_cast<const TMindMapImage*>(Node.GetElement(E));
      if (!Picture) continue;
      THtmlMapArea Area;
      Area.Rect = Moved(Picture->Bounds());
      // A link on the picture takes precedence over opening the picture itself. If the link leads
      // nowhere there is a warning and no area, without falling back to the picture file.
      if (!Picture->GetLink().empty()) {
        if (ResolveFileOrAddress(Picture->GetLink(), Info.Path, Area))
          Info.Areas.push_back(std::move(Area));
        else
          AddWarning(CannotOpenText(), Picture->GetLink());
        continue;
      }
      // The full picture is preferred and the thumbnail is used when there is none. A picture with
      // neither key gets no area and no warning.
      const std::string Key = !Picture->GetImageKey().empty() ? Picture->GetImageKey() : Picture->GetThumbnailKey();
      if (Key.empty()) continue;
      const std::string File = Images.GetFileName(Key);
      if (!File.empty() && PathExists(File) &&
          ResolveLocalFile(File, false, Info.Path, Area, TFileSource::fsMapPicture))
        Info.Areas.push_back(std::move(Area));
      else
        AddWarning(CannotOpenText(), "Image MD5: " + Key);
    }
  }
}

// The node must have a link, as it is dereferenced unchecked. In the switch, "return" drops the
// link and "break" leads to the area being added at the end, so a new kind has to set Kind and
// Href before it breaks.
void THtmlExporter::AddLinkArea(THtmlMindMapInfo& Info, const TMindMapNode& Node, const TFloatRect& Rect) {
  const TDiagramLink& Link = *Node.GetLink();
  THtmlMapArea Area;
  Area.Rect = Rect;
  switch (Link.GetKind()) {
    case dlkDiagramRef:
      if (FOptions.LinkedMindMaps)
        AddWarning(Translate("editor_linked_local_mindmap_in_cloud_error",
                             "Navigation to Local Mind Map not supported in Cloud mind map"),
                   Link.GetTarget());
      return;
    case dlkCloudMapRef: {
      // With the option off such links vanish silently, since the user chose to leave them out.
      if (!FOptions.LinkedMindMaps) return;
      const std::string Path =
          fs::path(ResolveDocumentPath(Link.GetTarget(), Info.Path, FProvider)).lexically_normal().string();
      // A link of the map to itself would only reload the page, so it gets no area.
      if (Path.empty() || Path == Info.Path) return;
      // Queues the map for the loop in Export, unless another link has already brought it in. Maps
      // linking to each other in a circle therefore end up with one page each.
      if (!FindMap(Path)) {
        auto Linked = std::make_unique<THtmlMindMapInfo>();
        Linked->Path = Path;
        FMaps.push_back(std::move(Linked));
      }
      Area.Kind = THtmlAreaKind::hakMapPage;
      // The linked map may not be exported yet and then has no page name, so the document path
      // stands in until WriteMapPage looks it up.
      Area.Href = Path;
      break;
    }
    case dlkUrl:
      if (!ResolveFileOrAddress(Link.GetTarget(), Info.Path, Area)) {
        AddWarning(CannotOpenText(), Link.GetTarget());
        return;
      }
      break;
    case dlkCloudDocRef:
      // The target is resolved against the map's own path first; from there it is handled like a
      // URL link, so it may turn out to be a local file or a web address.
      if (!ResolveFileOrAddress(ResolveDocumentPath(Link.GetTarget(), Info.Path, FProvider), Info.Path, Area)) {
        AddWarning(CannotOpenText(), Link.GetTarget());
        return;
      }
      break;
    case dlkPhoneContact:
      if (!FOptions.PhoneContactLinks || Link.GetTarget().empty()) return;
      Area.Kind = THtmlAreaKind::hakContact;
      Area.Href = "tel:" + Link.GetTarget();
      break;
    case dlkEmailContact:
      if (!FOptions.EmailContactLinks || Link.GetTarget().empty()) return;
      Area.Kind = THtmlAreaKind::hakContact;
      Area.Href = "mailto:" + Link.GetTarget();
      break;
  }
  Info.Areas.push_back(std::move(Area));
}

// Fills Area's kind, target and anchor but not its rectangle, which the caller sets. On false the
// caller is the one to warn. A text that has neither a leading "/" nor "://", such as "notes.txt",
// is refused.
bool THtmlExporter::ResolveFileOrAddress(std::string_view Text, const std::string& MapPath, THtmlMapArea& Area) {
  if (Text.starts_with('/')) return ResolveLocalFile(std::string(Text), true, MapPath, Area);
  const size_t Sep = Text.find("://");
  if (Sep == std::string_view::npos) return false;
  const std::string Scheme = AsciiLowerCase(Text.substr(0, Sep));
  if (Scheme == "file") {
    // Decodes the percent escapes of the URI and returns null when it is malformed. The result is
    // allocated by GLib, hence the owning wrapper.
    const TGMemory<gchar> Path(g_filename_from_uri(std::string(Text).c_str(), nullptr, nullptr));
    if (!Path || Path.get()[0] != '/') return false;
    return ResolveLocalFile(Path.get(), false, MapPath, Area);
  }
  if (Scheme == "cloud") {
    const std::string Path = ResolveDocumentPath(Text.substr(Sep + 3), MapPath, FProvider);
    return Path.starts_with('/') && ResolveLocalFile(Path, true, MapPath, Area);
  }
  // Only addresses a browser opens as documents: a "javascript:" or "data:" address in a map must
  // not run in the page of whoever opens the site.
  if (!IsSiteWebScheme(Scheme)) return false;
  Area.Kind = THtmlAreaKind::hakWebAddress;
  Area.Href = std::string(Text);
  return true;
}

bool THtmlExporter::ResolveLocalFile(std::string Path, bool KeepAnchor, const std::string& MapPath, THtmlMapArea& Area,
                                     TFileSource Source) {
  // Split off before the file is looked up, because "/d/a.pdf#page=3" as a whole names no file on
  // disk.
  std::string Anchor = SplitPdfAnchor(Path);
  if (!KeepAnchor) Anchor.clear();
  Path = fs::path(Path).lexically_normal().string();
  if (!PathExists(Path)) return false;
  // A file linked from several places has one entry and therefore one question to the user and one
  // copy. References to map elements stay valid when others are inserted.
  auto [It, New] = FLinkedFiles.try_emplace(Path);
  if (New) FLinkedOrder.push_back(Path);
  TLinkedFile& File = It->second;
  if (Source == TFileSource::fsMapPicture && !File.OwnPicture) {
    // The picture lives in the storage's unpacked folder, which goes with the storage: copied now.
    File.OwnPicture = true;
    if (!CopyIntoSite(Path, File)) return false;
  }
  // Once true it stays true: one linking map whose folder holds the file is enough.
  if (!File.InMapFolder) File.InMapFolder = IsInFolder(Path, ExtractFilePath(MapPath));
  Area.Kind = THtmlAreaKind::hakLinkedFile;
  Area.Href = Path;
  Area.Anchor = std::move(Anchor);
  return true;
}

void THtmlExporter::CopyLinkedFiles() {
  std::vector<TSiteLinkedFile> Offered;
  for (const std::string& Path : FLinkedOrder) {
    const TLinkedFile& File = FLinkedFiles.at(Path);
    // The third value is the proposed choice. It is what counts when no callback is set.
    if (!File.OwnPicture) Offered.push_back({Path, File.InMapFolder, File.InMapFolder});
  }
  // Raised before any linked file is copied and before the zip is begun, so cancelling leaves no
  // output behind.
  if (!Offered.empty() && OnConfirmLinkedFiles && !OnConfirmLinkedFiles(Offered)) throw EAbort();
  std::map<std::string, bool> Chosen;
  // Looked up by path because the callback receives the list itself and may reorder or shorten it.
  // An entry it removed is missing here and reads as false below, so the file is not copied; a
  // path it added is never visited.
  for (const TSiteLinkedFile& F : Offered) Chosen[F.Path] = F.Copy;
  for (const std::string& Path : FLinkedOrder) {
    TLinkedFile& File = FLinkedFiles.at(Path);
    if (File.OwnPicture) continue;
    if (!Chosen[Path]) {
      AddWarning(Translate("html_export_file_not_copied",
                           "The file is not in the folder of the Mind Map and was not copied into the web site"),
                 Path);
      continue;
    }
    // The result can be ignored: a failure has already been reported inside, and the empty
    // SiteName makes WriteMapPage leave out the areas.
    CopyIntoSite(Path, File);
  }
}

bool THtmlExporter::CopyIntoSite(const std::string& Path, TLinkedFile& File) {
  if (!File.SiteName.empty()) return true;
  // Two linked files with the same name from different folders both fit into "files/", the second
  // under a changed name; SiteName is therefore taken from the copy and not from the source.
  const std::string Copy = TakeUniqueName(FWorkFolder + "files/", ExtractFileName(Path));
  switch (CopyRegularFile(Path, Copy)) {
    case TCopyResult::crCopied:
      FFiles.push_back(Copy);
      File.SiteName = "files/" + ExtractFileName(Copy);
      return true;
    case TCopyResult::crNotRegular:
      ::unlink(Copy.c_str());
      AddWarning(Translate("html_export_not_a_regular_file", "Only regular files are copied into the web site"), Path);
      return false;
    case TCopyResult::crFailed:
      ::unlink(Copy.c_str());
      AddWarning(CannotOpenText(), Path);
      return false;
  }
  return false;
}

std::string THtmlExporter::WriteNotePage(const TMindMapNode& Node) {
  ++FNoteCount;
  const std::string Page = TakeUniqueName(FWorkFolder + "notes/", Format("note_%d.html", FNoteCount));
  const std::string Topic = Node.GetPlainText();
  // Note pages lie one folder deeper than the map pages, hence the "../" before the icon.
  std::string Html = PageHead(Format("%s - %s", Translate("note_title", "Note"), Topic), "../favicon.png");
  Html += "<body>\r\n<h2>" + HtmlEscape(Topic) + "</h2>\r\n<hr>\r\n<p>";
  const std::string Note = ReplaceLineBreaks(Node.GetNotePlainText(), "\n");
  size_t Start = 0;
  for (;;) {
    const size_t End = Note.find('\n', Start);
    // Start is 0 only for the first line, so the break goes between lines and not before the
    // first: "a", an empty line and "b" give "a<br><br>b".
    if (Start > 0) Html += "<br>";
    Html += HtmlEscape(Note.substr(Start, End == std::string::npos ? std::string::npos : End - Start));
    if (End == std::string::npos) break;
    Start = End + 1;
  }
  Html += "</p>\r\n</body>\r\n</html>\r\n";
  WriteFileAtomic(Page, Html);
  FFiles.push_back(Page);
  return "notes/" + ExtractFileName(Page);
}

// Replaces the placeholder page by the final one. Document and file paths held in the areas are
// exchanged for site addresses here, and areas whose target did not make it into the site are left
// out.
void THtmlExporter::WriteMapPage(const THtmlMindMapInfo& Info) {
  std::vector<std::string> Areas;
  for (const THtmlMapArea& A : Info.Areas) {
    std::string Href, Alt = A.Href;
    if (A.Kind == THtmlAreaKind::hakMapPage) {
      const THtmlMindMapInfo* Linked = FindMap(A.Href);
      // The linked map could not be opened or has no picture; the reason was already reported when
      // it was exported.
      if (!Linked || !Linked->HasPage()) continue;
      Href = SiteAddress(Linked->GetPageName());
      // The linked map's path is where it lies on this machine; the site names it by its title.
      Alt = Linked->Title;
    } else if (A.Kind == THtmlAreaKind::hakLinkedFile) {
      // A file that was not copied has nothing to lead to.
      const auto File = FLinkedFiles.find(A.Href);
      if (File == FLinkedFiles.end() || File->second.SiteName.empty()) continue;
      // The anchor stays outside the encoding, which would turn its "#" into "%23" and make it
      // part of the file name.
      Href = SiteAddress(File->second.SiteName) + A.Anchor;
      Alt = File->second.SiteName;
    } else if (A.Kind == THtmlAreaKind::hakNotePage) {
      Href = SiteAddress(A.Href) + A.Anchor;
    } else {
      // Web and contact addresses are complete already; percent-encoding them would destroy their
      // ":" and "?". They are only escaped for HTML below.
      Href = A.Href + A.Anchor;
    }
    const std::string Tooltip = A.Title.empty() ? std::string() : NoteTooltip(A.Title);
    // The image map wants left, top, right and bottom, not a size: a note square at (92, 42) gives
    // "92,42,108,58".
    std::string Line = Format("<area shape=\"rect\" coords=\"%d,%d,%d,%d\" href=\"%s\"", Round(A.Rect.Left),
                              Round(A.Rect.Top), Round(A.Rect.Right()), Round(A.Rect.Bottom()), HtmlEscape(Href));
    if (A.Kind == THtmlAreaKind::hakWebAddress) Line += " target=\"_blank\" rel=\"noopener\"";
    if (!Tooltip.empty()) Line += " title=\"" + HtmlEscape(Tooltip) + "\"";
    Line += " alt=\"" + HtmlEscape(Tooltip.empty() ? Alt : Tooltip) + "\">";
    Areas.push_back(std::move(Line));
  }
  std::string Html = PageHead(Info.Title, "favicon.png");
  Html += "<body>\r\n<img src=\"" + HtmlEscape(SiteAddress(Info.GetImageName())) + "\" alt=\"" +
          HtmlEscape(Info.Title) + "\" style=\"border:none\"";
  // The map element and the reference to it are written only together, which is why the area lines
  // are gathered before the page is built.
  if (!Areas.empty()) Html += " usemap=\"#map\"";
  Html += ">\r\n";
  if (!Areas.empty()) {
    Html += "<map name=\"map\">\r\n";
    for (const std::string& Line : Areas) Html += Line + "\r\n";
    Html += "</map>\r\n";
  }
  Html += "</body>\r\n</html>\r\n";
  WriteFileAtomic(Info.PageFileName, Html);
}

void THtmlExporter::WriteZip(const std::string& ZipFileName) {
  // libzip writes a temporary file beside the target and renames it when complete.
  TZipWriteArchive Zip(ZipFileName);
  for (const std::string& File : FFiles) {
    // Cuts off the working folder, so "notes/note_1.html" is stored and no local path enters the
    // zip. This needs each name in FFiles to start with FWorkFolder, which holds because they all
    // come from TakeUniqueName below it.
    const std::string Entry = File.substr(FWorkFolder.size());
    // One entry that cannot be added costs a warning, not the site; the remaining files are still
    // packed and committed.
    if (!AddFileToArchive(Zip, File, Entry))
      AddWarning(Translate("html_export_entry_not_added", "A file could not be added to the web site"), Entry);
  }
  Zip.Commit();
}

}  // namespace iw
