// The native reader's style elements: topic, text and relation styles, the map's style options and
// a style sheet's levels.
#include "model/filers/IWFilers.h"

#include <vector>

#include "foundation/HVStrUtils.h"
#include "foundation/XMLFilers.h"
#include "model/filers/IwdxReadKit.h"
#include "model/format/IwdxFormat.h"
#include "model/styles/IWStyleManager.h"

namespace iw {

namespace {

using namespace iwdxread;

// The font child of a topic or text style: (bit set, flags, scale).
struct TFontRead {
  // Present tells a missing font child from one that states nothing. A bare font element still
  // counts as assigned, with no style bits and scale 1, while a missing one leaves the font
  // unassigned.
  bool Present = false;
  TFontStyles Styles;
  float Scale = 1;
};

// The four style bits and the scale travel together under one assigned flag, so a font child that
// sets only bold also fixes the scale at 1 for the style that takes it.
TFontRead ReadFont(const TEl& StyleElement) {
  TFontRead R;
  const TEl* F = Child(StyleElement, iwdx::Font);
  if (!F) return R;
  R.Present = true;
  if (ReadBool(*F, iwdx::Bold)) R.Styles |= TFontStyle::fsBold;
  if (ReadBool(*F, iwdx::Italic)) R.Styles |= TFontStyle::fsItalic;
  if (ReadBool(*F, iwdx::Strikethrough)) R.Styles |= TFontStyle::fsStrikeOut;
  if (ReadBool(*F, iwdx::Underline)) R.Styles |= TFontStyle::fsUnderline;
  // The scale is clamped to 0.01..100, so a stored 0 becomes 0.01 and 250 becomes 100. Without the
  // attribute the fallback is 1, which the writer relies on when it leaves that value out.
  R.Scale = static_cast<float>(EnsureRange(ReadNumber(*F, iwdx::Scale, 1), 0.01, 100.0));
  return R;
}

// Clears the assigned flags, then sets a flag and its value for each item found in E. An item that
// is missing or not understood stays unassigned, so the style can still inherit it.
void ReadNodeStyleElement(const TEl& E, TNodeStyle& S) {
  TStyleUpdate Update(S);
  S.SetAssignedFlags({});
  // The index in the keyword table is cast straight to the enum, so the table and the enum must
  // keep the same order: index 2 becomes the enumerator of value 2. An unknown word gives a
  // negative index and is passed over.
  if (int A = FindKeyword(iwdx::TextAlignments, AttrText(E, iwdx::Align)); A >= 0) {
    S.SetAssigned(TNodeStyleAttr::nsaAlign, true);
    S.SetAlign(static_cast<TStyleTextAlign>(A));
  }
  if (TFontRead F = ReadFont(E); F.Present) {
    S.SetAssigned(TNodeStyleAttr::nsaFont, true);
    S.SetFontStyles(F.Styles);
    S.SetFontScale(F.Scale);
  }
  TColor C;
  if (ReadColorChild(&E, iwdx::FillColor, C)) {
    S.SetAssigned(TNodeStyleAttr::nsaFillColor, true);
    S.SetFillColor(C);
  }
  if (ReadColorChild(&E, iwdx::TextColor, C)) {
    S.SetAssigned(TNodeStyleAttr::nsaTextColor, true);
    S.SetTextColor(C);
  }
  if (ReadColorChild(&E, iwdx::StrokeColor, C)) {
    S.SetAssigned(TNodeStyleAttr::nsaStrokeColor, true);
    S.SetStrokeColor(C);
  }
  if (int Shape = FindKeyword(iwdx::TopicShapes, AttrText(E, iwdx::BorderStyle)); Shape >= 0) {
    S.SetAssigned(TNodeStyleAttr::nsaShape, true);
    S.SetBorderStyle(static_cast<TNodeBorderStyle>(Shape));
  }
  // The presence of the attribute decides here, not its value, so a width of 0 is read as an
  // assigned 0. Out of range numbers are pulled in: -5 becomes 0 and 2000 becomes 1000.
  if (E.Attributes.Contains(iwdx::BorderWidth)) {
    S.SetAssigned(TNodeStyleAttr::nsaBorderWidth, true);
    S.SetBorderWidth(EnsureRange(ReadNumber(E, iwdx::BorderWidth, 1), 0.0, 1000.0));
  }
  if (int Dash = FindKeyword(iwdx::DashStyles, AttrText(E, iwdx::StrokeStyle)); Dash >= 0) {
    S.SetAssigned(TNodeStyleAttr::nsaStrokeStyle, true);
    S.SetStrokeStyle(static_cast<TBorderStrokeStyle>(Dash));
  }
  // An attribute with empty text counts as missing for the two minimum sizes, which keeps it from
  // turning into an assigned 0.
  if (!AttrText(E, iwdx::MinWidth).empty()) {
    S.SetAssigned(TNodeStyleAttr::nsaMinWidth, true);
    S.SetMinWidth(ReadNumber(E, iwdx::MinWidth, 0));
  }
  if (!AttrText(E, iwdx::MinHeight).empty()) {
    S.SetAssigned(TNodeStyleAttr::nsaMinHeight, true);
    S.SetMinHeight(ReadNumber(E, iwdx::MinHeight, 0));
  }
}

// Works like ReadNodeStyleElement: flags are cleared first, and each value that can be read is
// then marked and stored. The keyword tables used here must match their enums in order too.
void ReadRelationStyleElement(const TEl& E, TRelationStyle& S) {
  TStyleUpdate Update(S);
  S.SetAssignedFlags({});
  if (int L = FindKeyword(iwdx::RelationLineStyles, AttrText(E, iwdx::LineStyle)); L >= 0) {
    S.SetAssigned(TRelationStyleAttr::rsaLineStyle, true);
    S.SetLineStyle(static_cast<TRelationLineStyle>(L));
  }
  // A line width has to be positive to count. Missing, zero and negative widths all leave it
  // unassigned, unlike a topic's border width, where 0 is a value. A width of 2500 is stored as
  // 1000.
  if (double W = ReadNumber(E, iwdx::LineWidth, 0); W > 0) {
    S.SetAssigned(TRelationStyleAttr::rsaLineWidth, true);
    S.SetLineWidth(static_cast<float>(std::min(W, 1000.0)));
  }
  if (int P = FindKeyword(iwdx::PathStyles, AttrText(E, iwdx::PathStyle)); P >= 0) {
    S.SetAssigned(TRelationStyleAttr::rsaPathStyle, true);
    S.SetPathStyle(static_cast<TRelationPathStyle>(P));
  }
  if (int A = FindKeyword(iwdx::Arrows, AttrText(E, iwdx::SourceArrow)); A >= 0) {
    S.SetAssigned(TRelationStyleAttr::rsaSourceArrow, true);
    S.SetSourceArrow(static_cast<TRelationArrowStyle>(A));
  }
  if (int A = FindKeyword(iwdx::Arrows, AttrText(E, iwdx::TargetArrow)); A >= 0) {
    S.SetAssigned(TRelationStyleAttr::rsaTargetArrow, true);
    S.SetTargetArrow(static_cast<TRelationArrowStyle>(A));
  }
  TColor C;
  if (ReadColorChild(&E, iwdx::Color, C)) {
    S.SetAssigned(TRelationStyleAttr::rsaColor, true);
    S.SetColor(C);
  }
}

// The same clear and assign pattern for free texts. It shares ReadFont and the alignment keywords
// with the topic styles, so a change to either affects both kinds.
void ReadTextStyleElement(const TEl& E, TTextStyle& S) {
  TStyleUpdate Update(S);
  S.SetAssignedFlags({});
  TColor C;
  if (ReadColorChild(&E, iwdx::FillColor, C)) {
    S.SetAssigned(TTextStyleAttr::tsaFillColor, true);
    S.SetFillColor(C);
  }
  if (ReadColorChild(&E, iwdx::TextColor, C)) {
    S.SetAssigned(TTextStyleAttr::tsaTextColor, true);
    S.SetTextColor(C);
  }
  if (int A = FindKeyword(iwdx::TextAlignments, AttrText(E, iwdx::Align)); A >= 0) {
    S.SetAssigned(TTextStyleAttr::tsaAlign, true);
    S.SetAlign(static_cast<TStyleTextAlign>(A));
  }
  if (int A = FindKeyword(iwdx::Callouts, AttrText(E, iwdx::Callout)); A >= 0) {
    S.SetAssigned(TTextStyleAttr::tsaCallout, true);
    S.SetCallout(static_cast<TTextCalloutStyle>(A));
  }
  if (TFontRead F = ReadFont(E); F.Present) {
    S.SetAssigned(TTextStyleAttr::tsaFont, true);
    S.SetFontStyles(F.Styles);
    S.SetFontScale(F.Scale);
  }
}

// The "mindmap" options of a map style: connection style and the three colours, bits 0..3.
void ReadMapOptions(const TEl* Style, TMindMapStyleBase& S) {
  // A null Style or a missing options child leaves S as it was. The assigned flags are not cleared
  // here, so callers must do that first, as ReadMapStyle and ReadStyleSheetStyle do.
  const TEl* M = Style ? Child(*Style, iwdx::MindMap) : nullptr;
  if (!M) return;
  // The connection style attribute wins whenever it is present. If its keyword is unknown, the
  // style stays unassigned and the natural paths flag is not consulted; that flag serves only
  // elements without the attribute.
  if (M->Attributes.Contains(iwdx::ConnectionStyle)) {
    if (int C = FindKeyword(iwdx::ConnectionStyles, AttrText(*M, iwdx::ConnectionStyle)); C >= 0) {
      S.SetAssigned(TMapStyleAttr::msaConnectionStyle, true);
      S.SetConnectionStyle(static_cast<TMapConnectionStyle>(C));
    }
  } else if (bool Natural; TryTextToBool(AttrText(*M, iwdx::NaturalPaths), Natural)) {
    S.SetAssigned(TMapStyleAttr::msaConnectionStyle, true);
    // The flag knows just two of the styles: true reads as mcsBaseline and false as mcsCentered.
    // Text that is not a boolean assigns nothing.
    S.SetConnectionStyle(Natural ? mcsBaseline : mcsCentered);
  }
  TColor C;
  if (ReadColorChild(M, iwdx::BackgroundColor, C)) {
    S.SetAssigned(TMapStyleAttr::msaBackgroundColor, true);
    S.SetBackgroundColor(C);
  }
  if (ReadColorChild(M, iwdx::CheckboxColor, C)) {
    S.SetAssigned(TMapStyleAttr::msaCheckboxColor, true);
    S.SetCheckboxColor(C);
  }
  if (ReadColorChild(M, iwdx::NoteIndicatorColor, C)) {
    S.SetAssigned(TMapStyleAttr::msaNoteIndicatorColor, true);
    S.SetNoteIndicatorColor(C);
  }
}

// The "level" children of a "levels" child of E.
std::vector<const TEl*> LevelElements(const TEl& E, bool& HasLevels) {
  std::vector<const TEl*> Result;
  const TEl* Levels = Child(E, iwdx::Levels);
  // HasLevels reports that the levels element exists, even if it holds no level. The callers need
  // to tell that case from a missing element. The returned pointers refer into the element tree
  // and are good only while it stays unchanged.
  HasLevels = Levels != nullptr;
  if (Levels) ForEachChild(*Levels, iwdx::Level, [&](const TEl& L) { Result.push_back(&L); });
  return Result;
}

// Style sheets have at most this many levels; more in a file would only cost memory.
constexpr int MaxStyleLevels = 64;

}  // namespace

// ---- Style elements

bool TIwdxMindMapReader::ReadNodeStyleChild(TNodeStyle& Style, const TXMLElement* Parent, std::string_view Name) {
  // The flags are cleared before the lookup, so a null Parent or a missing child leaves a style
  // that assigns nothing, and the result is false. The writer omits the element for such a style,
  // so both sides agree.
  TStyleUpdate Update(Style);
  Style.SetAssignedFlags({});
  const TEl* C = Parent ? Child(*Parent, Name) : nullptr;
  if (!C) return false;
  ReadNodeStyleElement(*C, Style);
  return true;
}

void TIwdxMindMapReader::ReadRelationStyleChild(TRelationStyle& Style, const TXMLElement* Parent,
                                                std::string_view Name) {
  TStyleUpdate Update(Style);
  Style.SetAssignedFlags({});
  // Parent may be null: the callers pass the relations element as they found it, without checking
  // it themselves.
  if (const TEl* C = Parent ? Child(*Parent, Name) : nullptr) ReadRelationStyleElement(*C, Style);
}

bool TIwdxMindMapReader::ReadTextStyleChild(TTextStyle& Style, const TXMLElement* Parent, std::string_view Name) {
  TStyleUpdate Update(Style);
  Style.SetAssignedFlags({});
  const TEl* C = Parent ? Child(*Parent, Name) : nullptr;
  if (!C) return false;
  ReadTextStyleElement(*C, Style);
  return true;
}

// Group styles are read without assigned flags. What the element lacks keeps the value Style
// already has, so the outcome depends on the style handed in. The writer omits a round rectangle,
// width 4, a solid line and padding 4, so Style must start with those to read back the same.
void TIwdxMindMapReader::ReadNodeGroupStyle(const TXMLElement& E, TNodeGroupStyle& Style) {
  TStyleUpdate Update(Style);
  if (int Shape = FindKeyword(iwdx::GroupBorderShapes, AttrText(E, iwdx::BorderStyle)); Shape >= 0)
    Style.SetBorderStyle(static_cast<TNodeGroupBorderStyle>(Shape));
  Style.SetBorderWidth(EnsureRange(ReadNumber(E, iwdx::BorderWidth, Style.GetBorderWidth()), 0.0, 1000.0));
  if (int Dash = FindKeyword(iwdx::DashStyles, AttrText(E, iwdx::StrokeStyle)); Dash >= 0)
    Style.SetStrokeStyle(static_cast<TBorderStrokeStyle>(Dash));
  if (TColor C; ReadColorChild(&E, iwdx::FillColor, C)) Style.SetFillColor(C);
  if (TColor C; ReadColorChild(&E, iwdx::StrokeColor, C)) Style.SetStrokeColor(C);
  Style.SetPadding(ReadInt(E, iwdx::Padding, Style.GetPadding()));
}

void TIwdxMindMapReader::ReadMapStyle(const TXMLElement& E, TMindMapStyle& Style) {
  TStyleUpdate Update(Style);
  // The style is emptied before reading so that nothing of its former content shows through where
  // the element is silent.
  Style.Clear();
  Style.SetAssignedFlags({});
  ReadMapOptions(&E, Style);
  ReadNodeStyleChild(Style.GetNodeStyle(), &E, iwdx::Topics);
  const TEl* Relations = Child(E, iwdx::Relations);
  ReadRelationStyleChild(Style.GetCrossLinkStyle(), Relations, iwdx::CrossLinks);
  ReadRelationStyleChild(Style.GetRelationStyle(), Relations, iwdx::HierarchicalRelations);
  ReadTextStyleChild(Style.GetTextStyle(), &E, iwdx::Texts);
  // A map's own style does not carry fonts. The flags are taken back after the reads above, since
  // those set them whenever a font child is present.
  Style.GetNodeStyle().SetAssigned(TNodeStyleAttr::nsaFont, false);
  Style.GetTextStyle().SetAssigned(TTextStyleAttr::tsaFont, false);
}

void TIwdxMindMapReader::ReadStyleSheetStyle(const TXMLElement& E, TLeveledMindMapStyle& Sheet) {
  TStyleUpdate Update(Sheet);
  Sheet.SetAssignedFlags({});
  ReadMapOptions(&E, Sheet);
  // Starts from the attribute and becomes true as well when the topics hold a levels element. The
  // end of the method uses it to decide whether fonts count.
  bool HasLevels = E.Attributes.GetBool(iwdx::HasLevels, false);
  TLeveledNodeStyle& Topics = Sheet.GetNodeStyle();
  {
    TStyleUpdate TopicsUpdate(Topics);
    // The code below asks for level 0 without setting a level count, so it relies on a cleared
    // style still having that level.
    Topics.Clear();
    if (const TEl* T = Child(E, iwdx::Topics)) {
      bool Found;
      std::vector<const TEl*> Levels = LevelElements(*T, Found);
      HasLevels = HasLevels || Found;
      // Extra levels are dropped from the end: of 100 levels the first 64 are kept.
      if (Levels.size() > MaxStyleLevels) Levels.resize(MaxStyleLevels);
      if (!Levels.empty()) {
        // The count has to be set before the loop, which fetches level styles by index up to count
        // - 1.
        Topics.SetLevelCount(static_cast<int>(Levels.size()));
        for (size_t I = 0; I < Levels.size(); ++I)
          ReadNodeStyleElement(*Levels[I], Topics.GetLevelStyle(static_cast<int>(I)));
      } else if (!Found) {
        // Without a levels element the topics element itself describes level 0. An empty levels
        // element does not get here and leaves the topics cleared.
        ReadNodeStyleElement(*T, Topics.GetLevelStyle(0));
      }
    }
  }
  const TEl* Relations = Child(E, iwdx::Relations);
  ReadRelationStyleChild(Sheet.GetCrossLinkStyle(), Relations, iwdx::CrossLinks);
  TLeveledRelationStyle& Hierarchy = Sheet.GetRelationStyle();
  {
    TStyleUpdate HierarchyUpdate(Hierarchy);
    Hierarchy.Clear();
    if (const TEl* H = Relations ? Child(*Relations, iwdx::HierarchicalRelations) : nullptr) {
      // Found is needed only for the call; levels of relations do not influence HasLevels.
      bool Found;
      std::vector<const TEl*> Levels = LevelElements(*H, Found);
      if (Levels.size() > MaxStyleLevels) Levels.resize(MaxStyleLevels);
      if (!Levels.empty()) {
        Hierarchy.SetLevelCount(static_cast<int>(Levels.size()));
        for (size_t I = 0; I < Levels.size(); ++I)
          ReadRelationStyleElement(*Levels[I], Hierarchy.GetLevelStyle(static_cast<int>(I)));
      } else {
        // Unlike the topics, an empty levels element also falls back to the values on the element
        // itself.
        ReadRelationStyleElement(*H, Hierarchy.GetLevelStyle(0));
      }
    }
  }
  ReadTextStyleChild(Sheet.GetTextStyle(), &E, iwdx::Texts);
  // A sheet without levels loses the fonts of its topics and texts, as a map style does. The
  // writer marks each sheet as having levels, so the fonts of written sheets are kept, even with a
  // single level.
  if (!HasLevels) {
    Topics.GetLevelStyle(0).SetAssigned(TNodeStyleAttr::nsaFont, false);
    Sheet.GetTextStyle().SetAssigned(TTextStyleAttr::tsaFont, false);
  }
}

}  // namespace iw
