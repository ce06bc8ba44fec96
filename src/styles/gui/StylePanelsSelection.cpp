// The style panel showing the selection: which sections it shows, and the values, the Default
// buttons and the enabled state of their controls.
#include "styles/gui/StylePanels.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/gui/ImageSpeedButtons.h"
#include "foundation/gui/SegmentedControlWidgets.h"
#include "model/basics/HlsColors.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/IWMindMapsStyleCommands.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindMapStyling.h"
#include "styles/StylingUtils.h"
#include "styles/gui/StylingCombos.h"

namespace iw {

// ---- Showing the selection

void TStylePanel::RelabelShapes(int Type) {
  // Only a node group takes the group border lists; any other kind that shows the shape section
  // gets the topic ones.
  const bool Topic = Type != etNodeGroup;
  FShapeValues.Reset(Topic ? TopicShapeSegmentValues() : GroupShapeSegmentValues());
  // Each segment gets its picture and hint here, because WriteRecent later rewrites just the last
  // one. Without this pass the other segments would keep the pictures of the kind shown before.
  for (int I = 0; I < FShapeValues.Count(); ++I) {
    const int V = FShapeValues.Value(I);
    ShapeSegments->SetSegmentImageIndex(I, Topic ? GetBorderStyleImageIndex(V) : GetGroupBorderStyleImageIndex(V));
    ShapeSegments->SetSegmentHint(I,
                                  MakeTitledHint(Topic ? GetBorderStyleCaption(V) : GetGroupBorderStyleCaption(V), ""));
  }
  // WriteValues looks widths up in this span and uses the index found as the row of
  // BorderWidthCombo, so the span and the rows of the combo must change together.
  FBorderWidthItems = Topic ? TopicBorderWidthItems() : GroupBorderWidthItems();
  // A count, not a flag: UpdateFromSelection has already raised it when it gets here, so it goes
  // from 1 to 2 and back to 1, and the outer refresh stays guarded after the refill.
  ++FUpdating;
  FillWidthCombo(BorderWidthCombo, FBorderWidthItems);
  --FUpdating;
  // The remembered row belonged to the list just replaced. Keeping it could make WriteCombo take
  // an equal row number of the new list for the same width.
  FLastBorderWidth = -1;
  ShapeLbl.set_text(Topic ? Translate("mindmap_topic", "Topic") : Translate("mindmap_group_border", "Group Border"));
}

void TStylePanel::LayOut(int Type) {
  const TStylePanelLayout L = StylePanelLayout(static_cast<TMindMapElementType>(Type));
  // This must run before WriteValues, which relies on the shape values and width items of the new
  // kind.
  if (L.Shape) RelabelShapes(Type);
  FontPanel.set_visible(L.Font);
  ShapePanel.set_visible(L.Shape);
  for (const char* Name : {"DefaultBorderStyleBtn", "DefaultStrokeStyleBtn", "DefaultBorderWidthBtn"})
    DefaultButton(Name)->set_visible(L.ShapeDefaults);
  LabelPanel.set_visible(L.Label);
  NodeGroupPanel.set_visible(L.NodeGroup);
  ColorPanel.set_visible(L.Color);
  // The whole rows, their Default buttons with them.
  FStrokeRow->get_parent()->set_visible(L.StrokeRow);
  FTextRow->get_parent()->set_visible(L.TextRow);
  DefaultButton("DefaultFillColorBtn")->set_visible(L.FillDefault);
  DefaultButton("DefaultStrokeColorBtn")->set_visible(L.StrokeDefault);
  DefaultButton("DefaultTextColorBtn")->set_visible(L.TextDefault);
  // The layout decides only whether the button is seen; whether it can be pressed is settled in
  // the topic case of WriteValues.
  PaletteColorBtn.set_visible(L.PaletteButton);
  MinSizePanel.set_visible(L.MinSize);
  ImagePanel.set_visible(L.Image);
  RelationPanel.set_visible(L.Relation);
}

void TStylePanel::WriteRecent(TSegmentedControl& Segments, TRecentSegments& Values, int Value, int (*Icon)(int),
                              std::string (*Caption)(int)) {
  // Write answers the segment to select. A negative answer leaves the pictures and the selection
  // as they are.
  const int Segment = Values.Write(Value);
  if (Segment < 0) return;
  const int Last = Values.Count() - 1;
  // The last segment is refreshed whichever segment was answered, since its value is the one that
  // may have been replaced.
  Segments.SetSegmentImageIndex(Last, Icon(Values.Value(Last)));
  Segments.SetSegmentHint(Last, MakeTitledHint(Caption(Values.Value(Last)), ""));
  Segments.SelectSegment(Segment);
}

void TStylePanel::WriteCombo(Gtk::ComboBoxText& Combo, std::span<const int> Items, double Value, int Divisor,
                             int& Last) {
  // The divisor relates the whole-numbered items to the value: border and line widths pass 2,
  // paddings 1.
  const int Index = ItemIndexForValue(Items, Value, Divisor);
  // Last is what the panel wrote, the active row what the combo shows now, and both must agree to
  // skip the write. If the panel wrote row 2, the user picked row 4 and the style still answers
  // row 2, Last matches but the active row does not, so row 2 is set again.
  if (Index == Last && Combo.get_active_row_number() == Index) return;
  Last = Index;
  Combo.set_active(Index);
}

namespace {

// Whether the shown style assigns the button's value; only the shown kind's set is filled.
bool OwnAssigned(const TElementStyleAttrs& Assigned, TMapStyleAttrs MapAssigned, const char* Name) {
  // One shared attribute is enough, so a button that covers several attributes counts as assigned
  // when the style sets any of them. The sets of the other kinds come in empty and overlap
  // nothing; an unknown name answers false.
  const TStyleDefaultButton* B = FindStyleDefaultButton(Name);
  return B && (B->Element.Node.Overlaps(Assigned.Node) || B->Element.Text.Overlaps(Assigned.Text) ||
               B->Element.Relation.Overlaps(Assigned.Relation) || B->Map.Overlaps(MapAssigned));
}

}  // namespace

void TStylePanel::UpdateFromSelection(TMindMapElement* Element, bool Editable) {
  const int Type = Element ? Element->GetElementType() : etNone;
  // Held through the layout and all value writes, so that the change signals they raise run no
  // command. Every path must reach the matching decrement: an early return in between would leave
  // the panel's controls without effect.
  ++FUpdating;
  // Moving from one topic to another keeps the layout and rewrites only values.
  if (Type != FShownType) {
    FShownType = Type;
    LayOut(Type);
    // An unassigned minimum size is shown as 0, so 0 cannot mean that nothing was written yet; -1
    // does, and makes the next topic fill both fields.
    FLastMinWidth = FLastMinHeight = -1;
  }
  // The answer also depends on whether the map is loaded, which can change while the kind stays
  // the same, so it is compared on every call and not only after a change of kind.
  const bool MindMap = MindMapSectionShown(static_cast<TMindMapElementType>(Type), FMap.IsLoaded());
  if (MindMap != FMindMapShown) {
    FMindMapShown = MindMap;
    MindMapPanel.set_visible(MindMap);
  }
  FEditable = Editable;
  // With no element and the map section hidden, nothing is written and the controls keep their
  // last values.
  if (Element)
    WriteValues(Element, Editable);
  else if (MindMap)
    WriteMindMap(Editable);
  --FUpdating;
}

void TStylePanel::WriteMindMap(bool Editable) {
  const TMindMapStyle& Style = FMap.GetMapStyle();
  const int Numbering = static_cast<int>(FMap.GetAutoNumberingStyle());
  // The enum value serves directly as the row number, here and for the connection style below, so
  // the rows must stand in the order of the enumerators.
  if (Numbering != FLastAutoNumbering) AutoNumberingCombo.set_active(FLastAutoNumbering = Numbering);
  const int Connection = static_cast<int>(Style.GetConnectionStyle());
  if (Connection != FLastConnectionStyle) ConnectionStyleCombo.set_active(FLastConnectionStyle = Connection);
  BackgroundColorBtn.SetSelectedColor(Style.GetBackgroundColor());
  // An unassigned colour is shown as clNone, not as the colour the getter would answer; the note
  // indicator colour follows the same rule.
  CheckboxColorButton.SetSelectedColor(Style.IsAssigned(TMapStyleAttr::msaCheckboxColor) ? Style.GetCheckboxColor()
                                                                                         : clNone);
  NoteIndicatorColorButton.SetSelectedColor(
      Style.IsAssigned(TMapStyleAttr::msaNoteIndicatorColor) ? Style.GetNoteIndicatorColor() : clNone);
  for (Gtk::Widget* W : std::initializer_list<Gtk::Widget*>{
           &AutoNumberingCombo, &ConnectionStyleCombo, &BackgroundColorBtn, &CheckboxColorButton,
           &MakeCheckboxTintedBtn, &NoteIndicatorColorButton, &MakeNoteIndicatorTintedBtn, &MindMapStyleBtn})
    W->set_sensitive(Editable);
  const TMapStyleAttrs Assigned = Style.GetAssignedFlags();
  for (const char* Name :
       {"DefaultConnectionStyleBtn", "DefaultBkGndColorBtn", "DefaultCheckboxColorBtn", "DefaultNoteIndicatorColorBtn"})
    DefaultButton(Name)->set_sensitive(Editable && OwnAssigned({}, Assigned, Name));
}

void TStylePanel::WriteValues(TMindMapElement* Element, bool Editable) {
  const int Type = Element->GetElementType();
  // These controls are shared by the three kinds, so their enabled state is set once here;
  // relations have a colour button of their own.
  if (Type == etNode || Type == etText || Type == etNodeGroup)
    for (Gtk::Widget* W : std::initializer_list<Gtk::Widget*>{&FillColorBtn, &StrokeColorBtn, &TextColorBtn,
                                                              &MakeTransparentBtn, &AutoDeriveStrokeColorBtn})
      W->set_sensitive(Editable);
  auto WriteFont = [&](TFontStyles Styles, int Size, TStyleTextAlign Align) {
    // Segments 0 to 3 stand for the font styles with the enum values 0 to 3, so their order must
    // match the enum.
    for (int I = 0; I < 4; ++I) FontStyleSegments->SetSegmentDown(I, Styles.Contains(static_cast<TFontStyle>(I)));
    // Topics and texts share this combo and its list, so the remembered size stays valid when the
    // kind changes and needs no reset.
    if (Size != FLastFontSize) {
      FLastFontSize = Size;
      SetComboFontSize(FontSizeCombo, Size);
    }
    AlignSegments->SelectSegment(SegmentOfAlign(Align));
    FontStyleSegments->SetEnabled(Editable);
    AlignSegments->SetEnabled(Editable);
    FontSizeCombo.set_sensitive(Editable);
  };
  auto EnableDefaults = [&](const TElementStyleAttrs& Assigned, std::initializer_list<const char*> Names) {
    // DefaultButton answers nullptr for an unknown name and the result is used unchecked, so each
    // name listed must be one that was registered.
    for (const char* Name : Names) DefaultButton(Name)->set_sensitive(Editable && OwnAssigned(Assigned, {}, Name));
  };
  auto WriteClip = [&](TImageClipShape Clip, bool Enabled) {
    ClipSegments->SelectSegment(static_cast<int>(Clip));
    ClipSegments->SetEnabled(Enabled);
  };
  switch (Type) {
    case etNode: {
      auto* Node = static_cast<TMindMapNode*>(Element);
      // The effective style is a separate object owned by this case. It supplies values to show,
      // while the minimum sizes and the Default buttons go by the topic's own style below.
      const std::unique_ptr<TNodeStyle> Effective = Node->GetEffectiveStyle();
      WriteFont(Node->GetFontStyles(), Node->GetFontSize(), Effective->GetAlign());
      WriteRecent(*ShapeSegments, FShapeValues, Effective->GetBorderStyle(), GetBorderStyleImageIndex,
                  GetBorderStyleCaption);
      DashSegments->SelectSegment(static_cast<int>(Effective->GetStrokeStyle()));
      WriteCombo(BorderWidthCombo, FBorderWidthItems, Node->GetBorderWidth(), 2, FLastBorderWidth);
      FillColorBtn.SetSelectedColor(Node->GetFillColor());
      StrokeColorBtn.SetSelectedColor(Node->GetStrokeColor());
      TextColorBtn.SetSelectedColor(Node->GetTextColor());
      const TNodeStyle& Own = Node->GetStyle();
      // Written only when the value changed, so that a text being typed stays.
      const auto WriteSize = [&](Gtk::Entry& Edit, TNodeStyleAttr A, double V, int& Last) {
        // The comparison is made after rounding: going from 79.6 to 80.2 gives 80 both times and
        // leaves the field alone. An unassigned size gives 0 whatever V holds.
        const int Size = Own.IsAssigned(A) ? static_cast<int>(std::lround(V)) : 0;
        if (Size == Last) return;
        Last = Size;
        Edit.set_text(std::to_string(Size));
      };
      WriteSize(MinWidthEdit, TNodeStyleAttr::nsaMinWidth, Own.GetMinWidth(), FLastMinWidth);
      WriteSize(MinHeightEdit, TNodeStyleAttr::nsaMinHeight, Own.GetMinHeight(), FLastMinHeight);
      for (Gtk::Widget* W :
           std::initializer_list<Gtk::Widget*>{&BorderStyleDropDown, &BorderWidthCombo, &MinWidthEdit, &MinHeightEdit,
                                               &MinWidthUp, &MinWidthDown, &MinHeightUp, &MinHeightDown})
        W->set_sensitive(Editable);
      ShapeSegments->SetEnabled(Editable);
      DashSegments->SetEnabled(Editable);
      // Besides being editable, the map needs a colour scheme that PaletteUsable accepts.
      PaletteColorBtn.set_sensitive(Editable && PaletteUsable(SchemeOf(FMap)));
      // The clip shape is selected even for a topic without an embedded image, but its segments
      // are then disabled.
      WriteClip(Node->GetEmbeddedImageClip(), Editable && Node->HasEmbeddedImage());
      // Only the Node set is filled, from the own style, so a value that merely comes from
      // elsewhere leaves its Default button disabled.
      EnableDefaults({.Node = Own.GetAssignedFlags(), .Text = {}, .Relation = {}},
                     {"DefaultFontBtn", "DefaultAlignmentBtn", "DefaultBorderStyleBtn", "DefaultStrokeStyleBtn",
                      "DefaultBorderWidthBtn", "DefaultFillColorBtn", "DefaultStrokeColorBtn", "DefaultTextColorBtn",
                      "DefaultMinWidthBtn", "DefaultMinHeightBtn"});
      break;
    }
    case etImage:
      WriteClip(static_cast<TMindMapImage*>(Element)->GetClip(), Editable);
      break;
    case etText: {
      auto* Text = static_cast<TMindMapText*>(Element);
      const TTextStyle& Own = Text->GetStyle();
      // The size is rounded to a whole number for the combo, halves away from zero: 10.5 is shown
      // as 11.
      WriteFont(Text->GetFontStyles(), static_cast<int>(std::lround(Text->GetFontSize())), Own.GetAlign());
      CallOutSegments->SelectSegment(static_cast<int>(Own.GetCallout()));
      CallOutSegments->SetEnabled(Editable);
      FillColorBtn.SetSelectedColor(Text->GetFillColor());
      TextColorBtn.SetSelectedColor(Text->GetTextColor());
      EnableDefaults(
          {.Node = {}, .Text = Own.GetAssignedFlags(), .Relation = {}},
          {"DefaultFontBtn", "DefaultAlignmentBtn", "DefaultCallOutBtn", "DefaultFillColorBtn", "DefaultTextColorBtn"});
      break;
    }
    case etNodeGroup: {
      // A group is read straight from its own style, with no effective style in between, and this
      // case touches no Default buttons.
      const TNodeGroupStyle& Style = static_cast<TNodeGroup*>(Element)->GetStyle();
      WriteRecent(*ShapeSegments, FShapeValues, Style.GetBorderStyle(), GetGroupBorderStyleImageIndex,
                  GetGroupBorderStyleCaption);
      DashSegments->SelectSegment(static_cast<int>(Style.GetStrokeStyle()));
      // The span holds the group widths by now, because the change to this kind went through
      // RelabelShapes.
      WriteCombo(BorderWidthCombo, FBorderWidthItems, Style.GetBorderWidth(), 2, FLastBorderWidth);
      WriteCombo(PaddingCombo, PaddingItems(), Style.GetPadding(), 1, FLastPadding);
      FillColorBtn.SetSelectedColor(Style.GetFillColor());
      StrokeColorBtn.SetSelectedColor(Style.GetStrokeColor());
      for (Gtk::Widget* W : std::initializer_list<Gtk::Widget*>{&BorderStyleDropDown, &BorderWidthCombo, &PaddingCombo})
        W->set_sensitive(Editable);
      ShapeSegments->SetEnabled(Editable);
      DashSegments->SetEnabled(Editable);
      break;
    }
    // Both kinds are handled as TMindMapRelation and share the whole section.
    case etCrossLink:
    case etParentRelation: {
      auto* Relation = static_cast<TMindMapRelation*>(Element);
      const std::unique_ptr<TRelationStyle> Effective = Relation->GetEffectiveStyle();
      PathStyleSegments->SelectSegment(static_cast<int>(Effective->GetPathStyle()));
      WriteRecent(*LineStyleSegments, FLineStyleValues, Effective->GetLineStyle(), GetLineStyleImageIndex,
                  GetLineStyleCaption);
      WriteCombo(LineWidthCombo, RelationLineWidthItems(), Effective->GetLineWidth(), 2, FLastLineWidth);
      // Source and target keep separate recent values and pictures, so picking an arrow for one
      // end does not alter the segments of the other; the captions are shared.
      WriteRecent(*SourceArrowSegments, FSourceArrowValues, Effective->GetSourceArrow(), GetSourceArrowImageIndex,
                  GetArrowStyleCaption);
      WriteRecent(*TargetArrowSegments, FTargetArrowValues, Effective->GetTargetArrow(), GetTargetArrowImageIndex,
                  GetArrowStyleCaption);
      RelationColorBtn.SetSelectedColor(Effective->GetColor());
      for (TSegmentedControl* S : {PathStyleSegments, LineStyleSegments, SourceArrowSegments, TargetArrowSegments})
        S->SetEnabled(Editable);
      for (Gtk::Widget* W : std::initializer_list<Gtk::Widget*>{
               &LineStyleDropdown, &SourceArrowDropdown, &TargetArrowDropdown, &LineWidthCombo, &RelationColorBtn})
        W->set_sensitive(Editable);
      // The flags come from the relation's own style, not from Effective, which supplied the
      // values above.
      EnableDefaults({.Node = {}, .Text = {}, .Relation = Relation->GetStyle().GetAssignedFlags()},
                     {"DefaultPathStyleBtn", "DefaultLineStyleBtn", "DefaultLineWidthBtn", "DefaultSourceArrowBtn",
                      "DefaultTargetArrowBtn", "DefaultLineColorBtn"});
      break;
    }
    // Other kinds have no values to write. A new kind needs a case here as well as a layout, or
    // its sections would show what the previous selection left in them.
    default:
      break;
  }
}

}  // namespace iw
