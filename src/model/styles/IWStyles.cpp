// The built-in colour schemes and style sheets and their registration.
#include "model/styles/IWStyles.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "foundation/Localization.h"
#include "model/basics/HlsColors.h"
#include "model/styles/IWStyleManager.h"

namespace iw {

namespace {

// Colours below are written as web colours #RRGGBB; the program's colours are $00BBGGRR.
constexpr TColor Web(uint32_t Rgb) noexcept {
  return ((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF);
}

struct TColorPair {
  uint32_t Fill, Stroke;
};

constexpr TColorPair BrightPalette[] = {{0xC1CCFF, 0x0033FF}, {0xFFC0B4, 0xFF0000}, {0xFFD595, 0xFF9900},
                                        {0xFFF6A9, 0xFBC02D}, {0xACFF97, 0x33FF00}, {0xB9F1FF, 0x00CCFF},
                                        {0xE3B9FF, 0x9900FF}, {0xFFC1E0, 0xFF80C0}};
constexpr TColorPair SoftPalette[] = {{0xDFE4FF, 0x556FFF}, {0xFFDFDF, 0xFF5555}, {0xFFEED5, 0xFFBB55},
                                      {0xFFF9C4, 0xFDD835}, {0xE6FFDF, 0x66FF40}, {0xDFF9FF, 0x66C6FF},
                                      {0xF4E6FF, 0xBB55FF}, {0xFFE6F2, 0xFF95CA}};
constexpr uint32_t PastelFills[] = {0xE3C8AE, 0xF3B1BF, 0xEBBC4A, 0xDFD04F, 0x9EC6AE,
                                    0x82B0C7, 0xC8B4DE, 0xDEA0DE, 0xD8B8C2};
constexpr uint32_t GoldFills[] = {0xFDF4AC, 0xF3E786, 0xF7DD61, 0xF1CF34, 0xE1B455, 0xCEA734, 0xC79A2D, 0xB59128};
constexpr uint32_t GrayScaleStrokes[] = {0x404040, 0x808080, 0xA0A0A4};
constexpr uint32_t DarkGrayScaleStrokes[] = {0xDFDFDF, 0xC0C0C0, 0xA0A0A4};
constexpr uint32_t MaterialStrokes[] = {0x3F51B5, 0xD50000, 0xFB8C00, 0xFFD600, 0xAEEA00, 0x76FF03,
                                        0x00C853, 0x00B0FF, 0x2962FF, 0x9575CD, 0xAB47BC};
constexpr TColorPair MaterialFilledPalette[] = {
    {0x90CAF9, 0x42A5F5}, {0xEF9A9A, 0xF44336}, {0xFFB74D, 0xFF9800}, {0xFFE082, 0xFFCA28}, {0xFFF59D, 0xFFEE58},
    {0xE6EE9C, 0xD4E157}, {0xDCEDC8, 0xAED581}, {0xA5D6A7, 0x4CAF50}, {0x80CBC4, 0x26A69A}, {0xB3E5FC, 0x4FC3F7},
    {0xC5CAE9, 0x9FA8DA}, {0xD1C4E9, 0xB39DDB}, {0xE1BEE7, 0xCE93D8}, {0xF8BBD0, 0xF48FB1}};
constexpr TColorPair AquaLevels[] = {
    {0x307CA5, 0x1B5072}, {0x5BB4E3, 0x1986C7}, {0xC7E6F8, 0x1986C7}, {0xDDEEF7, 0x2C8CBF}, {0xEDF7FC, 0x249AD2}};
constexpr uint32_t DarkAquaStrokes[] = {0x2599D1, 0x1F82B1, 0x1A6B93, 0x145778, 0x10445C};
constexpr TColorPair SpringLevels[] = {
    {0x8CD0FF, 0x3F8594}, {0xC5EE9A, 0x62A81C}, {0xFFF6A9, 0xFBC02D}, {0xFFF9C4, 0xFBC02D}, {0xFFFBD1, 0xFBC02D}};
constexpr uint32_t DarkSpringStrokes[] = {0x54A5B6, 0x62A81C, 0xFFD600, 0xFDD835, 0xFDD835};

// ---- Colour schemes

// A built-in palette scheme: its palettes are made once, by the builder of its table row.
class TBuiltInColorScheme final : public TPalettizedColorScheme {
 public:
  using TBuilder = void (*)(TBuiltInColorScheme&);
  TBuiltInColorScheme(std::string_view Key, TColor Background, TColor Text, bool IsLevelBased, TBuilder Builder)
      : FKey(Key), FBuilder(Builder) {
    BackgroundColor = Background;
    TextColor = Text;
    LevelBased = IsLevelBased;
    Init();
  }
  std::string GetKey() const override { return FKey; }

  // What the builders compose palettes of.
  void AddPairs(std::span<const TColorPair> Pairs) {
    for (const TColorPair& P : Pairs) AddColors(Web(P.Fill), Web(P.Stroke));
  }
  void AddFills(std::span<const uint32_t> Fills) {
    for (uint32_t F : Fills) GetFillPalette().Add(static_cast<int>(Web(F)));
  }
  void AddStrokes(std::span<const uint32_t> Strokes) {
    for (uint32_t S : Strokes) GetStrokePalette().Add(static_cast<int>(Web(S)));
  }
  // Every fill becomes the darkened colour of its stroke.
  void DarkenFillsFromStrokes() {
    for (int I = 0; I < GetPaletteCount(); ++I) SetFillColor(I, DarkenColor(GetStrokeColor(I)));
  }
  void SetAllFills(TColor Color) {
    for (int I = 0; I < GetPaletteCount(); ++I) SetFillColor(I, Color);
  }
  using TPalettizedColorScheme::CompleteStrokePalette;
  using TPalettizedColorScheme::MakeStrokeOnly;
  using TPalettizedColorScheme::SetFillColor;

 protected:
  void InitPalette() override { FBuilder(*this); }

 private:
  std::string FKey;
  TBuilder FBuilder;
};

// One row per built-in scheme, in registration order. A row without a palette builder is a simple
// scheme: every topic takes its one fill and stroke colour.
struct TSchemeRow {
  std::string_view Key;
  uint32_t Background, Text;
  bool LevelBased;
  TBuiltInColorScheme::TBuilder Palette;
  uint32_t Fill = 0, Stroke = 0;
};

constexpr uint32_t Black = 0x181818, White = 0xFFFFFF, DarkBack = 0x181818, DarkFore = 0xDFDFDF;
constexpr TColor DarkText = Web(DarkFore);

const TSchemeRow SchemeRows[] = {
    {"bright-palette", White, Black, false, [](TBuiltInColorScheme& S) { S.AddPairs(BrightPalette); }},
    {"bright-palette.dark", DarkBack, DarkFore, false,
     [](TBuiltInColorScheme& S) {
       S.AddPairs(BrightPalette);
       S.DarkenFillsFromStrokes();
       S.SetFillColor(0, Web(0x177AE9));
     }},
    {"soft-palette", White, Black, false, [](TBuiltInColorScheme& S) { S.AddPairs(SoftPalette); }},
    {"soft-palette.dark", DarkBack, DarkFore, false,
     [](TBuiltInColorScheme& S) {
       S.AddPairs(SoftPalette);
       S.MakeStrokeOnly();
     }},
    {"pastel-palette", 0xFFF7E4, Black, false,
     [](TBuiltInColorScheme& S) {
       S.AddFills(PastelFills);
       S.CompleteStrokePalette();
     }},
    {"pastel-palette.dark", DarkBack, DarkFore, false,
     [](TBuiltInColorScheme& S) {
       S.AddFills(PastelFills);
       S.CompleteStrokePalette();
       S.DarkenFillsFromStrokes();
     }},
    {"gold-palette", 0xFEF9CB, Black, false,
     [](TBuiltInColorScheme& S) {
       S.AddFills(GoldFills);
       S.CompleteStrokePalette();
     }},
    {"gold-palette.dark", DarkBack, DarkFore, false,
     [](TBuiltInColorScheme& S) {
       S.AddFills(GoldFills);
       S.CompleteStrokePalette();
       S.MakeStrokeOnly();
     }},
    {"black-and-white", White, 0x000000, false, nullptr, 0xFFFFFF, 0x000000},
    {"black-and-white.dark", DarkBack, DarkFore, false, nullptr, 0x181818, 0xDFDFDF},
    {"gray-scale", White, Black, true,
     [](TBuiltInColorScheme& S) {
       S.AddStrokes(GrayScaleStrokes);
       S.MakeStrokeOnly();
     }},
    {"gray-scale.dark", DarkBack, DarkFore, true,
     [](TBuiltInColorScheme& S) {
       S.AddStrokes(DarkGrayScaleStrokes);
       S.MakeStrokeOnly();
     }},
    {"material-strokes", White, Black, false,
     [](TBuiltInColorScheme& S) {
       S.AddStrokes(MaterialStrokes);
       S.MakeStrokeOnly();
     }},
    // The hyphen is part of the stored key.
    {"material-strokes-dark", DarkBack, DarkFore, false,
     [](TBuiltInColorScheme& S) {
       S.AddStrokes(MaterialStrokes);
       S.MakeStrokeOnly();
     }},
    {"material-filled", White, Black, false, [](TBuiltInColorScheme& S) { S.AddPairs(MaterialFilledPalette); }},
    // Dark text on the light fills; the sheet gives free texts a light colour of its own.
    {"material-filled.dark", DarkBack, Black, false, [](TBuiltInColorScheme& S) { S.AddPairs(MaterialFilledPalette); }},
    {"chart-colors", White, 0x37474F, false, nullptr, 0xE8EAF6, 0x3F51B5},
    {"chart-colors.dark", DarkBack, 0xE8EAF6, false, nullptr, 0x2D336C, 0x5C6BC0},
    {"blue-steel-colors", White, 0x2D3773, false, nullptr, 0xE9EBF8, 0xC8CFE9},
    {"blue-steel-colors.dark", DarkBack, 0xE9EBF8, false, nullptr, 0x1D2349, 0x3C4997},
    {"colors-on-black", DarkBack, DarkFore, false,
     [](TBuiltInColorScheme& S) {
       S.AddPairs(BrightPalette);
       S.SetAllFills(Web(0x181818));
     }},
    {"aqua-levels", White, Black, true, [](TBuiltInColorScheme& S) { S.AddPairs(AquaLevels); }},
    {"aqua-levels.dark", DarkBack, DarkFore, true,
     [](TBuiltInColorScheme& S) {
       S.AddStrokes(DarkAquaStrokes);
       for (int I = 0; I < S.GetStrokePalette().Count(); ++I)
         S.GetFillPalette().Add(static_cast<int>(DarkenColor(S.GetStrokeColor(I))));
       S.SetFillColor(0, S.GetFillColor(1));
     }},
    {"spring-levels", White, Black, true, [](TBuiltInColorScheme& S) { S.AddPairs(SpringLevels); }},
    {"spring-levels.dark", DarkBack, DarkFore, true,
     [](TBuiltInColorScheme& S) {
       S.AddStrokes(DarkSpringStrokes);
       S.MakeStrokeOnly();
     }},
};
static_assert(std::size(SchemeRows) == BuiltInColorSchemeCount);

std::unique_ptr<TColorScheme> MakeScheme(const TSchemeRow& Row) {
  if (Row.Palette)
    return std::make_unique<TBuiltInColorScheme>(Row.Key, Web(Row.Background), Web(Row.Text), Row.LevelBased,
                                                 Row.Palette);
  auto Scheme = std::make_unique<TSimpleColorScheme>(std::string(Row.Key), Web(Row.Fill), Web(Row.Stroke));
  Scheme->BackgroundColor = Web(Row.Background);
  Scheme->TextColor = Web(Row.Text);
  Scheme->LevelBased = Row.LevelBased;
  return Scheme;
}

// ---- Style sheets

// What every built-in sheet shares: the options it follows, the choice of its scheme pair, and a
// rebuild inside one style bracket followed by one change report.
class TBuiltInStyleSheet : public TStyleSheet {
 public:
  TBuiltInStyleSheet(TStyleManager& Manager, std::string Key, std::string_view SchemeKey, TNodeBorderStyle Shape,
                     TRelationLineStyle LineStyle, std::string Name)
      : TStyleSheet(std::move(Key), SchemeKey, Shape, LineStyle, &Manager) {
    SetName(std::move(Name));
  }

  void OptionsChanged() final {
    {
      TStyleUpdate Update(*this);
      Rebuild();
    }
    GetManager().NotifyStyleSheetChanged(*this);
  }

 protected:
  virtual void Rebuild() = 0;

  bool IsDark() const { return GetManager().GetOptions().GetDarkStyles(); }
  bool IsClassic() const { return GetManager().GetOptions().GetUseClassicStyles(); }
  // The dark or light scheme of the pair; free texts take its text colour.
  void SelectColorScheme(std::string_view LightKey, std::string_view DarkKey) {
    SetColorScheme(GetManager().GetColorSchemeByKey(IsDark() ? DarkKey : LightKey));
    SetTextColor(GetColorScheme() ? GetColorScheme()->TextColor : 0);
  }
  TNodeStyle& TopicLevel(int Index) const { return GetNodeStyle().GetLevelStyle(Index); }
  void SetTopicLevelCount(int Count) { GetNodeStyle().SetLevelCount(Count); }
  void SetBorderWidth(int Level, double Width) {
    TopicLevel(Level).SetBorderWidth(Width);
    TopicLevel(Level).SetAssigned(nsaBorderWidth, true);
  }
  void SetConnectorWidth(float Width) {
    GetHierarchicalRelationStyle().SetLineWidth(Width);
    GetHierarchicalRelationStyle().SetAssigned(rsaLineWidth, true);
  }
  void SetCheckbox(TColor Color) {
    SetCheckboxColor(Color);
    SetAssigned(msaCheckboxColor, true);
  }
};

class TClassicStyleBase : public TBuiltInStyleSheet {
 public:
  using TBuiltInStyleSheet::TBuiltInStyleSheet;

 protected:
  void Rebuild() override {
    if (IsClassic())
      ApplyClassicLook();
    else
      ApplyModernLook();
  }
  virtual void ApplyClassicLook() {
    SetTopicLevelCount(1);
    TopicLevel(0).SetAssigned(nsaBorderWidth, false);
    GetRelationStyle().SetLevelCount(1);
    GetHierarchicalRelationStyle().SetAssigned(rsaLineWidth, false);
    GetHierarchicalRelationStyle().SetLineStyle(penCable);
  }
  virtual void ApplyModernLook() {
    SetBorderWidth(0, IsDark() ? 1.5 : 0.25);
    UseTaperedLevels();
  }
};

class TBrightColorsStyle final : public TClassicStyleBase {
 public:
  explicit TBrightColorsStyle(TStyleManager& M)
      : TClassicStyleBase(M, "system.bright-palette", "bright-palette", sbsHalfRound, penCable,
                          Translate("style_bright_colors", "Bright Colors")) {}

 protected:
  void Rebuild() override {
    SelectColorScheme("bright-palette", "bright-palette.dark");
    TClassicStyleBase::Rebuild();
  }
  void ApplyModernLook() override {
    SetBorderWidth(0, 0.25);
    UseTaperedLevels();
  }
};

class TSoftColorsStyleBase : public TClassicStyleBase {
 public:
  using TClassicStyleBase::TClassicStyleBase;

 protected:
  void Rebuild() override {
    SelectColorScheme("soft-palette", "soft-palette.dark");
    TClassicStyleBase::Rebuild();
  }
};

class TSoftColorsStyle final : public TSoftColorsStyleBase {
 public:
  explicit TSoftColorsStyle(TStyleManager& M)
      : TSoftColorsStyleBase(M, "system.soft-palette", "soft-palette", sbsHalfRound, penCable,
                             Translate("style_soft_colors", "Soft Colors")) {}
};

class TSoftColorsLeftRightStyle final : public TSoftColorsStyleBase {
 public:
  explicit TSoftColorsLeftRightStyle(TStyleManager& M)
      : TSoftColorsStyleBase(M, "system.soft-palette-left-right", "soft-palette", sbsHalfRound, penCable,
                             Translate("style_soft_colors_left_right", "Soft Colors Left-Right")) {
    SetConnectionStyle(mcsLeftRight);
  }
};

class TColorsOnBlackStyle final : public TClassicStyleBase {
 public:
  explicit TColorsOnBlackStyle(TStyleManager& M)
      : TClassicStyleBase(M, "system.colors-on-black-palette", "colors-on-black", sbsHalfRound, penCable,
                          Translate("style_colors_on_black", "Colors on Black")) {}

 protected:
  void ApplyModernLook() override {
    SetBorderWidth(0, 1.5);
    UseTaperedLevels();
  }
};

class TSpringLevelsStyle final : public TClassicStyleBase {
 public:
  explicit TSpringLevelsStyle(TStyleManager& M)
      : TClassicStyleBase(M, "system.spring-levels", "spring-levels", sbsDropRoundRect, penCable,
                          Translate("style_spring_levels", "Spring Levels")) {}

 protected:
  void Rebuild() override {
    SelectColorScheme("spring-levels", "spring-levels.dark");
    TClassicStyleBase::Rebuild();
  }
  void ApplyClassicLook() override {
    TClassicStyleBase::ApplyClassicLook();
    TopicLevel(0).SetBorderStyle(sbsDropRoundRect);
  }
  void ApplyModernLook() override {
    TopicLevel(0).SetBorderStyle(sbsHalfRound);
    TClassicStyleBase::ApplyModernLook();
  }
};

class TAquaLevelsStyle final : public TClassicStyleBase {
 public:
  explicit TAquaLevelsStyle(TStyleManager& M)
      : TClassicStyleBase(M, "system.aqua-levels", "aqua-levels", sbsHalfRound, penCable,
                          Translate("style_aqua_levels", "Aqua Levels")) {}

 protected:
  void Rebuild() override {
    SelectColorScheme("aqua-levels", "aqua-levels.dark");
    TClassicStyleBase::Rebuild();
  }
  void ApplyClassicLook() override {
    TClassicStyleBase::ApplyClassicLook();
    TNodeStyle& L0 = TopicLevel(0);
    L0.SetAssigned(nsaFillColor | nsaTextColor | nsaStrokeColor | nsaBorderWidth, false);
    L0.SetFillColor(clDefault);
    L0.SetStrokeColor(clDefault);
    L0.SetTextColor(clDefault);
  }
  void ApplyModernLook() override {
    SetTopicLevelCount(2);
    TNodeStyle& L0 = TopicLevel(0);
    L0.SetBorderWidth(0.25);
    L0.SetFillColor(Web(0x186792));
    L0.SetTextColor(IsDark() ? clDefault : Web(0xFFFFFF));
    L0.SetAssigned(nsaFillColor | nsaTextColor | nsaBorderWidth, true);
    TNodeStyle& L1 = TopicLevel(1);
    L1.SetBorderStyle(sbsHalfRound);
    SetBorderWidth(1, 0.25);
    L1.SetFillColor(clDefault);
    L1.SetStrokeColor(clDefault);
    L1.SetTextColor(clDefault);
    UseTaperedLevels();
  }
};

class TPastelColorsStyle final : public TClassicStyleBase {
 public:
  explicit TPastelColorsStyle(TStyleManager& M)
      : TClassicStyleBase(M, "system.pastel-palette", "pastel-palette", sbsDropRoundRect, penDouble,
                          Translate("style_pastel_colors", "Pastel Colors")) {}

 protected:
  void Rebuild() override {
    SelectColorScheme("pastel-palette", "pastel-palette.dark");
    TClassicStyleBase::Rebuild();
  }
  void ApplyClassicLook() override {
    TClassicStyleBase::ApplyClassicLook();
    TopicLevel(0).SetBorderStyle(sbsDropRoundRect);
    GetHierarchicalRelationStyle().SetLineStyle(penDouble);
    GetCrossLinkStyle().SetLineStyle(penDashedDouble);
  }
  void ApplyModernLook() override {
    TClassicStyleBase::ApplyModernLook();
    TopicLevel(0).SetBorderWidth(0.25);
    TopicLevel(0).SetBorderStyle(sbsHalfRound);
    GetCrossLinkStyle().SetLineStyle(penCable);
  }
};

class TGoldenColorsStyle final : public TClassicStyleBase {
 public:
  explicit TGoldenColorsStyle(TStyleManager& M)
      : TClassicStyleBase(M, "system.gold-palette", "gold-palette", sbsHalfRound, penCable,
                          Translate("style_golden_colors", "Golden Colors")) {}

 protected:
  void Rebuild() override {
    SelectColorScheme("gold-palette", "gold-palette.dark");
    TClassicStyleBase::Rebuild();
  }
  void ApplyModernLook() override {
    SetTopicLevelCount(2);
    TopicLevel(0).SetBorderStyle(sbsHalfRound);
    SetBorderWidth(0, 1.5);
    TopicLevel(1).SetBorderStyle(sbsHalfRound);
    SetBorderWidth(1, IsDark() ? 1.5 : 0.25);
    UseTaperedLevels();
  }
};

class TNaturalMaterialColorsStyleBase : public TBuiltInStyleSheet {
 public:
  TNaturalMaterialColorsStyleBase(TStyleManager& M, std::string Key, std::string_view SchemeKey, std::string Name)
      : TBuiltInStyleSheet(M, std::move(Key), SchemeKey, sbsNone, penAutoTapered, std::move(Name)) {
    SetConnectionStyle(mcsBaseline);
    SetConnectorWidth(2.0f);
  }

 protected:
  void Rebuild() override {
    if (IsClassic())
      ApplyClassicLook();
    else
      ApplyModernLook();
  }
  void ApplyClassicLook() {
    SetTopicLevelCount(1);
    TopicLevel(0).SetBorderStyle(sbsNone);
    TopicLevel(0).SetBorderWidth(0);
    TopicLevel(0).SetAssigned(nsaBorderWidth, false);
  }
  void ApplyModernLook() {
    SetTopicLevelCount(2);
    TopicLevel(0).SetBorderStyle(sbsHalfRound);
    SetBorderWidth(0, 3.0);
    TopicLevel(1).SetBorderStyle(sbsNone);
    TopicLevel(1).SetBorderWidth(0);
    TopicLevel(1).SetAssigned(nsaBorderWidth, false);
  }
};

class TNaturalMaterialColorsStyle final : public TNaturalMaterialColorsStyleBase {
 public:
  explicit TNaturalMaterialColorsStyle(TStyleManager& M)
      : TNaturalMaterialColorsStyleBase(M, "system.natural-material-colors", "material-strokes",
                                        Translate("style_natural_colors", "Natural + Colors")) {}

 protected:
  void Rebuild() override {
    SelectColorScheme("material-strokes", "material-strokes-dark");
    TNaturalMaterialColorsStyleBase::Rebuild();
  }
};

class TDarkNaturalMaterialColorsStyle final : public TNaturalMaterialColorsStyleBase {
 public:
  explicit TDarkNaturalMaterialColorsStyle(TStyleManager& M)
      : TNaturalMaterialColorsStyleBase(M, "system.natural-material-colors.dark", "material-strokes-dark",
                                        Translate("style_natural_colors_dark", "Natural + Colors on Black")) {}
};

class TBlueSteelStyle final : public TBuiltInStyleSheet {
 public:
  explicit TBlueSteelStyle(TStyleManager& M)
      : TBuiltInStyleSheet(M, "system.blue-steel", "blue-steel-colors", sbsHalfRound, penSolidThin,
                           Translate("style_blue_steel", "Blue Steel")) {
    SetCheckbox(Web(0x7882B4));
    SetBorderWidth(0, 0);
  }

 protected:
  void Rebuild() override {
    SelectColorScheme("blue-steel-colors", "blue-steel-colors.dark");
    if (IsClassic())
      UseSingleThinLevel();
    else
      UseTaperedThinLevels();
  }
};

class TColoredCirclesStyle final : public TBuiltInStyleSheet {
 public:
  explicit TColoredCirclesStyle(TStyleManager& M)
      : TBuiltInStyleSheet(M, "system.colored-circles", "material-filled", sbsCircle, penAutoTapered,
                           Translate("style_colored_circles", "Colored Circles")) {
    SetCheckbox(Web(0x6E6E6E));
    SetBorderWidth(0, 0.5);
    SetConnectionStyle(mcsCentered);
    SetConnectorWidth(2.0f);
  }

 protected:
  void Rebuild() override {
    SelectColorScheme("material-filled", "material-filled.dark");
    // The dark scheme keeps dark text for its light fills; free texts sit on the dark background.
    if (IsDark()) SetTextColor(DarkText);
  }
};

class TChartStyle final : public TBuiltInStyleSheet {
 public:
  explicit TChartStyle(TStyleManager& M)
      : TBuiltInStyleSheet(M, "system.basic-chart", "chart-colors", sbsRoundRect, penSolidThin,
                           Translate("style_chart", "Chart")) {
    for (TRelationStyle* R : {&GetHierarchicalRelationStyle(), &GetCrossLinkStyle()}) {
      R->SetPathStyle(rpsOrtho);
      R->SetTargetArrow(rasSingleArrow);
    }
  }

 protected:
  void Rebuild() override {
    TNodeStyle& L0 = TopicLevel(0);
    if (IsClassic()) {
      L0.SetAssigned(nsaFont | nsaBorderWidth, false);
      GetCrossLinkStyle().SetCrossLinkLineStyle(GetLineStyle(), true);
    } else {
      L0.SetFontScale(1.0f);
      L0.SetBorderWidth(IsDark() ? 0.25 : 2.0);
      L0.SetAssigned(nsaFont | nsaBorderWidth, true);
      GetCrossLinkStyle().SetLineStyle(penSolidThin);
    }
    SelectColorScheme("chart-colors", "chart-colors.dark");
  }
};

class TGrayScaleStyleBase : public TBuiltInStyleSheet {
 public:
  TGrayScaleStyleBase(TStyleManager& M, std::string Key, std::string Name)
      : TBuiltInStyleSheet(M, std::move(Key), "gray-scale", sbsNone, penSolidThin, std::move(Name)) {}

 protected:
  void Rebuild() override { SelectColorScheme("gray-scale", "gray-scale.dark"); }
};

class TCompactGrayScaleStyle final : public TGrayScaleStyleBase {
 public:
  explicit TCompactGrayScaleStyle(TStyleManager& M)
      : TGrayScaleStyleBase(M, "system.compact-gray-scale",
                            Translate("style_compact_gray_scale", "Compact Gray Scale")) {}
};

class TGrayScaleStyle : public TGrayScaleStyleBase {
 public:
  explicit TGrayScaleStyle(TStyleManager& M)
      : TGrayScaleStyleBase(M, "system.gray-scale", Translate("style_gray_scale", "Gray Scale")) {}

 protected:
  TGrayScaleStyle(TStyleManager& M, std::string Key, std::string Name)
      : TGrayScaleStyleBase(M, std::move(Key), std::move(Name)) {}
  void Rebuild() override {
    if (IsClassic()) {
      SetTopicLevelCount(1);
      TopicLevel(0).SetBorderStyle(sbsNone);
      TopicLevel(0).SetAssigned(nsaBorderWidth, false);
      UseSingleThinLevel();
    } else {
      SetTopicLevelCount(2);
      TopicLevel(0).SetBorderStyle(sbsHalfRound);
      SetBorderWidth(0, 1.5);
      TopicLevel(1).SetBorderStyle(sbsNone);
      UseTaperedThinLevels();
    }
    TGrayScaleStyleBase::Rebuild();
  }
};

class TNaturalGrayScaleStyle final : public TGrayScaleStyle {
 public:
  explicit TNaturalGrayScaleStyle(TStyleManager& M)
      : TGrayScaleStyle(M, "system.natural-gray-scale", Translate("style_natural_gray_scale", "Natural + Gray Scale")) {
    SetConnectionStyle(mcsBaseline);
  }
};

class TBlackAndWhiteStyle final : public TBuiltInStyleSheet {
 public:
  explicit TBlackAndWhiteStyle(TStyleManager& M)
      : TBuiltInStyleSheet(M, "system.black-and-white", "black-and-white", sbsDropRoundRect, penCable,
                           Translate("style_black_and_white", "Black and White")) {}

 protected:
  void Rebuild() override {
    SelectColorScheme("black-and-white", "black-and-white.dark");
    GetHierarchicalRelationStyle().SetLineStyle(IsClassic() ? penCable : penSolidThin);
  }
};

// Every sheet matches the current options before anyone sees it.
template <class T>
void AddSheet(TStyleManager& Manager) {
  auto Sheet = std::make_unique<T>(Manager);
  Sheet->OptionsChanged();
  Manager.AddStyleSheet(std::move(Sheet));
}

}  // namespace

void RegisterBuiltInStyles(TStyleManager& Manager) {
  // Schemes first: each sheet looks its scheme up while it is made.
  for (const TSchemeRow& Row : SchemeRows) Manager.AddColorScheme(MakeScheme(Row));

  AddSheet<TBrightColorsStyle>(Manager);
  AddSheet<TSoftColorsStyle>(Manager);
  AddSheet<TNaturalMaterialColorsStyle>(Manager);
  AddSheet<TBlueSteelStyle>(Manager);
  AddSheet<TAquaLevelsStyle>(Manager);
  AddSheet<TSpringLevelsStyle>(Manager);
  AddSheet<TCompactGrayScaleStyle>(Manager);
  AddSheet<TGrayScaleStyle>(Manager);
  AddSheet<TNaturalGrayScaleStyle>(Manager);
  AddSheet<TPastelColorsStyle>(Manager);
  AddSheet<TGoldenColorsStyle>(Manager);
  AddSheet<TColoredCirclesStyle>(Manager);
  AddSheet<TChartStyle>(Manager);
  AddSheet<TDarkNaturalMaterialColorsStyle>(Manager);
  AddSheet<TColorsOnBlackStyle>(Manager);
  AddSheet<TBlackAndWhiteStyle>(Manager);
  AddSheet<TSoftColorsLeftRightStyle>(Manager);

  Manager.SetDefaultStyleSheetKey(DefaultStyleSheetKey);
}

void RegisterBuiltInStyles() {
  RegisterBuiltInStyles(StyleManager());
}

}  // namespace iw
