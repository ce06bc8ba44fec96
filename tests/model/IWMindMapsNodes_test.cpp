// Topic data and properties: defaults, setters and their invalidation, text and notes, check
// boxes, colours, links and layout kinds.
#include "model/document/IWMindMapsNodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ModelTestKit.h"
#include "RecordingMindMapEditor.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsRelations.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Defined only where the compiler offers __has_feature and reports the address sanitizer. The two
// conditions are nested because a compiler without __has_feature could not parse the call in a
// joined condition.
#define IW_ALLOCATION_COUNTS 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

namespace iw {
namespace {

using enum TLayoutMode;
using enum TLayoutDirection;

// Fixture with a central theme and one child. The tests change Child directly or add topics of
// their own.
class Topic : public testing::Test {
 protected:
  void SetUp() override {
    iwtest::EnsureTestStyles();
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    Child = Map.NewNode(Root, {100, 0});
    // Brings the map up to date, so the flags a test finds on Child come from its own changes and
    // not from the creation.
    Map.UpdateLayout();
  }
  iwtest::TTestStyles Styles;
  TMindMap Map;
  TMindMapNode* Root = nullptr;
  TMindMapNode* Child = nullptr;
};

TEST_F(Topic, NewTopicDefaults) {
  TMindMapNode* Theme = Map.CreateCentralTheme("New");
  // Size and colours are placeholders until the first Validate, which puts the measured size and
  // the palette of the test styles in their place.
  EXPECT_EQ(Theme->GetSize(), (TFloatPoint{100, 20}));
  EXPECT_EQ(Theme->GetPaletteFillColor(), 0xFF00FFu);
  EXPECT_EQ(Theme->GetPaletteStrokeColor(), 0xFFFF00u);
  EXPECT_EQ(Theme->GetPaletteTextColor(), 0u);
  // The mask is compared with the whole of nfNewTopic, so each flag contained in it must be set,
  // not just one.
  EXPECT_EQ(Theme->GetInvalidationFlags() & nfNewTopic, nfNewTopic);
  EXPECT_EQ(Theme->GetNoteFormat(), tfPlain);
  EXPECT_EQ(Theme->GetLayoutMode(), lmParent);
  EXPECT_EQ(Theme->GetOwnLayoutOptions(), nullptr);
  EXPECT_EQ(Theme->Scratch.DocumentId, -1);
  EXPECT_TRUE(Theme->IsVisible());
  Theme->Validate();
  EXPECT_EQ(Theme->GetPaletteFillColor(), iwtest::TestFill);
  // Validate has worked off each pending flag. A flag left over would keep later changes from
  // being reported.
  EXPECT_TRUE(Theme->GetInvalidationFlags().Empty());
  EXPECT_NE(Theme->GetSize(), (TFloatPoint{100, 20}));
  // A child takes its palette colours when it is attached.
  TMindMapNode* New = Map.NewNode(Theme, {});
  EXPECT_EQ(New->GetPaletteStrokeColor(), iwtest::TestStroke);
}

TEST_F(Topic, EverySetterInvalidatesAndTellsTheMapOnce) {
  struct TCase {
    const char* Name;
    // Brings the topic into the state the setter starts from. What this invalidates is worked off
    // by the layout before anything is counted.
    std::function<void(TMindMapNode&)> Prepare;
    std::function<void(TMindMapNode&)> Set;
    // Flags that must be pending afterwards. Further ones are allowed.
    TNodeFlags Flags;
    int Invalidates;
  };
  // Switching the check box on takes room and asks for a new size. Changing the mode of a box
  // already there, or its progress, asks for a repaint.
  const TCase Cases[] = {
      {"text", nullptr, [](TMindMapNode& N) { N.SetText("x", tfPlain); }, nfText, 1},
      {"note appears", nullptr, [](TMindMapNode& N) { N.SetNote("n", tfPlain); }, nfRepaint, 1},
      {"palette colour", nullptr, [](TMindMapNode& N) { N.SetPaletteFillColor(1); }, nfRepaint, 1},
      {"check box on", nullptr, [](TMindMapNode& N) { N.SetCheckboxMode(cbmCheckbox); }, nfSize, 1},
      {"check box mode", [](TMindMapNode& N) { N.SetCheckboxMode(cbmCheckbox); },
       [](TMindMapNode& N) { N.SetCheckboxMode(cbmProgress); }, nfRepaint, 1},
      {"progress", [](TMindMapNode& N) { N.SetCheckboxMode(cbmProgress); }, [](TMindMapNode& N) { N.SetProgress(30); },
       nfRepaint, 1},
      {"date", nullptr, [](TMindMapNode& N) { N.SetDate(45000); }, nfDate, 1},
      {"icon", nullptr, [](TMindMapNode& N) { N.SetIcon("ic8_48_ok"); }, nfSize, 1},
      {"link", nullptr, [](TMindMapNode& N) { N.SetUrlLink("https://example.org"); }, nfSize, 1},
      {"voice memo", nullptr, [](TMindMapNode& N) { N.SetVoiceMemo(" memo.m4a "); }, nfSize, 1},
      {"layout kind", nullptr, [](TMindMapNode& N) { N.SetLayoutMode(lmList); }, nfSize, 1},
      {"position", nullptr,
       [](TMindMapNode& N) {
         N.SetPosition({5, 5});
       },
       nfSize, 1},
      {"branch border", nullptr, [](TMindMapNode& N) { N.EnsureHullStyle(); }, nfSize, 1},
      {"own style", nullptr, [](TMindMapNode& N) { N.GetStyle().ChangeAlign(staLeft); }, nfLineSize | nfSize, 1},
      {"embedded picture", nullptr, [](TMindMapNode& N) { N.SetEmbeddedImage("key"); }, nfText | nfSize, 1},
      {"label added", nullptr, [](TMindMapNode& N) { N.AddText(); }, nfSize, 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A fresh topic for each case, so no setter finds its value already there from an earlier one.
    TMindMapNode* N = Map.NewNode(Root, {300, 300});
    if (C.Prepare) C.Prepare(*N);
    Map.UpdateLayout();
    // The map is told only when a topic goes from no pending flags to some. A leftover flag would
    // swallow the call that is counted below, so the case stops here.
    ASSERT_TRUE(N->GetInvalidationFlags().Empty());
    // Attached only after preparation and layout, so that the recording holds nothing but the
    // effect of Set.
    auto View = std::make_shared<iwtest::TRecordingMindMapEditor>();
    Map.SetEditor(View);
    C.Set(*N);
    EXPECT_EQ(N->GetInvalidationFlags() & C.Flags, C.Flags);
    EXPECT_EQ(View->Count("Invalidate"), C.Invalidates);
    // A further change while flags are pending does not tell the map again.
    N->Invalidate(nfRepaint | nfNumbering);
    EXPECT_EQ(View->Count("Invalidate"), C.Invalidates);
    // Without an editor, creating and laying out the next case's topic is not recorded.
    Map.SetEditor(nullptr);
  }
}

TEST_F(Topic, TextIsNormalisedAndAnUnchangedTextDoesNothing) {
  // Line breaks are stored as a single \r, whether they arrive as \n or \r\n, and a tab becomes a
  // blank.
  Child->SetText("one\ntwo\tthree\r\nfour", tfPlain);
  EXPECT_EQ(Child->GetText(), "one\rtwo three\rfour");
  Map.UpdateLayout();
  // This is the stored form of the text set above, so nothing changes and no flag is raised. The
  // same characters in another format are a change, since they may read differently.
  Child->SetText("one\rtwo three\rfour", tfPlain);
  EXPECT_TRUE(Child->GetInvalidationFlags().Empty());
  Child->SetText("one\rtwo three\rfour", tfMarkdown);
  EXPECT_FALSE(Child->GetInvalidationFlags().Empty());
  Child->SetText("**bold** _x_", tfMarkdown);
  EXPECT_EQ(Child->GetStoredPlainText(), "bold x");
  // The plain text follows every change of text or format, also across layouts and while loading.
  Map.UpdateLayout();
  // Only the format changes here. The asterisks are no longer markup, so they become part of the
  // plain text.
  Child->SetText("**bold** _x_", tfPlain);
  EXPECT_EQ(Child->GetStoredPlainText(), "**bold** _x_");
  Map.UpdateLayout();
  EXPECT_EQ(Child->GetStoredPlainText(), "**bold** _x_");
  // While a topic is loading, SetText leaves the plain text alone, and UpdatePlainText has to be
  // called to bring it in line. The second round checks that the result for the first text is not
  // kept.
  TMindMapNode* Loaded = Map.CreateLoadingNode();
  Loaded->SetText("**a**", tfMarkdown);
  Loaded->UpdatePlainText();
  Loaded->SetText("**b**", tfMarkdown);
  Loaded->UpdatePlainText();
  EXPECT_EQ(Loaded->GetStoredPlainText(), "b");
  // A text without markup is its own plain text: a new one keeps the old plain text until it is made.
  Loaded->SetText("plain words", tfMarkdown);
  Loaded->UpdatePlainText();
  EXPECT_EQ(Loaded->GetStoredPlainText(), "plain words");
  Loaded->SetText("**c**", tfMarkdown);
  // Still the plain text of the text before. It turns into "c" only with the update that follows.
  EXPECT_EQ(Loaded->GetStoredPlainText(), "plain words");
  Loaded->UpdatePlainText();
  EXPECT_EQ(Loaded->GetStoredPlainText(), "c");
}

TEST_F(Topic, AMapOfManyTopicsCostsLittleMemoryPerTopic) {
#ifndef IW_ALLOCATION_COUNTS
  GTEST_SKIP() << "needs the sanitizer's allocation counts";
#else
  // Topics as a large map has them: a text without markup, no note, date, numbering or memo.
  constexpr int Count = 2000;
  // Taken after the fixture is set up, so only what the new topics bring with them is counted.
  const size_t Before = __sanitizer_get_current_allocated_bytes();
  // The topics go in turn to Root and Child, 1000 each, so both levels are part of the average.
  for (int I = 0; I < Count; ++I)
    Map.NewNode(I % 2 ? Child : Root, {})->SetText("Topic number " + std::to_string(I), tfMarkdown);
  // The layout runs before the second reading, so what topics allocate for measuring and arranging
  // counts as well.
  Map.UpdateLayout();
  // The average covers all that was allocated in between, including growth of the map's own lists,
  // and is rounded down.
  const size_t PerTopic = (__sanitizer_get_current_allocated_bytes() - Before) / Count;
  EXPECT_LE(PerTopic, 1250u) << PerTopic;
  // The texts few topics have are there when asked for.
  Child->SetNote("a note", tfPlain);
  // The name of a memo is stored without the blanks around it.
  Child->SetVoiceMemo(" memo.ogg ");
  EXPECT_EQ(Child->GetNote(), "a note");
  EXPECT_EQ(Child->GetVoiceMemo(), "memo.ogg");
  EXPECT_EQ(Root->GetNote(), "");
  EXPECT_FALSE(Root->HasVoiceMemo());
#endif
}

TEST_F(Topic, TextsAreCutToTheLimitAtACharacterWithANotice) {
  iwtest::TNoticeRecorder Notices;
  // "é" takes the limit's last byte and one more: the cut falls before it
  const std::string Long = std::string(MaxTopicTextBytes - 1, 'a') + "\xC3\xA9zz";
  Child->SetText(Long, tfPlain);
  EXPECT_EQ(Child->GetText().size(), MaxTopicTextBytes - 1);
  // The checks below index the first notice, so the test has to stop if there is none.
  ASSERT_EQ(Notices.Items.size(), 1u);
  EXPECT_EQ(Notices.Items[0].Title, "Text shortened");
  EXPECT_EQ(Notices.Items[0].Kind, TFeedbackKind::fkWarning);

  TMindMapText* Label = Child->AddText();
  Label->SetText(std::string(MaxTopicTextBytes + 5, 'b'), tfPlain);
  // These are one-byte characters, so the cut falls exactly at the limit.
  EXPECT_EQ(Label->GetText().size(), MaxTopicTextBytes);
  // The recorder keeps the earlier notice, so the label's is the second.
  EXPECT_EQ(Notices.Items.size(), 2u);

  // a text at the limit is kept whole, silently
  Child->SetText(std::string(MaxTopicTextBytes, 'c'), tfPlain);
  EXPECT_EQ(Child->GetText().size(), MaxTopicTextBytes);
  EXPECT_EQ(Notices.Items.size(), 2u);
}

TEST_F(Topic, NotesWithAndWithoutWhitespaceTrimming) {
  struct TCase {
    bool Preserve;
    const char* Input;
    const char* Stored;
    bool HasNote;
  };
  // Without preserving, blanks at both ends go but the empty line inside a note stays. Line breaks
  // become \r in either mode. With preserving, a note of plain blanks is stored as it is and still
  // does not count as a note, while a no-break space does.
  const TCase Cases[] = {
      {false, "  note \n", "note", true}, {true, "  note \n", "  note \r", true}, {false, "   \t ", "", false},
      {true, "   ", "   ", false},        {false, "a\r\n\r\nb", "a\r\rb", true},  {true, "\xC2\xA0", "\xC2\xA0", true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Input);
    // This setting is global and not part of the map, so it is put back after the loop. The checks
    // in between do not end the test, so that line is reached even when a case fails.
    SetNotePreserveWhitespace(C.Preserve);
    TMindMapNode* N = Map.NewNode(Root, {});
    N->SetNote(C.Input, tfPlain);
    EXPECT_EQ(N->GetNote(), C.Stored);
    EXPECT_EQ(N->HasNote(), C.HasNote);
  }
  SetNotePreserveWhitespace(false);
}

TEST_F(Topic, CheckBoxAndProgress) {
  Child->SetCheckboxMode(cbmProgress);
  // Progress is limited to 0 to 100: 150 becomes 100 and -5 becomes 0.
  const std::pair<int, int> Values[] = {{150, 100}, {-5, 0}, {40, 40}};
  for (auto [In, Out] : Values) {
    Child->SetProgress(In);
    EXPECT_EQ(Child->GetProgress(), Out) << In;
  }
  Child->SetCheckboxMode(cbmCheckbox);  // 40 is not checked: reset
  EXPECT_EQ(Child->GetProgress(), 0);
  Child->SetCheckboxMode(cbmProgress);
  Child->SetProgress(100);
  Child->SetCheckboxMode(cbmCheckbox);  // checked stays checked
  EXPECT_TRUE(Child->IsChecked());
  // Taking the check box away also clears the progress of 100 it had, so a box added later does
  // not start out checked.
  Child->SetHasCheckbox(false);
  EXPECT_EQ(Child->GetProgress(), 0);
  EXPECT_FALSE(Child->HasCheckbox());
  // A new child of a topic with a check box gets one.
  Root->SetCheckboxMode(cbmRollUpProgress);
  // The child gets a plain check box and does not copy the parent's roll-up mode.
  EXPECT_EQ(Map.NewNode(Root, {})->GetCheckboxMode(), cbmCheckbox);
}

TEST_F(Topic, ColoursFallBackToThePalette) {
  EXPECT_EQ(Child->GetFillColor(), iwtest::TestFill);
  // One call assigns the fill as given and the stroke as a darkened form of it. The text colour is
  // not assigned and still comes from the palette.
  Child->SetColor(0x0000FF);
  EXPECT_EQ(Child->GetFillColor(), 0x0000FFu);
  EXPECT_EQ(Child->GetStrokeColor(), DarkenColor(0x0000FF));
  EXPECT_EQ(Child->GetTextColor(), Child->GetPaletteTextColor());
  EXPECT_TRUE(Child->GetStyle().IsAssigned(TNodeStyleAttr::nsaFillColor | TNodeStyleAttr::nsaStrokeColor));
  EXPECT_FALSE(Child->GetStyle().IsAssigned(TNodeStyleAttr::nsaTextColor));
  Child->SetPaletteIndex(2);
  // The index is stored one higher than it is passed: 2 is kept as 3.
  EXPECT_EQ(Child->GetPaletteIndex(), 3);
  // Choosing a palette entry drops the colours assigned before. They would otherwise go on
  // covering the palette.
  EXPECT_FALSE(Child->GetStyle().IsAssigned(TNodeStyleAttr::nsaFillColor));
  EXPECT_EQ(Child->GetFillColor(), iwtest::TestFill);
}

TEST_F(Topic, BorderWidthIsTheLevelDefaultUnlessAStyleDefinesOne) {
  // The central theme and its children have different default widths, 2.5 and 1.5. A width in the
  // topic's own style replaces the default.
  EXPECT_EQ(Root->GetBorderWidth(), 2.5);
  EXPECT_EQ(Child->GetBorderWidth(), 1.5);
  Child->GetStyle().ChangeBorderWidth(4);
  EXPECT_EQ(Child->GetBorderWidth(), 4);
  EXPECT_EQ(Child->GetBorderInset(), 3);
  Child->GetStyle().ChangeBorderStyle(sbsNone);
  // Without a border shape there is nothing to inset, even though the width of 4 was assigned
  // before.
  EXPECT_EQ(Child->GetBorderInset(), 0);
}

TEST_F(Topic, ClearingTheStyleResetsTheBranchBelow) {
  // Grand gets a colour and a palette index of its own, which shows that clearing Child reaches
  // the topics below it and resets both.
  TMindMapNode* Grand = Map.NewNode(Child, {});
  Child->SetColor(0xFF);
  Grand->SetColor(0xFF00);
  Grand->StorePaletteIndex(4);
  Child->ClearStyle();
  EXPECT_FALSE(Child->GetStyle().HasAssignedValues());
  EXPECT_FALSE(Grand->GetStyle().HasAssignedValues());
  EXPECT_EQ(Grand->GetPaletteIndex(), 0);
}

TEST_F(Topic, IconsAndLinksByName) {
  iwtest::TScopedPictures Pictures;
  Pictures.StockIcons["ic8_48_ok"] = MakeSizedPicture(48, 48);
  // The leading # marks a custom icon, and the rest of the name is its key. A name without it is
  // looked up among the stock icons.
  Child->SetIcon("#0a1b");
  // Stops the test when the icon is missing or of another type, because the static_cast below
  // relies on the type checked here.
  ASSERT_NE(dynamic_cast<TCustomIcon*>(Child->GetIcon()), nullptr);
  EXPECT_EQ(static_cast<TCustomIcon*>(Child->GetIcon())->GetKey(), "0a1b");
  Child->SetIcon("ic8_48_ok");
  ASSERT_NE(dynamic_cast<TStockIcon*>(Child->GetIcon()), nullptr);
  EXPECT_EQ(Child->GetIcon()->GetSize(), (TFloatPoint{24, 24}));
  // Only the icon in use now is listed. The custom one set before has been replaced.
  EXPECT_EQ(Map.GetUsedIcons(), (std::vector<std::string>{"ic8_48_ok"}));
  Child->SetIcon("");
  EXPECT_EQ(Child->GetIcon(), nullptr);

  // Backslashes become slashes and a leading slash is added. The ending decides the kind: IWDX
  // makes a reference to a map, pdf one to a document.
  Child->SetCloudLink("Docs\\Plan.IWDX", "");
  ASSERT_TRUE(Child->HasLink());
  EXPECT_EQ(Child->GetLink()->GetKind(), dlkCloudMapRef);
  EXPECT_EQ(Child->GetLink()->GetTarget(), "/Docs/Plan.IWDX");
  Child->SetCloudLink("Docs/Plan.pdf", "");
  EXPECT_EQ(Child->GetLink()->GetKind(), dlkCloudDocRef);
  // An empty address removes the link, also one that was set as a cloud link.
  Child->SetUrlLink("");
  EXPECT_FALSE(Child->HasLink());
}

TEST_F(Topic, PicturesMoveBetweenTheTopicAndItsContainedImages) {
  Child->SetEmbeddedImage("thumb");
  ASSERT_TRUE(Child->HasEmbeddedImage());
  // The topic shows the small picture, while the link names the full one by its key. Both keys
  // have to be collected, or the full picture would be missing from the list.
  Child->GetEmbeddedImage()->SetLink("map_images://full");
  std::vector<std::string> Keys;
  Child->CollectImageKeys(Keys);
  EXPECT_EQ(Keys, (std::vector<std::string>{"thumb", "full"}));
  EXPECT_TRUE(Map.HasImages());

  // The key in the link becomes the image key, and the key of the embedded picture becomes the
  // thumbnail key.
  TMindMapImage* Image = Child->EmbeddedImageToImage();
  ASSERT_NE(Image, nullptr);
  EXPECT_FALSE(Child->HasEmbeddedImage());
  EXPECT_EQ(Image->GetImageKey(), "full");
  EXPECT_EQ(Image->GetThumbnailKey(), "thumb");
  // The way back restores both keys and takes the image out of the topic's contained elements, so
  // the picture is not there twice.
  Child->EmbedImage(Image);
  EXPECT_FALSE(Child->HasElements());
  ASSERT_TRUE(Child->HasEmbeddedImage());
  EXPECT_EQ(Child->GetEmbeddedImageKey(), "thumb");
  EXPECT_EQ(Child->GetEmbeddedImage()->GetLink(), "map_images://full");
}

TEST_F(Topic, LayoutKindAndInheritance) {
  TMindMapNode* Grand = Map.NewNode(Child, {});
  // No topic up to the root names a kind of its own, so the result is free layout, which does not
  // count as automatic.
  EXPECT_EQ(Grand->GetInheritedLayoutMode(), lmFree);
  EXPECT_FALSE(Grand->IsAutoLayout());
  Root->SetLayoutMode(lmStrictHorizontal);
  EXPECT_EQ(Grand->GetInheritedLayoutMode(), lmStrictHorizontal);
  // Child only follows its parent, so the search passes it and ends at Root, where the kind is
  // set.
  EXPECT_EQ(Grand->GetAutoLayoutAncestor(), Root);
  Child->SetLayoutMode(lmFree);
  // Free layout on Child cuts its branch off from the automatic layout of Root, although Root
  // keeps its kind.
  EXPECT_EQ(Grand->GetAutoLayoutAncestor(), nullptr);
  EXPECT_EQ(Child->GetOwnLayoutOptions()->Direction, ldManual);
  // Following the parent needs no options of its own, so they are dropped. The topic then refers
  // to the shared preset, which is why the next but one check compares addresses.
  Child->SetLayoutMode(lmParent);
  EXPECT_EQ(Child->GetOwnLayoutOptions(), nullptr);
  EXPECT_EQ(&Child->GetLayoutOptions(), &TLayoutOptions::GetPreset(lmParent));
  // A child repeating its parent's kind is normalised to "as the parent".
  Child->SetLayoutMode(lmStrictHorizontal);
  Map.HierarchyChanged();
  EXPECT_EQ(Child->GetLayoutMode(), lmParent);
}

TEST_F(Topic, DefaultWrapByRatio) {
  // Text measures 10 per character and 20 per line, so 8 words of together 39 characters are 390
  // wide.
  iwtest::TFixedMeasureData Data(10, 20, 20);
  struct TCase {
    int Words;  // of five characters with the blank
    bool Wraps;
    int Width;  // the wrap width: Round(1.2 / (Round(ratio) div 30 + 2) * width)
  };
  // For 8 words the ratio is below 30, the divisor is 2 and the width is 1.2 / 2 x 390 = 234. For
  // 20 words, 990 wide, the ratio is between 30 and 59, the divisor is 3 and the width is 1.2 / 3
  // x 990 = 396. Three words are not wide enough to be wrapped.
  const TCase Cases[] = {{8, true, 234}, {20, true, 396}, {3, false, 0}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Words);
    TMindMapNode* N = Map.NewNode(Root, {});
    std::string Text;
    for (int I = 0; I < C.Words; ++I) Text += I == 0 ? "word" : " word";
    // 5 x Words - 1 characters: ratios of 19.95, 49.95 and 7.
    N->SetText(Text, tfPlain);
    N->Validate();
    N->SetStyleData(&Data);
    N->Validate();
    N->ApplyDefaultWrap(TDefaultWrap::dwWhenWide);
    // Wrapping writes line breaks into the text itself, so a \r in it shows that it took place.
    const bool Wrapped = N->GetText().find('\r') != std::string::npos;
    EXPECT_EQ(Wrapped, C.Wraps);
    if (!Wrapped) continue;
    // The text has changed, so it must be measured again before its width is read.
    N->Validate();
    EXPECT_LE(N->GetTextSize().X, C.Width);
    // One more word with its blank takes 50 units. If the longest line were shorter than the wrap
    // width by 50 or more, another word would have fitted. At 234, four words make 190, and a
    // fifth would make 240.
    EXPECT_GT(N->GetTextSize().X, C.Width - 50);
  }
}

}  // namespace
}  // namespace iw
