// Reading and writing the slides file of a document.
#include "model/filers/SlidesFilers.h"

#include <exception>
#include <filesystem>
#include <unordered_set>

#include "foundation/ClassEx.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/XMLFilers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/MapSlides.h"
#include "platform/Files.h"

namespace iw {

namespace {

// The stored names of the slides file.
constexpr std::string_view SlideShowsTag = "slide-shows";
constexpr std::string_view SlideShowTag = "slide-show";
constexpr std::string_view SlidesTag = "slides";
constexpr std::string_view SlideTag = "slide";
constexpr std::string_view TopicsTag = "topics";
constexpr std::string_view CollapsedTag = "collapsed";
constexpr std::string_view HiddenTag = "hidden";
constexpr std::string_view TopicTag = "topic";
constexpr std::string_view GuidAttr = "guid";

void WriteGuids(TXMLElement& Slide, std::string_view Name, const TIStringList& Guids) {
  TXMLElement* List = TXMLElement::Create(Slide, Name);
  for (int I = 0; I < Guids.GetCount(); ++I) {
    TXMLElement* Topic = TXMLElement::Create(*List, TopicTag);
    Topic->Attributes.AddIfNotEmpty(GuidAttr, Guids.GetString(I));
  }
}

// The GUIDs of the map's topics, gathered once for a whole read. A slide keeps only the GUIDs that
// name a topic, so each of its lists stays within the map's size however long the file's lists are.
class TTopicGuids {
 public:
  explicit TTopicGuids(const TMindMap& Map) {
    for (int I = 0; I < Map.GetNodeCount(); ++I) {
      const TMindMapNode* N = Map.GetNode(I);
      if (!N->HasGuid()) continue;
      FExact.insert(N->GetGuid());
      FFolded.insert(AsciiLowerCase(N->GetGuid()));
    }
  }
  bool Names(const std::string& Guid) const { return FExact.contains(Guid); }
  bool NamesIgnoringCase(const std::string& Folded) const { return FFolded.contains(Folded); }

 private:
  std::unordered_set<std::string> FExact;
  std::unordered_set<std::string> FFolded;
};

// Reads the GUIDs of List into Guids, keeping those that name a topic. A sorted list that ignores
// duplicates keeps the first of the GUIDs that differ only in case, also when that one names no
// topic and a later one does; the later one is passed over here as well.
void ReadGuids(const TXMLElement* List, TIStringList& Guids, const TTopicGuids& Topics) {
  if (!List) return;
  const bool FirstOfEqual = Guids.GetSorted() && Guids.GetDuplicates() == TDuplicates::dupIgnore;
  std::unordered_set<std::string> Seen;
  for (const auto& Child : List->GetChildren()) {
    if (!Child->IsElement(TopicTag)) continue;
    const std::string& Guid = Child->Attributes.GetValue(GuidAttr);
    if (Guid.empty()) continue;
    if (FirstOfEqual) {
      // Only GUIDs equal to a topic's ignoring case can hide one; the others need not be remembered.
      std::string Folded = AsciiLowerCase(Guid);
      if (!Topics.NamesIgnoringCase(Folded)) continue;
      if (!Seen.insert(Guids.GetCaseSensitive() ? Guid : std::move(Folded)).second) continue;
    }
    if (Topics.Names(Guid)) Guids.Add(Guid);
  }
}

bool IsBlank(std::string_view Bytes) {
  if (Bytes.starts_with("\xEF\xBB\xBF")) Bytes.remove_prefix(3);
  return Bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Ends the loading bracket that LoadFromFile opened, also when reading fails.
class TLoadingBracket {
 public:
  explicit TLoadingBracket(TMapSlides& Slides) : FSlides(Slides), FOwn(!Slides.IsLoading()) {
    if (FOwn) FSlides.BeginLoading();
  }
  ~TLoadingBracket() {
    if (FOwn) FSlides.EndLoading();
  }
  TLoadingBracket(const TLoadingBracket&) = delete;
  TLoadingBracket& operator=(const TLoadingBracket&) = delete;

 private:
  TMapSlides& FSlides;
  bool FOwn;
};

}  // namespace

void TSlidesFiler::SaveToFile(TMapSlides& Slides, const std::string& FileName) {
  if (Slides.HasBrokenFile())
    throw ESlidesFileBroken(Format("The slides file \"%s\" was kept because it could not be read: %s", FileName,
                                   Slides.GetBrokenFileMessage()));
  TSlidesFiler Filer(Slides);
  Filer.WriteFile(FileName);
}

bool TSlidesFiler::LoadFromFile(TMapSlides& Slides, const std::string& FileName) {
  TLoadingBracket Bracket(Slides);
  try {
    std::error_code Ec;
    if (!std::filesystem::exists(FileName, Ec) && !Ec) return true;
    TSlidesFiler Filer(Slides);
    Filer.ReadFile(FileName);
    return true;
  } catch (const std::exception& E) {
    Slides.SetBrokenFile(Format("Cannot read the slides file \"%s\": %s", FileName, std::string(E.what())));
    return false;
  }
}

void TSlidesFiler::WriteFile(const std::string& FileName) {
  TXMLDocument Doc;
  Doc.WriteProlog = false;
  TXMLElement* Root = TXMLElement::Create(Doc, SlideShowsTag);
  WriteSlides(*Root);
  TXMLFiler::SaveToFile(FileName, Doc);
}

void TSlidesFiler::WriteSlides(TXMLElement& Root) {
  if (FSlides.GetCount() == 0) return;
  TXMLElement* Show = TXMLElement::Create(Root, SlideShowTag);
  TXMLElement* List = TXMLElement::Create(*Show, SlidesTag);
  for (int I = 0; I < FSlides.GetCount(); ++I) {
    TIStringList *Shown, *Collapsed, *Hidden;
    FSlides.GetSlide(I)->GetLists(Shown, Collapsed, Hidden);
    if (Shown->GetCount() == 0) continue;
    TXMLElement* Slide = TXMLElement::Create(*List, SlideTag);
    WriteGuids(*Slide, TopicsTag, *Shown);
    if (Collapsed->GetCount() > 0) WriteGuids(*Slide, CollapsedTag, *Collapsed);
    if (Hidden->GetCount() > 0) WriteGuids(*Slide, HiddenTag, *Hidden);
  }
}

void TSlidesFiler::ReadFile(const std::string& FileName) {
  const std::string Bytes = ReadFileBytes(FileName);
  TXMLDocument Doc;
  TXMLParser Parser;
  Parser.LoadFromBytes(Bytes);
  TXMLReader(Parser, Doc).Read();
  const TXMLElement* Root = Doc.GetDocumentElement();
  if (!Root) {
    // An empty file holds nothing to keep; anything else without a root is not ours to overwrite.
    if (IsBlank(Bytes)) return;
    throw ESlidesFileBroken("no root element");
  }
  if (!Root->IsElement(SlideShowsTag)) throw ESlidesFileBroken(Format("unknown root element \"%s\"", Root->Name));
  ReadSlides(*Root);
}

void TSlidesFiler::ReadSlides(const TXMLElement& Root) {
  const TXMLElement* List = Root.ChildByPath({SlideShowTag, SlidesTag});
  if (!List) return;
  const TTopicGuids Existing(FSlides.GetMap());
  for (const auto& Child : List->GetChildren()) {
    if (!Child->IsElement(SlideTag)) continue;
    const TXMLElement* Topics = Child->ChildByName(TopicsTag);
    if (!Topics) continue;
    TMapSlide* Slide = FSlides.AddSlide();
    TIStringList *Shown, *Collapsed, *Hidden;
    Slide->GetLists(Shown, Collapsed, Hidden);
    ReadGuids(Topics, *Shown, Existing);
    ReadGuids(Child->ChildByName(CollapsedTag), *Collapsed, Existing);
    ReadGuids(Child->ChildByName(HiddenTag), *Hidden, Existing);
  }
}

}  // namespace iw
