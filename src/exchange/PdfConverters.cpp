// Reading PDF bookmarks through the PDF toolkit and building the map of them.
#include "exchange/PdfConverters.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "exchange/IThoughtsConverters.h"
#include "exchange/NonNativeFilers.h"
#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "model/basics/ModelServices.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "model/pictures/CustomImageStores.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/MainLoop.h"
#include "platform/Processes.h"
#include "platform/ProgramHooks.h"

namespace iw {

namespace {

constexpr std::string_view ToolName = "pdftk";
constexpr std::string_view PdfStyleSheet = "system.natural-material-colors";

[[noreturn]] void RaiseExtractError() {
  throw ZADIzuzaVevudurov(Translate("pdf_extract_failed", "Unable to extract pdf information"));
}

// The dump file, in a folder of its own that is removed with everything in it on every path: a tool
// that was cut off may have left more than its dump beside it.
class TDumpFile {
 public:
  TDumpFile() {
    std::string Pattern = GetTempDir() + "/pdfXXXXXX";
    if (!::mkdtemp(Pattern.data())) RaiseExtractError();
    FFolder = Pattern;
    FName = FFolder + "/pdf_output.txt";
    // Made empty before the tool runs: a run that writes no bookmarks reads as none.
    if (std::FILE* F = std::fopen(FName.c_str(), "wx")) std::fclose(F);
  }
  ~TDumpFile() { DeleteFolderQuiet(FFolder); }
  TDumpFile(const TDumpFile&) = delete;
  TDumpFile& operator=(const TDumpFile&) = delete;
  const std::string& Name() const noexcept { return FName; }

 private:
  std::string FFolder;
  std::string FName;
};

// The value of a "Key: value" line when the line starts with Key (any case) and holds ":".
std::optional<std::string_view> KeyValue(std::string_view Line, std::string_view Key) {
  if (!StartsText(Key, Line)) return std::nullopt;
  const size_t Colon = Line.find(':');
  if (Colon == std::string_view::npos) return std::nullopt;
  return Line.substr(Colon + 1);
}

int NumberOrZero(std::string_view Text) {
  int Value = 0;
  return TryStrToInt(Trim(Text), Value) ? Value : 0;
}

TPdfToolRunner& InstalledRunner() {
  static TPdfToolRunner Runner;
  return Runner;
}

}  // namespace

void SetPdfToolRunner(TPdfToolRunner Runner) {
  NoteHookInstalled("SetPdfToolRunner", static_cast<bool>(Runner));
  InstalledRunner() = std::move(Runner);
}

bool RunPdfToolDirectly(const std::vector<std::string>& Argv, std::chrono::milliseconds TimeOut) {
  return RunProgramAndWait(Argv, TimeOut).Succeeded();
}

// ---- Parser

std::string TPdfParser::GetToolPath() {
  return FindProgramInPath(std::string(ToolName));
}

bool TPdfParser::IsToolAvailable() {
  AssertMainThread();
  static const bool Available = !GetToolPath().empty();
  return Available;
}

std::vector<TPdfBookmark> TPdfParser::ParseDump(std::string_view Text) {
  if (Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
  std::vector<TPdfBookmark> List;
  // The tool writes a title as it stands, line breaks included, and always follows it with the
  // bookmark's level. Until that line, every line continues the title, also one that looks like
  // the start of another bookmark.
  bool InTitle = false;
  std::string Title;
  size_t Pos = 0;
  while (Pos < Text.size()) {
    size_t End = Text.find('\n', Pos);
    if (End == std::string_view::npos) End = Text.size();
    std::string_view Line = Text.substr(Pos, End - Pos);
    Pos = End + 1;
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    if (InTitle) {
      // The title is trimmed once it is whole: trimming it at every further line would copy it
      // again each time.
      if (auto L = KeyValue(Line, "BookmarkLevel")) {
        List.back().Title = Trim(Title);
        List.back().Level = NumberOrZero(*L);
        InTitle = false;
      } else if (!StartsText("BookmarkTitle", Line) || Line.find(':') != std::string_view::npos) {
        Title.append("\n").append(Line);
      }
      continue;
    }
    if (SameTextAscii(Line, "BookmarkBegin")) {
      List.emplace_back();
      continue;
    }
    if (List.empty()) continue;
    TPdfBookmark& B = List.back();
    if (auto V = KeyValue(Line, "BookmarkTitle")) {
      Title = std::string(*V);
      B.Title = Trim(Title);
      InTitle = true;
    } else if (auto L = KeyValue(Line, "BookmarkLevel"))
      B.Level = NumberOrZero(*L);
    else if (auto P = KeyValue(Line, "BookmarkPageNumber"))
      B.PageNumber = NumberOrZero(*P);
  }
  if (InTitle) List.back().Title = Trim(Title);
  return List;
}

std::vector<TPdfBookmark> TPdfParser::ReadBookmarks(const std::string& PdfFileName, const TPdfTool& Tool) {
  const std::string Program = Tool.Program.empty() ? GetToolPath() : Tool.Program;
  if (Program.empty()) RaiseExtractError();
  TDumpFile Dump;
  // Exactly these arguments reach the tool; the file names are never parsed by a shell.
  const std::vector<std::string> Argv{Program, PdfFileName, "dump_data_utf8", "output", Dump.Name()};
  const TPdfToolRunner& Runner = InstalledRunner();
  if (!(Runner ? Runner(Argv, Tool.TimeOut) : RunPdfToolDirectly(Argv, Tool.TimeOut))) RaiseExtractError();
  return ParseDump(ReadFileBytes(Dump.Name(), MaxForeignTextBytes));
}

// ---- Converter

TPdfConverter::TPdfConverter(TMindMap& Map, std::string PdfFileName, std::string LinkBase,
                             std::vector<TPdfBookmark> Bookmarks)
    : TIWMindMapReaderBase(Map, {}),
      FBookmarks(std::move(Bookmarks)),
      FLinkBase(std::move(LinkBase)),
      FPdfFileName(std::move(PdfFileName)) {}

void TPdfConverter::ReadMap() {
  if (TStyleSheet* Sheet = StyleManager().FindStyleSheet(PdfStyleSheet)) FMap.SetStyleSheet(Sheet);
  const auto LinkTo = [this](TMindMapNode& Topic, const std::string& Fragment) {
    if (FLinkBase.empty())
      Topic.SetUrlLink(FPdfFileName + Fragment);
    else
      Topic.SetCloudLink(FLinkBase + Fragment, "");
  };
  TMindMapNode* Root = CreateTopic();
  Root->SetText(ExtractFileName(FPdfFileName), tfPlain);
  LinkTo(*Root, "");
  // The outlines the tool writes never skip a level; only a dump whose titles hold lines of its own
  // format does, and each skip could make up to a thousand empty topics, a small file hundreds of
  // thousands. The map gets at most that many empty topics in all; a bookmark that would need more
  // joins the deepest level there is on its way.
  int Fillers = MaxBookmarkDepth;
  // The root and the last child of each topic in it: the way down every bookmark takes.
  std::vector<TMindMapNode*> Lasts{Root};
  for (const TPdfBookmark& B : FBookmarks) {
    TMindMapNode* Topic = CreateTopic();
    Topic->SetText(B.Title, tfPlain);
    Topic->ApplyDefaultWrap(TDefaultWrap::dwWhenWide);
    LinkTo(*Topic, Format("#page=%d", B.PageNumber));
    // A hostile level cannot make more fillers than the deepest level allowed.
    const size_t Depth = static_cast<size_t>(std::min(B.Level >= 2 ? B.Level - 1 : 0, MaxBookmarkDepth - 1));
    if (Lasts.size() > Depth + 1) Lasts.resize(Depth + 1);
    while (Lasts.size() < Depth + 1 && Fillers > 0) {
      --Fillers;
      TMindMapNode* Filler = CreateTopic();
      Filler->SetText("", tfPlain);
      Filler->SetParent(Lasts.back());
      Lasts.push_back(Filler);
    }
    Topic->SetParent(Lasts.back());
    Lasts.push_back(Topic);
  }
  CompleteReadTopics(0);
  RebuildCentralThemes();
  if (TStyleSheet* Sheet = FMap.GetStyleSheet()) Sheet->ApplyTo(FMap);
  if (EditorPreferences().UseDefaultWrap)
    for (int I = 0; I < FMap.GetNodeCount(); ++I) FMap.GetNode(I)->ApplyDefaultWrap(TDefaultWrap::dwWhenWide);
  Root->SetLayoutMode(TLayoutMode::lmStrictHorizontal);
  FMap.UpdateLayout();
}

void TPdfConverter::ConvertFile(const std::string& PdfFileName, TMindMap& Map, const std::string& LinkBase,
                                const TPdfTool& Tool) {
  TPdfConverter Converter(Map, PdfFileName, LinkBase, TPdfParser::ReadBookmarks(PdfFileName, Tool));
  Converter.Read();
  Map.MarkLoaded();
}

std::string ImportPdfBookmarksFile(const std::string& PdfFileName) {
  TImportWorkFolder Work("pdf_iwdx");
  TFileBasedImageStore Images(Work.GetPath() + "images");
  TMindMap Map(&Images);
  TPdfConverter::ConvertFile(PdfFileName, Map, "./" + ExtractFileName(PdfFileName));
  std::filesystem::path Target(PdfFileName);
  Target.replace_extension(".iwdx");
  const std::string NewFileName = MakeUniqueFileName(Target.string());
  WriteImportedDocument(Map, Images, Work.GetPath(), NewFileName);
  return NewFileName;
}

void EnablePdfImport() {
  SetImportableKind(TMindMapFormatKind::mfkPdf, TPdfParser::IsToolAvailable());
}

}  // namespace iw
