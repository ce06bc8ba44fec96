// The map's undo: whole-document snapshots taken before each change, the pending step of two-phase
// operations, and restoring a snapshot by reading it into a fresh document that is swapped in whole.
// The document a step replaces is kept whole by the state that brings it back, and the newest
// step's text is read ahead while the program waits, so that undo and redo swap documents.
#include "model/document/IWMindMaps.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "foundation/IWUndoManagers.h"
#include "foundation/Localization.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/MapSlides.h"
#include "platform/IdleCalls.h"
#include "platform/MainLoop.h"

namespace iw {

namespace {

// The kept documents of each stack once the program is idle, and at most at any time: each holds a
// whole map.
constexpr size_t KeptWhenIdle = 1;
constexpr size_t KeptAtMost = 2;

// The pair set with SetSnapshotFormat; unset, snapshots go through the filer factory's native kind.
struct TSnapshotFormat {
  TIWMindMapWriterClass Writer;
  TIWMindMapReaderClass Reader;
};

TSnapshotFormat& SnapshotFormat() {
  AssertMainThread();
  static TSnapshotFormat Format;
  return Format;
}

#ifndef NDEBUG
// A change that reached the document without ContentChanged would leave the idle snapshot stale;
// debug builds compare it with a fresh one at every step and stop at the first line that differs.
void CheckIdleSnapshot(std::string_view Idle, std::string_view Fresh) {
  if (Idle == Fresh) return;
  const size_t At =
      static_cast<size_t>(std::mismatch(Idle.begin(), Idle.end(), Fresh.begin(), Fresh.end()).first - Idle.begin());
  auto LineAt = [At](std::string_view Text) {
    const size_t Start = Text.substr(0, At).rfind('\n') + 1;  // npos + 1 is 0
    return std::string(Text.substr(Start, Text.find('\n', At) - Start));
  };
  std::fprintf(stderr, "The undo snapshot written while idle is stale.\n  idle:  %s\n  fresh: %s\n",
               LineAt(Idle).c_str(), LineAt(Fresh).c_str());
  std::abort();
}
#endif

// What a step keeps beside its document: the slides, and with a text the undo identity of each
// topic in the order the text lists the topics, which the topics read back from the text take. A
// kept document's topics carry their identities themselves.
class TStepCompanion final : public TIWUndoCompanion {
 public:
  TStepCompanion(std::shared_ptr<const TIWUndoCompanion> Slides, TTopicIdentities Topics)
      : FSlides(std::move(Slides)), FTopics(std::move(Topics)) {}
  const std::shared_ptr<const TIWUndoCompanion>& Slides() const noexcept { return FSlides; }
  const TTopicIdentities& Topics() const noexcept { return FTopics; }

 private:
  std::shared_ptr<const TIWUndoCompanion> FSlides;
  TTopicIdentities FTopics;
};

const std::shared_ptr<const TIWUndoCompanion>& SlidesOf(const std::shared_ptr<const TIWUndoCompanion>& Companion) {
  if (const auto* Step = dynamic_cast<const TStepCompanion*>(Companion.get())) return Step->Slides();
  return Companion;
}

// The topics in the order the snapshot writers list them.
std::vector<TMindMapNode*> TopicsInWrittenOrder(const std::vector<TMindMapNode*>& CentralThemes, size_t Count) {
  std::vector<TMindMapNode*> Topics;
  Topics.reserve(Count);
  for (TMindMapNode* Theme : CentralThemes) Theme->AddSubtreeToList(Topics);
  return Topics;
}

}  // namespace

// A document taken out of the map by a step, or read ahead for one: a map of its own that nothing
// else edits, waiting to be swapped in whole.
class TKeptDocument final : public TIWUndoDocument {
 public:
  explicit TKeptDocument(std::unique_ptr<TMindMap> Map) : FMap(std::move(Map)) {}
  std::string WriteSnapshot() override { return FMap->TakeSnapshot().TakeText(); }
  // The text alone would give the topics new undo identities when it is read.
  std::shared_ptr<const TIWUndoCompanion> CompanionOfText(std::shared_ptr<const TIWUndoCompanion> Kept) override {
    return std::make_shared<TStepCompanion>(SlidesOf(Kept), FMap->TopicUndoIdentities());
  }
  std::unique_ptr<TMindMap> TakeMap() noexcept { return std::move(FMap); }

 private:
  std::unique_ptr<TMindMap> FMap;
};

void TMindMap::SetSnapshotFormat(TIWMindMapWriterClass Writer, TIWMindMapReaderClass Reader) {
  SnapshotFormat() = {Writer, Reader};
}

bool TMindMap::IsReadOnly() const {
  return FEditor && FEditor->GetReadOnly();
}

void TMindMap::NamePrimaryForSnapshot() {
  // A format's document names the primary element by GUID, so that restoring it restores the
  // selection. A GUID given for that alone changes nothing the user made: a step that is then
  // abandoned (an in-place edit cancelled) leaves the document unmodified.
  if (TMindMapElement* Primary = Selection().GetSelectedElement()) {
    const bool Modified = FModified;
    Primary->EnsureGuid();
    FModified = Modified;
  }
}

TIWUndoSnapshot TMindMap::TakeSnapshot(TTopicIdentities* Topics) {
  // The snapshot format names an element without a GUID by its topic, so a step gives none: a
  // GUID is content, and would leave the text written while idle stale for the first step on
  // each topic (a whole map written again inside the command).
  TIWUndoSnapshot Idle = TakeIdleSnapshot(Topics);
#ifndef NDEBUG
  if (!Idle.empty()) CheckIdleSnapshot(Idle.Text(), WriteSnapshotText());
#endif
  if (!Idle.empty()) return Idle;
  if (Topics) *Topics = TopicUndoIdentities();
  return WriteSnapshotText();
}

std::string TMindMap::WriteSnapshotText() {
  if (const TIWMindMapWriterClass& Writer = SnapshotFormat().Writer)
    return Writer.Create(*this)->WriteMap(TMapScope::msWholeMap);
  // Without any format the step keeps its caption but holds no document; restoring it is refused.
  if (!FilerFactory()) return std::string();
  NamePrimaryForSnapshot();
  return SaveToText(TMindMapFormatKind::mfkNative);
}

// ---- The snapshot written while idle
//
// Writing a large map takes longer than a frame, so the text the next step needs is written while
// the program waits. Only what describes the document (title, view, selection) may change without
// ContentChanged; TakeIdleSnapshot writes that part anew and puts it in place of the old one.

void TMindMap::ContentChanged() noexcept {
  ++FContentRevision;
  ScheduleIdleSnapshot();
}

void TMindMap::ScheduleIdleSnapshot() noexcept {
  if (FIdleSnapshotPosted || !FEditor || !SnapshotFormat().Writer) return;
  try {
    if (!FUndoUpkeep) FUndoUpkeep = std::make_shared<bool>(true);
    PostWhenIdle([this, Alive = std::weak_ptr<bool>(FUndoUpkeep)] {
      if (Alive.expired()) return;
      FIdleSnapshotPosted = false;
      WriteIdleSnapshot();
    });
    FIdleSnapshotPosted = true;
  } catch (...) {
    // Without it the next step writes its snapshot itself.
  }
}

void TMindMap::WriteIdleSnapshot() {
  // A document being changed or not yet laid out is written once it is whole.
  if (!FEditor || IsReadOnly() || IsUpdating() || IsLoading() || FDoc.LayoutDirty) return;
  if (HasIdleSnapshot()) return;
  const TIWMindMapWriterClass& Writer = SnapshotFormat().Writer;
  if (!Writer) return;
  FIdleSnapshot.reset();
  auto Idle = std::make_unique<TIdleSnapshot>();
  Idle->Writer = Writer.Create(*this);
  Idle->Text = std::make_shared<std::string>(Idle->Writer->WriteMap(TMapScope::msWholeMap));
  Idle->Frame = Idle->Writer->RewriteMapFrame();
  if (Idle->Frame.empty()) return;
  // The whole lines the two begin with alike: the head up to the end of the meta element.
  const std::string& Text = *Idle->Text;
  const size_t Same = static_cast<size_t>(
      std::mismatch(Idle->Frame.begin(), Idle->Frame.end(), Text.begin(), Text.end()).first - Idle->Frame.begin());
  const size_t LastBreak = std::string_view(Idle->Frame).substr(0, Same).rfind('\n');
  if (LastBreak == std::string_view::npos) return;
  Idle->FrameHead = LastBreak + 1;
  Idle->Topics = TopicUndoIdentities();
  // Writing is synchronous: whatever a writer changed on the way is in the text.
  Idle->Revision = FContentRevision;
  FIdleSnapshot = std::move(Idle);
}

TIWUndoSnapshot TMindMap::TakeIdleSnapshot(TTopicIdentities* Topics) {
  const std::unique_ptr<TIdleSnapshot> Idle = std::move(FIdleSnapshot);
  if (!Idle || Idle->Revision != FContentRevision) return {};
  if (!SnapshotFormat().Writer || !Idle->Writer) return {};
  if (Topics) *Topics = Idle->Topics;
  std::string Frame = Idle->Writer->RewriteMapFrame();
  if (Frame == Idle->Frame) return std::move(*Idle->Text);
  // The head changed; the closing lines after it are the same in every frame. The step joins its
  // new head to the rest of the text when the text is read, mostly while the program is idle:
  // measured (bench_edit, rename of a topic just clicked, 100 000 topics, Release) the command
  // took 10 to 20 ms copying the text, and takes 0.2 ms.
  const std::string_view Closing = std::string_view(Idle->Frame).substr(Idle->FrameHead);
  if (!std::string_view(Frame).ends_with(Closing)) return {};
  Frame.resize(Frame.size() - Closing.size());
  return TIWUndoSnapshot(std::move(Frame), std::move(Idle->Text), Idle->FrameHead);
}

void TMindMap::ReadSnapshot(std::string_view Snapshot) {
  // Every document has a text; an empty one would read as a new document and lose this one.
  if (Snapshot.empty()) throw Exception("The undo step holds no document to restore");
  if (const TIWMindMapReaderClass& Reader = SnapshotFormat().Reader) {
    std::unique_ptr<TIWMindMapReaderBase> R = Reader.Create(*this, Snapshot);
    Clear();
    R->Read();
    R.reset();
    ReleaseUnusedSurfaces();
    return;
  }
  ReadFromText(Snapshot, TMindMapFormatKind::mfkNative);
}

void TMindMap::RestoreSnapshot(const TIWUndoSnapshot& Snapshot) {
  // The snapshot is read into a document of its own and swapped in only when it was read whole:
  // a snapshot that fails leaves this document exactly as it was.
  TMindMap Fresh(FImageCache);
  Fresh.ReadSnapshot(Snapshot.Text());
  Fresh.TakeUndoIdentities(Snapshot);
  Fresh.PutBackGivenGuids(*this);
  TMapUpdate Update(*this);
  Selection().ResetSelection();
  SwapDocument(Fresh);
  FChangeFlags |= mcAll;
}

void TMindMap::SwapDocument(TMindMap& Other) {
  ExchangeDocuments(Other);
  // What a document's map kept of it goes with it, so that a document laid out in its own map (an
  // undo step read ahead while the program was idle) is not measured or laid out again here: the
  // epochs its branch boxes, kinds and topics' levels were made at, the generation it was laid out
  // at and the bounds taken of it since. Each of these is unique across maps, and a map renews its
  // own when a style all its topics read changes, kept documents' maps too.
  std::swap(FLayoutEpoch, Other.FLayoutEpoch);
  std::swap(FKindsEpoch, Other.FKindsEpoch);
  std::swap(FHierarchyEpoch, Other.FHierarchyEpoch);
  std::swap(FLayoutGeneration, Other.FLayoutGeneration);
  std::swap(FLayoutGenerationSeen, Other.FLayoutGenerationSeen);
  std::swap(FLaidOutGeneration, Other.FLaidOutGeneration);
  std::swap(FKeptBounds, Other.FKeptBounds);
  // Each map holds another document: a snapshot written of the one before is stale. A document
  // its map left to lay out is laid out here.
  for (TMindMap* M : {this, &Other}) {
    M->ContentChanged();
    if (M->FLaidOutGeneration == 0 || M->FLaidOutGeneration != M->FLayoutGeneration) M->InvalidateLayout();
  }
  // The file this map is stored in stays what it was: the GUID it is written with, and whether it
  // came from a newer version of the format or had its texts cut.
  std::swap(FDoc.Info.GuidToWrite, Other.FDoc.Info.GuidToWrite);
  std::swap(FDoc.Info.FromNewerVersion, Other.FDoc.Info.FromNewerVersion);
  std::swap(FDoc.Info.ContentCut, Other.FDoc.Info.ContentCut);
}

void TMindMap::ExchangeDocuments(TMindMap& Other) {
  // The listeners of both maps hear of a whole new hierarchy; the kinds normalised in a
  // document's map still hold, and go with the document.
  const uint64_t KindsHierarchy[2] = {FKindsHierarchyEpoch, Other.FKindsHierarchyEpoch};
  std::swap(FDoc, Other.FDoc);
  for (TMindMap* M : {this, &Other}) {
    M->BindStyles();
    auto Rebind = [M](TMindMapElement& E) { E.FMap = M; };
    auto RebindComposite = [&Rebind](TCompositeElement& C) {
      Rebind(C);
      for (int I = 0; I < C.GetElementCount(); ++I) Rebind(*C.GetElement(I));
    };
    for (auto& N : M->FDoc.Nodes) {
      RebindComposite(*N);
      RebindComposite(N->GetParentRelation());
    }
    for (auto& L : M->FDoc.CrossLinks) RebindComposite(*L);
    for (auto& G : M->FDoc.NodeGroups) Rebind(*G);
    M->NoteWholeHierarchy();
  }
  FKindsHierarchyEpoch = KindsHierarchy[1];
  Other.FKindsHierarchyEpoch = KindsHierarchy[0];
}

TIWUndoSnapshot TMindMap::TakeUndoSnapshot() {
  TTopicIdentities Topics;
  TIWUndoSnapshot Snapshot(TakeSnapshot(&Topics));
  std::shared_ptr<const TIWUndoCompanion> Slides;
  if (FSlides) Slides = FSlides->TakeState();
  Snapshot.SetCompanion(std::make_shared<TStepCompanion>(std::move(Slides), std::move(Topics)));
  return Snapshot;
}

void TMindMap::RestoreSlides(const TIWUndoSnapshot& Snapshot) {
  if (!FSlides) return;
  if (const auto* State = dynamic_cast<const TMapSlidesState*>(SlidesOf(Snapshot.Companion()).get()))
    FSlides->RestoreState(*State);
}

// ---- GUIDs given to topics

void TMindMap::NoteGivenGuid(TMindMapNode& Node) {
  FGivenGuids.insert_or_assign(UndoIdentityOf(Node), Node.GetGuid());
}

uint32_t TMindMap::UndoIdentityOf(TMindMapElement& Element) noexcept {
  // Given as the map asks, so that only elements that reach an undo step use one up; 0 is none.
  // Elements may be made away from the main thread (a document read ahead).
  static std::atomic<uint32_t> Last{0};
  while (Element.FUndoIdentity == 0) Element.FUndoIdentity = Last.fetch_add(1, std::memory_order_relaxed) + 1;
  return Element.FUndoIdentity;
}

TTopicIdentities TMindMap::TopicUndoIdentities() {
  auto Identities = std::make_shared<std::vector<uint32_t>>();
  Identities->reserve(FDoc.Nodes.size());
  for (TMindMapNode* N : TopicsInWrittenOrder(FDoc.CentralThemes, FDoc.Nodes.size()))
    Identities->push_back(UndoIdentityOf(*N));
  return Identities;
}

void TMindMap::TakeUndoIdentities(const TIWUndoSnapshot& Snapshot) {
  const auto* Step = dynamic_cast<const TStepCompanion*>(Snapshot.Companion().get());
  if (!Step || !Step->Topics()) return;
  // A document whose topics do not match the identities taken with its text keeps new ones.
  const std::vector<uint32_t>& Identities = *Step->Topics();
  const std::vector<TMindMapNode*> Topics = TopicsInWrittenOrder(FDoc.CentralThemes, FDoc.Nodes.size());
  if (Topics.size() != Identities.size()) return;
  for (size_t I = 0; I < Topics.size(); ++I) Topics[I]->FUndoIdentity = Identities[I];
}

void TMindMap::PutBackGivenGuids(const TMindMap& Live) {
  if (Live.FGivenGuids.empty()) return;
  for (const auto& N : FDoc.Nodes)
    if (!N->HasGuid())
      if (const auto It = Live.FGivenGuids.find(N->FUndoIdentity); It != Live.FGivenGuids.end()) N->SetGuid(It->second);
}

void TMindMap::RecordUndo(std::string_view Caption) {
  if (IsReadOnly()) return;
  std::string Text(Caption);
  TIWUndoSnapshot Snapshot = TakeUndoSnapshot();
  SaveUndoState(std::move(Text), std::move(Snapshot));
  FModified = true;
}

void TMindMap::SaveUndoState(std::string Caption, TIWUndoSnapshot Snapshot) {
  // A whole map takes a while to free: the user waits for the step, not for that.
  for (const auto& State : FUndo->RedoStates())
    if (State->Snapshot.Document()) FDroppedDocuments.push_back(State->Snapshot.TakeDocument());
  FUndo->SaveState(std::move(Caption), std::move(Snapshot));
  ScheduleUndoUpkeep();
}

// The interaction ends before a pending step is dropped: a drag cancelled then still finds its step
// pending and puts back what it changed, so that the command's step starts from the map as it was
// before the drag. A step left pending after that is one no interaction took over.
void TMindMap::PushUndo(std::string_view Caption) {
  // Caption may be the text of the pending state that is discarded here.
  const std::string Text(Caption);
  EndEditorInteraction();
  DiscardPendingUndo();
  RecordUndo(Text);
}

TMindMapNode* TMindMap::PushUndoForSelectedNode(std::string_view Caption) {
  const std::string Text(Caption);
  TMindMapNode* Node = EndEditorInteraction();
  DiscardPendingUndo();
  if (!Node) return nullptr;
  RecordUndo(Text);
  RevealNode(Node);
  return Node;
}

TMindMapImage* TMindMap::PushUndoForSelectedImage(std::string_view Caption) {
  const std::string Text(Caption);
  EndEditorInteraction();
  DiscardPendingUndo();
  TMindMapImage* Image = Selection().GetSelectedImage();
  if (Image) RecordUndo(Text);
  return Image;
}

TContainedElement* TMindMap::PushUndoForSelectedContained(std::string_view Caption) {
  const std::string Text(Caption);
  EndEditorInteraction();
  DiscardPendingUndo();
  TContainedElement* Element = Selection().GetSelectedContainedElement();
  if (Element) RecordUndo(Text);
  return Element;
}

std::shared_ptr<TIWUndoState> TMindMap::BeginUndoableOperation(std::string_view Caption) {
  std::string Text(Caption);
  DiscardPendingUndo();
  TIWUndoSnapshot Snapshot = TakeUndoSnapshot();
  FPendingUndo = std::make_shared<TIWUndoState>(std::move(Text), std::move(Snapshot));
  return FPendingUndo;
}

std::shared_ptr<TIWUndoState> TMindMap::BeginMoveOperation() {
  return BeginUndoableOperation(Translate("action_move", "Move"));
}

std::shared_ptr<TIWUndoState> TMindMap::BeginScaleImageOperation() {
  return BeginUndoableOperation(Translate("undoable_op_transform_image", "Scale Image"));
}

void TMindMap::CommitUndoableOperation(const std::shared_ptr<TIWUndoState>& State) {
  // A state that is no longer pending records nothing, and leaves a newer pending one alone.
  if (!State || State != FPendingUndo) return;
  const std::shared_ptr<TIWUndoState> Pending = std::move(FPendingUndo);
  if (IsReadOnly()) return;
  SaveUndoState(Pending->Caption, std::move(Pending->Snapshot));
  FModified = true;
}

void TMindMap::CancelUndoableOperation(const std::shared_ptr<TIWUndoState>& State) {
  if (!State || State != FPendingUndo) return;
  const std::shared_ptr<TIWUndoState> Pending = std::move(FPendingUndo);
  RestoreSnapshot(Pending->Snapshot);
  RestoreSlides(Pending->Snapshot);
}

void TMindMap::RunAsUndoableStep(std::string_view Caption, const std::function<void()>& Work) {
  const std::shared_ptr<TIWUndoState> State = BeginUndoableOperation(Caption);
  try {
    Work();
  } catch (...) {
    try {
      CancelUndoableOperation(State);
    } catch (...) {
      // The work's failure is the one to report.
    }
    throw;
  }
  CommitUndoableOperation(State);
}

void TMindMap::DiscardPendingUndo() noexcept {
  FPendingUndo.reset();
}

TNewTextEdit TMindMap::SelectNewTopic(TMindMapNode* Node, std::shared_ptr<TIWUndoState> State) {
  Selection().SelectElement(Node);
  if (!Node) {
    CommitUndoableOperation(State);
    return {};
  }
  return {*this, *Node, std::move(State), true};
}

TNewTextEdit TMindMap::SelectNewText(TMindMapText* Text, std::shared_ptr<TIWUndoState> State, bool SelectAll) {
  Selection().SelectElement(Text);
  if (!Text) {
    CommitUndoableOperation(State);
    return {};
  }
  return {*this, *Text, std::move(State), SelectAll};
}

// ---- A new element waiting for its text

TNewTextEdit::TNewTextEdit(TMindMap& Map, TMindMapElement& Element, std::shared_ptr<TIWUndoState> State,
                           bool SelectAll) noexcept
    : FMap(&Map),
      FElement(&Element),
      FState(std::move(State)),
      FSelectAll(SelectAll),
      FExceptions(std::uncaught_exceptions()) {}

TNewTextEdit::TNewTextEdit(TNewTextEdit&& Other) noexcept
    : FMap(Other.FMap),
      FElement(Other.FElement),
      FState(std::move(Other.FState)),
      FSelectAll(Other.FSelectAll),
      FExceptions(std::uncaught_exceptions()) {}

TNewTextEdit::~TNewTextEdit() noexcept(false) {
  if (std::uncaught_exceptions() == FExceptions) {
    Commit();
    return;
  }
  try {
    Commit();
  } catch (...) {
    // The exception already leaving is reported by whoever catches it.
  }
}

void TNewTextEdit::Commit() {
  if (std::shared_ptr<TIWUndoState> State = TakeState()) FMap->CommitUndoableOperation(State);
}

void TMindMap::ResetHistory(std::string_view Guid) {
  FUndo->Clear();
  // A pending step belongs to the document it was taken from.
  DiscardPendingUndo();
  // No step can bring back a topic of the document before.
  FGivenGuids.clear();
  FDoc.Info.GuidToWrite = Guid;
}

bool TMindMap::CanUndo() const noexcept {
  return FLoaded && FUndo->CanUndo();
}
bool TMindMap::CanRedo() const noexcept {
  return FLoaded && FUndo->CanRedo();
}
std::string TMindMap::GetUndoCaption() const {
  return FUndo->GetUndoCaption();
}
std::string TMindMap::GetRedoCaption() const {
  return FUndo->GetRedoCaption();
}
int TMindMap::GetUndoCount() const noexcept {
  return FUndo->UndoCount();
}

namespace {
// Runs an undo or redo step; when it fails the document keeps its modified flag, as the step left
// the document itself as it was.
template <class TStep>
void KeepModifiedOnFailure(bool& Modified, TStep Step) {
  const bool WasModified = Modified;
  try {
    Step();
  } catch (...) {
    Modified = WasModified;
    throw;
  }
}
}  // namespace

void TMindMap::Undo() {
  // The interaction ends first: closing the in-place editor may itself record a step, and the
  // document kept for redo must hold what it stored.
  EndEditorInteraction();
  if (!CanUndo()) return;
  KeepModifiedOnFailure(FModified, [&] { FUndo->Undo(); });
  TrimKeptDocuments(KeptAtMost);
  ScheduleUndoUpkeep();
}

void TMindMap::Redo() {
  EndEditorInteraction();
  if (!CanRedo()) return;
  KeepModifiedOnFailure(FModified, [&] { FUndo->Redo(); });
  TrimKeptDocuments(KeptAtMost);
  ScheduleUndoUpkeep();
}

void TMindMap::RestoreUndoState(TIWUndoState& State) {
  // One bracket, so that the view hears of the restored document already marked modified.
  TMapUpdate Update(*this);
  RestoreSnapshot(State.Snapshot);
  RestoreSlides(State.Snapshot);
  DiscardPendingUndo();
  FModified = true;
}

TIWUndoSnapshot TMindMap::SwapUndoState(TIWUndoState& State) {
  // A text is read into a document of its own first: one that cannot be read changes nothing.
  std::unique_ptr<TMindMap> Other;
  if (auto* Kept = dynamic_cast<TKeptDocument*>(State.Snapshot.Document())) Other = Kept->TakeMap();
  if (!Other) {
    Other = std::make_unique<TMindMap>(FImageCache);
    Other->ReadSnapshot(State.Snapshot.Text());
    Other->TakeUndoIdentities(State.Snapshot);
  }
  Other->PutBackGivenGuids(*this);
  // One bracket, so that the view hears of the restored document already marked modified. The
  // document going out keeps its selection: it comes back as it was.
  TMapUpdate Update(*this);
  std::shared_ptr<const TIWUndoCompanion> SlidesNow;
  if (FSlides) SlidesNow = FSlides->TakeState();
  std::vector<TMindMapElement*> Selected = FDoc.Selection;
  Selection().ResetSelection();
  SwapDocument(*Other);
  Other->FDoc.Selection = std::move(Selected);
  Other->FLoaded = FLoaded;
  FChangeFlags |= mcAll;
  RestoreSlides(State.Snapshot);
  DiscardPendingUndo();
  FModified = true;
  // The kept document's topics carry their identities; its text takes them when it is written.
  TIWUndoSnapshot Replaced(std::make_unique<TKeptDocument>(std::move(Other)));
  Replaced.SetCompanion(std::move(SlidesNow));
  return Replaced;
}

void TMindMap::TrimKeptDocuments(size_t Keep) {
  for (const auto* Stack : {&FUndo->UndoStates(), &FUndo->RedoStates()}) {
    size_t Seen = 0;
    for (auto It = Stack->rbegin(); It != Stack->rend(); ++It)
      if ((*It)->Snapshot.Document() && ++Seen > Keep) (*It)->Snapshot.KeepTextOnly();
  }
}

void TMindMap::ReadAheadUndo() {
  if (!FUndo->CanUndo()) return;
  TIWUndoSnapshot& Snapshot = FUndo->UndoStates().back()->Snapshot;
  if (Snapshot.Document() || Snapshot.empty()) return;
  auto Other = std::make_unique<TMindMap>(FImageCache);
  try {
    Other->ReadSnapshot(Snapshot.Text());
    Other->TakeUndoIdentities(Snapshot);
    // Laid out now, while the program waits, with what the view makes of it for a paint: the undo
    // then only swaps documents. Measured (bench_edit, undo and repaint, Release, one run on a
    // loaded machine, before / after): 41 / 12 ms at 100 000 topics, 12 / 6.2 at 20 000, 8.3 / 5.8
    // at 10 000.
    Other->UpdateLayout();
    Other->Bounds(THiddenElements::heInclude);
    Other->Bounds(THiddenElements::heSkip);
    if (FEditor) FEditor->PrepareKeptDocument(*Other);
  } catch (...) {
    return;  // Undo reads it again and reports what fails
  }
  // The text stays with the state: it is what the document was read from.
  std::string Text = Snapshot.Text();
  std::shared_ptr<const TIWUndoCompanion> Companion = Snapshot.Companion();
  Snapshot = TIWUndoSnapshot(std::make_unique<TKeptDocument>(std::move(Other)), std::move(Text));
  Snapshot.SetCompanion(std::move(Companion));
}

void TMindMap::ScheduleUndoUpkeep() {
  if (FUndoUpkeepPosted) return;
  if (!FUndoUpkeep) FUndoUpkeep = std::make_shared<bool>(true);
  FUndoUpkeepPosted = true;
  // The call is dropped when the map is gone by then.
  PostWhenIdle([this, Alive = std::weak_ptr<bool>(FUndoUpkeep)] {
    if (Alive.expired()) return;
    FUndoUpkeepPosted = false;
    FDroppedDocuments.clear();
    TrimKeptDocuments(KeptWhenIdle);
    ReadAheadUndo();
  });
}

}  // namespace iw
