// Image lists: sizes and device scale, colour keys turned into alpha, and the styled icons, whose
// pixels must stay valid premultiplied values.
#include "platform/ImageLists.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "platform/SysUtils.h"

using namespace iw;

namespace {

bool IsValidPremultiplied(uint32_t P) {
  const uint32_t A = P >> 24;
  return ((P >> 16) & 0xFF) <= A && ((P >> 8) & 0xFF) <= A && (P & 0xFF) <= A;
}

}  // namespace

TEST(ImageLists, TintKeepsPremultipliedPixelsValid) {
  // A tinted pixel takes the tint at its own coverage: half-covered white is (128, 128, 128, 128),
  // never the straight (255, 255, 255) under an alpha of 128.
  struct TCase {
    const char* Name;
    uint32_t Pixel;
    TColor Tint;
    uint32_t Tinted;
  } Cases[] = {
      {"opaque red to light tint", 0xFFFF0000, 0xFFF0F0, 0xFFF0F0FF},
      {"half covered to white", PremultiplyArgb(128, 10, 200, 30), clWhite, 0x80808080},
      {"half covered to the silhouette grey", PremultiplyArgb(128, 0, 0, 0), 0xA0A0A0, 0x80505050},
      {"a quarter to blue", PremultiplyArgb(64, 255, 255, 255), 0xFF0000, 0x40000040},
      {"transparent stays transparent", 0x00000000, clWhite, 0x00000000},
      {"faint edge", PremultiplyArgb(1, 255, 0, 0), clWhite, 0x01010101},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(TintPixel(C.Pixel, C.Tint), C.Tinted);
  }

  // Whole icons: every pixel of every alpha, tinted and disabled.
  TRasterImage Icon(256, 3);
  for (int X = 0; X < 256; ++X) {
    Icon.SetPixel(X, 0, PremultiplyArgb(uint8_t(X), 255, 255, 255));
    Icon.SetPixel(X, 1, PremultiplyArgb(uint8_t(X), 255, 128, 0));
    Icon.SetPixel(X, 2, PremultiplyArgb(uint8_t(X), 0, 0, 0));
  }
  for (TImageDrawStyle Style : {TImageDrawStyle::idsTinted, TImageDrawStyle::idsDisabled}) {
    TRasterImage Out = StyledImage(Icon, Style, 0xFFF0F0);
    for (int Y = 0; Y < 3; ++Y)
      for (int X = 0; X < 256; ++X) {
        const uint32_t P = Out.Pixel(X, Y);
        ASSERT_TRUE(IsValidPremultiplied(P)) << int(Style) << " " << X << "," << Y << " " << IntToHex(P, 8);
        if (Style == TImageDrawStyle::idsTinted)
          ASSERT_EQ(P >> 24, uint32_t(X));
        else
          ASSERT_EQ(P >> 24, uint32_t(X + 1) / 2);
      }
  }
  // Disabled icons are grey: white stays the lightest grey, black the darkest.
  TRasterImage Off = StyledImage(Icon, TImageDrawStyle::idsDisabled);
  EXPECT_EQ(Off.Pixel(255, 0), 0x80808080u);
  EXPECT_EQ(Off.Pixel(255, 2), 0x80000000u);
  EXPECT_EQ(StyledImage(Icon, TImageDrawStyle::idsNormal).Pixel(77, 1), Icon.Pixel(77, 1));
}

TEST(ImageLists, SizesScaleAndRealAlpha) {
  TImageList List(18, 18, 2);
  EXPECT_EQ(List.RasterWidth(), 36);
  int Changes = 0;
  List.OnChange = [&](TImageList&) { ++Changes; };

  // A raster of another size is stretched to the list's device size.
  TRasterImage Big(72, 72, 0xFF336699);
  EXPECT_EQ(List.Add(Big), 0);
  EXPECT_EQ(List.Get(0).Width(), 36);
  EXPECT_EQ(List.Get(0).Pixel(10, 10), 0xFF336699u);

  // Transparency is the icon's own alpha: magenta, once a colour key, is a colour like any other,
  // opaque or half covered, and a transparent pixel stays transparent.
  TRasterImage Magenta(36, 36, 0);
  Magenta.SetPixel(5, 5, ColorToArgb(0xFF00FF));
  Magenta.SetPixel(6, 5, 0x80800080);
  EXPECT_EQ(List.Add(Magenta), 1);
  EXPECT_EQ(List.Get(1).Pixel(5, 5), 0xFFFF00FFu);
  EXPECT_EQ(List.Get(1).Pixel(6, 5), 0x80800080u);
  EXPECT_EQ(List.Get(1).Pixel(0, 0), 0u);
  EXPECT_EQ(List.GetStyled(1, TImageDrawStyle::idsNormal).Pixel(5, 5), 0xFFFF00FFu);

  // Styled icons are kept until the icon changes.
  const TRasterImage* Tinted = &List.GetStyled(0, TImageDrawStyle::idsTinted, clWhite);
  EXPECT_EQ(Tinted->Pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(&List.GetStyled(0, TImageDrawStyle::idsTinted, clWhite), Tinted);
  List.Replace(0, TRasterImage(36, 36, 0x80000000));
  EXPECT_EQ(List.GetStyled(0, TImageDrawStyle::idsTinted, clWhite).Pixel(0, 0), 0x80808080u);

  TImageList Copy(16, 16);
  Copy.Assign(List);
  EXPECT_EQ(Copy.Count(), 2);
  EXPECT_EQ(Copy.DeviceScale(), 2);
  EXPECT_THROW(List.Get(2), EOutOfRange);
  EXPECT_THROW(List.Replace(-1, Big), EOutOfRange);
  List.Delete(0);
  EXPECT_EQ(List.Count(), 1);
  EXPECT_EQ(Changes, 4);
}

TEST(ImageLists, DeferredIconsAreMadeOnceWhenFirstAskedFor) {
  TImageList List(18, 18, 2);
  int Made = 0;
  auto Maker = [&Made](uint32_t Colour) {
    return [&Made, Colour] {
      ++Made;
      return TRasterImage(72, 72, Colour);
    };
  };
  EXPECT_EQ(List.AddDeferred(Maker(0xFF336699)), 0);
  EXPECT_EQ(List.AddDeferred(Maker(0xFF000000)), 1);
  EXPECT_EQ(List.AddDeferred(Maker(0xFFFFFFFF)), 2);
  EXPECT_EQ(List.Count(), 3);
  EXPECT_EQ(Made, 0);

  // Made on the first ask, in any style, fitted like an added icon; kept afterwards.
  EXPECT_EQ(List.GetStyled(0, TImageDrawStyle::idsTinted, clWhite).Pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(List.Get(0).Width(), 36);
  EXPECT_EQ(List.Get(0).Pixel(10, 10), 0xFF336699u);
  EXPECT_EQ(Made, 1);

  // A copy takes the icons not made yet along; replaced or deleted icons are never made.
  TImageList Copy(16, 16);
  Copy.Assign(List);
  List.Replace(1, TRasterImage(36, 36, 0x80000000));
  List.Delete(2);
  EXPECT_EQ(List.Get(1).Pixel(0, 0), 0x80000000u);
  EXPECT_EQ(Made, 1);
  EXPECT_EQ(Copy.Get(2).Pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Made, 2);

  // Restyling renders nothing ahead: a deferred icon takes the style when it is made, fitted first.
  TImageList Tinted(18, 18, 2);
  Tinted.AddDeferred(Maker(0xFF336699));
  Tinted.AddDeferred(Maker(0x80000000));
  Tinted.Add(TRasterImage(36, 36, 0xFF000000));
  auto Tint = [](const TRasterImage& Icon) { return StyledImage(Icon, TImageDrawStyle::idsTinted, clWhite); };
  Tinted.Restyle(Tint, [](int I) { return I == 1; });
  EXPECT_EQ(Made, 2);
  EXPECT_EQ(Tinted.Get(2).Pixel(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(Tinted.Get(0).Width(), 36);
  EXPECT_EQ(Tinted.Get(0).Pixel(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(Tinted.Get(1).Pixel(5, 5), 0x80000000u) << "kept as it was";
  EXPECT_EQ(Made, 4);
}

TEST(ImageLists, IconsAskedAheadAreMadeOnAThreadOfTheirOwnWithoutChangingWhatTheListGives) {
  // The first icon's maker holds its thread until released, so that the others wait behind it.
  std::promise<void> Started, Release;
  std::shared_future<void> Released = Release.get_future().share();
  std::atomic<int> Made[3] = {0, 0, 0};
  std::thread::id MadeOn[3];
  const std::thread::id Main = std::this_thread::get_id();
  TImageList List(18, 18, 2);
  for (int I = 0; I < 3; ++I)
    List.AddDeferred([&, I] {
      if (I == 0) {
        Started.set_value();
        Released.wait();
      }
      MadeOn[I] = std::this_thread::get_id();
      ++Made[I];
      return TRasterImage(36, 36, 0xFF000000u | uint32_t(I));
    });
  for (int I = 0; I < 3; ++I) List.RenderAhead(I);
  List.RenderAhead(0);
  List.RenderAhead(7);
  Started.get_future().wait();

  // One asked for before its turn is made here rather than wait for the ones before it.
  EXPECT_EQ(List.Get(2).Pixel(0, 0), 0xFF000002u);
  EXPECT_EQ(MadeOn[2], Main);
  Release.set_value();
  // One being made is waited for and taken as made there; each icon is made once.
  EXPECT_EQ(List.Get(0).Pixel(0, 0), 0xFF000000u);
  EXPECT_NE(MadeOn[0], Main);
  EXPECT_EQ(List.Get(1).Pixel(0, 0), 0xFF000001u);
  EXPECT_EQ(List.GetStyled(1, TImageDrawStyle::idsTinted, clWhite).Pixel(0, 0), 0xFFFFFFFFu);
  for (int I = 0; I < 3; ++I) EXPECT_EQ(Made[I], 1) << I;

  // A change of the icons drops what was made before it: a restyled icon takes its style, and a
  // deleted one's successor is its own.
  TImageList Changed(18, 18, 2);
  for (uint32_t Colour : {0xFF336699u, 0xFF000000u})
    Changed.AddDeferred([Colour] { return TRasterImage(36, 36, Colour); });
  Changed.RenderAhead(0);
  Changed.RenderAhead(1);
  Changed.Delete(0);
  EXPECT_EQ(Changed.Get(0).Pixel(0, 0), 0xFF000000u);
  Changed.AddDeferred([] { return TRasterImage(36, 36, 0xFF336699u); });
  Changed.RenderAhead(1);
  Changed.Restyle([](const TRasterImage& Icon) { return StyledImage(Icon, TImageDrawStyle::idsTinted, clWhite); });
  EXPECT_EQ(Changed.Get(1).Pixel(0, 0), 0xFFFFFFFFu);

  // A maker that fails ahead fails again where the icon is asked for, as it would have there.
  TImageList Failing(18, 18);
  Failing.AddDeferred([]() -> TRasterImage { throw std::runtime_error("no such picture"); });
  Failing.RenderAhead(0);
  EXPECT_THROW(Failing.Get(0), std::runtime_error);

  // A list that goes while its thread is making an icon waits for it.
  auto Going = std::make_unique<TImageList>(18, 18);
  std::promise<void> Making;
  std::atomic<bool> Ended = false;
  Going->AddDeferred([&Making, &Ended] {
    Making.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Ended = true;
    return TRasterImage(18, 18);
  });
  Going->RenderAhead(0);
  Making.get_future().wait();
  Going.reset();
  EXPECT_TRUE(Ended);
}
