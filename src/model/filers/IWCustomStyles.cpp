// User style sheets: their files, their colour schemes and the copies inside documents.
#include "model/filers/IWCustomStyles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "foundation/ClassEx.h"
#include "foundation/DirScan.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/FileUtil.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/Localization.h"
#include "foundation/XMLFilers.h"
#include "model/document/IWMindMaps.h"
#include "model/filers/IWFilers.h"
#include "model/format/IwdxFormat.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/ProgramHooks.h"

namespace iw {

namespace {

// Reads user style sheets from XML files, writes them back, and takes over sheets that arrive
// inside documents. LoadCustomStyleSheets sets the style folder, then passes each file through
// loading and validation to the style manager and renames those that fail. RegisterFromDocument
// relies on that folder: by key it settles for the registered sheet, perhaps updated, or stores a
// new one. The folder and the update query are shared state, reached only through accessors that
// assert the main thread.
std::string& StyleFolder() {
  AssertMainThread();
  static std::string Folder;
  return Folder;
}

// An empty query means that no update is offered, and RegisterFromDocument keeps the registered
// sheet as it is.
TStyleSheetUpdateQuery& UpdateQuery() {
  AssertMainThread();
  static TStyleSheetUpdateQuery Query;
  return Query;
}

// A null parent gives null, so callers need not test it first. A child of that name that is no
// element counts as missing.
const TXMLElement* ChildElement(const TXMLElement* E, std::string_view Name) {
  if (!E) return nullptr;
  const TXMLElement* C = E->ChildByName(Name);
  return C && C->Kind == TXMLNodeKind::xnkElement ? C : nullptr;
}

// The file's name without folder and extension.
std::string FileStem(std::string_view FileName) {
  const size_t Slash = FileName.find_last_of("/\\");
  std::string_view Name = Slash == std::string_view::npos ? FileName : FileName.substr(Slash + 1);
  const size_t Dot = Name.rfind('.');
  // Only the last extension goes, so "blue.v2.style" becomes "blue.v2". A dot at the very start is
  // no extension: ".draft" stays whole.
  if (Dot != std::string_view::npos && Dot > 0) Name = Name.substr(0, Dot);
  return std::string(Name);
}

// The local modification time of a file as a date-time; 0 when it cannot be read.
double FileDateTime(const std::string& FileName) {
  struct stat St {};
  if (stat(FileName.c_str(), &St) != 0) return 0;
  return LocalDateTime(St.st_mtime);
}

void ShowStyleError(const std::string& FileName, const std::string& Message) {
  ShowNotice(TNoticeKind::nkError,
             Translate("error_importing_custom_style", "Error importing Ideaweave custom style:") + "\r" + FileName +
                 "\r" + Message);
}

// Renames From to To unless To exists.
void RenameWithoutReplacing(const std::string& From, const std::string& To) {
  // A hard link fails when the target exists; then the original goes.
  if (link(From.c_str(), To.c_str()) == 0) std::remove(From.c_str());
}

}  // namespace

// ---- TCustomColorScheme

TCustomColorScheme::TCustomColorScheme() {
  Init();
  Clear();
}

// Leaves both palettes empty, so a cleared scheme fails HasValidPalette until two colours have
// been added.
void TCustomColorScheme::Clear() {
  BackgroundColor = clWhite;
  TextColor = clBlack;
  LevelBased = false;
  GetFillPalette().Clear();
  GetStrokePalette().Clear();
}

void TCustomColorScheme::Assign(const TColorScheme& Source) {
  // Source must be another object, because its palettes are read after this scheme's own have been
  // emptied.
  Clear();
  BackgroundColor = Source.BackgroundColor;
  TextColor = Source.TextColor;
  LevelBased = Source.LevelBased;
  for (int I = 0; I < Source.GetPaletteCount(); ++I) AddColors(Source.GetFillColor(I), Source.GetStrokeColor(I));
}

bool TCustomColorScheme::HasValidPalette() const {
  return GetFillPalette().Count() >= 2 && GetStrokePalette().Count() >= 2;
}

// ---- TCustomStyleSheet

void SetStyleSheetUpdateQuery(TStyleSheetUpdateQuery Query) {
  // Reported before the move, since a moved-from function no longer tells whether it was set. An
  // empty query uninstalls the hook.
  NoteHookInstalled("SetStyleSheetUpdateQuery", static_cast<bool>(Query));
  UpdateQuery() = std::move(Query);
}

TCustomStyleSheet::TCustomStyleSheet(TStyleManager* Manager)
    : TStyleSheet("", "", sbsDropRoundRect, penCable, Manager), FCustomScheme(std::make_unique<TCustomColorScheme>()) {
  // The scheme is a member and exists only after the base class is built, so it cannot be handed
  // to the base constructor and is connected here.
  SetColorScheme(FCustomScheme.get());
}

bool TCustomStyleSheet::DeleteFile() {
  // True means that no file is left, which also holds for a sheet that never had one.
  if (FFileName.empty()) return true;
  std::error_code Ec;
  // The file goes to the trash, from where the user can restore it; a trash that refuses it keeps
  // it, the sheet stays and the reason is shown. Only a file system without a trash deletes it for
  // good, as the question before the delete warns.
  if (CanMoveToTrash(FFileName)) {
    try {
      MoveToTrash(FFileName);
    } catch (...) {
      HandleException(std::current_exception());
      return false;
    }
  } else {
    std::filesystem::remove(FFileName, Ec);
  }
  // The error of the removal is not looked at; whether the file is still there decides the result.
  return !std::filesystem::exists(FFileName, Ec);
}

// The key follows the file's name, so a sheet loaded from "/styles/blue.style" gets the key
// "blue".
void TCustomStyleSheet::SetFileName(std::string_view FileName) {
  FFileName = FileName;
  SetKey(FileStem(FileName));
}

// Goes to the style of level 0 only; the other levels are not touched here.
void TCustomStyleSheet::SetBorderStyle(TNodeBorderStyle Shape) {
  TNodeStyle& Level0 = GetNodeStyle().GetLevelStyle(0);
  TStyleUpdate Update(Level0);
  Level0.SetAssigned(TNodeStyleAttr::nsaShape, true);
  Level0.SetBorderStyle(Shape);
}

void TCustomStyleSheet::Assign(const TStyleSheet& Source) {
  TStyleUpdate Update(*this);
  // Source must be a different object, as this would wipe it before it is read. Reload therefore
  // loads into a separate sheet first.
  Clear();
  TMindMapStyleBase::Assign(Source);
  // The colours are copied into this sheet's own scheme, so the two sheets do not share one.
  if (const TColorScheme* Scheme = Source.GetColorScheme()) FCustomScheme->Assign(*Scheme);
  SetKey(Source.GetName());
  // A copy of a custom sheet keeps its timestamp and points to the same file until SetFileName
  // gives it another.
  if (const auto* Custom = dynamic_cast<const TCustomStyleSheet*>(&Source)) {
    FTimestamp = Custom->FTimestamp;
    FFileName = Custom->FFileName;
  } else {
    // A new sheet made from a built-in one.
    FFileName.clear();
    FTimestamp = NowAsDateTime();
  }
}

// Reading accepts a palette of any size, so loaders call this afterwards.
void TCustomStyleSheet::Validate() const {
  if (!HasValidPalette())
    throw ZADIzuzaVevudurov(
        Translate("palette_color_dialog_two_palette_colors_required", "At least 2 palette colors required"));
}

// FFileName is left alone here; Assign and SetFileName are what change it.
void TCustomStyleSheet::Clear() {
  TStyleUpdate Update(*this);
  TMindMapStyleBase::Clear();
  FCustomScheme->Clear();
  FTimestamp = 0;
}

void TCustomStyleSheet::LoadFromFile(const std::string& FileName) {
  try {
    TXMLDocument Doc;
    TXMLFiler::LoadFromFile(FileName, Doc);
    ReadFromDocument(Doc);
    // A sheet without a readable timestamp takes the file's time, so that RegisterFromDocument has
    // an age to compare with a document's copy.
    if (FTimestamp == 0) FTimestamp = FileDateTime(FileName);
    // Comes last, because the key read from the description has to give way to the one from the
    // file's name.
    SetFileName(FileName);
  } catch (...) {
    // A failed read leaves a cleared sheet, not a half-filled one, and the caller still gets the
    // exception.
    Clear();
    throw;
  }
}

// The sheet's own file name stays as it was; a caller that wants the sheet to belong to the new
// file calls SetFileName as well.
void TCustomStyleSheet::SaveToFile(const std::string& FileName) const {
  TXMLDocument Doc;
  WriteToDocument(Doc);
  TXMLFiler::SaveToFile(FileName, Doc);
}

void TCustomStyleSheet::ReadFromDocument(const TXMLDocument& Doc) {
  Clear();
  // Another root element raises no error and leaves the sheet cleared. Validate then turns it down
  // for its empty palette.
  if (const TXMLElement* Root = Doc.GetDocumentElement(); Root && Root->IsElement(iwdx::ColorSchemeDocType))
    ReadFromXML(*Root);
}

void TCustomStyleSheet::WriteToDocument(TXMLDocument& Doc) const {
  Doc.Clear();
  Doc.Name = std::string(iwdx::ColorSchemeDocType);
  Doc.Encoding = "UTF-8";
  WriteToXML(*TXMLElement::Create(Doc, iwdx::ColorSchemeDocType));
}

// Does not clear first: missing colours, shape and line style keep their present values and
// palette items are added to those there. ReadFromDocument clears the sheet beforehand for that
// reason.
void TCustomStyleSheet::ReadFromXML(const TXMLElement& Root) {
  TStyleUpdate Update(*this);
  if (const TXMLElement* G = ChildElement(&Root, iwdx::General)) {
    const TDictionary& A = G->Attributes;
    SetKey(A.GetValue(iwdx::Description));
    // Zero stands for an unknown time: LoadFromFile replaces it with the file's, WriteToXML leaves
    // it out, and RegisterFromDocument offers no update for it.
    if (!ParseStyleTimestamp(A.GetValue(iwdx::Timestamp), FTimestamp)) FTimestamp = 0;
    FCustomScheme->LevelBased = A.GetBool(iwdx::LevelBased, false);
    if (TColor C; ReadColorChild(G, iwdx::BkgndColor, C)) FCustomScheme->BackgroundColor = C;
    if (TColor C; ReadColorChild(G, iwdx::FontColor, C)) FCustomScheme->TextColor = C;
    // An unknown keyword gives a negative index and changes nothing. The cast needs the keyword
    // table to be in the order of the enumeration, as does the one for line styles below.
    if (int Shape = FindKeyword(iwdx::TopicShapes, A.GetValue(iwdx::BorderStyle)); Shape >= 0)
      SetBorderStyle(static_cast<TNodeBorderStyle>(Shape));
    if (int Line = FindKeyword(iwdx::RelationLineStyles, A.GetValue(iwdx::PenStyle)); Line >= 0)
      SetLineStyle(static_cast<TRelationLineStyle>(Line));
  }
  if (const TXMLElement* S = ChildElement(&Root, iwdx::Style)) TIwdxMindMapReader::ReadStyleSheetStyle(*S, *this);
  if (const TXMLElement* P = ChildElement(&Root, iwdx::Palette))
    for (auto& Item : P->GetChildren()) {
      if (!Item->IsElement(iwdx::Item)) continue;
      TColor Fill, Stroke;
      // An item without a fill colour is dropped. One without a stroke colour gets a darkened
      // fill, so that each accepted item supplies a full pair.
      if (!ReadColorChild(Item.get(), iwdx::ItemFillColor, Fill)) continue;
      if (!ReadColorChild(Item.get(), iwdx::ItemStrokeColor, Stroke)) Stroke = DarkenColor(Fill);
      FCustomScheme->AddPaletteColors(Fill, Stroke);
    }
}

void TCustomStyleSheet::WriteToXML(TXMLElement& Element) const {
  TXMLElement& G = *TXMLElement::Create(Element, iwdx::General);
  G.Attributes.AddIfNotEmpty(iwdx::Description, GetKey());
  if (FTimestamp != 0) G.Attributes.AddIfNotEmpty(iwdx::Timestamp, FormatStyleTimestamp(FTimestamp));
  AddTrue(G, iwdx::LevelBased, FCustomScheme->LevelBased);
  AddColorChild(G, iwdx::BkgndColor, FCustomScheme->BackgroundColor);
  AddColorChild(G, iwdx::FontColor, FCustomScheme->TextColor);
  TIwdxMindMapWriter::WriteStyleSheetStyle(*TXMLElement::Create(Element, iwdx::Style), *this);
  TXMLElement& P = *TXMLElement::Create(Element, iwdx::Palette);
  const TIntList& Fills = GetFillPalette();
  const TIntList& Strokes = GetStrokePalette();
  for (int I = 0; I < Fills.Count(); ++I) {
    TXMLElement& Item = *TXMLElement::Create(P, iwdx::Item);
    AddColorChild(Item, iwdx::ItemFillColor, static_cast<TColor>(Fills[I]));
    // A fill without a matching stroke is written alone; ReadFromXML derives the stroke when it is
    // read back.
    if (I < Strokes.Count()) AddColorChild(Item, iwdx::ItemStrokeColor, static_cast<TColor>(Strokes[I]));
  }
}

void TCustomStyleSheet::Reload() {
  if (FFileName.empty()) Abort();
  try {
    // The file is read and validated in a sheet of its own, so a file that fails leaves this sheet
    // as it was.
    TCustomStyleSheet Fresh(&GetManager());
    Fresh.LoadFromFile(FFileName);
    Fresh.Validate();
    Assign(Fresh);
  } catch (const std::exception& E) {
    ShowStyleError(FFileName, E.what());
    return;
  }
  // Outside the try block, so an exception from a listener is not shown as an error in the style
  // file.
  GetManager().NotifyStyleSheetChanged(*this);
}

// Called on a sheet read from a document. The result belongs to the style manager; null means that
// no custom sheet could be matched or stored, and standard exceptions end in null as well.
TCustomStyleSheet* TCustomStyleSheet::RegisterFromDocument() {
  try {
    const std::string Key = SanitizeStyleSheetKey(GetKey());
    if (Key.empty() || CustomStyleFolder().empty()) return nullptr;
    const std::string FileName = CustomStyleFolder() + "/" + Key + std::string(CustomStyleFileExt);
    // The cleaned key is set before the lookup and stays on this sheet even when null is returned
    // later.
    SetKey(Key);
    TStyleManager& Manager = GetManager();
    if (const int I = Manager.IndexOfStyleSheet(Key); I >= 0) {
      auto* Registered = dynamic_cast<TCustomStyleSheet*>(Manager.GetStyleSheet(I));
      // A built-in sheet of that key wins: the document falls back to its key.
      if (!Registered || !Registered->IsCustom()) return nullptr;
      // A newer copy replaces the user's own file only with the user's consent, and only when it is
      // a sheet the program accepts: one that fails validation would leave the sheet in memory
      // unchanged but its file gone for the next start.
      if (FTimestamp != 0 && FTimestamp > Registered->GetTimestamp() && !Registered->GetFileName().empty() &&
          HasValidPalette() && UpdateQuery() && UpdateQuery()(*Registered, *this)) {
        // The registered sheet is updated by way of its file: it stays the same object, so
        // pointers to it remain valid, and Reload tells the manager about the change.
        SaveToFile(Registered->GetFileName());
        Registered->Reload();
      }
      // Returned whether or not the update took place; the document then uses the user's version.
      return Registered;
    }
    // Nobody has this sheet: it is stored, but never over a file that is already there.
    std::error_code Ec;
    // A test that fails counts as an existing file, so nothing is written when the answer is
    // uncertain.
    if (std::filesystem::exists(FileName, Ec) || Ec) return nullptr;
    auto Sheet = std::make_unique<TCustomStyleSheet>(&Manager);
    Sheet->Assign(*this);
    // Saved before it is registered: if writing throws, the new sheet is dropped and the manager
    // never gets it. The file name is set afterwards because Assign copied the one of this sheet.
    Sheet->SaveToFile(FileName);
    Sheet->SetFileName(FileName);
    TCustomStyleSheet* Result = Sheet.get();
    Manager.AddStyleSheet(std::move(Sheet));
    return Result;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// ---- Module operations

std::string SanitizeStyleSheetKey(std::string_view Key) {
  // Keys hold dots of their own ("system.bright-palette"): only a style file's extension goes.
  const size_t Slash = Key.find_last_of("/\\");
  std::string_view Stem = Slash == std::string_view::npos ? Key : Key.substr(Slash + 1);
  if (EndsText(CustomStyleFileExt, Stem)) Stem.remove_suffix(CustomStyleFileExt.size());
  std::string Clean;
  for (char Ch : Stem) {
    const auto C = static_cast<unsigned char>(Ch);
    // These characters are dropped, not replaced, so "a:b" becomes "ab". The unsigned value
    // matters: with a signed char the bytes of UTF-8 text would be negative and count as control
    // characters.
    if (C < 32 || std::string_view("\"*/:<>?\\|").find(Ch) != std::string_view::npos) continue;
    Clean += Ch;
  }
  Clean = Trim(Clean);
  // Leading dots would make a hidden file or name a folder.
  while (!Clean.empty() && Clean.front() == '.') Clean.erase(0, 1);
  // The limit counts bytes, not characters.
  if (Clean.size() > MaxCustomStyleKeyLength) {
    Clean.resize(MaxCustomStyleKeyLength);
    // Never cut inside a UTF-8 sequence.
    while (!Clean.empty() && (static_cast<unsigned char>(Clean.back()) & 0xC0) == 0x80) Clean.pop_back();
    // With the continuation bytes gone, the lead byte would stand alone and goes too. For a cut
    // that ends in the bytes C3 A9, A9 is removed above and C3 here.
    if (!Clean.empty() && static_cast<unsigned char>(Clean.back()) >= 0xC0) Clean.pop_back();
  }
  // Removing dots or cutting can bring a space to either end. The result may be empty, as for
  // "...", and RegisterFromDocument then gives up.
  return Trim(Clean);
}

const std::string& CustomStyleFolder() noexcept {
  return StyleFolder();
}

// Trailing slashes go because file names are built as folder, slash, key. A lone "/" stays, as it
// names the root.
void SetCustomStyleFolder(std::string Folder) {
  while (Folder.size() > 1 && Folder.back() == '/') Folder.pop_back();
  StyleFolder() = std::move(Folder);
}

// Null means that the error has already been shown, so the caller need not report it again.
std::unique_ptr<TCustomStyleSheet> LoadCustomStyleSheetFile(const std::string& FileName) {
  auto Sheet = std::make_unique<TCustomStyleSheet>();
  try {
    Sheet->LoadFromFile(FileName);
    Sheet->Validate();
  } catch (const std::exception& E) {
    ShowStyleError(FileName, E.what());
    return nullptr;
  }
  return Sheet;
}

void LoadCustomStyleSheets(const std::string& Folder) {
  SetCustomStyleFolder(Folder);
  std::vector<std::string> Files;
  FindFilesByExt(CustomStyleFolder(), CustomStyleFileExt, Files);
  for (const std::string& File : Files) {
    // A rejected file gets ".bad" appended, so its name no longer ends in the style extension. If
    // that name is taken, the file keeps its own.
    if (std::unique_ptr<TCustomStyleSheet> Sheet = LoadCustomStyleSheetFile(File))
      StyleManager().AddStyleSheet(std::move(Sheet));
    else
      RenameWithoutReplacing(File, File + ".bad");
  }
}

// Reloads the first sheet with this file name. True says that one was found, even when Reload
// showed an error and kept the old content.
bool ReloadCustomStyleSheet(const std::string& FileName) {
  TStyleManager& M = StyleManager();
  for (int I = 0; I < M.GetStyleSheetCount(); ++I)
    if (auto* Sheet = dynamic_cast<TCustomStyleSheet*>(M.GetStyleSheet(I)))
      if (SameTextAscii(Sheet->GetFileName(), FileName)) {
        Sheet->Reload();
        return true;
      }
  return false;
}

std::string FormatStyleTimestamp(double Time) {
  int Y, M, D, H, N, S;
  // A time that cannot be decoded gives an empty text, and WriteToXML then writes no timestamp.
  if (!DecodeDateTime(Time, Y, M, D, H, N, S)) return {};
  // The minus in "%-.2d" is a flag of the conversion, not a separator; the result looks like
  // 2024-03-05+14:07:09.
  return Format("%.4d-%.2d-%-.2d+%.2d:%.2d:%.2d", Y, M, D, H, N, S);
}

// Reads what FormatStyleTimestamp writes. On each failure Time is left at 0, the value for an
// unknown time.
bool ParseStyleTimestamp(std::string_view Text, double& Time) {
  Time = 0;
  const size_t Plus = Text.find('+');
  if (Plus == std::string_view::npos) return false;
  auto Three = [](std::string_view Part, char Sep, int(&Out)[3]) {
    const std::string T = Trim(Part);
    int Count = 0;
    size_t Start = 0;
    // Runs one step past the text, so that its end closes the last part like a separator:
    // "14:07:09" yields its numbers at positions 2, 5 and 8.
    for (size_t I = 0; I <= T.size(); ++I) {
      if (I < T.size() && T[I] != Sep) continue;
      // The count is tested before Out is indexed, so a fourth part is refused instead of written
      // past the array.
      if (Count == 3 || !TryStrToInt(std::string_view(T).substr(Start, I - Start), Out[Count])) return false;
      ++Count;
      Start = I + 1;
    }
    return Count == 3;
  };
  int Date[3], Clock[3];
  if (!Three(Text.substr(0, Plus), '-', Date) || !Three(Text.substr(Plus + 1), ':', Clock)) return false;
  double Result;
  if (!TryEncodeDateTime(Date[0], Date[1], Date[2], Clock[0], Clock[1], Clock[2], Result)) return false;
  Time = Result;
  return true;
}

}  // namespace iw
