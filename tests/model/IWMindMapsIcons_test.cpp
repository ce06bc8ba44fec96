// Topic icons by density and kind, the embedded picture, and topic links.
#include "model/document/IWMindMapsIcons.h"

#include <gtest/gtest.h>

#include "ModelTestKit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"

namespace iw {
namespace {

// Gives the tests a map with one central theme, an image cache of its own and a set of named stock
// pictures. Members are destroyed in reverse order, so the map goes before the cache whose address
// it was given.
class Icons : public testing::Test {
 protected:
  void SetUp() override {
    iwtest::EnsureTestStyles();
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Map.SetImageCache(&Cache);
    Node = Map.GetCentralTheme(0);
    Map.UpdateLayout();
  }
  iwtest::TScopedPictures Pictures;
  iwtest::TTestStyles Styles;
  TNamedPngSurfaceCache Cache;
  TMindMap Map;
  TMindMapNode* Node = nullptr;
};

TEST_F(Icons, StockIconSizeByPictureDensity) {
  struct TCase {
    int Pixels;
    double Size;
  };
  // Up to 32 pixels the size is 0.625 of the picture, so 16 gives 10 and 32 gives 20. From 48
  // pixels on it is half, so 48 gives 24 and 96 gives 48.
  const TCase Cases[] = {{16, 10}, {32, 20}, {48, 24}, {64, 32}, {96, 48}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Pixels);
    // The same name gets a new picture in each pass, and a new icon object is made to look it up.
    Pictures.StockIcons["icon"] = MakeSizedPicture(C.Pixels, C.Pixels);
    TStockIcon Icon("icon");
    EXPECT_EQ(Icon.GetSize(), (TFloatPoint{C.Size, C.Size}));
  }
  // An unknown icon shows the missing picture (32 pixels) at that picture's size.
  TStockIcon Missing("nope");
  ASSERT_NE(Missing.GetSurface(), nullptr);
  EXPECT_EQ(Missing.GetSurface(), FindPictureResource("missing_32_png"));
  EXPECT_EQ(Missing.GetSize(), (TFloatPoint{20, 20}));
  // Link icons are half the width of their picture resource.
  EXPECT_EQ(TLinkIcon("link_png").GetSize(), (TFloatPoint{16, 16}));
  // A picture of 96 pixels gives 48. An unknown link picture falls back to the same missing
  // picture as an unknown stock icon.
  EXPECT_EQ(TLinkIcon("IC8_96_ID_CARD").GetSize(), (TFloatPoint{48, 48}));
  EXPECT_EQ(TLinkIcon("no_such_picture").GetSurface(), FindPictureResource("missing_32_png"));
}

TEST_F(Icons, PictureResourcesAreDecodedOnceAndStockSetsAnswerInOrder) {
  const TIconSurface First = FindPictureResource("link_png");
  ASSERT_NE(First, nullptr);
  ASSERT_NE(First->GetImageSurface(), nullptr);
  EXPECT_EQ(First->GetWidth(), 32);
  // The lookup ignores case and hands back the very same surface, so the picture was not decoded a
  // second time.
  EXPECT_EQ(FindPictureResource("LINK_PNG"), First);
  // A name that leads out of the picture folder by a relative path finds nothing.
  EXPECT_EQ(FindPictureResource("../strings/EN_STRINGS"), nullptr);

  // The cache itself compares names exactly.
  TPngResourceSurfaceCache Cache;
  EXPECT_EQ(Cache.GetSurface("link_png"), Cache.GetSurface("link_png"));
  EXPECT_EQ(Cache.GetSurface("LINK_PNG"), nullptr);
  // Neither the repeated lookup nor the failed one in capitals adds an entry.
  EXPECT_EQ(Cache.GetItemCount(), 1);

  TResourceStockIconStore Program("icons/stock");
  EXPECT_EQ(Program.GetCount(), 2 * 186 + 1);  // both sizes of each flat icon, and the star
  StockIconStores().RegisterStore(&Program);
  // A 96 pixel picture under a name the program set also knows: a size of 48 shows that the test
  // set answered, and 24 that the program set did.
  Pictures.StockIcons["ic8_48_ok"] = MakeSizedPicture(96, 96);
  // The test set registered first answers for the name both know.
  EXPECT_EQ(TStockIcon("ic8_48_ok").GetSize(), (TFloatPoint{48, 48}));
  // The test set has no star, so the search goes on to the program set, whose 32 pixel picture
  // gives 20.
  EXPECT_EQ(TStockIcon("ic8_32_star").GetSize(), (TFloatPoint{20, 20}));
  StockIconStores().UnregisterStore(&Pictures);
  EXPECT_EQ(TStockIcon("ic8_48_ok").GetSize(), (TFloatPoint{24, 24}));
  EXPECT_EQ(Program.FindIcon("../icons/link_png"), nullptr);
  // Program is a local object registered by address, so it must be taken out before it goes out of
  // scope. Registering Pictures again restores what the fixture started with.
  StockIconStores().UnregisterStore(&Program);
  StockIconStores().RegisterStore(&Pictures);
}

TEST_F(Icons, CachesDropPicturesNobodyHolds) {
  Cache.SetSurface("held", MakeSizedPicture(10, 10));
  Cache.SetSurface("free", MakeSizedPicture(10, 10));
  // This reference is what keeps the picture alive; the one named "free" is held by the cache
  // alone and goes.
  const TIconSurface Held = Cache.GetSurface("held");
  Cache.ReleaseUnusedSurfaces();
  int Free = 0, Kept = 0;
  EXPECT_FALSE(Cache.FindItem("free", Free));
  ASSERT_TRUE(Cache.FindItem("held", Kept));
  // Two holders remain: the cache and Held.
  EXPECT_EQ(SurfaceReferenceCount(Cache.GetItem(Kept)), 2);
}

TEST_F(Icons, CustomIconsAndEmbeddedPicturesByKind) {
  using enum TImageClipShape;
  struct TCase {
    const char* Name;
    int W, H;
    double Scale;  // 0: unscaled custom icon; else an embedded picture of that scale
    TImageClipShape Clip;
    TFloatPoint Size;
    TFloatPoint ClipOffset;
  };
  // The longer side meets the cap and the other follows in proportion: 300 by 200 capped at 96
  // gives 96 by 64. Clips cut a centred square from the shorter side, so 300 by 200 becomes 200 by
  // 200 with an offset of (300 - 200) / 2 = 50. In the sliver row, 1000 by 2 is held to 2000 long,
  // a factor of 2, which leaves it 4 high.
  const TCase Cases[] = {
      {"custom icon capped at 96", 300, 200, 0, icsNone, {96, 64}, {0, 0}},
      {"small custom icon at 0.625", 32, 32, 0, icsNone, {20, 20}, {0, 0}},
      {"embedded at 1.875 is 1:1", 300, 200, 1.875, icsNone, {300, 200}, {0, 0}},
      {"circle clip", 300, 200, 1.875, icsCircle, {200, 200}, {50, 0}},
      {"square clip", 200, 300, 1.875, icsSquare, {200, 200}, {0, 50}},
      {"large picture capped at 2000", 8000, 4000, 1.875, icsNone, {2000, 1000}, {0, 0}},
      // A sliver of a picture: raising the short side to 24 would make it 12000 long; the long
      // side keeps its limit instead.
      {"sliver stays bounded", 1000, 2, 0.5, icsNone, {2000, 4}, {0, 0}},
      {"sliver of a custom icon", 100000, 1, 0, icsNone, {96, 0.00096}, {0, 0}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Cache.SetSurface("k", MakeSizedPicture(C.W, C.H));
    std::unique_ptr<TCustomIcon> Icon;
    if (C.Scale == 0) {
      // A custom icon names its cached picture with a leading "#", an embedded picture uses the
      // plain key; both reach the entry "k" set above.
      Icon = std::make_unique<TCustomIcon>(Node, "#k", 0, 0);
    } else {
      auto Embedded = std::make_unique<TEmbeddedImage>(Node, "k");
      Embedded->SetPictureScale(C.Scale);
      Icon = std::move(Embedded);
    }
    Icon->SetClip(C.Clip);
    EXPECT_NEAR(Icon->GetSize().X, C.Size.X, 1e-9);
    EXPECT_NEAR(Icon->GetSize().Y, C.Size.Y, 1e-9);
    EXPECT_EQ(Icon->GetClipOffset(), C.ClipOffset);
    // The cast drops fractions, so the custom sliver is checked as 96 by 0, and that has to be
    // allowed as well.
    EXPECT_TRUE(IsBitmapSizeAllowed(static_cast<int64_t>(Icon->GetSize().X), static_cast<int64_t>(Icon->GetSize().Y)));
  }
}

TEST_F(Icons, EmbeddedPictureScalesAndStoreChanges) {
  Cache.SetSurface("k", MakeSizedPicture(300, 200));
  Node->SetEmbeddedImage("k");
  TEmbeddedImage& Image = *Node->GetEmbeddedImage();
  EXPECT_EQ(Image.GetResolution(), 160);
  // Picture scales are held between 0.5 and 15: 20 comes back as 15, and 0.1 as 0.5.
  Image.SetPictureScale(20);
  EXPECT_EQ(Image.GetPictureScale(), 15);
  Image.SetPictureScale(0.1);
  EXPECT_EQ(Image.GetPictureScale(), 0.5);
  // The display scale writes the same value but has a lower floor, so 0.01 becomes 0.05 and not
  // 0.5.
  Image.SetDisplayScale(0.01);
  EXPECT_EQ(Image.GetPictureScale(), 0.05);
  Image.SetPictureScale(1.875);
  // The layout measures the topic first, so the size flag checked below stems from the removal
  // notice.
  Map.UpdateLayout();
  // The store drops the picture: the picture has no size any more and the topic is re-measured.
  Cache.NotifyChange("k", TImageStoreChange::iscRemoved);
  EXPECT_EQ(Image.GetSize(), (TFloatPoint{0, 0}));
  EXPECT_TRUE(Node->GetInvalidationFlags().Overlaps(nfSize));
  // No picture is set in between: the notice alone makes the image look up the key again and
  // regain its size.
  Cache.NotifyChange("k", TImageStoreChange::iscReplaced);
  EXPECT_EQ(Image.GetSize(), (TFloatPoint{300, 200}));
}

TEST_F(Icons, LinkKindsValidityAndIcons) {
  Cache.SetSurface("face", MakeSizedPicture(64, 64));
  struct TCase {
    const char* Name;
    void (*Set)(TDiagramLink&);
    TDiagramLinkKind Kind;
    bool Valid;
    const char* Target;
    double IconSize;
  };
  // Cloud targets are normalised: backslashes become slashes and a leading slash is added, so
  // "Docs\Plan.iwdx" turns into "/Docs/Plan.iwdx". A drive letter or a leading "./" keeps its path
  // free of that extra slash.
  const TCase Cases[] = {
      {"map", [](TDiagramLink& L) { L.SetDiagramRef("old.xml", "g1"); }, dlkDiagramRef, false, "old.xml", 16},
      {"cloud map", [](TDiagramLink& L) { L.SetCloudMapRef("Docs\\Plan.iwdx", "", "g"); }, dlkCloudMapRef, true,
       "/Docs/Plan.iwdx", 16},
      {"cloud map with drive", [](TDiagramLink& L) { L.SetCloudMapRef("C:\\x.iwdx", "", ""); }, dlkCloudMapRef, true,
       "C:/x.iwdx", 16},
      {"relative cloud document", [](TDiagramLink& L) { L.SetCloudDocRef("./a.pdf", "n"); }, dlkCloudDocRef, true,
       "./a.pdf", 16},
      {"url", [](TDiagramLink& L) { L.SetUrlLink("https://example.org"); }, dlkUrl, true, "https://example.org", 16},
      {"empty url", [](TDiagramLink& L) { L.SetUrlLink(""); }, dlkUrl, false, "", 16},
      {"phone without picture", [](TDiagramLink& L) { L.SetPhoneContact("+1 555", ""); }, dlkPhoneContact, true,
       "+1 555", 48},
      {"mail with picture", [](TDiagramLink& L) { L.SetEmailContact("a@b.c", "face"); }, dlkEmailContact, true, "a@b.c",
       40 + 6},  // 64 x 0.625 plus margins of 3
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new link for each case, because a map link keeps the validity of whatever was set before
    // it.
    TDiagramLink Link(Node);
    C.Set(Link);
    EXPECT_EQ(Link.GetKind(), C.Kind);
    EXPECT_EQ(Link.IsValid(), C.Valid);
    EXPECT_EQ(Link.GetTarget(), C.Target);
    EXPECT_DOUBLE_EQ(Link.GetIcon().GetSize().X, C.IconSize);
    // The extra arguments of the setters, such as "g1" or "n", do not end up in the bookmark.
    EXPECT_TRUE(Link.GetBookmark().empty());
  }
}

TEST_F(Icons, ValidityAndDisplayNameAcrossKinds) {
  TDiagramLink Link(Node);
  Link.SetDiagramRef("old.xml", "");
  EXPECT_FALSE(Link.IsValid());
  EXPECT_EQ(Link.GetDisplayName(), "old.xml");
  Link.SetUrlLink("https://example.org");
  Link.SetDiagramRef("old.xml", "");  // a map link keeps the last validity
  // The validity is left over from the web link. With it the display name turns empty, while the
  // same target on a link that was not valid showed "old.xml".
  EXPECT_TRUE(Link.IsValid());
  EXPECT_EQ(Link.GetDisplayName(), "");

  TDiagramLink Copy(Node);
  Link.SetCloudDocRef("a/b.pdf", "native");
  Link.SetBookmark("page=3");
  Copy.Assign(&Link);
  EXPECT_EQ(Copy.GetKind(), dlkCloudDocRef);
  // The target was normalised when it was set, so the copy carries the leading slash too.
  EXPECT_EQ(Copy.GetTarget(), "/a/b.pdf");
  EXPECT_EQ(Copy.GetNativePath(), "native");
  EXPECT_EQ(Copy.GetBookmark(), "page=3");
  // Assigning null puts the link back to its starting kind, a map link with an empty target.
  Copy.Assign(nullptr);
  EXPECT_EQ(Copy.GetKind(), dlkDiagramRef);
  EXPECT_EQ(Copy.GetTarget(), "");
}

}  // namespace
}  // namespace iw
