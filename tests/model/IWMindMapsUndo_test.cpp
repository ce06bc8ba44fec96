// The undo cycle: whole-document snapshots, the 100-step history, undo and redo giving back the
// very same document (also when the documents are kept whole or read ahead while the program is
// idle, and when the step takes the snapshot written while the program was idle), failed reloads, read-only views,
// two-phase operations, adding a topic with its text, opening documents from text, the slides
// that each step takes with the map, and the GUIDs given to topics, which undo never takes back.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ModelTestKit.h"
#include "NativeFormatKit.h"
#include "RecordingMindMapEditor.h"
#include "TestFilers.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/IWUndoManagers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/MapSlides.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"

namespace iw {
namespace {

using iwtest::TRecordingMindMapEditor;

class UndoCycle : public testing::Test {
 protected:
  void SetUp() override {
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
  }
  void Attach() {
    Map.SetEditor(View);
    View->Clear();
  }
  // The document as a snapshot holds it (which names the primary element by its GUID).
  std::string Document() {
    if (TMindMapElement* E = Map.Selection().GetSelectedElement()) E->EnsureGuid();
    return Map.SaveToText(TMindMapFormatKind::mfkNative);
  }
  // A command as the editing commands are shaped: record, then change.
  TMindMapNode* AddTopic(TMindMapNode* Parent, const std::string& Text) {
    Map.PushUndo("Add Topic");
    TMindMapNode* N = Map.NewNode(Parent, {static_cast<double>(Map.GetNodeCount()) * 10.5, 3.25});
    N->SetText(Text, tfPlain);
    Map.Selection().SelectElement(N);
    return N;
  }
  std::string TopUndo() const { return Map.GetUndoManager().UndoStates().back()->Snapshot; }
  std::string TopRedo() const { return Map.GetUndoManager().RedoStates().back()->Snapshot; }

  iwtest::TTestStyles Styles;
  iwtest::TScopedTestFilers Filers;
  TMindMap Map;
  TMindMapNode* Root = nullptr;
  std::shared_ptr<TRecordingMindMapEditor> View = std::make_shared<TRecordingMindMapEditor>();
};

TEST_F(UndoCycle, AHundredAndOneCommandsKeepAHundredStates) {
  for (int I = 0; I <= 100; ++I) Map.SetTitle("Title " + std::to_string(I));
  EXPECT_EQ(Map.GetUndoCount(), 100);
  EXPECT_EQ(Map.GetUndoCaption(), "Change Title");
  int Undone = 0;
  while (Map.CanUndo()) {
    Map.Undo();
    ++Undone;
  }
  EXPECT_EQ(Undone, 100);
  // The state before the first command is gone: the first title stays.
  EXPECT_EQ(Map.GetTitle(), "Title 0");
  EXPECT_TRUE(Map.CanRedo());
  // A new command empties the redo stack.
  Map.SetTitle("Another");
  EXPECT_FALSE(Map.CanRedo());
}

TEST_F(UndoCycle, UndoAndRedoRestoreByteIdenticalDocuments) {
  Attach();
  TMindMapNode* A = AddTopic(Root, "Alpha\rtwo lines");
  TMindMapNode* B = AddTopic(A, "Beta\\path");
  AddTopic(Root, "Gamma");
  Map.PushUndo("Link");
  Map.NewCrossLink(B, Root);
  Map.SetTitle("A map");
  Map.PushUndo("Fold");
  A->SetCollapsed(true);
  Map.Selection().SelectElement(B);
  const int Steps = Map.GetUndoCount();
  ASSERT_EQ(Steps, 6);

  std::vector<std::string> After;  // the document after each step, newest last
  After.push_back(Document());
  for (int I = 0; I < Steps; ++I) {
    const std::string Before = TopUndo();
    const std::string Caption = Map.GetUndoCaption();
    Map.SetModified(false);
    Map.Undo();
    EXPECT_EQ(Document(), Before);
    EXPECT_EQ(Map.GetRedoCaption(), Caption);
    EXPECT_TRUE(Map.IsModified());
    After.push_back(Before);
  }
  EXPECT_FALSE(Map.CanUndo());
  EXPECT_EQ(Map.GetNodeCount(), 1);
  for (int I = 0; I < Steps; ++I) {
    const std::string Expected = TopRedo();
    Map.Redo();
    EXPECT_EQ(Document(), Expected);
    EXPECT_EQ(Expected, After[static_cast<size_t>(Steps - 1 - I)]);
  }
  // The document is whole again: the hierarchy, the link, the title and the selection.
  ASSERT_EQ(Map.GetNodeCount(), 4);
  TMindMapNode* NewB = Map.Selection().GetSelectedNode();
  ASSERT_NE(NewB, nullptr);
  EXPECT_EQ(NewB->GetText(), "Beta\\path");
  EXPECT_EQ(NewB->GetParent()->GetText(), "Alpha\rtwo lines");
  EXPECT_TRUE(NewB->GetParent()->IsCollapsed());
  EXPECT_EQ(Map.GetCrossLinkCount(), 1);
  EXPECT_EQ(Map.GetTitle(), "A map");
  // Every element now belongs to this map, and the view heard of the new document.
  for (int I = 0; I < Map.GetNodeCount(); ++I) EXPECT_EQ(Map.GetNode(I)->GetMap(), &Map);
  EXPECT_EQ(Map.GetCrossLink(0)->GetMap(), &Map);
  EXPECT_GE(View->Count("SelectionChanged"), 1);
  EXPECT_GE(View->Count("StyleSheetChanged"), 1);
}

TEST_F(UndoCycle, AFailedReloadLeavesTheMapAndTheStacksAsTheyWere) {
  AddTopic(Root, "One");
  AddTopic(Root, "Two");
  Map.Undo();  // one state on each stack
  Attach();
  struct TCase {
    const char* Name;
    std::string Snapshot;
  };
  const TCase Cases[] = {
      {"not the format at all", "garbage"},
      {"malformed half way", std::string(iwtest::TestMapHeader) + "\nnode\t-1\t\t0\t0\t0\t1\tPartial\nnode\tx\n"},
      {"the reader fails after reading topics",
       std::string(iwtest::TestMapHeader) + "\nnode\t-1\t\t0\t0\t0\t1\tPartial\nraise\n"},
      {"empty", ""},
  };
  for (bool Redo : {false, true}) {
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Case.Name) + (Redo ? " (redo)" : " (undo)"));
      const auto& Stack = Redo ? Map.GetUndoManager().RedoStates() : Map.GetUndoManager().UndoStates();
      Stack.back()->Snapshot = Case.Snapshot;
      Map.SetModified(false);
      const std::string Before = Document();
      View->Clear();
      EXPECT_THROW(Redo ? Map.Redo() : Map.Undo(), Exception);
      EXPECT_EQ(Document(), Before);
      EXPECT_EQ(Map.GetNodeCount(), 2);
      EXPECT_EQ(Map.GetUndoCount(), 1);
      EXPECT_EQ(Map.GetUndoManager().RedoCount(), 1);
      EXPECT_EQ(Stack.back()->Snapshot, Case.Snapshot);  // the state is kept
      EXPECT_EQ(Stack.back()->Caption, "Add Topic");
      EXPECT_FALSE(Map.IsModified());
      EXPECT_FALSE(Map.IsUpdating());
      EXPECT_EQ(Map.GetLoadState(), TLoadState::lsNormal);
      EXPECT_EQ(View->Count("SelectionChanged"), 0);
    }
  }
}

TEST_F(UndoCycle, EditsOfEveryKindUndoneAndRedoneGiveBackTheSameDocuments) {
  Attach();
  TMindMapNode* A = nullptr;
  TMindMapNode* B = nullptr;
  TMindMapNode* C = nullptr;
  const std::vector<std::function<void()>> Edits = {
      [&] { A = AddTopic(Root, "Alpha"); },
      [&] { B = AddTopic(A, "Beta\\path"); },
      [&] {
        Map.PushUndo("Edit Text");
        B->SetText("Beta\rtwo lines", tfPlain);
      },
      [&] {
        Map.PushUndo("Link");
        Map.NewCrossLink(B, Root);
      },
      [&] { Map.SetTitle("A map"); },
      [&] {
        Map.PushUndo("Fold");
        A->SetCollapsed(true);
        Map.Selection().SelectElement(B);
      },
      [&] {
        std::shared_ptr<TIWUndoState> Move = Map.BeginMoveOperation();
        A->SetPosition({40.5, -3});
        Map.CommitUndoableOperation(Move);
      },
      [&] { C = AddTopic(Root, "Gamma"); },
      [&] { Map.RunAsUndoableStep("Delete", [&] { Map.DeleteNode(C); }); },
  };
  // The program is idle after some steps (the newest step is read ahead, older kept documents
  // give way to their texts) and not after others.
  std::vector<std::string> Docs{Document()};
  for (size_t I = 0; I < Edits.size(); ++I) {
    Edits[I]();
    Docs.push_back(Document());
    if (I % 2) ProcessPendingCalls();
  }
  const size_t Steps = Edits.size();
  ASSERT_EQ(Map.GetUndoCount(), static_cast<int>(Steps));
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round);
    for (size_t I = Steps; I-- > 0;) {
      Map.Undo();
      EXPECT_EQ(Document(), Docs[I]) << "undo to " << I;
      if ((I + Round) % 3 == 0) ProcessPendingCalls();
    }
    EXPECT_FALSE(Map.CanUndo());
    // The states hold the documents they go back to, whether kept whole or as texts.
    EXPECT_EQ(TopRedo(), Docs[1]);
    for (size_t I = 1; I <= Steps; ++I) {
      Map.Redo();
      EXPECT_EQ(Document(), Docs[I]) << "redo to " << I;
      if ((I + Round) % 2 == 0) ProcessPendingCalls();
    }
  }
  // A new step after two undos drops the steps redo would have brought back.
  Map.Undo();
  Map.Undo();
  ProcessPendingCalls();
  AddTopic(Map.GetCentralTheme(0), "Delta");
  const std::string WithDelta = Document();
  ProcessPendingCalls();
  EXPECT_FALSE(Map.CanRedo());
  Map.Undo();
  EXPECT_EQ(Document(), Docs[Steps - 2]);
  Map.Redo();
  EXPECT_EQ(Document(), WithDelta);
  // Every element belongs to this map, whichever document it came from.
  for (int I = 0; I < Map.GetNodeCount(); ++I) EXPECT_EQ(Map.GetNode(I)->GetMap(), &Map);
  EXPECT_EQ(Map.GetCrossLink(0)->GetMap(), &Map);
}

TEST_F(UndoCycle, AStepReadAheadThatCannotBeReadFailsAtTheUndo) {
  AddTopic(Root, "One");
  Attach();
  Map.GetUndoManager().UndoStates().back()->Snapshot = "garbage";
  ProcessPendingCalls();
  const std::string Before = Document();
  Map.SetModified(false);
  EXPECT_THROW(Map.Undo(), Exception);
  EXPECT_EQ(Document(), Before);
  EXPECT_EQ(Map.GetUndoCount(), 1);
  EXPECT_EQ(Map.GetUndoManager().UndoStates().back()->Snapshot, "garbage");
  EXPECT_FALSE(Map.IsModified());
  EXPECT_EQ(View->Count("SelectionChanged"), 0);
}

TEST_F(UndoCycle, AReadOnlyViewRecordsNothing) {
  Attach();
  View->ReadOnly = true;
  Map.SetModified(false);
  Map.SetTitle("Changed anyway");
  EXPECT_EQ(Map.GetTitle(), "Changed anyway");
  EXPECT_EQ(Map.GetUndoCount(), 0);
  EXPECT_FALSE(Map.IsModified());
  std::shared_ptr<TIWUndoState> State = Map.BeginMoveOperation();
  Map.CommitUndoableOperation(State);
  EXPECT_EQ(Map.GetUndoCount(), 0);
  EXPECT_EQ(Map.GetPendingUndo(), nullptr);
}

TEST_F(UndoCycle, TwoPhaseOperations) {
  TMindMapNode* A = AddTopic(Root, "A");
  A->SetPosition({10, 20});
  const int Steps = Map.GetUndoCount();
  const std::string Before = Document();

  // Cancel: the map is exactly as before and the history unchanged.
  std::shared_ptr<TIWUndoState> Move = Map.BeginMoveOperation();
  EXPECT_EQ(Move->Caption, "Move");
  A->SetPosition({500.125, -7});
  Root->SetPosition({1, 1});
  Map.CancelUndoableOperation(Move);
  EXPECT_EQ(Document(), Before);
  EXPECT_EQ(Map.GetUndoCount(), Steps);
  EXPECT_EQ(Map.GetPendingUndo(), nullptr);

  // Commit, with the caption changed by the drop.
  std::shared_ptr<TIWUndoState> Drop = Map.BeginMoveOperation();
  Drop->Caption = "Change Parent";
  Map.GetNode(1)->SetPosition({40, 40});
  Map.CommitUndoableOperation(Drop);
  EXPECT_EQ(Map.GetUndoCount(), Steps + 1);
  EXPECT_EQ(Map.GetUndoCaption(), "Change Parent");
  Map.Undo();
  EXPECT_EQ(Document(), Before);

  // Another snapshot in between: commit and cancel of the stale state do nothing.
  std::shared_ptr<TIWUndoState> Stale = Map.BeginScaleImageOperation();
  EXPECT_EQ(Stale->Caption, "Scale Image");
  // Restoring a snapshot makes every element anew: elements are found again after it.
  AddTopic(Map.GetCentralTheme(0), "In between");
  const std::string Now = Document();
  const int Count = Map.GetUndoCount();
  std::shared_ptr<TIWUndoState> Newer = Map.BeginUndoableOperation("Resize");
  Map.CommitUndoableOperation(Stale);
  Map.CancelUndoableOperation(Stale);
  EXPECT_EQ(Map.GetUndoCount(), Count);
  EXPECT_EQ(Document(), Now);
  EXPECT_EQ(Map.GetPendingUndo(), Newer.get());  // left alone
  Map.DiscardPendingUndo();
  Map.CommitUndoableOperation(Newer);
  EXPECT_EQ(Map.GetUndoCount(), Count);
}

// The slides are stored beside the map but belong to its document: a step takes them, and undo and
// redo bring back each step's slides, whether the document comes back from its text, kept whole or
// read ahead. A step that left the slides alone leaves them, and their thumbnails, as they are.
TEST_F(UndoCycle, SlidesGoBackAndForthWithTheirSteps) {
  TMapSlides Slides(Map);
  ASSERT_EQ(Map.GetSlides(), &Slides);
  std::vector<std::string> Log;
  Slides.OnChange = [&Log](TMapSlides&) { Log.push_back("change"); };
  Slides.OnSlideDeleted = [&Log](TMapSlides&, TMapSlide* S) { Log.push_back(S ? "deleted one" : "deleted all"); };
  TMindMapNode* A = AddTopic(Root, "A");
  TMindMapNode* B = AddTopic(Root, "B");
  using TLists = std::vector<std::vector<std::string>>;
  auto Lists = [&Slides] {
    TLists R;
    for (int I = 0; I < Slides.GetCount(); ++I) R.push_back(Slides.GetSlide(I)->GetElementGuids().GetList());
    return R;
  };
  auto AddSlide = [&](std::vector<TMindMapNode*> Topics) {
    Map.PushUndo("Add Slide");
    Slides.AddSlide()->Capture(&Topics);
  };
  AddSlide({A});
  AddSlide({B, A});
  const TLists Two = Lists();
  const TLists One(Two.begin(), Two.begin() + 1);
  Map.PushUndo("Delete all");
  Slides.Clear();

  // From the text, then the document kept whole by the undo.
  Map.SetModified(false);
  Map.Undo();
  EXPECT_EQ(Lists(), Two);
  EXPECT_TRUE(Map.IsModified());
  Map.Redo();
  EXPECT_EQ(Lists(), TLists{});
  // Read ahead while the program waits.
  Attach();
  ProcessPendingCalls();
  Map.Undo();
  EXPECT_EQ(Lists(), Two);
  Map.Undo();
  EXPECT_EQ(Lists(), One);
  Map.Redo();
  EXPECT_EQ(Lists(), Two);

  // A topic's step leaves the slides alone, thumbnails and all.
  Slides.GetSlide(0)->SetThumbnail(std::make_unique<TImageSurface>(CAIRO_FORMAT_ARGB32, 4, 4));
  const TImageSurface* Thumbnail = Slides.GetSlide(0)->GetThumbnail();
  const TMapSlide* First = Slides.GetSlide(0);
  AddTopic(Map.GetCentralTheme(0), "C");  // undo made the topics anew
  Log.clear();
  Map.Undo();
  EXPECT_EQ(Slides.GetSlide(0), First);
  EXPECT_EQ(Slides.GetSlide(0)->GetThumbnail(), Thumbnail);
  EXPECT_TRUE(Log.empty());
  // A slide that comes back as it was keeps its thumbnail; the list reports the change once.
  Map.PushUndo("Delete");
  Slides.Delete(1);
  Log.clear();
  Map.Undo();
  EXPECT_EQ(Lists(), Two);
  EXPECT_EQ(Slides.GetSlide(0)->GetThumbnail(), Thumbnail);
  EXPECT_EQ(Log, (std::vector<std::string>{"deleted all", "change"}));

  // A cancelled operation takes the slides back too.
  const std::shared_ptr<TIWUndoState> Pending = Map.BeginUndoableOperation("Move");
  Slides.Move(0, 1);
  Map.CancelUndoableOperation(Pending);
  EXPECT_EQ(Lists(), Two);
}

// A GUID given to a topic outside any step (a link to the topic copied after an edit) names the
// topic for good: undoing the edit before it and redoing it never take it back, whether the
// document comes back from its text, read ahead while the program waits or kept whole, and the
// document saved afterwards holds it. The topic is found again by identity, not by its place: the
// edit removed the topic before it.
TEST_F(UndoCycle, AGuidGivenOutsideAStepOutlastsUndoAndRedo) {
  const auto FindText = [this](const std::string& Text) -> TMindMapNode* {
    for (int I = 0; I < Map.GetNodeCount(); ++I)
      if (Map.GetNode(I)->GetPlainText() == Text) return Map.GetNode(I);
    return nullptr;
  };
  struct TCase {
    const char* Name;
    bool Native;  // the native snapshots, the step's written while the program was idle
    bool ReadAhead;
  };
  for (const TCase& Case : {TCase{"read from its text", false, false}, TCase{"read ahead", false, true},
                            TCase{"native, read ahead", true, true}}) {
    SCOPED_TRACE(Case.Name);
    std::optional<iwtest::TScopedNativeFormat> Native;
    if (Case.Native) Native.emplace();
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    AddTopic(Root, "B");
    TMindMapNode* A = AddTopic(Root, "A");
    Map.Selection().SelectElement(Root);
    if (Case.Native) {
      Attach();
      Map.UpdateLayout();
      ProcessPendingCalls();
      ASSERT_TRUE(Map.HasIdleSnapshot());
    }
    Map.PushUndo("Delete");
    if (Case.Native) EXPECT_FALSE(Map.HasIdleSnapshot()) << "the step took it";
    Map.DeleteNode(FindText("B"));
    ASSERT_FALSE(A->HasGuid());
    const std::string Guid = A->EnsureGuid();
    if (Case.ReadAhead) {
      Attach();
      ProcessPendingCalls();
      ASSERT_NE(Map.GetUndoManager().UndoStates().back()->Snapshot.Document(), nullptr);
    }

    Map.Undo();
    ASSERT_NE(FindText("B"), nullptr);
    EXPECT_FALSE(FindText("B")->IsGuid(Guid));
    ASSERT_NE(FindText("A"), nullptr);
    EXPECT_EQ(FindText("A")->GetGuid(), Guid);
    Map.Redo();
    EXPECT_EQ(FindText("A")->GetGuid(), Guid);
    Map.Undo();
    EXPECT_EQ(FindText("A")->GetGuid(), Guid);
    EXPECT_TRUE(Map.IsModified());
    EXPECT_NE(Map.SaveToText(TMindMapFormatKind::mfkNative).find(Guid), std::string::npos);
    Map.SetEditor(nullptr);
  }
}

// The same for the states redo goes through: their documents were kept whole when they were
// undone, and written as text once they were no longer next to the top of the stack.
TEST_F(UndoCycle, AGuidGivenAfterUndoOutlastsRedoThroughDocumentsKeptAndWritten) {
  const iwtest::TScopedNativeFormat Native;
  Attach();
  AddTopic(Root, "A");
  for (const char* Text : {"B", "C", "D"}) AddTopic(Root, Text);
  for (int I = 0; I < 3; ++I) {
    Map.Undo();
    ProcessPendingCalls();
  }
  const auto& Redo = Map.GetUndoManager().RedoStates();
  ASSERT_EQ(Redo.size(), 3U);
  ASSERT_EQ(Redo.front()->Snapshot.Document(), nullptr) << "written as text";
  TMindMapNode* A = Map.GetNode(1);
  ASSERT_EQ(A->GetPlainText(), "A");
  ASSERT_FALSE(A->HasGuid());
  const std::string Guid = A->EnsureGuid();
  for (int I = 0; I < 3; ++I) {
    Map.Redo();
    ASSERT_EQ(Map.GetNode(1)->GetPlainText(), "A");
    EXPECT_EQ(Map.GetNode(1)->GetGuid(), Guid) << "after redo " << I + 1;
  }
  Map.SetEditor(nullptr);
}

TEST_F(UndoCycle, AnAddedTopicReachesTheHistoryWithItsFirstText) {
  Attach();
  const std::string Empty = Document();
  std::shared_ptr<TIWUndoState> State = Map.BeginUndoableOperation("Add Topic");
  TMindMapNode* N = Map.NewNode(Root, {100, 0});
  TNewTextEdit Edit = Map.SelectNewTopic(N, State);
  EXPECT_EQ(Edit.Element(), N);
  std::shared_ptr<TIWUndoState> Pending = Edit.TakeState();
  EXPECT_EQ(Pending, State);
  EXPECT_EQ(Map.Selection().GetSelectedNode(), N);
  EXPECT_EQ(Map.GetUndoCount(), 0);
  // The view's in-place editor ends with a typed text.
  N->SetText("Typed", tfPlain);
  Map.CommitUndoableOperation(Pending);
  EXPECT_EQ(Map.GetUndoCount(), 1);
  EXPECT_EQ(Map.GetUndoCaption(), "Add Topic");
  Map.Undo();
  EXPECT_EQ(Document(), Empty);
  Map.Redo();
  ASSERT_NE(Map.Selection().GetSelectedNode(), nullptr);
  EXPECT_EQ(Map.Selection().GetSelectedNode()->GetText(), "Typed");

  // Ended without a change: cancelling removes the topic and records nothing.
  const std::string Before = Document();
  State = Map.BeginUndoableOperation("Add Topic");
  Pending = Map.SelectNewTopic(Map.NewNode(Map.GetCentralTheme(0), {200, 0}), State).TakeState();
  Map.CancelUndoableOperation(Pending);
  EXPECT_EQ(Document(), Before);
  EXPECT_EQ(Map.GetUndoCount(), 1);

  // Without a view nobody takes the step: it is committed at once.
  Map.SetEditor(nullptr);
  State = Map.BeginUndoableOperation("Add Topic");
  Map.SelectNewTopic(Map.NewNode(Map.GetCentralTheme(0), {300, 0}), State);
  EXPECT_EQ(Map.GetUndoCount(), 2);
  EXPECT_EQ(Map.GetPendingUndo(), nullptr);
}

TEST_F(UndoCycle, UndoEndsTheInteractionBeforeItTakesTheDocument) {
  Attach();
  AddTopic(Root, "A");
  // The view's in-place editor stores a text when it is closed.
  View->OnCancelInteraction = [this] {
    if (Map.Selection().GetSelectedNode() && Map.Selection().GetSelectedNode()->GetText() == "A")
      Map.Selection().GetSelectedNode()->SetText("A!", tfPlain);
  };
  Map.Undo();
  View->OnCancelInteraction = nullptr;
  Map.Redo();
  ASSERT_NE(Map.Selection().GetSelectedNode(), nullptr);
  EXPECT_EQ(Map.Selection().GetSelectedNode()->GetText(), "A!");
}

TEST_F(UndoCycle, LoadingFromText) {
  const std::string Text = Document();
  TMindMap Other;
  Other.LoadFromText(Text, "GUID-1", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  EXPECT_TRUE(Other.IsLoaded());
  EXPECT_FALSE(Other.IsModified());
  EXPECT_EQ(Other.SaveToText(TMindMapFormatKind::mfkNative), Text);
  EXPECT_EQ(Other.GetDocumentInfo().GuidToWrite, "GUID-1");

  // A malformed text closes the map; the error reaches the caller or the central handler.
  Other.SetTitle("To be lost");
  EXPECT_THROW(Other.LoadFromText("not a map", "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative),
               EConvertError);
  EXPECT_FALSE(Other.IsLoaded());
  EXPECT_EQ(Other.GetNodeCount(), 0);
  EXPECT_FALSE(Other.CanUndo());

  std::vector<std::string> Shown;
  SetExceptionHandler([&Shown](std::exception_ptr E) { Shown.push_back(ExceptionMessage(E)); });
  Other.LoadFromText(Text, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  Other.LoadFromText("not a map", "", TFailureMode::fmReport, TMindMapFormatKind::mfkNative);
  SetExceptionHandler(nullptr);
  EXPECT_EQ(Shown, (std::vector<std::string>{"Not a test map"}));
  EXPECT_FALSE(Other.IsLoaded());
  EXPECT_EQ(Other.GetNodeCount(), 0);
}

TEST_F(UndoCycle, WithoutAnyFormatStepsCannotBeRestored) {
  std::unique_ptr<TIWFilerFactory> Saved = SetFilerFactory(nullptr);
  Map.SetTitle("Recorded without a document");
  EXPECT_EQ(Map.GetUndoCount(), 1);
  EXPECT_THROW(Map.Undo(), Exception);
  EXPECT_EQ(Map.GetTitle(), "Recorded without a document");
  EXPECT_EQ(Map.GetUndoCount(), 1);
  EXPECT_THROW(Map.SaveToText(TMindMapFormatKind::mfkNative), Exception);

  // A snapshot format of its own serves the undo cycle without any factory.
  TMindMap::SetSnapshotFormat(WriterClassOf<iwtest::TTestMapWriter>(), ReaderClassOf<iwtest::TTestMapReader>());
  Map.SetTitle("Second");
  Map.Undo();
  EXPECT_EQ(Map.GetTitle(), "Recorded without a document");
  Map.Redo();
  EXPECT_EQ(Map.GetTitle(), "Second");
  TMindMap::SetSnapshotFormat({}, {});
  SetFilerFactory(std::move(Saved));
}

// A step on a laid-out map in view takes the snapshot written while the program was idle. What
// changed since then is in it as at the step: the view, the selection, and content changed without
// a step of its own (which debug builds also check against a fresh snapshot at every step).
TEST(IdleSnapshot, AStepTakesTheIdleSnapshotAsTheDocumentIsAtTheStep) {
  iwtest::TTestStyles Styles;
  iwtest::TScopedNativeFormat Format;
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  auto View = std::make_shared<TRecordingMindMapEditor>();
  Map.SetEditor(View);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  TMindMapNode* A = Map.NewNode(Root, {100, 0});
  A->SetText("Alpha", tfPlain);
  A->EnsureGuid();
  TMindMapNode* B = Map.NewNode(A, {200, 0});
  B->SetText("Beta", tfPlain);
  auto Document = [&Map] {
    if (TMindMapElement* E = Map.Selection().GetSelectedElement()) E->EnsureGuid();
    return Map.SaveToText(TMindMapFormatKind::mfkNative);
  };
  const std::vector<std::pair<const char*, std::function<void()>>> Meanwhile = {
      {"nothing", [] {}},
      {"the view", [&] { View->ViewState = {.Zoom = 150, .X = -40, .Y = 25, .HasPosition = true}; }},
      {"the selection, to a topic with a GUID", [&] { Map.Selection().SelectElement(A); }},
      {"the selection, to a topic without one", [&] { Map.Selection().SelectElement(B); }},
      {"a note", [&] { A->SetNote("noted", tfPlain); }},
      {"a folding", [&] { A->SetCollapsed(true); }},
      {"a check box", [&] { B->SetHasCheckbox(true); }},
      {"a text", [&] { Root->SetText("Root again", tfPlain); }},
  };
  int Round = 0;
  for (const auto& [What, Change] : Meanwhile) {
    SCOPED_TRACE(What);
    Map.UpdateLayout();
    ProcessPendingCalls();
    ASSERT_TRUE(Map.HasIdleSnapshot());
    Change();
    const std::string Expected = Document();
    Map.PushUndo("Step");
    EXPECT_EQ(std::string(Map.GetUndoManager().UndoStates().back()->Snapshot), Expected);
    EXPECT_FALSE(Map.HasIdleSnapshot());
    Map.NewNode(Root, {0, 100.0 * ++Round})->SetText("Step " + std::to_string(Round), tfPlain);
  }
}

// The step's snapshot names a selected topic without a GUID by the topic, so the step gives it
// none: a GUID is content, and giving one made the text written while idle stale, and the first
// step on each topic wrote the whole map again inside its command. Undo still selects the topic.
TEST(IdleSnapshot, AStepOnATopicWithoutAGuidTakesTheIdleSnapshotAndUndoSelectsTheTopic) {
  iwtest::TTestStyles Styles;
  iwtest::TScopedNativeFormat Format;
  std::string Stored;
  {
    TMindMap Source;
    Source.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    TMindMapNode* A = Source.NewNode(Source.GetCentralTheme(0), {100, 0});
    A->SetText("Alpha", tfPlain);
    Source.NewNode(A, {200, 0})->SetText("Beta", tfPlain);
    Source.Selection().SelectElement(nullptr);
    Stored = Source.SaveToText(TMindMapFormatKind::mfkNative);
  }
  const auto FindText = [](TMindMap& Map, const std::string& Text) -> TMindMapNode* {
    for (int I = 0; I < Map.GetNodeCount(); ++I)
      if (Map.GetNode(I)->GetPlainText() == Text) return Map.GetNode(I);
    return nullptr;
  };
  for (const bool ChangedFirst : {false, true}) {
    SCOPED_TRACE(ChangedFirst ? "a changed map" : "a map as opened");
    TMindMap Map;
    auto View = std::make_shared<TRecordingMindMapEditor>();
    Map.SetEditor(View);
    Map.LoadFromText(Stored, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    if (ChangedFirst) {
      Map.PushUndo("Note");
      FindText(Map, "Alpha")->SetNote("noted", tfPlain);
    }
    EXPECT_EQ(Map.IsModified(), ChangedFirst);
    Map.UpdateLayout();
    ProcessPendingCalls();
    ASSERT_TRUE(Map.HasIdleSnapshot());
    TMindMapNode* Beta = FindText(Map, "Beta");
    ASSERT_FALSE(Beta->HasGuid());
    Map.Selection().SelectElement(Beta);
    const std::string Fresh = NativeSnapshotWriter().Create(Map)->WriteMap(TMapScope::msWholeMap);

    Map.PushUndo("Step");
    EXPECT_FALSE(Beta->HasGuid());
    EXPECT_FALSE(Map.HasIdleSnapshot()) << "the step took it";
    EXPECT_EQ(std::string(Map.GetUndoManager().UndoStates().back()->Snapshot), Fresh);

    Beta->SetText("Beta changed", tfPlain);
    Map.Selection().SelectElement(Map.GetCentralTheme(0));
    Map.Undo();
    const TMindMapElement* Selected = Map.Selection().GetSelectedElement();
    ASSERT_NE(Selected, nullptr);
    EXPECT_EQ(Selected, FindText(Map, "Beta"));
  }
}

}  // namespace
}  // namespace iw
