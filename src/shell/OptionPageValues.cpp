// The values of the General, Snap Options and Fonts pages.
#include "shell/OptionPageValues.h"

#include <algorithm>
#include <cmath>

#include "editor/EditorOptions.h"
#include "editor/IWMindMapViewer.h"
#include "foundation/IWImages.h"
#include "foundation/ScopeExit.h"
#include "foundation/UIStyleControllers.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindNodeStyleData.h"
#include "platform/SysUtils.h"
#include "styles/StylingUtils.h"

namespace iw {

TGeneralPageValues ReadGeneralPage() {
  const TEditorOptions& O = EditorOptions();
  TGeneralPageValues V;
  V.Layout = O.NewMindMapLayout();
  V.ShowHints = TEditorOptions::ShowHints();
  V.ShowEditorHint = O.ShowEditorHint();
  V.ShowLinefeedHint = O.ShowLinefeedHint();
  V.WheelZoom = O.RevertScrollWheelZoom() ? TWheelZoomDirection::wzdUpZoomsOut : TWheelZoomDirection::wzdUpZoomsIn;
  V.CtrlWheel = O.CtrlScrollWheelZoom() ? TCtrlWheelMode::cwmCtrlZooms : TCtrlWheelMode::cwmCtrlScrolls;
  V.AutoSave = O.AutoSave;
  V.SingleWindowApp = O.SingleWindowApp;
  V.Language = TranslationManager().Language();
  // Without an image module LargeImages keeps the struct's initial value.
  if (const TIWImagesDM* Images = IWImagesDM()) V.LargeImages = Images->LargeImages();
  V.DarkMode = UIStyleController().DarkMode();
  return V;
}

// Each notice is worked out by comparing the old setting with the page's value, so both
// comparisons must come before the matching assignment; afterwards the two would be equal and the
// change would go unnoticed.
TGeneralPageNotices ApplyGeneralPage(const TGeneralPageValues& V) {
  TEditorOptions& O = EditorOptions();
  TGeneralPageNotices Notices;
  Notices.AppStyleChanged = O.SingleWindowApp != V.SingleWindowApp;
  {
    O.BeginUpdate();
    // Ends the update when the block is left, also by an exception, and before the language, image
    // size and dark mode are changed.
    TScopeExit End([&O] { O.EndUpdate(); });
    O.SetNewMindMapLayout(V.Layout);
    TEditorOptions::SetShowHints(V.ShowHints);
    O.SetShowEditorHint(V.ShowEditorHint);
    O.SetShowLinefeedHint(V.ShowLinefeedHint);
    O.SetRevertScrollWheelZoom(V.WheelZoom == TWheelZoomDirection::wzdUpZoomsOut);
    O.SetCtrlScrollWheelZoom(V.CtrlWheel == TCtrlWheelMode::cwmCtrlZooms);
    O.AutoSave = V.AutoSave;
    O.SingleWindowApp = V.SingleWindowApp;
  }
  Notices.LanguageChanged = TranslationManager().Language() != V.Language;
  TranslationManager().SetLanguage(V.Language);
  if (TIWImagesDM* Images = IWImagesDM()) Images->SetLargeImages(V.LargeImages);
  UIStyleController().SetDarkMode(V.DarkMode);
  return Notices;
}

// For parent mode the result is built from the free mode alone, so the direction and flow of
// Layout are dropped with it; other layouts pass through unchanged.
TLayoutOptions ShownNewMapLayout(const TLayoutOptions& Layout) {
  return Layout.Mode == TLayoutMode::lmParent ? TLayoutOptions(TLayoutMode::lmFree) : Layout;
}

std::string NewMapLayoutDirFlowCaption(const TLayoutOptions& Layout) {
  const TLayoutOptions Shown = ShownNewMapLayout(Layout);
  std::string Caption = GetLayoutDirectionCaption(Shown.Direction);
  // The flow is named only when it differs from the default of the shown mode, which for parent
  // mode is the default of free.
  if (Shown.Flow != DefaultLayoutFlow(Shown.Mode)) Caption += " - " + GetLayoutFlowCaption(Shown.Flow);
  return Caption;
}

TSnapPageValues ReadSnapPage(const TSnapEngineOptions& Options) {
  return {Options.SnapEnabled(), Options.ActiveGuideLines(), Options.SnapToGridEnabled, Options.GridSize()};
}

void ApplySnapPage(const TSnapPageValues& Values, TSnapEngineOptions& Options) {
  Options.BeginUpdate();
  // Pairs with BeginUpdate on every way out, so a setter that throws cannot leave the options in
  // the updating state.
  TScopeExit End([&Options] { Options.EndUpdate(); });
  Options.SetActiveGuideLines(Values.Guides);
  Options.SnapToGridEnabled = Values.SnapToGrid;
  Options.SetGridSize(Values.GridSize);
  Options.SetSnapEnabled(Values.SnapEnabled);
}

// The trackbar is logarithmic: position 0 gives 2^-1 = 0.5, Half gives 1 and twice Half gives 2.
// The result is rounded to whole percents, so three quarters of the way gives 1.41 instead of
// 1.4142. The cast to double keeps the division from dropping the fraction.
double ScaleFactorOfPosition(int Position) {
  constexpr int Half = ScaleTrackbarMax / 2;
  return Round(std::pow(2.0, double(Position) / Half - 1) * 100) / 100.0;
}

// Inverse of ScaleFactorOfPosition. Factors outside 0.5 to 2 end at the nearer end of the
// trackbar: 4 gives (2 + 1) * Half, which is clamped to the maximum.
int PositionOfScaleFactor(double Factor) {
  constexpr int Half = ScaleTrackbarMax / 2;
  // Written as a negation so that NaN is caught along with zero and negative factors, for which
  // the logarithm has no usable value.
  if (!(Factor > 0)) return Half;
  return std::clamp(Round((std::log2(Factor) + 1) * Half), 0, ScaleTrackbarMax);
}

std::string ScaleFactorCaption(double Factor) {
  return Format("%d%%", Round(Factor * 100));
}

void TVisualStylePageValues::MoveScale(int Position) {
  ScalePosition = std::clamp(Position, 0, ScaleTrackbarMax);
  ScaleMoved = true;
}

// Until the trackbar is moved the loaded factor is returned exactly. Converting it to a position
// and back would change a factor that the trackbar cannot show, for example 3 into 2.
double TVisualStylePageValues::ScaleFactor() const {
  return ScaleMoved ? ScaleFactorOfPosition(ScalePosition) : LoadedScaleFactor;
}

namespace {

// Returns the style manager's own data by reference, so what ApplyVisualStylePage sets through it
// takes effect there. The return after the switch serves values outside the enumeration.
TMindNodeStyleData& SampleStyle(TFontSample Sample) {
  TStyleManager& M = StyleManager();
  switch (Sample) {
    case TFontSample::fsCentralTheme:
      return M.GetCentralThemeData();
    case TFontSample::fsMainBranch:
      return M.GetMainBranchData();
    case TFontSample::fsSubBranch:
      return M.GetSubBranchData();
    case TFontSample::fsLabels:
      return M.GetTextData();
    case TFontSample::fsOutline:
      return M.GetOutlineData();
  }
  return M.GetTextData();
}

// For the other samples ReadVisualStylePage leaves the pen width at its initial value.
bool TakesPenWidth(TFontSample Sample) {
  return Sample == TFontSample::fsCentralTheme || Sample == TFontSample::fsMainBranch ||
         Sample == TFontSample::fsSubBranch;
}

}  // namespace

TVisualStylePageValues ReadVisualStylePage() {
  TVisualStylePageValues V;
  for (int I = 0; I < FontSampleCount; ++I) {
    const auto Sample = static_cast<TFontSample>(I);
    const TMindNodeStyleData& Data = SampleStyle(Sample);
    TFont& F = V.Fonts[static_cast<std::size_t>(I)];
    F.Name = Data.GetFontName();
    // The font holds the size as a whole number, so the unrounded size is kept beside it for
    // ApplyVisualStylePage.
    V.ExactSizes[static_cast<std::size_t>(I)] = Data.GetFontSize();
    F.Size = Round(Data.GetFontSize());
    F.Style = static_cast<uint8_t>(Data.GetFontStyles().Bits());
    if (TakesPenWidth(Sample)) V.PenWidths[static_cast<std::size_t>(I)] = Data.GetDefaultBorderWidth();
  }
  V.LoadedScaleFactor = TMindMapViewer::EditorScaleFactor();
  // The position may be rounded or clamped, which is why the loaded factor is kept as well.
  V.ScalePosition = PositionOfScaleFactor(V.LoadedScaleFactor);
  return V;
}

TFont ChosenFont(const TFont& Old, std::string Family, int Size, bool Bold, bool Italic) {
  TFont F = Old;
  F.Name = std::move(Family);
  F.Size = std::max(1, Size);
  // Clears just the bold and italic bits, so that other style bits of the old font survive the
  // choice.
  F.Style = Old.Style & ~(FontStyleBold | FontStyleItalic);
  if (Bold) F.Style |= FontStyleBold;
  if (Italic) F.Style |= FontStyleItalic;
  return F;
}

void RestoreDefaultFonts(TVisualStylePageValues& Values) {
  struct TDefault {
    int Size;
    uint8_t Style;
  };
  // Indexed like Fonts and ExactSizes, by the numeric value of TFontSample; the order of the rows
  // must follow that enumeration.
  constexpr std::array<TDefault, FontSampleCount> Defaults{
      {{15, FontStyleBold}, {12, FontStyleBold}, {10, FontStyleBold}, {10, 0}, {9, FontStyleBold}}};
  const std::string Name = StyleManager().GetDefaultFontName();
  for (std::size_t I = 0; I < Defaults.size(); ++I) {
    Values.Fonts[I].Name = Name;
    Values.Fonts[I].Size = Defaults[I].Size;
    // Must be set together with the font's size. If an exact size of 12.4 stayed beside a default
    // of 12, ApplyVisualStylePage would take the size as unchanged and write 12.4.
    Values.ExactSizes[I] = Defaults[I].Size;
    Values.Fonts[I].Style = Defaults[I].Style;
  }
}

void ApplyVisualStylePage(const TVisualStylePageValues& Values) {
  for (int I = 0; I < FontSampleCount; ++I) {
    TMindNodeStyleData& Data = SampleStyle(static_cast<TFontSample>(I));
    const TFont& F = Values.Fonts[static_cast<std::size_t>(I)];
    const double Exact = Values.ExactSizes[static_cast<std::size_t>(I)];
    Data.BeginUpdate();
    // Declared inside the loop, so each style's update ends before the next style is touched, also
    // when a setter throws.
    TScopeExit End([&Data] { Data.EndUpdate(); });
    Data.SetFontName(F.Name);
    // A size that still equals the rounded exact one counts as unchanged and keeps its fraction:
    // 10.4 is shown as 10 and written back as 10.4, while a choice of 12 is written as 12.
    Data.SetFontSize(F.Size == Round(Exact) ? Exact : F.Size);
    Data.SetFontStyles(TFontStyles::FromBits(F.Style));
  }
  TMindMapViewer::SetEditorScaleFactor(Values.ScaleFactor());
}

}  // namespace iw
