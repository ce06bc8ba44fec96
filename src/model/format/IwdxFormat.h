// The stored names of the native map format (elements, attributes, keyword tables, generator
// names) and the encodings of its values: numbers, colours, dates, keywords and topic texts.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "model/styles/MindMapStyling.h"

namespace iw {

class TXMLElement;

// Every stored name of the format in one place, so that reader and writer cannot drift apart.
// Names are compared without regard to case; they are written as spelled here.
namespace iwdx {

using N = std::string_view;

// The envelope
inline constexpr N DocType = "ideaweave-mindmaps";
inline constexpr N Generator = "generator";
inline constexpr N GenVersion = "gen-version";
inline constexpr N DocVersion = "doc-version";
inline constexpr N MindMap = "mindmap";
inline constexpr N Selection = "selection";

// The clipboard formats: a copied selection as map XML whose root holds "selection" instead of
// "mindmap", and the key of the copying map's style sheet.
inline constexpr N ClipboardSelectionFormat = "halvorntools/ideaweave.selection";
inline constexpr N ClipboardStyleSheetRefFormat = "halvorntools/ideaweave.stylesheet.ref";

// "meta"
inline constexpr N Meta = "meta";
inline constexpr N Guid = "guid";
inline constexpr N Title = "title";
inline constexpr N Text = "text";
inline constexpr N Customized = "customized";
inline constexpr N Images = "images";
inline constexpr N ContainsImages = "containsImages";
inline constexpr N Style = "style";
inline constexpr N Key = "key";
inline constexpr N AutoNumbering = "auto-numbering";
inline constexpr N ScrollState = "scrollstate";
inline constexpr N Zoom = "zoom";
inline constexpr N X = "x";
inline constexpr N Y = "y";
inline constexpr N Type = "type";
inline constexpr N ContainerType = "container-type";
inline constexpr N ChildIndex = "child-index";
inline constexpr N Image = "image";
inline constexpr N Source = "source";
inline constexpr N Id = "id";
inline constexpr N MainCentralTheme = "main-centraltheme";

// Topics
inline constexpr N Topics = "topics";
inline constexpr N Topic = "topic";
inline constexpr N Parent = "parent";
inline constexpr N OriginalLevel = "original-level";
inline constexpr N Palette = "palette";
inline constexpr N ColorInfo = "colorinfo";
inline constexpr N Icon = "icon";
inline constexpr N IconScale = "icon-scale";
inline constexpr N Collapsed = "collapsed";
inline constexpr N OutlineCollapsed = "outline-collapsed";
inline constexpr N Hidden = "hidden";
inline constexpr N CheckboxMode = "checkbox-mode";
inline constexpr N Progress = "progress";
inline constexpr N Checkbox = "checkbox";
inline constexpr N Checked = "checked";
inline constexpr N Date = "date";
inline constexpr N TextFormat = "textfmt";
inline constexpr N Wrap = "wrap";
inline constexpr N Layout = "layout";
inline constexpr N LayoutDirection = "layout-direction";
inline constexpr N Mode = "mode";
inline constexpr N Direction = "direction";
inline constexpr N Flow = "flow";
inline constexpr N Hull = "hull";
inline constexpr N Visible = "visible";
inline constexpr N ParentRelation = "parent-relation";
inline constexpr N Path = "path";
inline constexpr N CustomPoint = "custom-point";
inline constexpr N Children = "children";
inline constexpr N EmbeddedImage = "embedded-image";
inline constexpr N Name = "name";
inline constexpr N Scale = "scale";
inline constexpr N Link = "link";
inline constexpr N Clip = "clip";
inline constexpr N VoiceMemo = "voice-memo";
inline constexpr N Note = "note";
inline constexpr N Scribble = "scribble";

// Topic links
inline constexpr N DiagramRef = "diagramref";
inline constexpr N Element = "element";
inline constexpr N UrlLink = "urllink";
inline constexpr N CloudMapRef = "cloudmapref";
inline constexpr N Native = "native";
inline constexpr N Bookmark = "bookmark";
inline constexpr N CloudDocRef = "clouddocref";
inline constexpr N PhoneContact = "phone-contact";
inline constexpr N EmailContact = "email-contact";
inline constexpr N Thumbnail = "thumbnail";

// Cross links, group borders, contained elements
inline constexpr N Relations = "relations";
inline constexpr N Relation = "relation";
inline constexpr N Target = "target";
inline constexpr N AsHierarchy = "asHierarchy";
inline constexpr N NodeGroups = "node-groups";
inline constexpr N NodeGroup = "node-group";
inline constexpr N Angle = "angle";
inline constexpr N PositionLocked = "position-locked";
inline constexpr N Nested = "nested";
inline constexpr N StyleSheet = "stylesheet";

// Colours
inline constexpr N R = "r";
inline constexpr N G = "g";
inline constexpr N B = "b";
inline constexpr N None = "none";
inline constexpr N FillColor = "fillcolor";
inline constexpr N StrokeColor = "strokecolor";
inline constexpr N TextColor = "textcolor";
inline constexpr N Color = "color";
inline constexpr N BackgroundColor = "backgroundcolor";
inline constexpr N CheckboxColor = "checkbox-color";
inline constexpr N NoteIndicatorColor = "note-indicator-color";

// Styles
inline constexpr N ConnectionStyle = "connection-style";
inline constexpr N NaturalPaths = "natural-paths";
inline constexpr N Texts = "texts";
inline constexpr N CrossLinks = "cross-links";
inline constexpr N HierarchicalRelations = "hierarchical-relations";
inline constexpr N HasLevels = "has-levels";
inline constexpr N Levels = "levels";
inline constexpr N Level = "level";
inline constexpr N Align = "align";
inline constexpr N Font = "font";
inline constexpr N Bold = "bold";
inline constexpr N Italic = "italic";
inline constexpr N Strikethrough = "strikethrough";
inline constexpr N Underline = "underline";
inline constexpr N BorderStyle = "borderstyle";
inline constexpr N BorderWidth = "borderwidth";
inline constexpr N StrokeStyle = "strokestyle";
inline constexpr N MinWidth = "min-width";
inline constexpr N MinHeight = "min-height";
inline constexpr N LineStyle = "line-style";
inline constexpr N LineWidth = "line-width";
inline constexpr N PathStyle = "path-style";
inline constexpr N SourceArrow = "source-arrow";
inline constexpr N TargetArrow = "target-arrow";
inline constexpr N Callout = "callout";
inline constexpr N Padding = "padding";

// Custom style sheet files
inline constexpr N ColorSchemeDocType = "mindmap-colorscheme";
inline constexpr N General = "general";
inline constexpr N Description = "description";
inline constexpr N Timestamp = "timestamp";
inline constexpr N LevelBased = "levelbased";
inline constexpr N PenStyle = "penstyle";
inline constexpr N BkgndColor = "bkgnd-color";
inline constexpr N FontColor = "font-color";
inline constexpr N Item = "item";
inline constexpr N ItemFillColor = "fill-color";
inline constexpr N ItemStrokeColor = "stroke-color";

// The first version's diagram documents
inline constexpr N V1DocType = "halvorndiagrams";
inline constexpr N V1Format = "Format";
inline constexpr N V1FormatDiagram = "sfDiagram";
inline constexpr N V1Diagram = "mindmapdiagram";
inline constexpr N V1ColorSchemeName = "ColorSchemeName";
inline constexpr N V1Options = "options";
inline constexpr N V1Symbol = "mindmapsymbol";
inline constexpr N V1Relation = "mindmaprelation";
inline constexpr N V1ShapeId = "ShapeID";
inline constexpr N V1Parent = "_parent";
inline constexpr N V1Name = "Name";
inline constexpr N V1Location = "Location";
inline constexpr N V1SymbolName = "symbolname";
inline constexpr N V1WordBreak = "WordBreak";
inline constexpr N V1Extent = "Extent";
inline constexpr N V1IconName = "IconName";
inline constexpr N V1Collapsed = "collapsed";
inline constexpr N V1References = "references";
inline constexpr N V1DiagramRef = "diagramref";
inline constexpr N V1LinkedToCurrent = "LinkedToCurrentDiagram";
inline constexpr N V1PaletteInfo = "PaletteInfo";
inline constexpr N V1ColorInfo = "ColorInfo";
inline constexpr N V1VisualStyle = "visualstyle";
inline constexpr N V1SymbolColor = "Symbol";
inline constexpr N V1SymbolPen = "SymbolPen";
inline constexpr N V1SourceSymbol = "SourceSymbol";
inline constexpr N V1TargetSymbol = "TargetSymbol";

// Keyword tables: the texts in the order of the values 0, 1, 2, ...
inline constexpr std::array<N, 9> LayoutModes = {
    "parent", "free", "strict-horizontal", "strict-vertical", "list", "top-down", "h-linear", "radial", "matrix"};
inline constexpr std::array<N, 10> LayoutDirections = {
    "auto",        "auto-cw", "right", "left", "bottom", "top", "manual", "alternating", "alternating-compact",
    "equal-angles"};
inline constexpr std::array<N, 5> LayoutFlows = {"default", "ltr", "rtl", "auto", "compact"};
inline constexpr std::array<N, 9> LegacyLayoutDirections = {"auto",    "right",  "left",       "top",   "top-ltr",
                                                            "top-rtl", "bottom", "bottom-rtl", "manual"};
inline constexpr std::array<N, 3> AutoNumberingStyles = {"disabled", "inside", "below"};
inline constexpr std::array<N, 6> ClipShapes = {"none", "circle", "ellipse", "square", "rectangle", "halfround"};
inline constexpr std::array<N, 10> RelationLineStyles = {
    "penCable",        "penSolidThick", "penDouble",  "penSolidThin",      "penWideCable",
    "penDashedDouble", "penDashedThin", "penTapered", "penReverseTapered", "penAutoTapered"};
inline constexpr std::array<N, 4> PathStyles = {"bezier", "ortho", "rounded", "straight"};
inline constexpr std::array<N, 9> Arrows = {"none",       "singleArrow",  "filledArrow", "openArrow",    "inhibit",
                                            "openCircle", "filledCircle", "openDiamond", "filledDiamond"};
inline constexpr std::array<N, 12> TopicShapes = {"sbsRoundRect",  "sbsHalfRound", "sbsDropRoundRect", "sbsEllipse",
                                                  "sbsCircle",     "sbsRectangle", "sbsDiamond",       "sbsCloud",
                                                  "sbsRightArrow", "sbsLeftArrow", "sbsParallelogram", "sbsNone"};
inline constexpr std::array<N, 4> TextAlignments = {"auto", "center", "left", "right"};
inline constexpr std::array<N, 3> Callouts = {"none", "tapered", "line"};
inline constexpr std::array<N, 3> ConnectionStyles = {"centered", "baseline", "left-right"};
// Value 0 has no text.
inline constexpr std::array<N, 7> ElementTypes = {"",          "node", "image", "text", "crosslink", "parent-relation",
                                                  "node-group"};
inline constexpr std::array<N, 4> CheckboxModes = {"", "checkbox", "progress", "roll-up-progress"};
inline constexpr std::array<N, 3> TextFormats = {"md1", "plain", "rtf1"};
inline constexpr std::array<N, 4> DashStyles = {"solid", "dash-s", "dash-m", "dash-l"};
inline constexpr std::array<N, 8> GroupBorderShapes = {"roundrect", "rectangle", "ellipse", "circle",
                                                       "diamond",   "cloud",     "hull",    "cloud-hull"};
inline constexpr std::array<N, 2> ImageSourceKinds = {"cache", "drawing"};

// Generator names by value; value 0 (unknown) has no text.
inline constexpr std::array<N, 6> Generators = {
    "", "IdeaweaveOSX", "IdeaweaveOSXN", "IdeaweaveTouch", "IdeaweaveWin32", "IdeaweaveAndroid"};
inline constexpr uint8_t GeneratorOSX = 1;
inline constexpr uint8_t GeneratorTouch = 3;
inline constexpr uint8_t GeneratorWin32 = 4;
inline constexpr uint8_t GeneratorAndroid = 5;
// The document version this system writes; documents of a higher version are read as this one.
inline constexpr int CurrentDocVersion = 3;

}  // namespace iwdx

// ---- Value encodings

// The index of Text in Table, ignoring ASCII case; -1 when not found or empty.
int FindKeyword(std::span<const std::string_view> Table, std::string_view Text) noexcept;
// The keyword of attribute Name of E, or Default when the attribute is absent or unknown.
int ReadKeyword(const TXMLElement& E, std::string_view Name, std::span<const std::string_view> Table, int Default);
// Adds the keyword of Value; nothing for a value outside the table or without text.
void AddKeyword(TXMLElement& E, std::string_view Name, std::span<const std::string_view> Table, int Value);
// The same for the scoped enumerations of the model: a keyword's index in Table is the number of
// its value, so this is the one place where those values become numbers and back.
template <class TEnum>
concept ScopedEnum = std::is_enum_v<TEnum> && !std::is_convertible_v<TEnum, int>;
template <ScopedEnum TEnum>
TEnum ReadKeyword(const TXMLElement& E, std::string_view Name, std::span<const std::string_view> Table, TEnum Default) {
  return static_cast<TEnum>(ReadKeyword(E, Name, Table, static_cast<int>(Default)));
}
template <ScopedEnum TEnum>
void AddKeyword(TXMLElement& E, std::string_view Name, std::span<const std::string_view> Table, TEnum Value) {
  AddKeyword(E, Name, Table, static_cast<int>(Value));
}

// Coordinates, widths and scales read from files are kept within this range, so that a document
// with absurd numbers cannot drive the layout into overflow.
inline constexpr double MaxStoredMagnitude = 1e8;
// A decimal number of attribute Name: Default when absent or malformed, else kept within
// +-MaxStoredMagnitude.
double ReadNumber(const TXMLElement& E, std::string_view Name, double Default);
// Fixed point with exactly two decimals ("12.50").
void AddFixedNumber(TXMLElement& E, std::string_view Name, double Value);
// The shortest general form with up to 15 significant digits ("1.875").
void AddFloatNumber(TXMLElement& E, std::string_view Name, double Value);
// "True" for true; a false value is left out.
void AddTrue(TXMLElement& E, std::string_view Name, bool Value);

// The colour child Name of Parent: r + g*256 + b*65536 when "r", "g" and "b" are all there,
// clNone for "none", else false (the property counts as absent). Parent may be nil.
bool ReadColorChild(const TXMLElement* Parent, std::string_view Name, TColor& Color);
// Adds the colour child; nothing for clDefault.
void AddColorChild(TXMLElement& Parent, std::string_view Name, TColor Color);

// A date as "dd-mm-yyyy" (days since 1899-12-30, the time of day ignored).
std::string FormatDocumentDate(double Date);
// True with the date for three integer parts forming a valid calendar date.
bool ParseDocumentDate(std::string_view Text, double& Date);

// Date-times as days since 1899-12-30 with the time of day as fraction (the stored form every
// edition reads and writes): false for a date or time that does not exist (years 1 to 9999, no milliseconds).
bool TryEncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, double& DateTime);
// The calendar date and time of day (to the second) of a date-time of years 1 to 9999; false outside.
// A moment as the local date and time in days since 1899-12-30; 0 when it cannot be converted.
double LocalDateTime(std::time_t Time);
bool DecodeDateTime(double DateTime, int& Year, int& Month, int& Day, int& Hour, int& Minute, int& Second);

// Topic texts. Documents of every edition pass the "text" attribute through the entity decoding a
// second time after the XML parser, so the writer encodes every "&" once more: the second decoding
// then gives back exactly the text written, and documents of other editions still read as before.
std::string EncodeTopicText(std::string_view Text);
// The inverse for documents of DocVersion: entities decoded again, then (version 2 and later) the
// line-break escapes resolved.
std::string DecodeTopicText(std::string_view Value, int DocVersion);

// The generator value of a "generator" text (0 when unknown).
uint8_t GeneratorFromName(std::string_view Name) noexcept;

// A document GUID that can be used as it is: not blank, and free of characters not allowed in
// file names.
bool IsUsableDocumentGuid(std::string_view Guid) noexcept;

// Element GUIDs are written into other formats (an event's UID, a link's anchor), so one read from
// a file is kept only when it is made of the characters GUIDs are made of (ASCII letters, digits,
// "-" and "_", which also covers foreign UUIDs) and is not longer than MaxElementGuidLength.
inline constexpr size_t MaxElementGuidLength = 64;
bool IsElementGuid(std::string_view Guid) noexcept;

}  // namespace iw
