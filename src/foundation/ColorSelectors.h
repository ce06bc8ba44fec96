// The rules of the colour selector button: its colour and swatch size, the look of the swatch, the
// answer of the colour dialog, and the program-wide list of the user's custom colours. The GTK
// button in foundation/gui draws what these answer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Colors.h"

namespace iw {

class IStringList;

// How the colour none is drawn: a crossed-out swatch or the word "Auto" on button face.
enum class TNoneColorLook { ncCrossed, ncAutoText };
// What the swatch shows.
enum class TSwatchLook { slColor, slCrossed, slAutoText };
TSwatchLook SwatchLook(TColor Color, TNoneColorLook NoneLook) noexcept;

// The colour the dialog answers for an invalid pick.
inline constexpr TColor InvalidDialogColor = 0xFFFFFFFF;

class TColorSelectorState {
 public:
  TColorSelectorState() = default;
  TColorSelectorState(const TColorSelectorState&) = delete;
  TColorSelectorState& operator=(const TColorSelectorState&) = delete;

  TColor SelectedColor() const noexcept { return FSelectedColor; }
  // Stores a new colour, redraws and fires OnColorChange; nothing when unchanged.
  void SetSelectedColor(TColor Value);
  int GlyphWidth() const noexcept { return FGlyphWidth; }
  void SetGlyphWidth(int Value);
  int GlyphHeight() const noexcept { return FGlyphHeight; }
  void SetGlyphHeight(int Value);
  TNoneColorLook NoneLook() const noexcept { return FNoneLook; }
  void SetNoneLook(TNoneColorLook Value);
  TSwatchLook Look() const noexcept { return SwatchLook(FSelectedColor, FNoneLook); }

  // A change of screen density from D to M pixels per inch: the swatch size follows (MulDiv).
  void ScaleBy(int M, int D);

  // The colour dialog closed: nullopt when cancelled. A confirmed pick takes the colour
  // (OnColorChange when it differs) and then fires OnColorSelected; InvalidDialogColor raises.
  void DialogClosed(std::optional<TColor> Picked);

  std::function<void()> OnColorChange;
  std::function<void()> OnColorSelected;
  // The swatch must be drawn again.
  std::function<void()> OnRedraw;

 private:
  void Redraw();
  TColor FSelectedColor = clWhite;
  int FGlyphWidth = 16;
  int FGlyphHeight = 15;
  TNoneColorLook FNoneLook = TNoneColorLook::ncCrossed;
};

// The user's custom colours, program-wide: "ColorA=BBGGRR" lines (six hexadecimal digits each).
// The shell installs the list the settings store keeps; none until then.
std::shared_ptr<IStringList> CustomColorList();
void SetCustomColorList(std::shared_ptr<IStringList> List);

// Entries stored as "FFFFFFFF" (no colour) become black "000000" in the list itself.
void NormalizeCustomColors(IStringList& List);
// The colours of the list in order; entries that are not six hexadecimal digits are skipped.
std::vector<TColor> CustomColorsOf(const IStringList& List);
// Replaces the list's entries by the colours, named "ColorA", "ColorB", ...
void StoreCustomColors(IStringList& List, const std::vector<TColor>& Colors);
// The most custom colours the dialog keeps.
inline constexpr size_t MaxCustomColors = 16;
// The custom colours after the user confirmed Picked: a colour found neither among the standard
// ones nor among the custom ones goes first, the oldest falls off beyond MaxCustomColors.
std::vector<TColor> CustomColorsAfterPick(std::vector<TColor> Custom, TColor Picked);
// The standard colours the dialog offers.
const std::vector<TColor>& StandardDialogColors();

}  // namespace iw
