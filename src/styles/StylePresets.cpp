/*
 * Implements presets that pair a title with an element style, the ordered lists that own them, and
 * the round trip between lists and XML files. On loading, a list creates one preset per matching
 * element and the preset reads itself; on saving, each preset writes itself into a new document.
 * The program-wide lists live in slots of StylesServices() and start out filled with defaults, so
 * a load clears them first and adds the defaults again if nothing was read. Load before saving, or
 * the defaults are written in place of the user's presets. The save also compares the old file
 * with the list to decide whether that file goes to the trash.
 */
#include "styles/StylePresets.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/FontStyles.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/XMLFilers.h"
#include "model/basics/HlsColors.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/filers/IWFilers.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "styles/PresetPainters.h"
#include "styles/StylesServices.h"

namespace iw {

namespace {

constexpr std::string_view RootName = "node-presets";
constexpr std::string_view PresetName = "preset";
constexpr std::string_view StyleName = "style";
constexpr std::string_view TitleName = "title";

using NSA = TNodeStyleAttr;
using TSA = TTextStyleAttr;

void ReadTitle(const TXMLElement& Element, std::string& Title) {
  Title = Element.Attributes.GetValue(TitleName);
}

// Untitled presets are normal, since AddColorPreset makes them, so an empty title has to be
// accepted here.
void WriteTitle(TXMLElement& Element, const std::string& Title) {
  Element.Attributes.AddIfNotEmpty(TitleName, Title);
}

}  // namespace

// ---- Presets

template <>
TStylePresetKind TNodeStylePreset::Kind() const noexcept {
  return TStylePresetKind::pkNode;
}
template <>
TStylePresetKind TTextStylePreset::Kind() const noexcept {
  return TStylePresetKind::pkText;
}
template <>
TStylePresetKind TRelationStylePreset::Kind() const noexcept {
  return TStylePresetKind::pkRelation;
}
template <>
TStylePresetKind TNodeGroupStylePreset::Kind() const noexcept {
  return TStylePresetKind::pkNodeGroup;
}

// The style class is final, so the cast succeeds only for a preset of the same kind; any other
// source changes the title and leaves the style alone. The values are copied into the existing
// style object, so references obtained from GetStyle() stay valid.
template <class TStyle>
void TStylePresetOf<TStyle>::Assign(const TStylePreset& Source) {
  Title = Source.Title;
  if (const auto* Same = dynamic_cast<const TStylePresetOf<TStyle>*>(&Source)) GetStyle().Assign(Same->GetStyle());
}

// Unlike Assign, this leaves the title alone, because a bare style has none.
template <class TStyle>
void TStylePresetOf<TStyle>::AssignStyle(const TElementStyle& Source) {
  if (const auto* Same = dynamic_cast<const TStyle*>(&Source)) GetStyle().Assign(*Same);
}

template <class TStyle>
void TStylePresetOf<TStyle>::ReadFromXml(const TXMLElement& Element) {
  using R = TIwdxMindMapReader;
  // The branch is chosen at compile time. Group presets are stored as a preset element whose style
  // child carries the title; the other kinds keep the title on the preset element itself.
  // WriteToXml must use the same layout, or titles are lost on the next load.
  if constexpr (std::is_same_v<TStyle, TNodeGroupStyle>) {
    // The group border's title travels on its style child.
    const TXMLElement* Style = Element.ChildByName(StyleName);
    // Without a style child, neither the title nor the style of a group preset is touched.
    if (!Style || Style->Kind != TXMLNodeKind::xnkElement) return;
    ReadTitle(*Style, Title);
    R::ReadNodeGroupStyle(*Style, GetStyle());
  } else {
    ReadTitle(Element, Title);
    if constexpr (std::is_same_v<TStyle, TNodeStyle>)
      R::ReadNodeStyleChild(GetStyle(), &Element, StyleName);
    else if constexpr (std::is_same_v<TStyle, TTextStyle>)
      R::ReadTextStyleChild(GetStyle(), &Element, StyleName);
    else
      R::ReadRelationStyleChild(GetStyle(), &Element, StyleName);
  }
}

// Mirrors ReadFromXml branch by branch. SaveLosesPresetsOf depends on this too: it reads a preset
// from the file, writes it again and expects the same text as for an equal preset in the list.
template <class TStyle>
void TStylePresetOf<TStyle>::WriteToXml(TXMLElement& Element) const {
  using W = TIwdxMindMapWriter;
  if constexpr (std::is_same_v<TStyle, TNodeGroupStyle>) {
    TXMLElement& Style = *TXMLElement::Create(Element, StyleName);
    WriteTitle(Style, Title);
    W::WriteNodeGroupStyle(Style, GetStyle());
  } else {
    WriteTitle(Element, Title);
    if constexpr (std::is_same_v<TStyle, TNodeStyle>)
      W::WriteNodeStyleChild(GetStyle(), Element, StyleName);
    else if constexpr (std::is_same_v<TStyle, TTextStyle>)
      W::WriteTextStyleChild(GetStyle(), Element, StyleName);
    else
      W::WriteRelationStyleChild(GetStyle(), Element, StyleName);
  }
}

namespace {
// The caller's default style when it is of the preset's class, else a cleared one.
template <class TStyle>
const TStyle& DefaultsOf(const TElementStyle* DefaultStyle, std::optional<TStyle>& Cleared) {
  // A dynamic_cast of a null pointer gives null, so a missing default style takes the same path as
  // one of another class.
  if (const auto* Same = dynamic_cast<const TStyle*>(DefaultStyle)) return *Same;
  // The cleared style is built inside the caller's optional, which outlives the paint call, so the
  // returned reference does not dangle.
  return Cleared.emplace();
}
}  // namespace

template <>
void TNodeStylePreset::PaintPreview(const TPreviewTarget& Target, const TElementStyle* DefaultStyle) const {
  std::optional<TNodeStyle> Cleared;
  TPresetPainter::PaintNodeStyle(Target, GetStyle(), DefaultsOf(DefaultStyle, Cleared));
}
template <>
void TTextStylePreset::PaintPreview(const TPreviewTarget& Target, const TElementStyle* DefaultStyle) const {
  std::optional<TTextStyle> Cleared;
  TPresetPainter::PaintTextStyle(Target, GetStyle(), DefaultsOf(DefaultStyle, Cleared));
}
template <>
void TRelationStylePreset::PaintPreview(const TPreviewTarget& Target, const TElementStyle* DefaultStyle) const {
  std::optional<TRelationStyle> Cleared;
  TPresetPainter::PaintRelationStyle(Target, GetStyle(), DefaultsOf(DefaultStyle, Cleared));
}
template <>
void TNodeGroupStylePreset::PaintPreview(const TPreviewTarget& Target, const TElementStyle*) const {
  TPresetPainter::PaintNodeGroupStyle(Target, GetStyle());
}

// The member templates are defined only in this source file, so other files link against these
// instantiations. They must come after the specialisations of Kind and PaintPreview above, and a
// new style class needs its own line here.
template class TStylePresetOf<TNodeStyle>;
template class TStylePresetOf<TTextStyle>;
template class TStylePresetOf<TRelationStyle>;
template class TStylePresetOf<TNodeGroupStyle>;

// ---- Lists

TStylePreset& TStylePresets::GetPreset(int Index) const {
  // The negative test has to come before the cast to size_t, which would turn -1 into a huge
  // index.
  if (Index < 0 || Index >= GetCount()) RaiseListIndexError(Index);
  return *FItems[static_cast<size_t>(Index)];
}

// The list holds pointers, so the returned reference survives later growth of the vector. Callers
// rely on this to fill in the preset after it has been appended.
TStylePreset& TStylePresets::Append(std::unique_ptr<TStylePreset> Preset) {
  FItems.push_back(std::move(Preset));
  return *FItems.back();
}

int TStylePresets::InsertCopy(const TStylePreset& Preset) {
  // The new preset is of the list's kind, so a source of another kind contributes only its title.
  // The copy is complete before the list changes, so Preset may itself be a member of this list,
  // and a failing copy leaves the list as it was.
  std::unique_ptr<TStylePreset> Copy = CreatePreset();
  Copy->Assign(Preset);
  FItems.insert(FItems.begin(), std::move(Copy));
  return 0;
}

// Presets are matched by address, not by content, so an equal copy elsewhere in the list stays.
// After a match the caller's pointer is dangling.
void TStylePresets::Remove(const TStylePreset* Preset) {
  auto It = std::find_if(FItems.begin(), FItems.end(), [Preset](const auto& P) { return P.get() == Preset; });
  if (It != FItems.end()) FItems.erase(It);
}

// NewIndex is the position the preset has after the move. With A B C D, Move(0, 2) rotates the
// first three items left and gives B C A D, while Move(3, 1) rotates the last three right and
// gives A D B C. Equal indexes reach the second rotate, which then changes nothing.
void TStylePresets::Move(int CurIndex, int NewIndex) {
  if (CurIndex < 0 || CurIndex >= GetCount()) RaiseListIndexError(CurIndex);
  if (NewIndex < 0 || NewIndex >= GetCount()) RaiseListIndexError(NewIndex);
  auto Cur = FItems.begin() + CurIndex;
  auto New = FItems.begin() + NewIndex;
  if (CurIndex < NewIndex)
    std::rotate(Cur, Cur + 1, New + 1);
  else
    std::rotate(New, Cur, Cur + 1);
}

// Appends to the list without clearing it and reports trouble by exception; LoadFromFile does the
// clearing and turns the exception into a state.
void TStylePresets::ReadDocument(const std::string& FileName) {
  const std::string Bytes = ReadFileBytes(FileName, MaxFileBytes);
  TXMLDocument Document;
  TXMLFiler::LoadFromString(DecodeXMLBytes(Bytes), Document);
  const TXMLElement* Root = Document.GetDocumentElement();
  // A foreign root is refused before anything is appended, so the list is still empty and
  // LoadFromFile fills it with defaults.
  if (!Root || !Root->IsElement(RootName)) throw Exception("\"" + FileName + "\" is not a preset file");
  for (const auto& Child : Root->GetChildren()) {
    // Other nodes and elements under the root are skipped and do not make the file count as
    // damaged.
    if (Child->Kind != TXMLNodeKind::xnkElement || !Child->IsElement(PresetName)) continue;
    // Tested before appending: preset number 10000 is accepted, the next one raises, and the 10000
    // already read stay in the list.
    if (GetCount() >= MaxPresets) throw Exception("\"" + FileName + "\" holds too many presets");
    // The preset stays in the list even when reading it fails half-way.
    Append(CreatePreset()).ReadFromXml(*Child);
  }
}

TPresetFileState TStylePresets::LoadFromFile(const std::string& FileName) {
  Clear();
  TPresetFileState State = TPresetFileState::pfsRead;
  std::error_code Ec;
  // With an error code the check does not throw; if the query itself fails it yields false, and
  // the file counts as missing.
  if (!std::filesystem::exists(FileName, Ec)) {
    State = TPresetFileState::pfsMissing;
  } else {
    try {
      ReadDocument(FileName);
    } catch (const std::exception&) {
      State = TPresetFileState::pfsDamaged;
    }
  }
  // This also applies to a valid file without presets: the state is then pfsRead, yet the list
  // holds the defaults. A list the user has emptied and saved therefore comes back with the
  // defaults at the next load.
  if (FItems.empty()) AddDefaults();
  return State;
}

std::string TStylePresets::SaveToText() const {
  TXMLDocument Document;
  Document.WriteProlog = false;
  TXMLElement& Root = *TXMLElement::Create(Document, RootName);
  // Document order is list order, which is how the user's ordering survives a restart.
  for (const auto& Preset : FItems) Preset->WriteToXml(*TXMLElement::Create(Root, PresetName));
  return "\xEF\xBB\xBF" + TXMLFiler::SaveToString(Document);
}

void TStylePresets::SaveToFile(const std::string& FileName) const {
  // The whole text is built before the file is touched, so a failure while serialising cannot harm
  // the old file.
  WriteFileAtomic(FileName, SaveToText());
}

// ---- Built-in defaults

void TNodeStylePresets::AddColorPreset(TColor Colour) {
  // The downcast holds because CreatePreset of this list makes a TNodeStylePreset; the other lists
  // rely on the same rule.
  TNodeStyle& S = static_cast<TNodeStylePreset&>(Append(CreatePreset())).GetStyle();
  S.SetFillColor(Colour);
  S.SetStrokeColor(DarkenColor(Colour));
  S.SetTextColor(0x000000);
  // Setting a value and marking it as assigned are separate steps. Shape and border width stay
  // unmarked here, so a preview takes them from the default style.
  S.SetAssigned(TNodeStyleAttrs(NSA::nsaFillColor) | NSA::nsaStrokeColor | NSA::nsaTextColor, true);
}

// Called by the constructor and by LoadFromFile on an empty list; it does not clear, so a second
// call would double the presets. It yields 15: three borders, one sample and eleven untitled
// colours.
void TNodeStylePresets::AddDefaults() {
  auto Add = [this](const char* Title) -> TNodeStyle& {
    auto& P = static_cast<TNodeStylePreset&>(Append(CreatePreset()));
    P.Title = Title;
    return P.GetStyle();
  };
  const struct {
    const char* Title;
    // A TColor has red in its low byte: 0x00A5FF is red FF, green A5, blue 00, which gives orange.
    TColor Stroke;
  } Borders[] = {{"Thick green border", 0x228B22}, {"Thick orange border", 0x00A5FF}, {"Thick red border", 0x0000FF}};
  for (const auto& B : Borders) {
    TNodeStyle& S = Add(B.Title);
    S.SetStrokeColor(B.Stroke);
    S.SetBorderWidth(7.0);
    S.SetAssigned(TNodeStyleAttrs(NSA::nsaStrokeColor) | NSA::nsaBorderWidth, true);
  }
  TNodeStyle& Sample = Add("Sample preset");
  Sample.SetFillColor(0x447CFF);
  Sample.SetStrokeColor(0x0030A2);
  Sample.SetTextColor(0x00FAFE);
  Sample.SetBorderStyle(sbsRoundRect);
  Sample.SetBorderWidth(1.0);
  // Each of the five values set above needs its bit here; the one for the border style is
  // nsaShape.
  Sample.SetAssigned(TNodeStyleAttrs(NSA::nsaFillColor) | NSA::nsaTextColor | NSA::nsaStrokeColor | NSA::nsaShape |
                         NSA::nsaBorderWidth,
                     true);
  for (TColor C :
       {0x447CFF, 0x69D8F6, 0xB9D5AD, 0xEB9E9F, 0xC6A0ED, 0x9DCAEE, 0x99EAEC, 0x9AEEC5, 0xDEEB9C, 0xF59ADE, 0xEA9FBF})
    AddColorPreset(C);
}

void TTextStylePresets::AddDefaults() {
  // Flags for the Assigned column. They tell a black or zero value that is meant from a column
  // that is merely unused. Inside the row struct the members Fill, Text and Callout hide these
  // names, so in the loop a bare Fill is the flag and R.Fill is the colour.
  enum : uint8_t { Fill = 1, Text = 2, Font = 4, Callout = 8 };
  const struct {
    const char* Title;
    uint8_t Assigned;
    TColor Fill, Text;
    int Size;  // 0: the font keeps scale 1.0
    TFontStyles Styles;
    TTextCalloutStyle Callout;
  } Rows[] = {
      {"Small text", Font, 0, 0, 8, {}, tcsNone},
      {"Bold Medium text", Font, 0, 0, 12, TFontStyle::fsBold, tcsNone},
      {"Bold Large text", Font, 0, 0, 14, TFontStyle::fsBold, tcsNone},
      {"Bold Extra Large text", Font, 0, 0, 20, TFontStyle::fsBold, tcsNone},
      {"Grey Text", Text, 0, 0x707070, 0, {}, tcsNone},
      {"Light Yellow", Fill, 0xADFCFC, 0, 0, {}, tcsNone},
      {"Green", Fill, 0x7DE1D0, 0, 0, {}, tcsNone},
      {"Blue", Fill, 0xCEA936, 0, 0, {}, tcsNone},
      {"Pink", Fill, 0xA15AEF, 0, 0, {}, tcsNone},
      {"Purple", Fill, 0xBC86AE, 0, 0, {}, tcsNone},
      {"Yellow", Fill, 0x25DFFF, 0, 0, {}, tcsNone},
      {"Tapered Call-out", Callout, 0, 0, 0, {}, tcsTapered},
      {"Line Call-out", Callout, 0, 0, 0, {}, tcsLine},
      {"White on Red", Fill | Text | Font, 0x0000D2, 0xFFFFFF, 0, TFontStyle::fsBold, tcsNone},
      {"White on Orange", Fill | Text, 0x118EFF, 0xFFFFFF, 0, {}, tcsNone},
      {"White on Green", Fill | Text, 0x00A000, 0xFFFFFF, 0, {}, tcsNone},
  };
  for (const auto& R : Rows) {
    auto& P = static_cast<TTextStylePreset&>(Append(CreatePreset()));
    P.Title = R.Title;
    TTextStyle& S = P.GetStyle();
    TTextStyleAttrs Assigned;
    // Value and bit are set in the same branch, so they cannot drift apart. "White on Red" has 1 +
    // 2 + 4 = 7: it gets fill, text colour and font, but no call-out.
    if (R.Assigned & Fill) {
      S.SetFillColor(R.Fill);
      Assigned = Assigned | TSA::tsaFillColor;
    }
    if (R.Assigned & Text) {
      S.SetTextColor(R.Text);
      Assigned = Assigned | TSA::tsaTextColor;
    }
    if (R.Assigned & Font) {
      // A size of 0 skips only the size, while the font bit is still set for the styles: "White on
      // Red" becomes bold without a size of its own.
      if (R.Size > 0) S.SetFontSize(R.Size);
      S.SetFontStyles(R.Styles);
      Assigned = Assigned | TSA::tsaFont;
    }
    if (R.Assigned & Callout) {
      S.SetCallout(R.Callout);
      Assigned = Assigned | TSA::tsaCallout;
    }
    S.SetAssigned(Assigned, true);
  }
}

void TRelationStylePresets::AddDefaults() {
  auto& P = static_cast<TRelationStylePreset&>(Append(CreatePreset()));
  P.Title = "Red line";
  P.GetStyle().SetColor(0x0000FF);
  // Only the colour is marked, so a preview takes the rest of the line from the default style.
  P.GetStyle().SetAssigned(TRelationStyleAttr::rsaColor, true);
}

TNodeGroupStyle& TNodeGroupStylePresets::AddGroupPreset(const std::string& Title) {
  auto& P = static_cast<TNodeGroupStylePreset&>(Append(CreatePreset()));
  P.Title = Title;
  return P.GetStyle();
}

void TNodeGroupStylePresets::AddDefaults() {
  const struct {
    const char* Title;
    TNodeGroupBorderStyle Shape;
    TBorderStrokeStyle Dash;
    TColor Fill, Stroke;
    double Width;
  } Rows[] = {
      {"Blue Border", ngbRoundRect, bssSolid, clNone, 0xC06515, 4.0},
      {"Amber Border", ngbRoundRect, bssSolid, clNone, 0x00A0FF, 4.0},
      {"Green Border", ngbRoundRect, bssSolid, clNone, 0x3C8E38, 4.0},
      {"Red Border", ngbRoundRect, bssSolid, clNone, 0x3539E5, 4.0},
      {"Dashed Cloud", ngbCloud, bssDashM, clNone, 0xC06515, 6.0},
      {"Filled Cloud", ngbCloud, bssSolid, 0xFBDEBB, 0xC06515, 6.0},
      {"Rounded Branch Border", ngbCloudHull, bssDashM, 0xB3ECFF, 0x00ABFF, 6.0},
      {"Indigo filled", ngbRoundRect, bssSolid, 0xE9CAC5, 0x933528, 4.0},
      {"Teal filled", ngbRoundRect, bssSolid, 0xDBDFB2, 0xA5BF00, 4.0},
      {"Lime filled", ngbRoundRect, bssSolid, 0xC3F4F0, 0x00EAAE, 4.0},
      {"Orange filled", ngbRoundRect, bssSolid, 0xB2E0FF, 0x007CF5, 4.0},
      {"Brown filled", ngbRoundRect, bssSolid, 0xC8CCD7, 0x37405D, 4.0},
  };
  // Unlike the other lists, every row sets all five values and marks no assigned bits. Group
  // previews get no default style, so a preset has to bring its values itself.
  for (const auto& R : Rows) {
    TNodeGroupStyle& S = AddGroupPreset(R.Title);
    S.SetBorderStyle(R.Shape);
    S.SetStrokeStyle(R.Dash);
    S.SetFillColor(R.Fill);
    S.SetStrokeColor(R.Stroke);
    S.SetBorderWidth(R.Width);
  }
}

// ---- The program-wide lists and their files

namespace {
// The slot owns the list, and an emptied slot gets a new list with defaults on the next call. The
// test takes no lock.
template <class TList>
TList& MadeOnFirstUse(std::unique_ptr<TList>& Slot) {
  if (!Slot) Slot = std::make_unique<TList>();
  return *Slot;
}
}  // namespace

TNodeStylePresets& NodeStylePresets() {
  return MadeOnFirstUse(StylesServices().NodePresets);
}
TTextStylePresets& TextStylePresets() {
  return MadeOnFirstUse(StylesServices().TextPresets);
}
TRelationStylePresets& RelationStylePresets() {
  return MadeOnFirstUse(StylesServices().RelationPresets);
}
TNodeGroupStylePresets& NodeGroupStylePresets() {
  return MadeOnFirstUse(StylesServices().NodeGroupPresets);
}

namespace {

std::string WithDelimiter(const std::string& Folder) {
  // An empty folder stays empty, because adding a slash would point to the root directory. The
  // empty test must come first, as back() on an empty string is undefined.
  return Folder.empty() || Folder.back() == '/' ? Folder : Folder + "/";
}

// Only refers to the list, which its StylesServices() slot owns, so it is meant for short-lived
// use within one load or save.
struct TListFile {
  TStylePresets& List;
  const char* Name;
};

// A preset as its file element is written.
std::string PresetText(const TStylePreset& Preset) {
  // The result serves as a comparison key: title and style count, while ImageIndex does not.
  TXMLDocument Document;
  Document.WriteProlog = false;
  Preset.WriteToXml(*TXMLElement::Create(Document, PresetName));
  return TXMLFiler::SaveToString(Document);
}

// Whether writing List over FileName loses a preset of the file: one the list no longer holds as it
// stands (deleted, or changed since), or content that cannot be read as presets. Missing and empty
// files hold nothing to lose, and what is no file is not written over.
bool SaveLosesPresetsOf(const TStylePresets& List, const std::string& FileName) {
  std::error_code Ec;
  // Neither query throws. A failed file_size returns the largest value instead of 0, so such a
  // file goes on to the read below.
  if (!std::filesystem::is_regular_file(FileName, Ec) || std::filesystem::file_size(FileName, Ec) == 0) return false;
  // A multiset, because equal presets count separately: if the file holds two and the list only
  // one, a preset is lost.
  std::multiset<std::string> Held;
  try {
    TXMLDocument Document;
    TXMLFiler::LoadFromString(DecodeXMLBytes(ReadFileBytes(FileName, TStylePresets::MaxFileBytes)), Document);
    const TXMLElement* Root = Document.GetDocumentElement();
    if (!Root || !Root->IsElement(RootName)) return true;
    for (const auto& Child : Root->GetChildren()) {
      if (Child->Kind != TXMLNodeKind::xnkElement || !Child->IsElement(PresetName)) continue;
      // Reading and writing again removes differences in formatting, so only the content of the
      // presets is compared.
      std::unique_ptr<TStylePreset> Preset = List.CreatePreset();
      Preset->ReadFromXml(*Child);
      Held.insert(PresetText(*Preset));
    }
  } catch (const std::exception&) {
    return true;
  }
  // Each list preset cancels one equal entry at most, as erasing by iterator removes a single
  // copy. With A, A, B in the file and B, A in the list, one A remains and the answer is true.
  // Order plays no part, so a mere reordering loses nothing.
  for (int I = 0; I < List.GetCount() && !Held.empty(); ++I)
    if (const auto It = Held.find(PresetText(List.GetPreset(I))); It != Held.end()) Held.erase(It);
  return !Held.empty();
}

std::vector<TListFile> ListFiles() {
  // Braced initialisers are evaluated left to right, so lists that do not exist yet are made in
  // this order.
  return {{NodeStylePresets(), NodeStylePresetsFile},
          {TextStylePresets(), TextStylePresetsFile},
          {RelationStylePresets(), RelationStylePresetsFile},
          {NodeGroupStylePresets(), NodeGroupStylePresetsFile}};
}

}  // namespace

void LoadStylePresets(const std::string& Folder) {
  const std::string Path = WithDelimiter(Folder);
  for (const TListFile& F : ListFiles()) {
    const std::string FileName = Path + F.Name;
    if (F.List.LoadFromFile(FileName) != TPresetFileState::pfsDamaged) continue;
    // An empty file has nothing worth keeping. The error code must be tested as well, because a
    // failed file_size returns a value above 0.
    std::error_code Ec;
    // A damaged file that cannot be set aside stays where it is.
    if (std::filesystem::file_size(FileName, Ec) > 0 && !Ec) (void)SetFileAside(FileName);
  }
}

// The trash is asked about first, so where there is none the old file is not parsed. An exception
// leaves the files before it written and those after it untouched.
void SaveStylePresets(const std::string& Folder) {
  const std::string Path = WithDelimiter(Folder);
  for (const TListFile& F : ListFiles()) {
    const std::string FileName = Path + F.Name;
    // The presets browser deletes without a question: the version of the file that still holds what
    // the save drops goes to the trash, from where the user can restore it. A trash that refuses it
    // stops the save, so the file stays, as it does when the new file cannot be written. Only a file
    // system without a trash loses it, as before.
    if (CanMoveToTrash(FileName) && SaveLosesPresetsOf(F.List, FileName))
      ReplaceFileTrashingOld(FileName, F.List.SaveToText());
    else
      F.List.SaveToFile(FileName);
  }
}

// Callers must be ready for nullptr, which images get, for example.
TStylePresets* StylePresetsFor(TMindMapElementType Type) {
  switch (Type) {
    case etNode:
      return &NodeStylePresets();
    case etText:
      return &TextStylePresets();
    case etCrossLink:
    case etParentRelation:
      return &RelationStylePresets();
    case etNodeGroup:
      return &NodeGroupStylePresets();
    case etNone:
    case etImage:
      break;
  }
  return nullptr;
}

// The static casts rely on GetElementType() matching the element's real class.
std::unique_ptr<TElementStyle> EffectiveStyleOf(const TMindMapElement& Element) {
  switch (Element.GetElementType()) {
    case etNode: {
      return static_cast<const TMindMapNode&>(Element).GetEffectiveStyle();
    }
    case etText: {
      return static_cast<const TMindMapText&>(Element).GetEffectiveStyle();
    }
    case etCrossLink:
    case etParentRelation: {
      return static_cast<const TMindMapRelation&>(Element).GetEffectiveStyle();
    }
    case etNodeGroup: {
      // The values go into a new object, so the caller owns the result and can change it without
      // touching the group.
      auto Style = std::make_unique<TNodeGroupStyle>();
      Style->Assign(static_cast<const TNodeGroup&>(Element).GetStyle());
      return Style;
    }
    case etNone:
    case etImage:
      break;
  }
  return nullptr;
}

}  // namespace iw
