// Module services of the map document and the element base classes.
#include "model/document/IWMindMaps.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "foundation/ClassEx.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/GuidUtils.h"
#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"

namespace iw {

// ---- Module services

void InitScrollState(TViewState& State) noexcept {
  State = TViewState{};
}

// A link holding the scheme alone still counts and gives an empty Key, so callers must go by the
// result, not by Key. On false Key is cleared and no earlier value survives.
bool MapImagesLinkToKey(std::string_view Link, std::string& Key) {
  if (Link.size() >= MapImagesScheme.size() && Link.substr(0, MapImagesScheme.size()) == MapImagesScheme) {
    Key = std::string(Link.substr(MapImagesScheme.size()));
    return true;
  }
  Key.clear();
  return false;
}

namespace {
bool GNotePreserveWhitespace = false;
}

bool NotePreserveWhitespace() noexcept {
  return GNotePreserveWhitespace;
}
void SetNotePreserveWhitespace(bool Value) noexcept {
  GNotePreserveWhitespace = Value;
}

// The flag changes only when the key opens and already holds an integer value; on every other path
// it keeps what it had.
void LoadNotePreserveWhitespace(std::string_view RegistryRoot, TRegistryHive& Hive) {
  TRegistry Registry(Hive);
  if (!Registry.OpenKey(std::string(RegistryRoot) + "\\MindMapOptions", true)) return;
  if (!Registry.ValueExists("NotePreserveWhitespace")) {
    // A missing value is written with the current setting, so that it can be found and edited in
    // the registry.
    Registry.WriteBool("NotePreserveWhitespace", GNotePreserveWhitespace);
    return;
  }
  if (Registry.GetDataType("NotePreserveWhitespace") == TRegDataType::rdInteger)
    GNotePreserveWhitespace = Registry.ReadBool("NotePreserveWhitespace");
}

void LoadNotePreserveWhitespace(std::string_view RegistryRoot) {
  LoadNotePreserveWhitespace(RegistryRoot, UserRegistry());
}

std::string NormalizeLineBreaks(std::string_view Text) {
  // Most texts hold no control character and no line separator: they come back as they are.
  if (std::none_of(Text.begin(), Text.end(),
                   [](char C) { return static_cast<unsigned char>(C) < 0x20 || C == '\xE2'; }))
    return std::string(Text);
  // The byte 0xE2 tested above begins the UTF-8 form of U+2028 and U+2029. Other characters share
  // it, an en dash for one, so such texts also come this way and merely lose the shortcut.
  std::string Result = ReplaceLineBreaks(Text, "\r");
  // Works byte by byte: every byte of a multi-byte UTF-8 character is 0x80 or above, so none is
  // hit. "a", tab, "b" becomes "a b", and the length stays the same.
  for (char& C : Result)
    if (static_cast<unsigned char>(C) < 0x20 && C != '\r') C = ' ';
  return Result;
}

// The result is a view, not a copy: the buffer behind Text must outlive it.
std::string_view CutToTopicTextLimit(std::string_view Text) noexcept {
  return Utf8PrefixBytes(Text, MaxTopicTextBytes);
}

void ShowTopicTextCutNotice() {
  FeedbackCenter().ShowFeedback(
      Translate("topic_text_cut_title", "Text shortened"),
      Translate("topic_text_cut_message", "A text longer than 1 MB was cut to 1 MB: topics hold no longer texts."),
      TFeedbackKind::fkWarning);
}

namespace {

// The TTopicTextCutNoticeOnce alive on this thread, and whether a text was cut meanwhile.
thread_local int TextCutBatches = 0;
// Both are per thread, so a batch open on one thread does not hold back a cut noted on another.
thread_local bool TextCutInBatch = false;

}  // namespace

// A map being read only gets its ContentCut flag set, even inside a batch;
// ShowTopicTextCutNoticeOf turns that flag into a notice later. Otherwise an open batch collects
// the cut, and without one the notice shows at once. A null Map skips the first case.
void NoteTopicTextCut(TMindMap* Map) {
  // A document is often read before any window can show a notice, or on a worker thread.
  if (Map && Map->GetLoadState() == TLoadState::lsReadingDocument)
    Map->GetDocumentInfo().ContentCut = true;
  else if (TextCutBatches > 0)
    TextCutInBatch = true;
  else
    ShowTopicTextCutNotice();
}

// ContentCut is left set, so each call for such a map gives a notice again.
void ShowTopicTextCutNoticeOf(const TMindMap& Map) {
  if (!Map.GetDocumentInfo().ContentCut) return;
  // An import at start-up comes before the window that shows notices: the notice waits for the
  // main loop, which runs once the windows of the start are there.
  if (FeedbackCenter().Delegate)
    NoteTopicTextCut(nullptr);
  else
    PostToMainLoop([] { ShowTopicTextCutNotice(); });
}

// The count is kept so that the destructor can tell an exception thrown during this object's life
// from one already under way when it was made. Made at 0 and left by an exception, it finds 1 and
// stays silent.
TTopicTextCutNoticeOnce::TTopicTextCutNoticeOnce() noexcept : FExceptions(std::uncaught_exceptions()) {
  ++TextCutBatches;
}

TTopicTextCutNoticeOnce::~TTopicTextCutNoticeOnce() {
  // Batches nest: an inner one takes the count from 2 to 1 and leaves the flag for the outermost
  // to report.
  if (--TextCutBatches > 0) return;
  // The exchange comes first so that the flag is cleared even when an exception suppresses the
  // notice; otherwise the next batch on this thread would report a cut that was not its own.
  if (!std::exchange(TextCutInBatch, false) || std::uncaught_exceptions() != FExceptions) return;
  // A destructor is noexcept by default, so an exception escaping here would end the program.
  try {
    ShowTopicTextCutNotice();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

std::string DocumentTextCutTitle() {
  return Translate("document_text_cut_title", "Document opened read-only");
}

std::string DocumentTextCutMessage() {
  return Translate("document_text_cut_message",
                   "A text of this document is longer than 1 MB and is shown cut to 1 MB. The document is open "
                   "read-only so that its full text is not saved over; use Save As to keep a shortened copy.");
}

// Line breaks become spaces, forbidden characters are dropped without a substitute, and the ends
// are trimmed: "Q1: Plan/B?" gives "Q1 PlanB".
std::string MakeFileNameFromTitle(std::string_view Title) {
  const std::string OneLine = ReplaceLineBreaks(Title, " ");
  std::string Name;
  Name.reserve(OneLine.size());
  for (char C : OneLine) {
    // Where char is signed, the bytes of non-ASCII characters are negative and would pass for
    // control characters without this cast.
    const auto U = static_cast<unsigned char>(C);
    if (U < 32 || std::string_view("\"*/:<>?\\|").find(C) != std::string_view::npos) continue;
    Name += C;
  }
  Name = Trim(Name);
  // The length counts UTF-16 units, not bytes: 79 stay whole, 80 or more are cut to 79. The second
  // trim removes a space the cut may have left at the end.
  if (Utf16Length(Name) >= 80) Name = Trim(Utf16Left(Name, 79));
  if (Name.empty()) Name = Translate("mindmap_mindmap", "Mind Map");
  return Name;
}

// ---- TMindMapElement

TFloatRect TMindMapElement::Bounds() const {
  return TFloatRect{};
}
TFloatPoint TMindMapElement::Position() const {
  return TFloatPoint{};
}
// An element type that does not override these setters silently ignores the call.
void TMindMapElement::SetPosition(const TFloatPoint&) {}
void TMindMapElement::ApplyStyle(const TElementStyle&) {}
void TMindMapElement::ClearStyleValues(const TElementStyleAttrs&) {}
void TMindMapElement::ClearStyle() {}
void TMindMapElement::CollectImageKeys(std::vector<std::string>&) const {}
bool TMindMapElement::HitTest(const TFloatPoint&) const {
  return false;
}
void TMindMapElement::SetColor(TColor) {}

// Asking for the id can change the document: the first call makes one and marks the map modified,
// since the new id has to be saved. Later calls return the same id without side effects. An
// element without a map just keeps its id.
const std::string& TMindMapElement::EnsureGuid() {
  if (FGuid.empty()) {
    FGuid = CreateShortUniqueId();
    if (FMap) {
      if (TMindMapNode* Node = AsMindMapNode(this)) FMap->NoteGivenGuid(*Node);
      FMap->SetModified(true);
      FMap->ContentChanged();
    }
  }
  return FGuid;
}

bool TMindMapElement::IsRelation() const {
  const TMindMapElementType T = GetElementType();
  return T == etCrossLink || T == etParentRelation;
}

// The type tag stands in for a dynamic_cast, so only TMindMapNode objects may report etNode. Null
// gives null.
TMindMapNode* AsMindMapNode(TMindMapElement* Element) noexcept {
  return Element && Element->GetElementType() == etNode ? static_cast<TMindMapNode*>(Element) : nullptr;
}

bool IsNestedLabel(const TMindMapElement* Element) noexcept {
  return Element && Element->GetElementType() == etText && static_cast<const TMindMapText*>(Element)->IsNested();
}

// ---- TCompositeElement

TCompositeElement::TCompositeElement(TMindMap* Map) : TMindMapElement(Map) {}

// This body runs before FElements is destroyed, so no element can reach the dying container
// through FContainer from its own destructor.
TCompositeElement::~TCompositeElement() {
  for (auto& E : FElements) E->FContainer = nullptr;
}

void TCompositeElement::PlaceElement(TContainedElement& Element) {
  Element.SetRelativePosition({0, 0});
}

// The container is reported, not the element, because its own size may depend on what it holds.
// The argument is null after a removal or a move away, which overrides must allow for.
void TCompositeElement::ElementChanged(TContainedElement*) {
  if (FMap) FMap->ElementSizeChanged(this);
}

void TCompositeElement::ImageStoreChanged(std::string_view Key, TImageStoreChange Change) {
  for (auto& E : FElements)
    if (E->GetElementType() == etImage) static_cast<TMindMapImage&>(*E).ImageStoreChanged(Key, Change);
}

TMindMapImage* TCompositeElement::AddImage(std::string_view Name, std::string_view Thumbnail) {
  auto Image = std::make_unique<TMindMapImage>(this, Thumbnail, Name);
  TMindMapImage* Result = Image.get();
  FElements.push_back(std::move(Image));
  // Reported only once the list owns the picture, so whoever reacts by measuring the container
  // finds it there.
  ElementChanged(Result);
  return Result;
}

TMindMapText* TCompositeElement::AddText() {
  auto Text = std::make_unique<TMindMapText>(this);
  TMindMapText* Result = Text.get();
  FElements.push_back(std::move(Text));
  ElementChanged(Result);
  return Result;
}

TContainedElement* TCompositeElement::GetElement(int Index) const {
  if (Index < 0 || Index >= GetElementCount()) RaiseListIndexError(Index);
  return FElements[static_cast<size_t>(Index)].get();
}

void TCompositeElement::CollectImageKeys(std::vector<std::string>& Keys) const {
  for (const auto& E : FElements) E->CollectImageKeys(Keys);
}

bool TCompositeElement::HasImages() const {
  return std::any_of(FElements.begin(), FElements.end(), [](const auto& E) { return E->GetElementType() == etImage; });
}

int TCompositeElement::IndexOfElement(const TContainedElement* Element) const noexcept {
  for (size_t I = 0; I < FElements.size(); ++I)
    if (FElements[I].get() == Element) return static_cast<int>(I);
  return -1;
}

// Searches from the back, so of overlapping elements the later one wins. Exclude is passed over
// even when hit, which lets the element beneath it be found.
TContainedElement* TCompositeElement::FindElementAt(const TFloatPoint& Point, const TContainedElement* Exclude) const {
  for (auto It = FElements.rbegin(); It != FElements.rend(); ++It)
    if (It->get() != Exclude && (*It)->HitTest(Point)) return It->get();
  return nullptr;
}

void TCompositeElement::MoveElementTo(TContainedElement* Element, TCompositeElement* NewContainer) {
  if (!Element || !NewContainer || NewContainer == this) return;
  const int Index = IndexOfElement(Element);
  if (Index < 0) return;
  // Ownership is taken out before the erase, which would otherwise destroy the element.
  std::unique_ptr<TContainedElement> Owned = std::move(FElements[static_cast<size_t>(Index)]);
  FElements.erase(FElements.begin() + Index);
  NewContainer->FElements.push_back(std::move(Owned));
  // Must precede the placing: a changed offset is reported to FContainer, which has to be the new
  // container by then.
  Element->FContainer = NewContainer;
  PlaceElement(*Element);
  NewContainer->ElementChanged(Element);
  ElementChanged(nullptr);
}

// Index is the position the element has afterwards. Moving A to 2 in A B C D first leaves B C D,
// then inserts to give B C A D. An index out of range or an element not held here changes nothing.
void TCompositeElement::MoveElementToIndex(TContainedElement* Element, int Index) {
  const int Current = IndexOfElement(Element);
  if (Current < 0 || Index < 0 || Index >= GetElementCount() || Index == Current) return;
  std::unique_ptr<TContainedElement> Owned = std::move(FElements[static_cast<size_t>(Current)]);
  FElements.erase(FElements.begin() + Current);
  FElements.insert(FElements.begin() + Index, std::move(Owned));
  ElementChanged(Element);
}

int TCompositeElement::RemoveElement(TContainedElement* Element) {
  if (!Element) return -1;
  const int Index = IndexOfElement(Element);
  Element->FContainer = nullptr;
  if (Index < 0) return -1;
  // The erase destroys the element, so the caller's pointer dangles from here on and the change is
  // reported with null.
  FElements.erase(FElements.begin() + Index);
  ElementChanged(nullptr);
  return Index;
}

// Each removal reports its own change, and the front is fetched anew each round because the erase
// invalidates iterators.
void TCompositeElement::RemoveAllElements() {
  while (!FElements.empty()) RemoveElement(FElements.front().get());
}

void TCompositeElement::TextStyleChanged() {
  for (auto& E : FElements)
    if (E->GetElementType() == etText) static_cast<TMindMapText&>(*E).Invalidate(tfStyleChanged);
}

void TCompositeElement::AddElementsBounds(TFloatRect& Rect) const {
  for (auto& E : FElements) {
    Rect = UnionFloatRect(Rect, E->Bounds());
  }
}

// Covers contained elements that stick out: own bounds from 0 to 100 across and a picture from 90
// to 130 give 0 to 130.
TFloatRect TCompositeElement::FullBounds() const {
  TFloatRect Rect = Bounds();
  AddElementsBounds(Rect);
  return Rect;
}

void TCompositeElement::UpdateElementSizes() {
  for (auto& E : FElements) E->UpdateSize();
}

// ---- TContainedElement

TContainedElement::TContainedElement(TCompositeElement* Container)
    : TMindMapElement(Container ? Container->GetMap() : nullptr), FContainer(Container) {}

void TContainedElement::SetRelativePosition(const TFloatPoint& Offset) {
  // An unchanged offset reports nothing, which also ends the round when a container answers a
  // change by placing the element again at the same spot.
  if (FOffset == Offset) return;
  FOffset = Offset;
  if (FContainer) FContainer->ElementChanged(this);
}

// Only the offset is stored, so the element follows its container: one at (100, 50) with offset
// (10, -5) gives (110, 45). Without a container the offset itself is the position.
TFloatPoint TContainedElement::AbsolutePosition() const {
  const TFloatPoint Base = FContainer ? FContainer->Position() : TFloatPoint{};
  return {Base.X + FOffset.X, Base.Y + FOffset.Y};
}

void TContainedElement::SetAbsolutePosition(const TFloatPoint& Point) {
  const TFloatPoint Base = FContainer ? FContainer->Position() : TFloatPoint{};
  SetRelativePosition({Point.X - Base.X, Point.Y - Base.Y});
}

int TContainedElement::GetIndex() const noexcept {
  return FContainer ? FContainer->IndexOfElement(this) : -1;
}

// An element without a container is never visible.
bool TContainedElement::IsVisible() const {
  return FContainer && FContainer->IsVisible();
}

bool TContainedElement::HitTest(const TFloatPoint& Point) const {
  return PointInRect(Bounds(), Point);
}

// The size comes first because a container may place the element by its size.
void TContainedElement::UpdateAndPlace() {
  UpdateSize();
  if (FContainer) FContainer->PlaceElement(*this);
}

}  // namespace iw
