// Module services of the map document and the element base classes.
#include "model/document/IWMindMaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

#include "ModelTestKit.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "platform/Registry.h"

namespace iw {
namespace {

// ---- Colours

// Straight floating-point HLS, independent of the integer routines under test.
struct TFloatHls {
  // H is a fraction of the full colour circle. Greys keep H and S at 0.
  double H = 0, L = 0, S = 0;  // 0..1
};

TFloatHls RgbToHls(double R, double G, double B) {
  const double Max = std::max({R, G, B}), Min = std::min({R, G, B});
  TFloatHls C;
  C.L = (Max + Min) / 2;
  if (Max == Min) return C;
  const double D = Max - Min;
  C.S = C.L <= 0.5 ? D / (Max + Min) : D / (2 - Max - Min);
  // The hue is counted in sixths of the circle from the channel that is largest: red starts at 0,
  // green at 2, blue at 4.
  if (R == Max)
    C.H = (G - B) / D;
  else if (G == Max)
    C.H = 2 + (B - R) / D;
  else
    C.H = 4 + (R - G) / D;
  C.H /= 6;
  // Red as the largest channel with more blue than green gives a negative hue, which wraps round
  // to the purple end.
  if (C.H < 0) C.H += 1;
  return C;
}

// Gives one channel from the hue shifted for it. The callers add or subtract a third, so H may
// leave 0..1 by less than one turn and a single correction is enough.
double HueValue(double M1, double M2, double H) {
  if (H < 0) H += 1;
  if (H > 1) H -= 1;
  if (H < 1.0 / 6) return M1 + (M2 - M1) * H * 6;
  if (H < 0.5) return M2;
  if (H < 2.0 / 3) return M1 + (M2 - M1) * (2.0 / 3 - H) * 6;
  return M1;
}

TColor ReferenceDarken(TColor Color) {
  // Red is in the lowest byte: 0x0000FF is pure red.
  const double R = (Color & 0xFF) / 255.0, G = ((Color >> 8) & 0xFF) / 255.0, B = ((Color >> 16) & 0xFF) / 255.0;
  TFloatHls C = RgbToHls(R, G, B);
  C.L /= 2;
  double Out[3];
  if (C.S == 0) {
    Out[0] = Out[1] = Out[2] = C.L;
  } else {
    const double M2 = C.L <= 0.5 ? C.L * (1 + C.S) : C.L + C.S - C.L * C.S;
    // M2 is the largest and M1 the smallest channel value. For pure red the halved L is 0.25 and S
    // is 1, so M2 is 0.5 and M1 is 0; red comes out as 127.5, rounded to 128, which is 0x80.
    const double M1 = 2 * C.L - M2;
    Out[0] = HueValue(M1, M2, C.H + 1.0 / 3);
    Out[1] = HueValue(M1, M2, C.H);
    Out[2] = HueValue(M1, M2, C.H - 1.0 / 3);
  }
  TColor Result = 0;
  for (int I = 0; I < 3; ++I) Result |= static_cast<TColor>(std::lround(Out[I] * 255)) << (8 * I);
  return Result;
}

// Compares channel by channel and returns the largest difference, so that an error in one channel
// is not hidden by the others.
int ChannelDistance(TColor A, TColor B) {
  int Worst = 0;
  for (int Shift : {0, 8, 16})
    Worst = std::max(Worst, std::abs(static_cast<int>((A >> Shift) & 0xFF) - static_cast<int>((B >> Shift) & 0xFF)));
  return Worst;
}

// Computed apart from this code with the integer HLS conversion on the 0..240 scale (luminance halved, hue and
// saturation kept); the dark schemes' palettes and every derived stroke colour are these values.
TEST(Colors, DarkenColorGivesTheTableValues) {
  const struct {
    TColor In, Out;
  } Cases[] = {{0xFFFFFF, 0x7F7F7F}, {0x000000, 0x000000}, {0x0000FF, 0x000080}, {0x00FF00, 0x008000},
               {0xFF0000, 0x800000}, {0xB3ECFF, 0x00A3D9}, {0x00ABFF, 0x005680}, {0x808080, 0x3F3F3F},
               {0x123456, 0x091A2B}, {0xFEDCBA, 0xD86D03}, {0x447CFF, 0x0031A2}, {0x69D8F6, 0x0A82A5},
               {0xB9D5AD, 0x548042}, {0xEB9E9F, 0xA32124}, {0xC6A0ED, 0x631FA7}, {0x9DCAEE, 0x1E6AA8},
               {0x99EAEC, 0x1EA0A4}, {0x9AEEC5, 0x1CA862}, {0xDEEB9C, 0x8CA321}, {0xF59ADE, 0xB6128D},
               {0xEA9FBF, 0xA02358}, {0xC0FFEE, 0x00DFA2}, {0x010203, 0x000102}};
  for (const auto& C : Cases) EXPECT_EQ(DarkenColor(C.In), C.Out) << std::hex << C.In;
}

TEST(Colors, DarkenColorAgreesWithFloatingPointHls) {
  const TColor Colors[] = {0xFFFFFF, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xB3ECFF, 0x00ABFF, 0x808080,
                           0x123456, 0xFEDCBA, 0x7F7F7F, 0x3366CC, 0xE0E0E0, 0x010203, 0xC0FFEE};
  for (TColor C : Colors) {
    SCOPED_TRACE(testing::Message() << std::hex << C);
    // The platform's routines round with integer steps on the 0..240 scale: a channel may land a
    // few units from the exact value, never more.
    EXPECT_LE(ChannelDistance(DarkenColor(C), ReferenceDarken(C)), 3);
    // The conversion there and back, without darkening, has to stay within the same tolerance.
    const THlsColor Hls = ColorRGBToHLS(C);
    EXPECT_LE(ChannelDistance(ColorHLSToRGB(Hls.Hue, Hls.Luminance, Hls.Saturation), C), 3);
  }
}

TEST(Colors, HandComputedCases) {
  EXPECT_EQ(DarkenColor(0xFFFFFF), 0x7F7F7Fu);  // luminance 240 -> 120, 120 * 255 / 240 = 127
  EXPECT_EQ(DarkenColor(0x000000), 0x000000u);
  EXPECT_EQ(DarkenColor(0x0000FF), 0x000080u);  // pure red: hue 0, saturation 240, luminance 120 -> 60
  const THlsColor Red = ColorRGBToHLS(0x0000FF);
  EXPECT_EQ(Red.Hue, 0);
  EXPECT_EQ(Red.Luminance, 120);
  EXPECT_EQ(Red.Saturation, 240);
  const THlsColor Grey = ColorRGBToHLS(0x808080);
  // A grey has no hue of its own and is reported with 160, two thirds of the scale. Whether a
  // colour is grey shows in the saturation, not in the hue.
  EXPECT_EQ(Grey.Hue, 160);
  EXPECT_EQ(Grey.Saturation, 0);
  // The sentinel bits above the colour are ignored.
  EXPECT_EQ(DarkenColor(clNone), DarkenColor(0xFFFFFF));
}

// ---- Small services

TEST(ModuleServices, BitmapSizeLimitIsComputedWithoutOverflow) {
  struct TCase {
    int64_t W, H;
    bool Allowed;
  };
  // At four bytes a pixel the limit lies between the two 14000-wide cases. 16384 x 12288 makes
  // 805,306,368 bytes and is already refused.
  const TCase Cases[] = {
      {10000, 10000, true},
      {16384, 12288, false},
      {0, 0, true},
      {14000, 14380, true},             // 805,280,000 bytes
      {14000, 14381, false},            // 805,336,000 bytes
      {65536, 65536, false},            // wraps to 0 in 32 bits
      {0x40000000, 4, false},           // 2^34 bytes, also 0 in 32 bits
      {2147483647, 2147483647, false},  // beyond 64 bits times four
      {std::numeric_limits<int64_t>::max(), 2, false},
      {-1, 100, true},  // an empty raster; the decoders refuse such sizes themselves
      {100, -100, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.W << " x " << C.H);
    EXPECT_EQ(IsBitmapSizeAllowed(C.W, C.H), C.Allowed);
  }
}

TEST(ModuleServices, MapImagesLinks) {
  std::string Key = "stale";
  EXPECT_TRUE(MapImagesLinkToKey("map_images://0123abcd", Key));
  EXPECT_EQ(Key, "0123abcd");
  EXPECT_TRUE(MapImagesLinkToKey("map_images://", Key));
  EXPECT_EQ(Key, "");
  // The prefix is compared with regard to case.
  EXPECT_FALSE(MapImagesLinkToKey("MAP_IMAGES://0123", Key));
  EXPECT_EQ(Key, "");
  EXPECT_FALSE(MapImagesLinkToKey("map_images:/", Key));
}

TEST(ModuleServices, ViewStateDefaults) {
  // Each field starts with a value other than its default, so a field that is not reset shows up.
  TViewState State{50, 3, 4, true};
  InitScrollState(State);
  EXPECT_EQ(State, (TViewState{100, 0, 0, false}));
}

TEST(ModuleServices, LineBreakNormalisationAndFileNames) {
  // A CR LF pair becomes one CR, while two LFs stay two breaks. Tabs and other control characters
  // become blanks, the Unicode line separator becomes a CR, and other multi-byte characters pass
  // unchanged. The separator's literal is split because the "b" would otherwise be read as part of
  // the hex escape.
  const std::pair<const char*, const char*> Texts[] = {
      {"a\nb", "a\rb"},
      {"a\r\nb", "a\rb"},
      {"a\rb", "a\rb"},
      {"a\tb", "a b"},
      {"a\xE2\x80\xA8"
       "b",
       "a\rb"},
      {"\x01x\x1F", " x "},
      {"a\n\nb", "a\r\rb"},
      {"plain \xE2\x82\xAC", "plain \xE2\x82\xAC"},
  };
  for (auto [In, Out] : Texts) EXPECT_EQ(NormalizeLineBreaks(In), Out) << In;

  // Characters not allowed in file names are dropped and the line break becomes one blank. A title
  // with nothing left gets the fallback name.
  EXPECT_EQ(MakeFileNameFromTitle("A: plan\r\nfor *2024*?"), "A plan for 2024");
  EXPECT_EQ(MakeFileNameFromTitle("<>:\"/\\|?*"), "Mind Map");
  const std::string Long = std::string(78, 'x') + " " + std::string(6, 'y');  // 85 characters
  const std::string Name = MakeFileNameFromTitle(Long);
  EXPECT_EQ(Name, std::string(78, 'x'));  // cut at 79, the blank at the cut trimmed
}

TEST(ModuleServices, NotePreserveWhitespaceIsReadOrWrittenBack) {
  TRegistryHive Hive;
  SetNotePreserveWhitespace(false);
  // The hive has no value yet, so the current setting, false, is written to it.
  LoadNotePreserveWhitespace("Root", Hive);
  const TRegValue* Value = Hive.FindValue("Root\\MindMapOptions", "NotePreserveWhitespace");
  ASSERT_NE(Value, nullptr);
  TRegistry Registry(Hive);
  ASSERT_TRUE(Registry.OpenKey("Root\\MindMapOptions", false));
  EXPECT_FALSE(Registry.ReadBool("NotePreserveWhitespace"));
  Registry.WriteBool("NotePreserveWhitespace", true);
  LoadNotePreserveWhitespace("Root", Hive);
  EXPECT_TRUE(NotePreserveWhitespace());
  // A value of another type leaves the setting as it is.
  Registry.WriteString("NotePreserveWhitespace", "yes");
  // The load before left the setting true. Starting from false shows that the string is not taken
  // as a yes.
  SetNotePreserveWhitespace(false);
  LoadNotePreserveWhitespace("Root", Hive);
  EXPECT_FALSE(NotePreserveWhitespace());
}

// ---- Element base classes

class ElementBases : public testing::Test {
 protected:
  void SetUp() override {
    iwtest::EnsureTestStyles();
    Node = Map.CreateCentralTheme("Theme");
    // Making the theme counts as a change; the tests start from a clean flag so that they see only
    // their own changes.
    Map.SetModified(false);
  }
  // Declared before Map and therefore destroyed after it.
  iwtest::TTestStyles Styles;
  TMindMap Map;
  TMindMapNode* Node = nullptr;
};

TEST_F(ElementBases, GuidIsMadeOnceAndMarksTheMapModified) {
  EXPECT_FALSE(Node->HasGuid());
  EXPECT_EQ(Node->GetGuid(), "");
  EXPECT_FALSE(Map.IsModified());
  const std::string Guid = Node->EnsureGuid();
  // 128 bits at six bits a character need 22 characters, from the Base64 alphabet that uses "-"
  // and "_".
  EXPECT_EQ(Guid.size(), 22u);
  EXPECT_EQ(Guid.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  EXPECT_TRUE(Map.IsModified());
  Map.SetModified(false);
  // The second call returns the stored value and changes nothing, so the map stays unmodified.
  EXPECT_EQ(Node->EnsureGuid(), Guid);
  EXPECT_FALSE(Map.IsModified());
  EXPECT_TRUE(Node->IsGuid(Guid));
  EXPECT_EQ(AsMindMapNode(Node), Node);
  // A relation is an element too, but not a node, so the conversion gives null.
  EXPECT_EQ(AsMindMapNode(static_cast<TMindMapElement*>(&Node->GetParentRelation())), nullptr);
  EXPECT_TRUE(Node->GetParentRelation().IsRelation());
}

TEST_F(ElementBases, ContainedElementsOrderHitsAndBounds) {
  TMindMapImage* First = Node->AddImage("a", "");
  TMindMapImage* Second = Node->AddImage("b", "");
  // Both pictures sit on the node's centre, so the hit test has to choose by order.
  First->SetRelativePosition({0, 0});
  Second->SetRelativePosition({0, 0});
  const TFloatPoint Center = Node->Position();
  // Overlapping pictures: the one added last is on top.
  EXPECT_EQ(Node->FindElementAt(Center, nullptr), Second);
  // The second argument is an element to pass over, which lets the one beneath it be found.
  EXPECT_EQ(Node->FindElementAt(Center, Second), First);

  Node->MoveElementToIndex(First, 2);  // out of range: unchanged
  EXPECT_EQ(Node->IndexOfElement(First), 0);
  Node->MoveElementToIndex(First, 1);
  EXPECT_EQ(Node->IndexOfElement(First), 1);
  EXPECT_EQ(Node->FindElementAt(Center, nullptr), First);

  // No picture in the store: a 32 x 32 placeholder centred on the anchor.
  Second->SetRelativePosition({100, 100});
  // Starts as an empty rectangle at the centre. The first picture covers -16 to 16 around it, the
  // second 84 to 116, so the union starts at -16 and is 132 wide and high.
  TFloatRect Rect{Center.X, Center.Y, 0, 0};
  Node->AddElementsBounds(Rect);
  EXPECT_EQ(Rect, (TFloatRect{Center.X - 16, Center.Y - 16, 132, 132}));

  TMindMapText* Text = Node->AddText();
  EXPECT_EQ(Text->GetContainer(), Node);
  // RemoveElement returns the index the element had; the text came after the two pictures.
  EXPECT_EQ(Node->RemoveElement(Text), 2);
  EXPECT_EQ(Node->GetElementCount(), 2);
  Node->RemoveAllElements();
  EXPECT_FALSE(Node->HasElements());
}

TEST_F(ElementBases, MovingAnElementToAnotherContainer) {
  TMindMapNode* Other = Map.CreateCentralTheme("Other");
  TMindMapImage* Image = Node->AddImage("a", "");
  // No target, or the container it is already in: both calls leave the element where it is.
  Node->MoveElementTo(Image, nullptr);
  Node->MoveElementTo(Image, Node);
  EXPECT_EQ(Image->GetContainer(), Node);
  Node->MoveElementTo(Image, Other);
  EXPECT_EQ(Image->GetContainer(), Other);
  EXPECT_EQ(Other->GetElementCount(), 1);
  EXPECT_FALSE(Node->HasElements());
  // The index counts within the new container.
  EXPECT_EQ(Image->GetIndex(), 0);
}

}  // namespace
}  // namespace iw
