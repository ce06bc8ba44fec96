// Copy and paste through a clipboard in memory: the selection parcel between two maps, where pasted
// topics land, plain text, new maps from the clipboard, and clipboard data that cannot be trusted.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ModelTestKit.h"
#include "NativeFormatKit.h"
#include "RecordingMindMapEditor.h"
#include "TestKit.h"
#include "foundation/ClassEx.h"
#include "foundation/IWPaths.h"
#include "foundation/IWUndoManagers.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/MapClipboard.h"
#include "model/filers/IWFilers.h"
#include "model/format/IwdxFormat.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/ImageSources.h"
#include "platform/Clipboard.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

// The clipboard of one test: a fresh clipboard in memory, the previous one back afterwards.
class TScopedClipboard {
 public:
  // FBoard is declared before FPrevious, so the raw pointer is taken while Board still owns the
  // clipboard. In the other order get() would run after the move and give null.
  explicit TScopedClipboard(std::unique_ptr<TClipboard> Board = std::make_unique<TMemoryClipboard>())
      : FBoard(Board.get()), FPrevious(SetClipboard(std::move(Board))) {}
  // The clipboard that SetClipboard hands back here is the one under test, and it is destroyed at
  // once. References got from Board() or Memory() must not outlive this object.
  ~TScopedClipboard() { SetClipboard(std::move(FPrevious)); }
  TScopedClipboard(const TScopedClipboard&) = delete;
  TScopedClipboard& operator=(const TScopedClipboard&) = delete;
  TClipboard& Board() const { return *FBoard; }
  // The cast to a reference throws std::bad_cast when the installed clipboard is no
  // TMemoryClipboard, so a wrong use ends the test instead of reading a foreign object.
  TMemoryClipboard& Memory() const { return dynamic_cast<TMemoryClipboard&>(*FBoard); }

 private:
  // Not owned: the object belongs to whatever SetClipboard installed it in, and the pointer holds
  // for as long as it stays installed.
  TClipboard* FBoard;
  std::unique_ptr<TClipboard> FPrevious;
};

// Looks at direct children and takes the first whose text is equal, or gives null. Deeper topics
// need one call for each level, as with "A" and then "A1" below it.
TMindMapNode* Child(TMindMapNode* Parent, const std::string& Text) {
  for (TMindMapNode* C : Parent->Children())
    if (C->GetText() == Text) return C;
  return nullptr;
}

// At matters to the test that measures where pasted topics land; the others leave it at its
// default.
TMindMapNode* AddChild(TMindMap& Map, TMindMapNode* Parent, const std::string& Text, TFloatPoint At = {}) {
  TMindMapNode* N = Map.NewNode(Parent, At);
  N->SetText(Text, tfPlain);
  return N;
}

// The pointer leads into the items the board holds, so use it before the next SetContent. Null
// means that the format was not offered.
const TClipboardItem* Item(const TMemoryClipboard& Board, std::string_view Format) {
  for (const TClipboardItem& I : Board.Content().Items)
    if (I.Format == Format) return &I;
  return nullptr;
}

// Map holds one central theme with the branch A → A1 as copied, and one cross link: the line from
// A1 to its parent shows the picture LineKey and the cross link LinkKey, both files in Store.
void ExpectConnectorPictures(TMindMap& Map, TFileBasedImageStore& Store, const std::string& LineKey,
                             const std::string& LinkKey) {
  // A failed ASSERT leaves just this helper, not the test that called it. That keeps the null
  // pointers and missing elements below from being touched.
  ASSERT_EQ(Map.GetCentralThemeCount(), 1);
  TMindMapNode* A1 = Child(Map.GetCentralTheme(0), "A1");
  ASSERT_NE(A1, nullptr);
  ASSERT_EQ(Map.GetCrossLinkCount(), 1);
  struct TCase {
    const char* Name;
    // The line to a parent and a cross link are both composite elements, so one loop can check the
    // pictures on either.
    const TCompositeElement* Connector;
    std::string Key;
  };
  for (const TCase& Case : {TCase{"parent relation", &A1->GetParentRelation(), LineKey},
                            TCase{"cross link", Map.GetCrossLink(0), LinkKey}}) {
    SCOPED_TRACE(Case.Name);
    ASSERT_EQ(Case.Connector->GetElementCount(), 1);
    // Gives null when the element is of another kind, which the next check turns into a failure.
    const auto* Image = dynamic_cast<const TMindMapImage*>(Case.Connector->GetElement(0));
    ASSERT_NE(Image, nullptr);
    EXPECT_EQ(Image->GetImageKey(), Case.Key);
    // The key could arrive in the parcel without its data. The file in the receiving map's store
    // shows that the picture itself was carried over.
    EXPECT_TRUE(fs::exists(Store.GetFileName(Case.Key)));
    EXPECT_NE(Image->GetSurface(), nullptr) << "the picture shows";
  }
}

class ClipboardTest : public testing::Test {
 protected:
  // Each map starts with one central theme, and the node counts expected below include it. One
  // test calls this again to get fresh maps for each of its cases.
  void SetUp() override {
    Source.InitNew("Source", "", TNewMapContent::nmCentralTheme);
    Target.InitNew("Target", "", TNewMapContent::nmCentralTheme);
  }
  // The first element replaces the selection and later ones are added to it. An empty list leaves
  // nothing selected.
  void Select(TMindMap& Map, const std::vector<TMindMapElement*>& Elements) {
    Map.Selection().ResetSelection();
    for (TMindMapElement* E : Elements)
      if (E == Elements.front())
        Map.Selection().SelectElement(E);
      else
        Map.Selection().ToggleSelected(E, TSelectionRole::srAdded);
  }

  // Members are destroyed in reverse order, so the maps go before the clipboard, the format and
  // the styles that were set up ahead of them.
  iwtest::TTestStyles Styles;
  iwtest::TScopedNativeFormat Format;
  TScopedClipboard Board;
  TMindMap Source;
  TMindMap Target;
};

// Selecting A alone must bring its whole branch. The source therefore also holds things that reach
// outside it, a link to B and a group shared with B, to show where the copy stops.
TEST_F(ClipboardTest, CopyThenPasteReproducesTheBranchInAnotherMap) {
  TMindMapNode* Root = Source.GetCentralTheme(0);
  TMindMapNode* A = AddChild(Source, Root, "A");
  TMindMapNode* A1 = AddChild(Source, A, "A1");
  TMindMapNode* B = AddChild(Source, Root, "B");
  A1->SetColors(0x123456, clDefault, clDefault);
  A->AddText()->SetText("label", tfPlain);
  Source.StructureCommands().AddCrossLink(A, A1);
  Source.StructureCommands().AddCrossLink(A1, B);
  // Just one of the two members is copied, so the pasted group is expected with one topic.
  Source.NewNodeGroup({A, B});
  // Gives A a GUID before the copy, so the comparison at the end has a real one to differ from.
  A->EnsureGuid();
  // Building the branch changed the map. Clearing the flag here lets the check after the copy show
  // that copying by itself does not mark the map as modified.
  Source.SetModified(false);
  Select(Source, {A});
  Source.Clipboard().CopyToClipboard();

  EXPECT_FALSE(Source.IsModified());
  // The plain text holds the text of the selected topic, a blank line and its label. The child A1
  // is in the parcel but not in this text.
  EXPECT_EQ(Board.Memory().Content().Text, "A\n\nlabel");
  ASSERT_NE(Item(Board.Memory(), iwdx::ClipboardSelectionFormat), nullptr);
  ASSERT_NE(Item(Board.Memory(), iwdx::ClipboardStyleSheetRefFormat), nullptr);
  EXPECT_EQ(Item(Board.Memory(), iwdx::ClipboardStyleSheetRefFormat)->Data, iwtest::TestSheetKey);

  TMindMapNode* Host = Target.GetCentralTheme(0);
  Target.Selection().SelectElement(Host);
  Target.Clipboard().Paste();

  TMindMapNode* PA = Child(Host, "A");
  ASSERT_NE(PA, nullptr);
  TMindMapNode* PA1 = Child(PA, "A1");
  ASSERT_NE(PA1, nullptr);
  // The central theme that was there, plus A and A1.
  EXPECT_EQ(Target.GetNodeCount(), 3);
  EXPECT_EQ(PA1->GetFillColor(), TColor(0x123456));
  ASSERT_EQ(PA->GetElementCount(), 1);
  EXPECT_EQ(static_cast<TMindMapText*>(PA->GetElement(0))->GetText(), "label");
  // The link between copied topics comes along; the one to a topic left behind does not.
  ASSERT_EQ(Target.GetCrossLinkCount(), 1);
  EXPECT_TRUE(Target.GetCrossLink(0)->Connects(PA, PA1));
  ASSERT_EQ(Target.GetNodeGroupCount(), 1);
  EXPECT_EQ(Target.GetNodeGroup(0)->GetNodeCount(), 1);
  EXPECT_EQ(Target.Selection().GetSelectedElement(), PA);
  // Pasted elements are new elements: no GUID travels with them.
  EXPECT_NE(PA->GetGuid(), A->GetGuid());
  EXPECT_EQ(Target.GetUndoCaption(), "Paste");
  // No operation may stay open after the paste, or the next change would meet an unfinished undo
  // step.
  EXPECT_EQ(Target.GetPendingUndo(), nullptr);

  // One undo takes back the topics and the link together: the count falls from 3 to 1.
  Target.Undo();
  EXPECT_EQ(Target.GetNodeCount(), 1);
  EXPECT_EQ(Target.GetCrossLinkCount(), 0);
}

TEST_F(ClipboardTest, PastedCentralThemeUnderATopicTakesFreshPaletteColours) {
  TMindMapNode* Root = Source.GetCentralTheme(0);
  TMindMapNode* C = AddChild(Source, Root, "C");
  // Two different indexes other than 0 are stored, so the zeros found after the paste cannot be
  // values carried over from the source.
  C->StorePaletteIndex(3);
  Root->StorePaletteIndex(2);
  Select(Source, {Root});
  Source.Clipboard().CopyToClipboard();

  TMindMapNode* Host = Target.GetCentralTheme(0);
  Target.Selection().SelectElement(Host);
  Target.Clipboard().Paste();
  TMindMapNode* Pasted = Child(Host, "Source");
  ASSERT_NE(Pasted, nullptr);
  EXPECT_EQ(Pasted->GetPaletteIndex(), 0);
  EXPECT_EQ(Child(Pasted, "C")->GetPaletteIndex(), 0);
  // The copied central theme has become an ordinary topic one level below the host.
  EXPECT_EQ(Pasted->GetLevel(), 1);
}

TEST_F(ClipboardTest, PastedAsCentralThemesLandRightOfTheMapCentredOnIt) {
  TMindMapNode* Root = Source.GetCentralTheme(0);
  // The distant child stretches the pasted branch well beyond its central theme, so the checks
  // below apply to the bounds of the whole group and not to one topic.
  AddChild(Source, Root, "far", {400, 300});
  Select(Source, {Root});
  Source.Clipboard().CopyToClipboard();

  AddChild(Target, Target.GetCentralTheme(0), "below", {0, 200});
  // The topics are validated before the old bounds are read, so the expected position is not
  // worked out from outdated sizes.
  for (int I = 0; I < Target.GetNodeCount(); ++I) Target.GetNode(I)->Validate();
  const TFloatRect Old = Target.Bounds(THiddenElements::heInclude);
  const int Before = Target.GetNodeCount();
  // Nothing is selected in the target first: this way of pasting needs no host topic.
  Target.Clipboard().PasteAsCentralTheme();

  ASSERT_EQ(Target.GetCentralThemeCount(), 2);
  std::vector<TMindMapNode*> Added;
  // Pasted topics are appended to the map's list, so those from index Before on are the new ones.
  for (int I = Before; I < Target.GetNodeCount(); ++I) Added.push_back(Target.GetNode(I));
  const TFloatRect New = TMindMapNode::NodesBounds(Added, THiddenElements::heInclude, TRelationParts::rpSkip);
  // The gap is 50 between the old right edge and the new left edge: with the old edge at 100 the
  // pasted group starts at 150.
  EXPECT_DOUBLE_EQ(New.Left, Old.Right() + 50);
  // Compares the vertical centres. With the old bounds from 0 to 200 and a new group 80 high, the
  // new top must be 60, since 60 + 40 is 100.
  EXPECT_DOUBLE_EQ(New.Top + New.Height / 2, Old.Top + Old.Height / 2);
  EXPECT_EQ(Target.Selection().GetSelectedElement(), Target.GetCentralTheme(1));
  EXPECT_EQ(Target.GetUndoCaption(), "Paste");
}

// At namespace scope, so that the placement hook can count without capturing anything.
int PlacedBranches = 0;

TEST_F(ClipboardTest, FreePlacementOnlyOutsideAutomaticLayouts) {
  // Swaps the real placement for a counter. The test thus checks whether a paste asks for
  // placement, not where the topic ends up.
  SetNodePlacement({.PlaceTopicWithSubtree = [](TMindMapNode&) { ++PlacedBranches; }});
  Select(Source, {AddChild(Source, Source.GetCentralTheme(0), "copied")});
  Source.Clipboard().CopyToClipboard();
  struct TCase {
    const char* Name;
    TLayoutMode Mode;
    int Placed;
  };
  for (const TCase& Case :
       {TCase{"free branch", TLayoutMode::lmFree, 1}, TCase{"automatic branch", TLayoutMode::lmStrictHorizontal, 0}}) {
    SCOPED_TRACE(Case.Name);
    // Both cases paste into the same host, so the count has to start again for each.
    PlacedBranches = 0;
    TMindMapNode* Host = Target.GetCentralTheme(0);
    Host->SetLayoutMode(Case.Mode);
    Target.Selection().SelectElement(Host);
    Target.Clipboard().Paste();
    EXPECT_NE(Child(Host, "copied"), nullptr);
    EXPECT_EQ(PlacedBranches, Case.Placed);
  }
  // The hooks are shared by the whole program. Without this reset, later tests would still run the
  // counter.
  SetNodePlacement({});
}

TEST_F(ClipboardTest, ImagesAndFreeTextsPasteIntoTheSelectedTopic) {
  iwtest::TTempDir Dir;
  // Set before the paths and stores are made, so the clipboard's picture folder is created below
  // the temporary directory and not in the user's data folder.
  iwtest::TScopedEnv Data("XDG_DATA_HOME", Dir.Path().c_str());
  TIW2AppPaths Paths;
  MakeImageStores(Paths);
  TFileBasedImageStore SourceStore(Dir.File("source")), TargetStore(Dir.File("target"));
  Source.SetImageCache(&SourceStore);
  Target.SetImageCache(&TargetStore);
  TPicture Picture;
  Picture.Assign(TPngImage(32, 32, TPngColorType::RGB));
  const std::string Key = SourceStore.AddImage(&Picture, NoImageSizeLimit);
  ASSERT_TRUE(IsValidImageKey(Key));

  TMindMapNode* Root = Source.GetCentralTheme(0);
  Select(Source, {Root->AddImage(Key, "")});
  Source.Clipboard().CopyToClipboard();
  // A picture has no text of its own; its image key is offered as the plain text.
  EXPECT_EQ(Board.Memory().Content().Text, Key);
  // Copying also puts the picture file into the clipboard's own store, apart from the source map's
  // store.
  EXPECT_TRUE(fs::exists(ClipboardImagesStore()->GetFileName(Key)));

  TMindMapNode* Host = Target.GetCentralTheme(0);
  Target.Selection().SelectElement(Host);
  Target.Clipboard().Paste();
  ASSERT_EQ(Host->GetElementCount(), 1);
  EXPECT_EQ(static_cast<TMindMapImage*>(Host->GetElement(0))->GetImageKey(), Key);
  EXPECT_TRUE(fs::exists(TargetStore.GetFileName(Key)));

  Select(Source, {Root->AddText()});
  // The text is filled in after the label was selected but before the copy, so the parcel carries
  // "note".
  static_cast<TMindMapText*>(Source.Selection().GetSelectedElement())->SetText("note", tfPlain);
  Source.Clipboard().CopyToClipboard();
  Target.Selection().SelectElement(Host);
  Target.Clipboard().Paste();
  ASSERT_EQ(Host->GetElementCount(), 2);
  EXPECT_EQ(Target.Selection().GetSelectedText()->GetText(), "note");

  // Nothing but topics takes pictures.
  Source.Selection().SelectElement(Root->GetElement(0));
  Source.Clipboard().CopyToClipboard();
  Target.Selection().ResetSelection();
  EXPECT_THROW(Target.Clipboard().Paste(), ZADIzuzaVevudurov);
  // Still the picture and the label from before: the refused paste added nothing.
  EXPECT_EQ(Target.GetCentralTheme(0)->GetElementCount(), 2);
  // The maps belong to the fixture and outlive the local stores, so they must let go of them
  // before this function ends.
  Source.SetImageCache(nullptr);
  Target.SetImageCache(nullptr);
  FreeImageStores();
}

// A picture on the line to a parent or on a cross link is part of the copied branch: its data goes
// with the parcel and arrives in the image store of the map pasted into, or made from the clipboard.
TEST_F(ClipboardTest, PicturesOnConnectorsTravelWithTheCopiedBranch) {
  iwtest::TTempDir Dir;
  iwtest::TScopedEnv Data("XDG_DATA_HOME", Dir.Path().c_str());
  TIW2AppPaths Paths;
  MakeImageStores(Paths);
  TFileBasedImageStore SourceStore(Dir.File("source"));
  Source.SetImageCache(&SourceStore);
  // Runs even when a failed ASSERT leaves the test early. It is declared after SourceStore and
  // therefore runs first, while the store still exists.
  TScopeExit Detach([this] {
    Source.SetImageCache(nullptr);
    FreeImageStores();
  });
  TPicture OnLine, OnLink;
  // The two pictures differ in size so that they get different keys. With equal keys the checks
  // could not tell the line's picture from the link's.
  OnLine.Assign(TPngImage(32, 32, TPngColorType::RGB));
  OnLink.Assign(TPngImage(48, 40, TPngColorType::RGB));
  const std::string LineKey = SourceStore.AddImage(&OnLine, NoImageSizeLimit);
  const std::string LinkKey = SourceStore.AddImage(&OnLink, NoImageSizeLimit);
  ASSERT_TRUE(IsValidImageKey(LineKey));
  ASSERT_TRUE(IsValidImageKey(LinkKey));
  ASSERT_NE(LineKey, LinkKey);

  TMindMapNode* A = AddChild(Source, Source.GetCentralTheme(0), "A");
  TMindMapNode* A1 = AddChild(Source, A, "A1");
  A1->GetParentRelation().AddImage(LineKey, "");
  Source.NewCrossLink(A, A1)->AddImage(LinkKey, "");
  Select(Source, {A});
  Source.Clipboard().CopyToClipboard();
  for (const std::string& Key : {LineKey, LinkKey})
    EXPECT_TRUE(fs::exists(ClipboardImagesStore()->GetFileName(Key))) << "copied with the parcel: " << Key;

  struct TWay {
    const char* Name;
    // A plain function pointer is enough, as the lambdas below capture nothing.
    void (*Paste)(TMindMap& Map);
  };
  for (const TWay& Way :
       {TWay{"paste into an empty map",
             [](TMindMap& Map) {
               // With no topic in the map there is nothing to select, and the pasted A becomes the
               // central theme that ExpectConnectorPictures looks for.
               Map.InitNew("", "", TNewMapContent::nmEmpty);
               Map.Clipboard().Paste();
             }},
        TWay{"new map from the clipboard", [](TMindMap& Map) { EXPECT_TRUE(Map.Clipboard().InitFromClipboard()); }}}) {
    SCOPED_TRACE(Way.Name);
    // Each way gets a folder of its own, so a file left by the first cannot satisfy the check of
    // the second.
    TFileBasedImageStore Store(Dir.File(Way.Name));
    // Declared after its store, so the map is destroyed before the store it points to.
    TMindMap Into(&Store);
    Way.Paste(Into);
    ExpectConnectorPictures(Into, Store, LineKey, LinkKey);
  }
}

// A branch made into a new map travels in a parcel of its own, read into the new map with its
// pictures taken straight from the source map's store, the clipboard left alone: the pictures on
// the cross links between its topics come along, as those on its lines to the parent do.
TEST_F(ClipboardTest, PicturesOnConnectorsTravelWithABranchMadeIntoANewMap) {
  iwtest::TTempDir Dir;
  TFileBasedImageStore SourceStore(Dir.File("source"));
  Source.SetImageCache(&SourceStore);
  TScopeExit Detach([this] { Source.SetImageCache(nullptr); });
  TPicture OnLine, OnLink, OnLinkOut;
  OnLine.Assign(TPngImage(32, 32, TPngColorType::RGB));
  OnLink.Assign(TPngImage(48, 40, TPngColorType::RGB));
  OnLinkOut.Assign(TPngImage(24, 56, TPngColorType::RGB));
  const std::string LineKey = SourceStore.AddImage(&OnLine, NoImageSizeLimit);
  const std::string LinkKey = SourceStore.AddImage(&OnLink, NoImageSizeLimit);
  const std::string OutKey = SourceStore.AddImage(&OnLinkOut, NoImageSizeLimit);
  for (const std::string& Key : {LineKey, LinkKey, OutKey}) ASSERT_TRUE(IsValidImageKey(Key));

  TMindMapNode* A = AddChild(Source, Source.GetCentralTheme(0), "A");
  TMindMapNode* A1 = AddChild(Source, A, "A1");
  TMindMapNode* B = AddChild(Source, Source.GetCentralTheme(0), "B");
  A1->GetParentRelation().AddImage(LineKey, "");
  Source.NewCrossLink(A, A1)->AddImage(LinkKey, "");
  // A link that leaves the branch is not copied, nor is its picture.
  Source.NewCrossLink(A1, B)->AddImage(OutKey, "");
  Select(Source, {A});

  TIwdxMindMapWriter Writer(Source);
  const TIwdxMindMapWriter::TSelectionCopy Copy = Writer.WriteSelectionParcel();
  // Which key sorts first is not known beforehand, so the expected list is built with min and max.
  // It also shows that OutKey is not listed and that neither key appears twice.
  EXPECT_EQ(Copy.ImageKeys, (std::vector<std::string>{std::min(LineKey, LinkKey), std::max(LineKey, LinkKey)}));

  TFileBasedImageStore Store(Dir.File("new"));
  TMindMap Made(&Store);
  Made.InitNew("", "", TNewMapContent::nmEmpty);
  TIwdxMindMapReader Reader(Made, {});
  // Naming the source store as the origin of the pictures makes the clipboard's picture store
  // unnecessary, which is why this test never calls MakeImageStores.
  Reader.SetParcel(Copy.Parcel, &SourceStore);
  // Placed as a central theme, A ends up where ExpectConnectorPictures expects it, with A1 below.
  TIWMindMapReaderBase::ReadSelectionIntoMap(Reader, TPastePlacement::ppAsCentralThemes);

  ExpectConnectorPictures(Made, Store, LineKey, LinkKey);
  EXPECT_FALSE(fs::exists(Store.GetFileName(OutKey)));
}

TEST_F(ClipboardTest, ImageNamesFromTheClipboardNeverBecomePaths) {
  iwtest::TTempDir Dir;
  iwtest::TScopedEnv Data("XDG_DATA_HOME", Dir.Path().c_str());
  TIW2AppPaths Paths;
  MakeImageStores(Paths);
  TFileBasedImageStore TargetStore(Dir.File("target"));
  Target.SetImageCache(&TargetStore);
  // A picture file beside the clipboard's folder, named as a crafted parcel names it.
  iwtest::WriteFile(fs::path(Paths.ClipboardFolder).parent_path().parent_path().string() + "/evil.png", "x");
  // The picture name climbs one folder and the thumbnail name two, while the rest of the parcel is
  // well formed, so the names alone decide the outcome.
  const std::string Parcel =
      "<!DOCTYPE ideaweave-mindmaps><ideaweave-mindmaps doc-version=\"3\"><selection type=\"node\"><topics>"
      "<topic id=\"0\" parent=\"-1\" text=\"t\"><children><image name=\"../evil\" thumbnail=\"../../evil\"/>"
      "</children></topic></topics></selection></ideaweave-mindmaps>";
  Board.Board().SetContent({{{std::string(iwdx::ClipboardSelectionFormat), Parcel}}, ""});
  Target.Selection().SelectElement(Target.GetCentralTheme(0));
  Target.Clipboard().Paste();
  // The topic itself is still pasted, giving 1 + 1 topics; a bad picture name does not reject the
  // whole parcel.
  EXPECT_EQ(Target.GetNodeCount(), 2);
  EXPECT_TRUE(fs::is_empty(TargetStore.GetFolder()));
  Target.SetImageCache(nullptr);
  FreeImageStores();
}

TEST_F(ClipboardTest, WhatIsNoParcelAbortsSilentlyAndChangesNothing) {
  // Four stages of being wrong: no XML at all, another root element, the right root without a
  // selection, and a selection of a type that is not pasted.
  for (const char* Text : {"not xml <", "<other/>", "<!DOCTYPE ideaweave-mindmaps><ideaweave-mindmaps/>",
                           "<!DOCTYPE ideaweave-mindmaps><ideaweave-mindmaps><selection type=\"crosslink\"/>"
                           "</ideaweave-mindmaps>"}) {
    SCOPED_TRACE(Text);
    // Plain text is offered beside the bad parcel. As nothing is added, a parcel that cannot be
    // read does not make the paste fall back to the text.
    Board.Board().SetContent({{{std::string(iwdx::ClipboardSelectionFormat), Text}}, "plain"});
    Target.Selection().SelectElement(Target.GetCentralTheme(0));
    EXPECT_THROW(Target.Clipboard().Paste(), EAbort);
    EXPECT_EQ(Target.GetNodeCount(), 1);
    // An aborted paste must not leave an empty undo step either.
    EXPECT_FALSE(Target.CanUndo());
  }
}

// Offers a parcel too long to be taken.
class THugeParcelClipboard : public TMemoryClipboard {
 public:
  // Keeps the limit the paste passed in, so the test can compare it with the constant.
  size_t AskedLimit = 0;
  bool HasFormat(std::string_view Format) override { return Format == iwdx::ClipboardSelectionFormat; }
  // Having said yes in HasFormat, the board gives no data whatever the limit. This plays the
  // oversized case without building a huge string.
  std::optional<std::string> GetData(std::string_view, size_t MaxBytes) override {
    AskedLimit = MaxBytes;
    return std::nullopt;
  }
};

TEST(ClipboardLimits, AnOversizedParcelIsRefusedWithAMessage) {
  iwtest::TTestStyles Styles;
  iwtest::TScopedNativeFormat Format;
  auto Huge = std::make_unique<THugeParcelClipboard>();
  // Kept because ownership moves into Scope on the next line; it stays valid while Scope lives.
  THugeParcelClipboard* Board = Huge.get();
  TScopedClipboard Scope(std::move(Huge));
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  Map.Selection().SelectElement(Map.GetCentralTheme(0));
  // EXPECT_THROW could not tell the message from a silent abort. EAbort is caught first, so that
  // it counts as a failure here and does not reach the check of the message.
  try {
    Map.Clipboard().Paste();
    ADD_FAILURE() << "pasted";
  } catch (const EAbort&) {
    ADD_FAILURE() << "silent";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "The clipboard holds more data than can be pasted.");
  }
  // The limit goes along with the request, so the clipboard can refuse before handing over the
  // data.
  EXPECT_EQ(Board->AskedLimit, MaxClipboardParcelBytes);
  EXPECT_EQ(Map.GetNodeCount(), 1);
}

TEST(ClipboardText, LeadingByteOrderMarksAndBlanksAreDropped) {
  const std::string Bom = "\xEF\xBB\xBF";
  std::string ManyMarks;
  // Two million marks of three bytes make 6,000,000 bytes. Dropping them one at a time by moving
  // the rest of the text forward would make this case extremely slow.
  for (int I = 0; I < 2'000'000; ++I) ManyMarks += Bom;
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Expected;
  };
  for (const TCase& Case : {
           TCase{"no text", "", ""},
           TCase{"text only", "plain text", "plain text"},
           TCase{"blanks around", " \t text \r\n", "text"},
           TCase{"a mark", Bom + "text", "text"},
           TCase{"only a mark", Bom, ""},
           TCase{"a mark after blanks", " \t" + Bom + " text ", "text"},
           TCase{"marks and blanks in turn", Bom + "\n" + Bom + Bom + " y ", "y"},
           TCase{"a mark after the text stays", "a" + Bom, "a" + Bom},
           TCase{"many marks", ManyMarks + " x", "x"},
       }) {
    TScopedClipboard Board;
    // No items, just the text, so ReadClipboardText has nothing else to draw on.
    Board.Board().SetContent({{}, Case.Text});
    EXPECT_EQ(ReadClipboardText(), Case.Expected) << Case.Name;
  }
}

// A view that fails once when asked to show the selection, as the end of a paste does after the
// topics were added.
class TFailingView : public iwtest::TRecordingMindMapEditor {
 public:
  bool Fail = false;
  void MakeNodeVisible(TMindMapElement*, TScrollMotion) override {
    // The flag is cleared before the throw, so a further call while the paste is being taken back
    // does not fail again.
    if (std::exchange(Fail, false)) throw Exception("view failed");
  }
};

TEST_F(ClipboardTest, AFailedPasteLeavesTheMapAsItWas) {
  Select(Source, {AddChild(Source, Source.GetCentralTheme(0), "copied")});
  Source.Clipboard().CopyToClipboard();
  auto View = std::make_shared<TFailingView>();
  Target.SetEditor(View);
  Target.Selection().SelectElement(Target.GetCentralTheme(0));
  // Set after the selection was made, since selecting may itself ask the view to show the topic
  // and would use up the one failure too early.
  View->Fail = true;
  EXPECT_THROW(Target.Clipboard().Paste(), Exception);
  // Shows that the failure came from the view: the flag is cleared nowhere but in MakeNodeVisible.
  EXPECT_FALSE(View->Fail);
  EXPECT_EQ(Target.GetNodeCount(), 1);
  EXPECT_FALSE(Target.CanUndo());
  EXPECT_EQ(Target.GetPendingUndo(), nullptr);
  // The map belongs to the fixture; it gives up the test's view before the test ends.
  Target.SetEditor(nullptr);
}

TEST_F(ClipboardTest, PlainTextBecomesAChildOrTheFirstCentralTheme) {
  TMindMapNode* Host = Target.GetCentralTheme(0);
  AddChild(Target, Host, "existing");
  // A collapsed host would hide the new child, so the paste is expected to open it.
  Host->SetCollapsed(true);
  Target.Selection().SelectElement(Host);
  Board.Board().SetContent({{}, "  pasted text \n"});
  Target.Clipboard().Paste();
  TMindMapNode* Pasted = Child(Host, "pasted text");
  ASSERT_NE(Pasted, nullptr);
  EXPECT_FALSE(Host->IsCollapsed());
  EXPECT_EQ(Target.Selection().GetSelectedElement(), Pasted);
  EXPECT_EQ(Target.GetUndoCaption(), "Paste");

  // White space only: a step, nothing added.
  Board.Board().SetContent({{}, " \t "});
  Target.Selection().SelectElement(Host);
  // Taken just before the paste, because the earlier one already added a topic and a step.
  const int Count = Target.GetNodeCount(), Steps = Target.GetUndoCount();
  Target.Clipboard().Paste();
  EXPECT_EQ(Target.GetNodeCount(), Count);
  EXPECT_EQ(Target.GetUndoCount(), Steps + 1);

  // A map with topics but none selected refuses, unchanged.
  Target.Selection().ResetSelection();
  Board.Board().SetContent({{}, "more"});
  EXPECT_THROW(Target.Clipboard().Paste(), ZADIzuzaVevudurov);
  EXPECT_EQ(Target.GetNodeCount(), Count);

  TMindMap Empty;
  Empty.InitNew("", "", TNewMapContent::nmEmpty);
  // The board still holds "more" from the refused paste. An empty map takes it without a
  // selection, as its first central theme and also as its title.
  Empty.Clipboard().Paste();
  ASSERT_EQ(Empty.GetCentralThemeCount(), 1);
  EXPECT_EQ(Empty.GetMainCentralTheme()->GetText(), "more");
  EXPECT_EQ(Empty.GetTitle(), "more");
  // The first pasted central theme is an undoable change that gets saved.
  EXPECT_TRUE(Empty.IsModified());
  ASSERT_EQ(Empty.GetUndoCount(), 1);
  Empty.Undo();
  EXPECT_EQ(Empty.GetCentralThemeCount(), 0);
}

TEST_F(ClipboardTest, CutCopiesThenDeletesAsItsOwnStep) {
  TMindMapNode* Root = Source.GetCentralTheme(0);
  Source.Selection().SelectElement(AddChild(Source, Root, "cut me"));
  Source.Clipboard().CutToClipboard();
  EXPECT_EQ(Root->GetChildCount(), 0);
  // Cutting adds no caption of its own: the copy records nothing and the deletion is the step to
  // undo.
  EXPECT_EQ(Source.GetUndoCaption(), "Delete");
  Target.Selection().SelectElement(Target.GetCentralTheme(0));
  Target.Clipboard().Paste();
  EXPECT_NE(Child(Target.GetCentralTheme(0), "cut me"), nullptr);
  Source.Undo();
  EXPECT_NE(Child(Source.GetCentralTheme(0), "cut me"), nullptr);

  // What cannot be copied is not deleted either.
  Source.Selection().SelectElement(Source.NewNodeGroup({Source.GetCentralTheme(0)->GetChild(0)}));
  // The copy refuses a group by throwing before the deletion is reached, so the group is still
  // there afterwards.
  EXPECT_THROW(Source.Clipboard().CutToClipboard(), ZADIzuzaVevudurov);
  EXPECT_EQ(Source.GetNodeGroupCount(), 1);
}

// A new topic or label still waiting for its text goes when Cut ends the interaction, and the
// selection falls back to its parent: nothing was copied, so the parent's branch stays.
TEST_F(ClipboardTest, CutDuringTheEditOfANewElementDeletesNothing) {
  struct TCase {
    const char* Name;
    std::function<TNewTextEdit(TMindMap&)> Add;
  };
  const TCase Cases[] = {
      {"a new topic", [](TMindMap& M) { return M.StructureCommands().AddChild(); }},
      {"a new label", [](TMindMap& M) { return M.StructureCommands().AddLabel(); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Builds both maps afresh for each case. The clipboard is not replaced, which is why the copy
    // below sets its content anew.
    SetUp();
    TMindMapNode* A = AddChild(Source, Source.GetCentralTheme(0), "A");
    AddChild(Source, A, "A1");
    Select(Source, {AddChild(Source, Source.GetCentralTheme(0), "B")});
    // Puts B on the clipboard as a known content. If the cut wrongly copied A, the comparison at
    // the end would show it.
    Source.Clipboard().CopyToClipboard();
    const TClipboardContent Copied = Board.Memory().Content();
    ASSERT_FALSE(Copied.Items.empty());
    // Setting up the map may have recorded steps; clearing them lets the final count of 0 speak
    // for the cut alone.
    Source.GetUndoManager().Clear();

    // The view's in-place editor holds the new, still empty element; closing it cancels the add.
    auto View = std::make_shared<iwtest::TRecordingMindMapEditor>();
    Source.SetEditor(View);
    Select(Source, {A});
    TNewTextEdit Edit = Case.Add(Source);
    ASSERT_NE(Edit.Element(), nullptr);
    std::shared_ptr<TIWUndoState> Pending = Edit.TakeState();
    // Ending the interaction cancels the add, which removes the new element. The exchange empties
    // Pending, so a second call would not hand over the same state again.
    View->OnCancelInteraction = [&] { Source.CancelUndoableOperation(std::exchange(Pending, nullptr)); };
    Source.Clipboard().CutToClipboard();
    Source.SetEditor(nullptr);

    TMindMapNode* Kept = Child(Source.GetCentralTheme(0), "A");
    ASSERT_NE(Kept, nullptr) << "the parent's branch was deleted";
    EXPECT_NE(Child(Kept, "A1"), nullptr);
    // The unfinished label is gone from A as well, not just left empty.
    EXPECT_EQ(Kept->GetElementCount(), 0);
    EXPECT_EQ(Source.GetUndoCount(), 0);
    EXPECT_EQ(Source.GetPendingUndo(), nullptr);
    const TClipboardContent Now = Board.Memory().Content();
    EXPECT_EQ(Now.Text, Copied.Text);
    ASSERT_EQ(Now.Items.size(), Copied.Items.size());
    // Compares format and data item by item, so a parcel replaced by another of the same size is
    // noticed too.
    for (size_t I = 0; I < Now.Items.size(); ++I) {
      EXPECT_EQ(Now.Items[I].Format, Copied.Items[I].Format);
      EXPECT_EQ(Now.Items[I].Data, Copied.Items[I].Data);
    }
  }
}

TEST_F(ClipboardTest, OnlyTopicsImagesAndTextsAreCopied) {
  TMindMapNode* Root = Source.GetCentralTheme(0);
  TMindMapNode* A = AddChild(Source, Root, "A");
  Source.Selection().SelectElement(Source.NewNodeGroup({A}));
  EXPECT_THROW(Source.Clipboard().CopyToClipboard(), ZADIzuzaVevudurov);
  Source.Selection().ResetSelection();
  // With nothing selected a copy does nothing and does not throw, unlike the copy of a group
  // above. The board is still empty after both.
  Source.Clipboard().CopyToClipboard();
  EXPECT_TRUE(Board.Memory().Content().Items.empty());
}

TEST_F(ClipboardTest, NewMapFromAPictureShowsItInACentralTheme) {
  iwtest::TTempDir Dir;
  TFileBasedImageStore Store(Dir.File("images"));
  SetImageSourceCache(std::make_unique<TImageSourceCache>(Dir.File("sources")));
  // Picture and text are offered together; the result below shows that the picture is preferred
  // for a new map.
  Board.Board().SetContent({{{"image/png", TPngImage(40, 30, TPngColorType::RGB).Encode()}}, "text too"});
  TMindMap Map(&Store);
  EXPECT_TRUE(Map.Clipboard().InitFromClipboard());
  ASSERT_EQ(Map.GetNodeCount(), 1);
  TMindMapNode* Theme = Map.GetMainCentralTheme();
  ASSERT_TRUE(Theme->HasEmbeddedImage());
  EXPECT_TRUE(fs::exists(Store.GetFileName(Theme->GetEmbeddedImageKey())));
  EXPECT_NE(Theme->GetEmbeddedImage()->GetSource(), nullptr);
  EXPECT_EQ(Theme->GetFillColor(), clNone);
  EXPECT_EQ(Map.Selection().GetSelectedElement(), Theme);
  // The cache is shared by the program and works in the temporary folder, so it is dropped before
  // that folder goes.
  SetImageSourceCache(nullptr);
}

TEST_F(ClipboardTest, NewMapFromAParcelTakesTheCopiedStyleSheetWhenInstalled) {
  TStyleManager& M = StyleManager();
  // The sheet is added just when the manager does not know it yet, so the key is not registered
  // twice.
  if (M.IndexOfStyleSheet("test.other") < 0)
    M.AddStyleSheet(std::make_unique<TStyleSheet>("test.other", "test.scheme", sbsRectangle, penCable));
  Source.SetStyleSheet(M.GetStyleSheet(M.IndexOfStyleSheet("test.other")));
  AddChild(Source, Source.GetCentralTheme(0), "child");
  Select(Source, {Source.GetCentralTheme(0)});
  Source.Clipboard().CopyToClipboard();
  // The key of the style sheet travels as an item of its own beside the parcel and can be read
  // without parsing the parcel.
  EXPECT_EQ(GetClipboardStyleSheetKey(), "test.other");

  TMindMap Map;
  EXPECT_TRUE(Map.Clipboard().InitFromClipboard());
  EXPECT_EQ(Map.GetNodeCount(), 2);
  EXPECT_EQ(Map.GetMainCentralTheme()->GetText(), "Source");
  EXPECT_EQ(Map.GetStyleSheet()->GetKey(), "test.other");

  // A key nobody installed leaves the default sheet.
  TClipboardContent Content = Board.Memory().Content();
  // Changes the key alone in a copy of the content. The parcel stays as it was, so the new map is
  // still made and differs just in its style sheet.
  for (TClipboardItem& I : Content.Items)
    if (I.Format == iwdx::ClipboardStyleSheetRefFormat) I.Data = "nobody.sheet";
  Board.Board().SetContent(Content);
  TMindMap Other;
  EXPECT_TRUE(Other.Clipboard().InitFromClipboard());
  EXPECT_EQ(Other.GetStyleSheet()->GetKey(), iwtest::TestSheetKey);
}

}  // namespace
}  // namespace iw
