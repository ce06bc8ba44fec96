// The built-in colour schemes and style sheets and their registration.
#include "model/styles/IWStyles.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Localization.h"
#include "model/basics/HlsColors.h"
#include "model/styles/IWStyleManager.h"

namespace iw {

namespace {

// Colours below are written as web colours #RRGGBB; the program's colours are $00BBGGRR.
constexpr TColor Web(uint32_t Rgb) noexcept {
  // Swaps the red and blue bytes and keeps green in place: web 0x0033FF becomes 0xFF3300. A byte
  // above the low 24 bits is dropped.
  return ((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF);
}

// Both values are web colours and stay so in the tables; AddPairs converts them as it appends them
// to a palette.
struct TColorPair {
  uint32_t Fill, Stroke;
};

// Entry 0 goes to the central theme, so these eight pairs give seven main branches a colour of
// their own; an eighth branch takes a rotating entry. The order of the pairs is therefore the
// order in which branches get their colours.
constexpr TColorPair BrightPalette[] = {{0xC1CCFF, 0x0033FF}, {0xFFC0B4, 0xFF0000}, {0xFFD595, 0xFF9900},
                                        {0xFFF6A9, 0xFBC02D}, {0xACFF97, 0x33FF00}, {0xB9F1FF, 0x00CCFF},
                                        {0xE3B9FF, 0x9900FF}, {0xFFC1E0, 0xFF80C0}};
constexpr TColorPair SoftPalette[] = {{0xDFE4FF, 0x556FFF}, {0xFFDFDF, 0xFF5555}, {0xFFEED5, 0xFFBB55},
                                      {0xFFF9C4, 0xFDD835}, {0xE6FFDF, 0x66FF40}, {0xDFF9FF, 0x66C6FF},
                                      {0xF4E6FF, 0xBB55FF}, {0xFFE6F2, 0xFF95CA}};
// Fills without strokes: the builders that use this table and the gold one derive each stroke as a
// darkened fill through CompleteStrokePalette.
constexpr uint32_t PastelFills[] = {0xE3C8AE, 0xF3B1BF, 0xEBBC4A, 0xDFD04F, 0x9EC6AE,
                                    0x82B0C7, 0xC8B4DE, 0xDEA0DE, 0xD8B8C2};
constexpr uint32_t GoldFills[] = {0xFDF4AC, 0xF3E786, 0xF7DD61, 0xF1CF34, 0xE1B455, 0xCEA734, 0xC79A2D, 0xB59128};
// Strokes without fills. The gray schemes are level based, so the three entries stand for topic
// levels and not for branches.
constexpr uint32_t GrayScaleStrokes[] = {0x404040, 0x808080, 0xA0A0A4};
constexpr uint32_t DarkGrayScaleStrokes[] = {0xDFDFDF, 0xC0C0C0, 0xA0A0A4};
constexpr uint32_t MaterialStrokes[] = {0x3F51B5, 0xD50000, 0xFB8C00, 0xFFD600, 0xAEEA00, 0x76FF03,
                                        0x00C853, 0x00B0FF, 0x2962FF, 0x9575CD, 0xAB47BC};
constexpr TColorPair MaterialFilledPalette[] = {
    {0x90CAF9, 0x42A5F5}, {0xEF9A9A, 0xF44336}, {0xFFB74D, 0xFF9800}, {0xFFE082, 0xFFCA28}, {0xFFF59D, 0xFFEE58},
    {0xE6EE9C, 0xD4E157}, {0xDCEDC8, 0xAED581}, {0xA5D6A7, 0x4CAF50}, {0x80CBC4, 0x26A69A}, {0xB3E5FC, 0x4FC3F7},
    {0xC5CAE9, 0x9FA8DA}, {0xD1C4E9, 0xB39DDB}, {0xE1BEE7, 0xCE93D8}, {0xF8BBD0, 0xF48FB1}};
// Used by a level-based scheme: entry 0 is the central theme, entry 1 the main branches, and so on
// down the levels.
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
  // Builder must not be null, since InitPalette calls it without a check; MakeScheme takes this
  // class just for rows that have one.
  TBuiltInColorScheme(std::string_view Key, TColor Background, TColor Text, bool IsLevelBased, TBuilder Builder)
      : FKey(Key), FBuilder(Builder) {
    BackgroundColor = Background;
    TextColor = Text;
    LevelBased = IsLevelBased;
    // Init reaches FBuilder through the virtual InitPalette, so it has to run here, after the
    // members are initialised and while the object already counts as a TBuiltInColorScheme.
    Init();
  }
  std::string GetKey() const override { return FKey; }

  // What the builders compose palettes of.
  void AddPairs(std::span<const TColorPair> Pairs) {
    // AddColors extends both palettes together, which keeps a fill and its stroke at the same
    // index.
    for (const TColorPair& P : Pairs) AddColors(Web(P.Fill), Web(P.Stroke));
  }
  void AddFills(std::span<const uint32_t> Fills) {
    // Leaves the stroke palette shorter than the fill palette; a builder has to follow with
    // CompleteStrokePalette before it reads any stroke by index.
    for (uint32_t F : Fills) GetFillPalette().Add(static_cast<int>(Web(F)));
  }
  void AddStrokes(std::span<const uint32_t> Strokes) {
    // Leaves the fill palette as it was. GetPaletteCount counts fills, so after this step alone an
    // empty scheme still reports no entries; builders follow with MakeStrokeOnly or add the fills
    // themselves.
    for (uint32_t S : Strokes) GetStrokePalette().Add(static_cast<int>(Web(S)));
  }
  // Every fill becomes the darkened colour of its stroke.
  void DarkenFillsFromStrokes() {
    // Replaces existing fills and adds none: with an empty fill palette the loop does nothing.
    // Each fill needs its stroke partner already, because GetStrokeColor raises EListError outside
    // the palette.
    for (int I = 0; I < GetPaletteCount(); ++I) SetFillColor(I, DarkenColor(GetStrokeColor(I)));
  }
  void SetAllFills(TColor Color) {
    // Strokes keep their colours, so branches still differ by their outlines.
    for (int I = 0; I < GetPaletteCount(); ++I) SetFillColor(I, Color);
  }
  using TPalettizedColorScheme::CompleteStrokePalette;
  using TPalettizedColorScheme::MakeStrokeOnly;
  using TPalettizedColorScheme::SetFillColor;

 protected:
  // Runs once, from Init in the constructor, after Init has emptied both palettes.
  void InitPalette() override { FBuilder(*this); }

 private:
  std::string FKey;
  TBuilder FBuilder;
};

// One row per built-in scheme, in registration order. A row without a palette builder is a simple
// scheme: every topic takes its one fill and stroke colour.
struct TSchemeRow {
  std::string_view Key;
  // Web colours, like the fill and stroke below; MakeScheme converts them.
  uint32_t Background, Text;
  bool LevelBased;
  // Null selects TSimpleColorScheme in MakeScheme.
  TBuiltInColorScheme::TBuilder Palette;
  // Read just for rows without a palette builder; the defaults let the palette rows leave them
  // out.
  uint32_t Fill = 0, Stroke = 0;
};

// Raw web colours for the table. Black is the soft 0x181818, the same value as the dark
// background; the black-and-white row spells out 0x000000 for its text.
constexpr uint32_t Black = 0x181818, White = 0xFFFFFF, DarkBack = 0x181818, DarkFore = 0xDFDFDF;
// Already converted to the program's byte order, unlike the constants above, so it can go straight
// to SetTextColor.
constexpr TColor DarkText = Web(DarkFore);

// The order matters beyond display: GetColorSchemeByKey answers the first registered scheme for an
// unknown key, so in a manager that had no schemes before, a mistyped scheme key in a sheet row
// quietly yields bright-palette.
const TSchemeRow SchemeRows[] = {
    {"bright-palette", White, Black, false, [](TBuiltInColorScheme& S) { S.AddPairs(BrightPalette); }},
    {"bright-palette.dark", DarkBack, DarkFore, false,
     [](TBuiltInColorScheme& S) {
       S.AddPairs(BrightPalette);
       S.DarkenFillsFromStrokes();
       // Comes last because the darkening pass also rewrites entry 0; the central theme gets a
       // blue of its own here.
       S.SetFillColor(0, Web(0x177AE9));
     }},
    {"soft-palette", White, Black, false, [](TBuiltInColorScheme& S) { S.AddPairs(SoftPalette); }},
    {"soft-palette.dark", DarkBack, DarkFore, false,
     [](TBuiltInColorScheme& S) {
       S.AddPairs(SoftPalette);
       // Drops the pale fills of the pairs and keeps their strokes, so on the dark background
       // topics are outlines.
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
       // Needs the completed strokes. Each stroke is a darkened fill and each new fill a darkened
       // stroke, so the pastel colour ends up darkened twice.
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
       // The strokes have to be derived from the gold fills before those are replaced by "none";
       // the other way round there would be no strokes to work from.
       S.MakeStrokeOnly();
     }},
    {"black-and-white", White, 0x000000, false, nullptr, 0xFFFFFF, 0x000000},
    {"black-and-white.dark", DarkBack, DarkFore, false, nullptr, 0x181818, 0xDFDFDF},
    {"gray-scale", White, Black, true,
     [](TBuiltInColorScheme& S) {
       S.AddStrokes(GrayScaleStrokes);
       // Also gives the palette its size: three strokes make three "none" fills, and
       // GetPaletteCount then answers 3.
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
       // The same strokes as in the light scheme; the pair differs in background and text colour.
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
       // Fills equal to the scheme's background, not "none" as MakeStrokeOnly would set: topics
       // look like outlines but still have a fill colour.
       S.SetAllFills(Web(0x181818));
     }},
    {"aqua-levels", White, Black, true, [](TBuiltInColorScheme& S) { S.AddPairs(AquaLevels); }},
    {"aqua-levels.dark", DarkBack, DarkFore, true,
     [](TBuiltInColorScheme& S) {
       S.AddStrokes(DarkAquaStrokes);
       // Counts strokes because no fill exists yet; DarkenFillsFromStrokes runs over the fill
       // count and would do nothing here. Each pass appends the partner of stroke I, so the
       // indexes stay aligned.
       for (int I = 0; I < S.GetStrokePalette().Count(); ++I)
         S.GetFillPalette().Add(static_cast<int>(DarkenColor(S.GetStrokeColor(I))));
       // The central theme takes the main branches' darker fill, made from 0x1F82B1, and keeps its
       // own stroke 0x2599D1. Entry 1 must exist by now.
       S.SetFillColor(0, S.GetFillColor(1));
     }},
    {"spring-levels", White, Black, true, [](TBuiltInColorScheme& S) { S.AddPairs(SpringLevels); }},
    {"spring-levels.dark", DarkBack, DarkFore, true,
     [](TBuiltInColorScheme& S) {
       S.AddStrokes(DarkSpringStrokes);
       S.MakeStrokeOnly();
     }},
};
// A row added or removed here has to be matched by the declared count, or the build stops.
static_assert(std::size(SchemeRows) == BuiltInColorSchemeCount);

std::unique_ptr<TColorScheme> MakeScheme(const TSchemeRow& Row) {
  // Colours cross from web order to program order in this function, so the scheme objects hold
  // program colours throughout.
  if (Row.Palette)
    return std::make_unique<TBuiltInColorScheme>(Row.Key, Web(Row.Background), Web(Row.Text), Row.LevelBased,
                                                 Row.Palette);
  // The constructor takes the key and the two topic colours; background, text and the level flag
  // are plain fields of the base and are set afterwards.
  auto Scheme = std::make_unique<TSimpleColorScheme>(std::string(Row.Key), Web(Row.Fill), Web(Row.Stroke));
  Scheme->BackgroundColor = Web(Row.Background);
  Scheme->TextColor = Web(Row.Text);
  Scheme->LevelBased = Row.LevelBased;
  return Scheme;
}

// ---- Style sheets

class TBuiltInStyleSheet;
using TSheetStep = void (*)(TBuiltInStyleSheet&);

// One row per built-in sheet, in registration order. Setup runs once when the sheet is made; on
// every options change the sheet takes the light or dark scheme of its pair (a row without a pair
// keeps the scheme it was made with), then its classic or modern look.
struct TSheetRow {
  // The string views of a row must refer to literals: the sheet keeps the scheme keys after the
  // vector of rows is gone.
  std::string_view Key;
  std::string Name;
  // The scheme the sheet is constructed with. For rows with a pair, OptionsChanged replaces it by
  // the light or dark one at once during registration.
  std::string_view SchemeKey;
  TNodeBorderStyle Shape;
  TRelationLineStyle LineStyle;
  // An empty LightScheme marks a row without a pair; DarkScheme is then not read.
  std::string_view LightScheme, DarkScheme;
  // A null step is skipped. The sheet object is kept when the options change, so each look has to
  // undo whatever its counterpart sets, such as a second topic level, an assigned flag or a shape.
  TSheetStep Setup, ClassicLook, ModernLook;
};

// A built-in sheet: the options it follows and a rebuild from its row inside one style bracket,
// followed by one change report.
class TBuiltInStyleSheet final : public TStyleSheet {
 public:
  TBuiltInStyleSheet(TStyleManager& Manager, const TSheetRow& Row)
      : TStyleSheet(std::string(Row.Key), Row.SchemeKey, Row.Shape, Row.LineStyle, &Manager),
        FLightScheme(Row.LightScheme),
        FDarkScheme(Row.DarkScheme),
        FClassicLook(Row.ClassicLook),
        FModernLook(Row.ModernLook) {
    SetName(Row.Name);
    // Runs in the constructor body, when the base sheet is complete, and before any look. Things
    // set here and left alone by the looks hold in all variants.
    if (Row.Setup) Row.Setup(*this);
  }

  void OptionsChanged() override {
    {
      // The inner block closes the bracket before the notification below, so the report goes out
      // after the rebuild is complete.
      TStyleUpdate Update(*this);
      // The scheme goes first because it sets the free-text colour, which a look may then replace;
      // Colored Circles does so in dark mode.
      if (!FLightScheme.empty()) SelectColorScheme(FLightScheme, FDarkScheme);
      // The look sees the new scheme and options, so it may choose widths and colours by IsDark.
      if (TSheetStep Look = IsClassic() ? FClassicLook : FModernLook) Look(*this);
    }
    GetManager().NotifyStyleSheetChanged(*this);
  }

  // What the rows compose their looks of.
  bool IsDark() const { return GetManager().GetOptions().GetDarkStyles(); }
  bool IsClassic() const { return GetManager().GetOptions().GetUseClassicStyles(); }
  // The dark or light scheme of the pair; free texts take its text colour.
  void SelectColorScheme(std::string_view LightKey, std::string_view DarkKey) {
    // An unknown key gives the first registered scheme; null comes back while none is registered,
    // which the next line allows for.
    SetColorScheme(GetManager().GetColorSchemeByKey(IsDark() ? DarkKey : LightKey));
    SetTextColor(GetColorScheme() ? GetColorScheme()->TextColor : 0);
  }
  TNodeStyle& TopicLevel(int Index) const { return GetNodeStyle().GetLevelStyle(Index); }
  void SetTopicLevelCount(int Count) { GetNodeStyle().SetLevelCount(Count); }
  // Stores the value and marks it as assigned. Looks that want no width of their own clear the
  // flag instead, whatever number is still stored.
  void SetBorderWidth(int Level, double Width) {
    TopicLevel(Level).SetBorderWidth(Width);
    TopicLevel(Level).SetAssigned(TNodeStyleAttr::nsaBorderWidth, true);
  }
  void SetConnectorWidth(float Width) {
    GetHierarchicalRelationStyle().SetLineWidth(Width);
    GetHierarchicalRelationStyle().SetAssigned(TRelationStyleAttr::rsaLineWidth, true);
  }
  // Called from setups, so the colour is the same for light and dark.
  void SetCheckbox(TColor Color) {
    SetCheckboxColor(Color);
    SetAssigned(TMapStyleAttr::msaCheckboxColor, true);
  }

 private:
  // Views into the literals of the row, not copies. Both are empty for a sheet that keeps its
  // scheme.
  std::string_view FLightScheme, FDarkScheme;
  TSheetStep FClassicLook, FModernLook;
};

// ---- Looks shared by several rows

// One topic level without an own border width, one cable connector level.
void ClassicLook(TBuiltInStyleSheet& S) {
  // Takes back the second level that some modern looks add, as Golden Colors and Aqua Levels do.
  S.SetTopicLevelCount(1);
  // Cancels the width a modern look assigned with SetBorderWidth.
  S.TopicLevel(0).SetAssigned(TNodeStyleAttr::nsaBorderWidth, false);
  // Drops the connector levels of the tapered preset before the one left is restyled.
  S.GetRelationStyle().SetLevelCount(1);
  S.GetHierarchicalRelationStyle().SetAssigned(TRelationStyleAttr::rsaLineWidth, false);
  // Sets the connector directly and not through the sheet's SetLineStyle, which would change the
  // cross-link style as well.
  S.GetHierarchicalRelationStyle().SetLineStyle(penCable);
}

void ModernLook(TBuiltInStyleSheet& S) {
  // The dark soft and spring schemes have strokes without fills, so the outline carries the topic
  // and is thicker: 1.5 against 0.25 in light mode. Pastel keeps fills in the dark and resets the
  // width after this call.
  S.SetBorderWidth(0, S.IsDark() ? 1.5 : 0.25);
  S.UseTaperedLevels();
}

void NaturalSetup(TBuiltInStyleSheet& S) {
  // The connection style belongs in the setup because neither natural look touches it.
  S.SetConnectionStyle(mcsBaseline);
  S.SetConnectorWidth(2.0f);
}

void NaturalClassicLook(TBuiltInStyleSheet& S) {
  S.SetTopicLevelCount(1);
  // The modern look leaves level 0 half-round with a width of 3, so shape, width and flag all have
  // to be reset here.
  S.TopicLevel(0).SetBorderStyle(sbsNone);
  S.TopicLevel(0).SetBorderWidth(0);
  S.TopicLevel(0).SetAssigned(TNodeStyleAttr::nsaBorderWidth, false);
}

void NaturalModernLook(TBuiltInStyleSheet& S) {
  // The level count comes first so that level 1 exists when it is styled: level 0 gets a thick
  // half-round border, level 1 none.
  S.SetTopicLevelCount(2);
  S.TopicLevel(0).SetBorderStyle(sbsHalfRound);
  S.SetBorderWidth(0, 3.0);
  S.TopicLevel(1).SetBorderStyle(sbsNone);
  S.TopicLevel(1).SetBorderWidth(0);
  S.TopicLevel(1).SetAssigned(TNodeStyleAttr::nsaBorderWidth, false);
}

void GrayScaleClassicLook(TBuiltInStyleSheet& S) {
  S.SetTopicLevelCount(1);
  S.TopicLevel(0).SetBorderStyle(sbsNone);
  S.TopicLevel(0).SetAssigned(TNodeStyleAttr::nsaBorderWidth, false);
  // Replaces the tapered thin levels of the modern counterpart.
  S.UseSingleThinLevel();
}

void GrayScaleModernLook(TBuiltInStyleSheet& S) {
  S.SetTopicLevelCount(2);
  S.TopicLevel(0).SetBorderStyle(sbsHalfRound);
  // One width for light and dark, since both gray schemes are outlines without fills.
  S.SetBorderWidth(0, 1.5);
  S.TopicLevel(1).SetBorderStyle(sbsNone);
  S.UseTaperedThinLevels();
}

void SetLeftRight(TBuiltInStyleSheet& S) {
  S.SetConnectionStyle(mcsLeftRight);
}

// The rows; built when the sheets are registered, so that their names follow the language.
std::vector<TSheetRow> SheetRows() {
  // Each call translates the names anew, and a sheet copies its name when it is made.
  std::vector<TSheetRow> Rows;
  Rows.push_back({"system.bright-palette", Translate("style_bright_colors", "Bright Colors"), "bright-palette",
                  sbsHalfRound, penCable, "bright-palette", "bright-palette.dark", nullptr, ClassicLook,
                  [](TBuiltInStyleSheet& S) {
                    // The same thin border in dark mode, unlike the shared ModernLook, because the
                    // dark bright palette still has fills.
                    S.SetBorderWidth(0, 0.25);
                    S.UseTaperedLevels();
                  }});
  Rows.push_back({"system.soft-palette", Translate("style_soft_colors", "Soft Colors"), "soft-palette", sbsHalfRound,
                  penCable, "soft-palette", "soft-palette.dark", nullptr, ClassicLook, ModernLook});
  Rows.push_back({"system.natural-material-colors", Translate("style_natural_colors", "Natural + Colors"),
                  "material-strokes", sbsNone, penAutoTapered, "material-strokes", "material-strokes-dark",
                  NaturalSetup, NaturalClassicLook, NaturalModernLook});
  Rows.push_back({"system.blue-steel", Translate("style_blue_steel", "Blue Steel"), "blue-steel-colors", sbsHalfRound,
                  penSolidThin, "blue-steel-colors", "blue-steel-colors.dark",
                  [](TBuiltInStyleSheet& S) {
                    S.SetCheckbox(Web(0x7882B4));
                    // An assigned width of zero, set once; both looks below change connectors
                    // alone, so it holds in either.
                    S.SetBorderWidth(0, 0);
                  },
                  [](TBuiltInStyleSheet& S) { S.UseSingleThinLevel(); },
                  [](TBuiltInStyleSheet& S) { S.UseTaperedThinLevels(); }});
  Rows.push_back({"system.aqua-levels", Translate("style_aqua_levels", "Aqua Levels"), "aqua-levels", sbsHalfRound,
                  penCable, "aqua-levels", "aqua-levels.dark", nullptr,
                  [](TBuiltInStyleSheet& S) {
                    // The shared look restores the single level and the cable connector; the lines
                    // after it remove the fixed colours that the modern look gives level 0, which
                    // would otherwise survive a switch to classic.
                    ClassicLook(S);
                    TNodeStyle& L0 = S.TopicLevel(0);
                    L0.SetAssigned(TNodeStyleAttr::nsaFillColor | TNodeStyleAttr::nsaTextColor |
                                       TNodeStyleAttr::nsaStrokeColor | TNodeStyleAttr::nsaBorderWidth,
                                   false);
                    L0.SetFillColor(clDefault);
                    L0.SetStrokeColor(clDefault);
                    L0.SetTextColor(clDefault);
                  },
                  [](TBuiltInStyleSheet& S) {
                    S.SetTopicLevelCount(2);
                    TNodeStyle& L0 = S.TopicLevel(0);
                    L0.SetBorderWidth(0.25);
                    // A fixed blue for level 0 in both modes, in place of the scheme's entry 0.
                    L0.SetFillColor(Web(0x186792));
                    // The light scheme's text is 0x181818, too dark for this fill, so white is
                    // set; the dark scheme's text is already light.
                    L0.SetTextColor(S.IsDark() ? clDefault : Web(0xFFFFFF));
                    L0.SetAssigned(
                        TNodeStyleAttr::nsaFillColor | TNodeStyleAttr::nsaTextColor | TNodeStyleAttr::nsaBorderWidth,
                        true);
                    TNodeStyle& L1 = S.TopicLevel(1);
                    L1.SetBorderStyle(sbsHalfRound);
                    S.SetBorderWidth(1, 0.25);
                    // Level 1 names no colours, which confines the fixed blue to level 0.
                    L1.SetFillColor(clDefault);
                    L1.SetStrokeColor(clDefault);
                    L1.SetTextColor(clDefault);
                    S.UseTaperedLevels();
                  }});
  Rows.push_back({"system.spring-levels", Translate("style_spring_levels", "Spring Levels"), "spring-levels",
                  sbsDropRoundRect, penCable, "spring-levels", "spring-levels.dark", nullptr,
                  [](TBuiltInStyleSheet& S) {
                    ClassicLook(S);
                    // ClassicLook leaves the shape alone, so the half-round shape of the modern
                    // look is undone here.
                    S.TopicLevel(0).SetBorderStyle(sbsDropRoundRect);
                  },
                  [](TBuiltInStyleSheet& S) {
                    S.TopicLevel(0).SetBorderStyle(sbsHalfRound);
                    ModernLook(S);
                  }});
  // Without looks an options change swaps the scheme and free-text colour and leaves shape and
  // connectors as constructed.
  Rows.push_back({"system.compact-gray-scale", Translate("style_compact_gray_scale", "Compact Gray Scale"),
                  "gray-scale", sbsNone, penSolidThin, "gray-scale", "gray-scale.dark", nullptr, nullptr, nullptr});
  Rows.push_back({"system.gray-scale", Translate("style_gray_scale", "Gray Scale"), "gray-scale", sbsNone, penSolidThin,
                  "gray-scale", "gray-scale.dark", nullptr, GrayScaleClassicLook, GrayScaleModernLook});
  Rows.push_back({"system.natural-gray-scale", Translate("style_natural_gray_scale", "Natural + Gray Scale"),
                  "gray-scale", sbsNone, penSolidThin, "gray-scale", "gray-scale.dark",
                  [](TBuiltInStyleSheet& S) { S.SetConnectionStyle(mcsBaseline); }, GrayScaleClassicLook,
                  GrayScaleModernLook});
  Rows.push_back({"system.pastel-palette", Translate("style_pastel_colors", "Pastel Colors"), "pastel-palette",
                  sbsDropRoundRect, penDouble, "pastel-palette", "pastel-palette.dark", nullptr,
                  [](TBuiltInStyleSheet& S) {
                    ClassicLook(S);
                    S.TopicLevel(0).SetBorderStyle(sbsDropRoundRect);
                    // Has to follow ClassicLook, which has just set the cable line. The cross-link
                    // style is set separately because this call does not reach it.
                    S.GetHierarchicalRelationStyle().SetLineStyle(penDouble);
                    S.GetCrossLinkStyle().SetLineStyle(penDashedDouble);
                  },
                  [](TBuiltInStyleSheet& S) {
                    ModernLook(S);
                    // Overrides the 1.5 that ModernLook uses in dark mode. ModernLook has already
                    // marked the width as assigned, so the plain setter is enough.
                    S.TopicLevel(0).SetBorderWidth(0.25);
                    S.TopicLevel(0).SetBorderStyle(sbsHalfRound);
                    S.GetCrossLinkStyle().SetLineStyle(penCable);
                  }});
  Rows.push_back({"system.gold-palette", Translate("style_golden_colors", "Golden Colors"), "gold-palette",
                  sbsHalfRound, penCable, "gold-palette", "gold-palette.dark", nullptr, ClassicLook,
                  [](TBuiltInStyleSheet& S) {
                    S.SetTopicLevelCount(2);
                    S.TopicLevel(0).SetBorderStyle(sbsHalfRound);
                    S.SetBorderWidth(0, 1.5);
                    S.TopicLevel(1).SetBorderStyle(sbsHalfRound);
                    // Level 1 is thick in dark mode, where the gold scheme has outlines and no
                    // fills, and thin over the light fills; level 0 stays at 1.5 in both.
                    S.SetBorderWidth(1, S.IsDark() ? 1.5 : 0.25);
                    S.UseTaperedLevels();
                  }});
  // The dark scheme keeps dark text for its light fills; free texts sit on the dark background.
  constexpr TSheetStep CirclesLook = [](TBuiltInStyleSheet& S) {
    // Replaces the 0x181818 that SelectColorScheme has just taken from the scheme; in light mode
    // that colour stays. Serves as classic and modern look alike, since it must follow every
    // scheme change.
    if (S.IsDark()) S.SetTextColor(DarkText);
  };
  Rows.push_back({"system.colored-circles", Translate("style_colored_circles", "Colored Circles"), "material-filled",
                  sbsCircle, penAutoTapered, "material-filled", "material-filled.dark",
                  [](TBuiltInStyleSheet& S) {
                    S.SetCheckbox(Web(0x6E6E6E));
                    S.SetBorderWidth(0, 0.5);
                    S.SetConnectionStyle(mcsCentered);
                    S.SetConnectorWidth(2.0f);
                  },
                  CirclesLook, CirclesLook});
  Rows.push_back({"system.basic-chart", Translate("style_chart", "Chart"), "chart-colors", sbsRoundRect, penSolidThin,
                  "chart-colors", "chart-colors.dark",
                  [](TBuiltInStyleSheet& S) {
                    // Path and arrow are the same for tree connectors and cross-links, and no look
                    // of this row changes them, so once is enough.
                    for (TRelationStyle* R : {&S.GetHierarchicalRelationStyle(), &S.GetCrossLinkStyle()}) {
                      R->SetPathStyle(rpsOrtho);
                      R->SetTargetArrow(rasSingleArrow);
                    }
                  },
                  [](TBuiltInStyleSheet& S) {
                    // Releases the font and border width that the modern look assigns, so neither
                    // carries over into the classic look.
                    S.TopicLevel(0).SetAssigned(TNodeStyleAttr::nsaFont | TNodeStyleAttr::nsaBorderWidth, false);
                    S.GetCrossLinkStyle().SetCrossLinkLineStyle(S.GetLineStyle(), true);
                  },
                  [](TBuiltInStyleSheet& S) {
                    TNodeStyle& L0 = S.TopicLevel(0);
                    L0.SetFontScale(1.0f);
                    // The reverse of the shared ModernLook: thick in light mode, thin in dark.
                    L0.SetBorderWidth(S.IsDark() ? 0.25 : 2.0);
                    L0.SetAssigned(TNodeStyleAttr::nsaFont | TNodeStyleAttr::nsaBorderWidth, true);
                    S.GetCrossLinkStyle().SetLineStyle(penSolidThin);
                  }});
  // Made with its dark scheme, which it keeps whatever the options say.
  Rows.push_back({"system.natural-material-colors.dark",
                  Translate("style_natural_colors_dark", "Natural + Colors on Black"), "material-strokes-dark", sbsNone,
                  penAutoTapered, "", "", NaturalSetup, NaturalClassicLook, NaturalModernLook});
  Rows.push_back({"system.colors-on-black-palette", Translate("style_colors_on_black", "Colors on Black"),
                  "colors-on-black", sbsHalfRound, penCable, "", "", nullptr, ClassicLook, [](TBuiltInStyleSheet& S) {
                    // The fills equal the background in this scheme, so the outline has to show
                    // the topic whatever the dark option says.
                    S.SetBorderWidth(0, 1.5);
                    S.UseTaperedLevels();
                  }});
  // The looks differ in the connector pen alone; shape and topic levels stay as constructed.
  Rows.push_back({"system.black-and-white", Translate("style_black_and_white", "Black and White"), "black-and-white",
                  sbsDropRoundRect, penCable, "black-and-white", "black-and-white.dark", nullptr,
                  [](TBuiltInStyleSheet& S) { S.GetHierarchicalRelationStyle().SetLineStyle(penCable); },
                  [](TBuiltInStyleSheet& S) { S.GetHierarchicalRelationStyle().SetLineStyle(penSolidThin); }});
  // The same scheme pair, shape and looks as Soft Colors; the setup makes the difference.
  Rows.push_back({"system.soft-palette-left-right", Translate("style_soft_colors_left_right", "Soft Colors Left-Right"),
                  "soft-palette", sbsHalfRound, penCable, "soft-palette", "soft-palette.dark", SetLeftRight,
                  ClassicLook, ModernLook});
  return Rows;
}

}  // namespace

// Meant to run once per manager: AddStyleSheet does not check for repeated keys, so a second call
// would register every sheet again.
void RegisterBuiltInStyles(TStyleManager& Manager) {
  // Schemes first: each sheet looks its scheme up while it is made.
  for (const TSchemeRow& Row : SchemeRows) Manager.AddColorScheme(MakeScheme(Row));

  // Every sheet matches the current options before anyone sees it.
  for (const TSheetRow& Row : SheetRows()) {
    auto Sheet = std::make_unique<TBuiltInStyleSheet>(Manager, Row);
    Sheet->OptionsChanged();
    // Ownership passes to the manager, which also appends the sheet to the user's order; Sheet is
    // empty afterwards.
    Manager.AddStyleSheet(std::move(Sheet));
  }

  // Comes after the loop because the key is looked up among the registered sheets; an unknown key
  // would make the first sheet the default.
  Manager.SetDefaultStyleSheetKey(DefaultStyleSheetKey);
}

void RegisterBuiltInStyles() {
  // StyleManager may create the manager on this call, so a text measuring factory has to be
  // installed earlier to take effect.
  RegisterBuiltInStyles(StyleManager());
}

}  // namespace iw
