// Free pictures (scaling, cropping, picture loading, links) and free texts (sizes, nested labels,
// alignment, colours, wrapping, call-out tails), and the order of contained elements.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ModelTestKit.h"
#include "RecordingMindMapEditor.h"
#include "TestKit.h"
#include "TrashKit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/pictures/CustomImageStores.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindNodeStyleData.h"
#include "platform/Pictures.h"

namespace iw {
namespace {

// Compares both coordinates within Tol. A failed check is reported at these lines, not at the
// caller's, so looping tests need SCOPED_TRACE to show which case broke.
void ExpectPoint(const TFloatPoint& Actual, double X, double Y, double Tol = 1e-6) {
  EXPECT_NEAR(Actual.X, X, Tol);
  EXPECT_NEAR(Actual.Y, Y, Tol);
}

// Gives each test a fresh map whose central theme sits at the origin, so absolute positions in the
// tests can be read as offsets from Root. The picture sizes below are the inputs for the expected
// sizes further down; changing one changes those figures.
class Contained : public testing::Test {
 protected:
  void SetUp() override {
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Map.SetImageCache(&Cache);
    Root = Map.GetCentralTheme(0);
    Root->SetPosition({0, 0});
    Cache.AddItem("aa01", MakeSizedPicture(40, 30));
    Cache.AddItem("bb02", MakeSizedPicture(300, 200));
    Cache.AddItem("cc03", MakeSizedPicture(4, 3000));
    Cache.AddItem("tn04", MakeSizedPicture(60, 60));
  }
  // The preferences are shared by the whole process. The alignment test switches one off, so they
  // are put back to defaults here or later tests would inherit the change.
  void TearDown() override { EditorPreferences() = TModelEditorPreferences{}; }

  iwtest::TTestStyles Styles;
  // Declared before Map on purpose: members are destroyed in reverse order, so the map goes before
  // the cache whose address it was given in SetUp.
  TNamedPngSurfaceCache Cache;
  TMindMap Map;
  TMindMapNode* Root = nullptr;
};

// ---- Pictures

TEST_F(Contained, PictureShownSizeScaleAndCrop) {
  using enum TImageClipShape;
  const struct {
    const char* Name;
    const char* Key;
    TImageClipShape Clip;
    TFloatPoint Shown;
    TFloatPoint Crop;
    double Scale;
  } Cases[] = {
      {"small side raised to 24", "aa01", icsNone, {32, 24}, {0, 0}, 1.5},
      {"plain", "bb02", icsNone, {160, 320.0 / 3}, {0, 0}, 1.0},
      {"circle", "bb02", icsCircle, {320.0 / 3, 320.0 / 3}, {80.0 / 3, 0}, 1.0},
      {"square", "bb02", icsSquare, {320.0 / 3, 320.0 / 3}, {80.0 / 3, 0}, 1.0},
      {"ellipse keeps the picture", "bb02", icsEllipse, {160, 320.0 / 3}, {0, 0}, 1.0},
      {"sliver not raised past 2000", "cc03", icsNone, {4 * 2000.0 / 3000, 2000}, {0, 0}, (2000.0 / 3000) / (8.0 / 15)},
      {"missing picture", "ffff", icsNone, {32, 32}, {0, 0}, 1.0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMindMapImage* Image = Root->AddImage(C.Key, "");
    Image->SetClip(C.Clip);
    ExpectPoint(Image->GetShownSize(), C.Shown.X, C.Shown.Y);
    ExpectPoint(Image->GetCropOffset(), C.Crop.X, C.Crop.Y);
    EXPECT_NEAR(Image->GetScale(), C.Scale, 1e-9);
    const TFloatRect B = Image->Bounds();
    const TFloatPoint P = Image->Position();
    // Position is the centre of the bounds, cropped or not.
    EXPECT_NEAR(B.Left + B.Width / 2, P.X, 1e-9);
    EXPECT_NEAR(B.Top + B.Height / 2, P.Y, 1e-9);
  }
}

// Out-of-range input is moved to the nearest limit. The two setters have different ranges: 0.1 to
// 10 for SetScale, 0.05 to 100 for SetDragScale. So 20 is stored as 10 by the first, while 50
// passes unchanged through the second.
TEST_F(Contained, ScalesAreClampedNeverRefused) {
  TMindMapImage* Image = Root->AddImage("", "");
  const struct {
    bool Drag;
    double In, Stored;
  } Cases[] = {{false, 20, 10},   {false, 0.01, 0.1}, {false, 2.5, 2.5},         {true, 0.01, 0.05},
               {true, 1000, 100}, {true, 50, 50},     {false, std::nan(""), 1.0}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.In);
    if (C.Drag)
      Image->SetDragScale(C.In);
    else
      Image->SetScale(C.In);
    EXPECT_DOUBLE_EQ(Image->GetScale(), C.Stored);
  }
  Image->SetScale(1.5);
  EXPECT_EQ(Image->GetResolution(), 200);
}

// Widths tell the surfaces apart: 60 is the thumbnail tn04, 300 the picture bb02, and 10 the
// thumbnail that is added later under a key that had no entry.
TEST_F(Contained, PicturesComeFromTheThumbnailFirst) {
  TMindMapImage* Image = Root->AddImage("bb02", "tn04");
  ASSERT_TRUE(Image->GetSurface());
  EXPECT_EQ(Image->GetSurface()->GetWidth(), 60);
  std::vector<std::string> Keys;
  Image->CollectImageKeys(Keys);
  EXPECT_EQ(Keys, (std::vector<std::string>{"bb02", "tn04"}));
  EXPECT_TRUE(Image->HasLinkTarget());
  // A missing thumbnail falls back to the picture itself.
  Image->SetImageName("bb02", "nothere");
  ASSERT_TRUE(Image->GetSurface());
  EXPECT_EQ(Image->GetSurface()->GetWidth(), 300);

  // Store changes: a removed picture leaves the placeholder, a replaced one is reloaded.
  Image->ImageStoreChanged("bb02", TImageStoreChange::iscRemoved);
  EXPECT_FALSE(Image->GetSurface());
  ExpectPoint(Image->GetShownSize(), 32, 32);
  Image->ImageStoreChanged("bb02", TImageStoreChange::iscReplaced);
  ASSERT_TRUE(Image->GetSurface());
  // Once the thumbnail key has a surface and its change is announced, it takes over from the
  // fallback. The 10 pixel width proves the switch.
  Cache.SetSurface("nothere", MakeSizedPicture(10, 10));
  Image->ImageStoreChanged("nothere", TImageStoreChange::iscReplaced);
  EXPECT_EQ(Image->GetSurface()->GetWidth(), 10);
  // A change to a key this image doesn't use must leave its surface alone.
  Image->ImageStoreChanged("other", TImageStoreChange::iscRemoved);
  EXPECT_TRUE(Image->GetSurface());
}

TEST_F(Contained, LinksLocksAndAngles) {
  TMindMapImage* Image = Root->AddImage("aa01", "");
  EXPECT_FALSE(Image->HasLinkTarget());
  // The stored link is trimmed and its backslashes become forward slashes.
  Image->SetLink("  folder\\sub\\pic.png ");
  EXPECT_EQ(Image->GetLink(), "folder/sub/pic.png");
  EXPECT_TRUE(Image->HasLinkTarget());
  Image->SetImageName("aa01", "");  // unchanged: the link stays
  EXPECT_EQ(Image->GetLink(), "folder/sub/pic.png");
  // A different picture name drops the link, since the link belonged to the earlier picture.
  // Setting the same name again, as above, must not do so.
  Image->SetImageName("bb02", "");
  EXPECT_EQ(Image->GetLink(), "");

  // The picture is bb02 by now, 300 pixels wide, so the width is 300 * 8/15 = 160 at scale 1 and
  // 200 at scale 1.25. The size limit lies above the first and no higher than the second.
  Image->SetScale(1);
  EXPECT_FALSE(Image->IsLockedOrLarge());  // 160 wide
  Image->SetScale(1.25);                   // 200 wide
  EXPECT_TRUE(Image->IsLockedOrLarge());
  Image->SetScale(1);
  Image->SetPositionLocked(true);
  EXPECT_TRUE(Image->IsLockedOrLarge());

  Image->SetAngle(90);
  // Non-finite angles are ignored and the last good value stays, unlike SetScale, which falls back
  // to 1.0 on NaN.
  Image->SetAngle(std::nan(""));
  Image->SetAngle(INFINITY);
  EXPECT_EQ(Image->GetAngle(), 90);

  TImageSource Source(iskCache, "0a1b");
  Image->SetSource(&Source);
  ASSERT_NE(Image->GetSource(), nullptr);
  // The image keeps its own copy: the address differs while the value is equal, so the caller's
  // local object may go out of scope. Passing null clears the source.
  EXPECT_NE(Image->GetSource(), &Source);
  EXPECT_EQ(*Image->GetSource(), Source);
  Image->SetSource(nullptr);
  EXPECT_EQ(Image->GetSource(), nullptr);
}

TEST_F(Contained, PicturesFollowTheMapsImageStore) {
  iwtest::TTempDir Dir;
  TFileBasedImageStore Store(Dir.File("images"));
  TPngImage Png(300, 200, TPngColorType::RGB);
  TPicture Picture;
  Picture.LoadFromBytes(Png.Encode(), "a.png");
  const std::string Key = Store.AddImage(&Picture, 2000);
  ASSERT_FALSE(Key.empty());
  Map.SetImageCache(&Store);
  // Map is a fixture member and outlives the local Store. Restore is declared after Store and so
  // is destroyed before it, even when an ASSERT returns early, which points the map back at Cache
  // while Store still exists.
  struct TRestore {
    TMindMap& Map;
    TNamedPngSurfaceCache& Cache;
    ~TRestore() { Map.SetImageCache(&Cache); }  // the store goes first
  } Restore{Map, Cache};
  TMindMapImage* Image = Root->AddImage(Key, "");
  ExpectPoint(Image->GetShownSize(), 160, 320.0 / 3);
  // Nothing is called on the image itself here. The deletion has to reach it through the map that
  // was given this store, leaving the 32 x 32 placeholder.
  Store.DeleteImage(Key);
  EXPECT_FALSE(Image->GetSurface());
  ExpectPoint(Image->GetShownSize(), 32, 32);
  iwtest::TakeBackFromTrash(Store.GetFileName(Key));
}

// ---- Free texts

TEST_F(Contained, FreeTextSizeFollowsItsLineSizeWithAMinimum) {
  TMindMapText* Text = Root->AddText();
  Text->UpdateSize();
  const TFloatPoint Line = Text->GetLineSize();
  ASSERT_GT(Line.Y, 0);
  // Empty: at least the line size, and never below 24 x 24.
  ExpectPoint(Text->GetExtent(), Line.X, Line.Y);
  ExpectPoint(Text->GetShownSize(), std::max(Line.X + 6 + Line.Y / 4, 24.0), std::max(Line.Y + 6, 24.0));
  EXPECT_EQ(Text->GetNaturalWidth(), Text->GetShownSize().X);

  Text->SetText("A rather long free text that is wider than a line sample", tfPlain);
  Text->UpdateSize();
  EXPECT_GT(Text->GetExtent().X, Line.X);
  EXPECT_NEAR(Text->GetShownSize().X, Text->GetExtent().X + 6 + Line.Y / 4, 1e-9);
  Text->SetText("Two\nlines", tfPlain);
  Text->UpdateSize();
  // One unit of slack allows for rounding in the measured line heights.
  EXPECT_GE(Text->GetExtent().Y, 2 * Line.Y - 1);
}

TEST_F(Contained, FreeTextIsStoredTrimmedAndSetOnlyOnChange) {
  TMindMapText* Text = Root->AddText();
  Text->SetText(" a ", tfPlain);
  EXPECT_EQ(Text->GetText(), "a");
  Text->UpdateSize();
  // UpdateSize clears the flags. Without this clean start, the next check couldn't tell whether
  // setting an equal text had raised one.
  ASSERT_TRUE(Text->GetInvalidationFlags().Empty());
  Text->SetText("a", tfPlain);
  EXPECT_TRUE(Text->GetInvalidationFlags().Empty());
  Text->SetText("**a**", tfMarkdown);
  EXPECT_EQ(Text->GetInvalidationFlags(), tfTextChanged);
  EXPECT_EQ(Text->GetPlainText(), "a");
  // Line breaks are kept as a single carriage return, so a CR LF pair shrinks to one character.
  // The wrapping tests search for that same character.
  Text->SetText("x\r\ny", tfPlain);
  EXPECT_EQ(Text->GetText(), "x\ry");
}

TEST_F(Contained, InvalidationTellsTheContainerOnce) {
  auto View = std::make_shared<iwtest::TRecordingMindMapEditor>();
  Map.SetEditor(View);
  TMindMapNode* Child = Map.NewNode(Root, {200, 0});
  TMindMapText* Label = Child->GetParentRelation().AddText();
  // Brings the label to a clean state, and the Clear after it drops the calls recorded during
  // set-up, so the counts below start from zero.
  Label->UpdateSize();
  View->Clear();
  Label->Invalidate(tfStyleChanged);
  EXPECT_EQ(View->Count("Invalidate"), 1);
  // The label is already dirty from the call before, so the container isn't told again; UpdateSize
  // is what makes it clean.
  Label->Invalidate(tfTextChanged);
  Label->GetStyle().SetAssigned(TTextStyleAttr::tsaCallout, true);  // a style change: already dirty
  EXPECT_EQ(View->Count("Invalidate"), 1);
  Label->UpdateSize();
  EXPECT_TRUE(Label->GetInvalidationFlags().Empty());
}

TEST_F(Contained, NestedLabelsAreWidenedToTheirTopic) {
  TMindMapNode* Topic = Map.NewNode(Root, {0, 200});
  Topic->SetText("A topic with a long text for a wide box", tfPlain);
  TMindMapText* Narrow = Topic->AddText();
  Narrow->SetText("x", tfPlain);
  Narrow->SetNested(true);
  TMindMapText* Wide = Topic->AddText();
  Wide->SetText("A label that is far wider than the topic's own long text line", tfPlain);
  Wide->SetNested(true);
  Map.UpdateLayout();
  // The width left for labels is the topic's width less the inset on both sides. A nested label is
  // shown at this width or at its natural width, whichever is larger.
  const double Inner = Topic->GetSize().X - 2 * Topic->GetHorizontalInset();
  EXPECT_LT(Narrow->GetNaturalWidth(), Inner);
  EXPECT_DOUBLE_EQ(Narrow->GetShownSize().X, Inner);
  EXPECT_DOUBLE_EQ(Wide->GetShownSize().X, Wide->GetNaturalWidth());

  // The widened label's text keeps to its alignment side.
  TFloatRect R;
  // Shift is negative, as the natural width is the smaller. With a natural width of 30 and an
  // inner width of 200 it is -85, so left-aligned text starts 85 units left of the centred place
  // and right-aligned text 85 units right of it.
  const double Shift = (Narrow->GetNaturalWidth() - Inner) / 2;
  const double CentreLeft = Narrow->Position().X - Narrow->GetExtent().X / 2;
  const struct {
    TStyleTextAlign Align;
    double Left;
  } Aligns[] = {{staCenter, CentreLeft}, {staLeft, CentreLeft + Shift}, {staRight, CentreLeft - Shift}};
  for (const auto& A : Aligns) {
    Narrow->GetStyle().SetAssigned(TTextStyleAttr::tsaAlign, true);
    Narrow->GetStyle().SetAlign(A.Align);
    R = Narrow->GetTextRect();
    EXPECT_NEAR(R.Left, A.Left, 1e-9) << int(A.Align);
  }

  // Leaving the topic's stack, the label shrinks to its natural width at the next size update.
  Narrow->SetNested(false);
  Narrow->UpdateSize();
  EXPECT_DOUBLE_EQ(Narrow->GetShownSize().X, Narrow->GetNaturalWidth());
  // Only texts inside a topic become nested labels.
  TMindMapText* OnLine = Topic->GetParentRelation().AddText();
  OnLine->SetNested(true);
  EXPECT_FALSE(OnLine->IsNested());
}

// The label's own assigned alignment wins. Failing that, a nested label takes its topic's
// alignment while AutoTextAlignment is on. In the other cases the result is centred.
TEST_F(Contained, AutoAlignmentFollowsTheTopicForNestedLabels) {
  TMindMapNode* Topic = Map.NewNode(Root, {0, 200});
  Topic->GetStyle().SetAssigned(TNodeStyleAttr::nsaAlign, true);
  Topic->GetStyle().SetAlign(staRight);
  TMindMapText* Label = Topic->AddText();
  EXPECT_EQ(Label->GetEffectiveAlign(), staCenter);  // not nested
  Label->SetNested(true);
  EXPECT_EQ(Label->GetEffectiveAlign(), staRight);
  EditorPreferences().AutoTextAlignment = false;
  EXPECT_EQ(Label->GetEffectiveAlign(), staCenter);
  Label->GetStyle().SetAssigned(TTextStyleAttr::tsaAlign, true);
  Label->GetStyle().SetAlign(staLeft);
  EXPECT_EQ(Label->GetEffectiveAlign(), staLeft);
}

TEST_F(Contained, FreeTextColoursAndEffectiveStyle) {
  TMindMapText* Text = Root->AddText();
  EXPECT_EQ(Text->GetFillColor(), clNone);
  EXPECT_EQ(Text->GetTextColor(), Map.GetStyleSheet()->GetColorScheme()->TextColor);
  // Passing clDefault for the fill leaves that attribute unassigned, so only the text colour is
  // set by this call.
  Text->SetColors(clDefault, 0x112233);
  EXPECT_FALSE(Text->GetStyle().IsAssigned(TTextStyleAttr::tsaFillColor));
  EXPECT_EQ(Text->GetTextColor(), 0x112233u);
  Text->SetColor(0x445566);
  EXPECT_TRUE(Text->GetStyle().IsAssigned(TTextStyleAttr::tsaFillColor));
  EXPECT_EQ(Text->GetFillColor(), 0x445566u);

  const TMindNodeStyleData& FreeText = StyleManager().GetTextData();
  EXPECT_EQ(Text->GetFontSize(), FreeText.GetFontSize());
  const std::unique_ptr<TTextStyle> Effective = Text->GetEffectiveStyle();
  EXPECT_EQ(Effective->GetFillColor(), 0x445566u);
  // The effective style holds a rounded font size, while GetFontSize on the text returns the style
  // sheet's value as it is; hence Round on this side only.
  EXPECT_EQ(Effective->GetFontSize(), Round(FreeText.GetFontSize()));
  EXPECT_EQ(Effective->GetFontStyles(), FreeText.GetFontStyles());

  // Clears the fill alone; the text colour set earlier remains assigned until ClearStyle removes
  // everything.
  Text->ClearStyleValues({.Text = TTextStyleAttr::tsaFillColor});
  EXPECT_EQ(Text->GetFillColor(), clNone);
  Text->ClearStyle();
  EXPECT_TRUE(Text->GetStyle().GetAssignedFlags().Empty());
}

TEST_F(Contained, WrapStateOfAFreeText) {
  TMindMapText* Text = Root->AddText();
  Text->SetText("short", tfPlain);
  EXPECT_FALSE(Text->IsWrappable());
  Text->SetText("one two three four five six seven eight nine ten", tfPlain);
  EXPECT_TRUE(Text->IsWrappable());
  Text->UpdateSize();
  // Read before the wrap state exists, so that the check after CreateWordWrapState can show that
  // the state starts from the same width.
  const int Natural = Text->GetMaxWrapWidth();
  Text->SetWrapWidth(10);  // no state: nothing happens
  EXPECT_EQ(Text->GetText().find('\r'), std::string::npos);
  Text->CreateWordWrapState();
  EXPECT_EQ(Text->GetMaxWrapWidth(), Natural);
  EXPECT_LT(Text->GetMinWrapWidth(), Natural);
  // A third of the natural width can't hold the ten words on one line, so breaks are written into
  // the text itself, not just into its layout.
  Text->SetWrapWidth(Natural / 3);
  EXPECT_NE(Text->GetText().find('\r'), std::string::npos);
  Text->FreeWordWrapState();
  EXPECT_FALSE(Text->HasWordWrapState());

  // The default wrap breaks a long single line into a few lines.
  TMindMapText* Long = Root->AddText();
  Long->SetText(
      "a long free text line with many words that goes on and on and on well beyond any sensible width "
      "for a label on a map",
      tfPlain);
  Long->ApplyDefaultWrap(TDefaultWrap::dwWhenWide);
  EXPECT_NE(Long->GetText().find('\r'), std::string::npos);
}

// ---- Call-out tails

class Callouts : public Contained {
 protected:
  void SetUp() override {
    // The base set-up must run first, because NewNode needs the map and Root it creates.
    Contained::SetUp();
    Topic = Map.NewNode(Root, {0, 0});
    Topic->Validate();
    // A fixed 100 x 40 box keeps the tail figures independent of the font. The text's own size
    // still depends on it, so the tests express those positions through B.
    Topic->SetSize({100, 40});
    Text = Topic->AddText();
    Text->SetText("call-out", tfPlain);
    Text->GetStyle().SetAssigned(TTextStyleAttr::tsaCallout, true);
    Text->GetStyle().SetCallout(tcsTapered);
    Text->UpdateSize();
  }
  // Puts the text's centre at P and computes the tail.
  bool Place(const TFloatPoint& P) {
    Text->SetAbsolutePosition(P);
    B = Text->Bounds();
    return CalcCalloutGeometry(*Text, G);
  }
  TMindMapNode* Topic = nullptr;
  TMindMapText* Text = nullptr;
  TFloatRect B;
  TCalloutGeometry G;
};

TEST_F(Callouts, ATextBesideItsTopicGetsItsTailOnTheFacingSide) {
  const TFloatRect Box = Topic->Bounds();
  ASSERT_TRUE(Place({200, 0}));
  // Sides of the text's box are numbered clockwise from the top: 0 top, 1 right, 2 bottom, 3 left.
  // Y grows downwards, so a text at {0, 200} lies below its topic and uses side 0.
  EXPECT_EQ(G.Side, 3);
  ExpectPoint(G.Base, B.Left, 0 + B.Height / 6);  // a tie takes the lower half
  ExpectPoint(G.HalfBase, 0, 5);
  // The tail reaches the topic's box grown by 5.
  EXPECT_NEAR(G.Tip.X, Box.Right() + 5, 1.5);
  // The anchor is the origin, so the tip must lie on the straight line from base to origin. With a
  // base at (170, 3) and a tip at x = 55, y is 3 * 55 / 170, about 0.97.
  EXPECT_NEAR(G.Tip.Y, G.Base.Y * (G.Tip.X / G.Base.X), 0.5);

  ASSERT_TRUE(Place({200, 5}));  // the topic's centre is higher
  // The base sits a sixth of the side's length off its middle, towards the anchor. Here the
  // anchor's y of 0 is above the text's centre at 5, so the offset is subtracted.
  ExpectPoint(G.Base, B.Left, 5 - B.Height / 6);

  const struct {
    TFloatPoint At;
    int Side;
    TFloatPoint HalfBase;
  } Sides[] = {{{-200, 0}, 1, {0, -5}}, {{0, 200}, 0, {-5, 0}}, {{0, -200}, 2, {5, 0}}};
  for (const auto& S : Sides) {
    ASSERT_TRUE(Place(S.At));
    EXPECT_EQ(G.Side, S.Side);
    EXPECT_EQ(G.HalfBase, S.HalfBase);
  }
}

TEST_F(Callouts, CornersTakeTheSideThatFacesTheAnchorMore) {
  // The topic above and to the left of the text: far more to the left takes the left side...
  ASSERT_TRUE(Place({400, 60}));
  EXPECT_EQ(G.Side, 3);
  // ...far more above takes the top side.
  ASSERT_TRUE(Place({60, 400}));
  EXPECT_EQ(G.Side, 0);
  ExpectPoint(G.Base, 60 - B.Width / 6, B.Top);
}

TEST_F(Callouts, NoTailInsideItsAnchorOrWithoutACallout) {
  // With the text centred on its topic the anchor falls inside the text's box, so no side faces
  // it.
  EXPECT_FALSE(Place({0, 0}));
  Text->GetStyle().SetCallout(tcsNone);
  EXPECT_FALSE(Place({200, 0}));
  Text->GetStyle().SetCallout(tcsLine);
  EXPECT_TRUE(Place({200, 0}));
}

TEST_F(Callouts, NearAnchorsAreReachedAndLabelsPointLeft) {
  // Within 20 units of the base the tip is the anchor itself.
  ASSERT_TRUE(Place({10 + Text->Bounds().Width / 2, 0}));
  EXPECT_EQ(G.Tip, G.Anchor);
  // A label on a line points at the line's middle, reached within a 10 x 10 box.
  TMindMapNode* Child = Map.NewNode(Root, {400, 0});
  Child->GetParentRelation().GetPath().InitLine({0, 0}, {400, 0});
  Text->MoveToContainer(&Child->GetParentRelation());
  ASSERT_EQ(Text->GetContainer(), &Child->GetParentRelation());
  ASSERT_TRUE(Place({200, 300}));
  ExpectPoint(G.Anchor, 200, 0);
  EXPECT_EQ(G.Side, 0);
  // The line's middle is at y = 0 and the text is below it, so the tail stops at half the box
  // height, 5.
  EXPECT_NEAR(G.Tip.Y, 5, 1.5);
  // A nested label points just left of its own top.
  Text->MoveToContainer(Topic);
  Text->SetNested(true);
  ASSERT_TRUE(Place({0, 100}));
  // With a height of 24 and the centre at y = 100, the top is 88, the anchor is at 94 and the base
  // at 96. The two are about 6.3 units apart, within the 20 that let the tip be the anchor.
  ExpectPoint(G.Anchor, B.Left - 6, B.Top + B.Height / 4);
  EXPECT_EQ(G.Side, 3);
  ExpectPoint(G.Base, B.Left, 100 - B.Height / 6);
  EXPECT_EQ(G.Tip, G.Anchor);
}

// ---- Order among contained elements

TEST_F(Contained, ElementsMoveAmongTheirOwnKind) {
  TMindMapNode* Topic = Map.NewNode(Root, {0, 200});
  TMindMapImage* Image = Topic->AddImage("", "");
  TMindMapText* Nested1 = Topic->AddText();
  Nested1->SetNested(true);
  TMindMapText* Free = Topic->AddText();
  TMindMapText* Nested2 = Topic->AddText();
  Nested2->SetNested(true);
  EXPECT_EQ(Nested1->FindNextPeerIndex(), 3);
  EXPECT_EQ(Nested1->FindPrevPeerIndex(), -1);
  EXPECT_EQ(Free->FindPrevPeerIndex(), 0);
  EXPECT_EQ(Free->FindNextPeerIndex(), -1);
  // The element is taken out and put in at its peer's index, not swapped with it. The order
  // becomes Image, Free, Nested2, Nested1, so Nested2 lands on 2 and not on 1.
  Nested1->MoveForward();
  EXPECT_EQ(Nested1->GetIndex(), 3);
  EXPECT_EQ(Nested2->GetIndex(), 2);
  Image->MoveBack();  // no earlier free element
  EXPECT_EQ(Image->GetIndex(), 0);
  Free->MoveBack();
  EXPECT_EQ(Free->GetIndex(), 0);
  EXPECT_EQ(Image->GetIndex(), 1);
  Free->Detach();
  EXPECT_EQ(Topic->GetElementCount(), 3);
  // Moving to another container also removes the image from the topic, leaving just the two nested
  // labels.
  Image->MoveToContainer(Root);
  EXPECT_EQ(Image->GetContainer(), Root);
  EXPECT_EQ(Topic->GetElementCount(), 2);
}

}  // namespace
}  // namespace iw
