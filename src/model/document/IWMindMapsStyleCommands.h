// The style commands of a map: element styles, relation and group border styles, map style
// options, the palette and style presets, copying and pasting styles, and clearing them. Each is
// one undoable step under its caption.
#pragma once

#include <cstdint>
#include <functional>

#include "model/document/IWMindMapsCommands.h"

namespace iw {

class TMapStyleCommands : public TMapCommandFamily {
 public:
  explicit TMapStyleCommands(TMindMap& Map) noexcept : TMapCommandFamily(Map) {}

  void SetAlign(TStyleTextAlign Align);
  void SetBorderStyle(TNodeBorderStyle Style);
  void SetBorderWidth(double Width);
  void SetCallout(TTextCalloutStyle Callout);
  void SetFillColor(TColor Color);
  void SetStrokeColor(TColor Color);
  void SetTextColor(TColor Color);
  void SetStrokeStyle(TBorderStrokeStyle Style);
  void SetFontSize(double Size);
  void SetFontStyle(TFontStyle Style, bool Include);
  void SetFontStyles(TFontStyles Styles);
  void ToggleFontStyle(TFontStyle Style);
  void SetMinWidth(double Width);
  void SetMinHeight(double Height);
  void SetRelationLineStyle(TRelationLineStyle Style);
  void SetRelationLineWidth(float Width);
  void SetRelationPathStyle(TRelationPathStyle Style);
  void SetSourceArrow(TRelationArrowStyle Arrow);
  void SetTargetArrow(TRelationArrowStyle Arrow);
  void SetGroupBorderStyle(TNodeGroupBorderStyle Style);
  void SetGroupPadding(int Padding);
  void SetConnectionStyle(TMapConnectionStyle Style);
  void SetBackgroundColor(TColor Color);
  void SetCheckboxColor(TColor Color);
  void SetNoteIndicatorColor(TColor Color);
  // Options: bit n stands for map style option n.
  void ClearMapStyleOptions(TMapStyleAttrs Options);
  void ApplyPaletteColor(int Index);
  void ApplyStylePreset(const TElementStyle& Style);
  void CopyStyle();
  // Raises, before anything changes, when the copied style does not fit every selected element.
  void PasteStyle();
  void ClearStyleValues(const TElementStyleAttrs& Attrs);
  void ClearCustomization();
  void ClearCustomPath();
  void ToggleCrossLinkAsHierarchy();
  void ToggleBranchBorder();

 private:
  void SetMapStyleOption(TMapStyleAttr Option, const std::function<void(TMindMapStyle&)>& Set);
};

}  // namespace iw
