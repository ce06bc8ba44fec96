// iwdev edit: runs a script of the map's editing commands on a document and saves the result.
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "IwDev.h"
#include "MapDocuments.h"
#include "foundation/IWUndoManagers.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/IWMindMapsStyleCommands.h"

namespace {

using namespace iw;

// The words of one script line: blanks separate, "..." keeps blanks, \" and \\ inside quotes.
std::vector<std::string> SplitLine(const std::string& Line) {
  std::vector<std::string> Words;
  size_t I = 0;
  while (I < Line.size()) {
    // The carriage return counts as a blank because getline cuts at the line feed only; without
    // this the last word of each line in a script with CRLF ends would carry a \r and match no
    // command or number.
    if (Line[I] == ' ' || Line[I] == '\t' || Line[I] == '\r') {
      ++I;
      continue;
    }
    std::string W;
    if (Line[I] == '"') {
      ++I;
      while (I < Line.size() && Line[I] != '"') {
        // The backslash is dropped and whatever follows is taken literally, so "a \"b\"" gives a
        // "b" and an escaped quote does not end the loop. A backslash that ends the line has
        // nothing to escape; it is kept and the check below then throws.
        if (Line[I] == '\\' && I + 1 < Line.size()) ++I;
        W += Line[I++];
      }
      // The loop ends either on the closing quote or at the end of the line; only the first is a
      // finished word. The step after this passes over the quote so that it does not open another
      // word.
      if (I >= Line.size()) throw Exception("Unterminated quoted text");
      ++I;
    } else {
      while (I < Line.size() && Line[I] != ' ' && Line[I] != '\t' && Line[I] != '\r') W += Line[I++];
    }
    // Pushed even when empty, so that "" can stand for an empty text argument, as in SetTitle "".
    Words.push_back(std::move(W));
  }
  return Words;
}

// Resolves the words of a line against the map: topics by the number map-dump gives them, other
// elements by GUID, "@" for the primary selected element, "-" for none.
class TScriptArgs {
 public:
  // Word 0 is the command name, so a command's own arguments start at index 1 and Count is one
  // more than their number. The words are owned here, but the map is only referred to and must
  // outlive the object.
  TScriptArgs(TMindMap& Map, std::vector<std::string> Words) : FMap(Map), FWords(std::move(Words)) {}

  size_t Count() const { return FWords.size(); }
  // The accessors below all read through here, so a line that is too short ends in this exception
  // whichever type was wanted. Commands with optional arguments test Count first.
  const std::string& Word(size_t I) const {
    if (I >= FWords.size()) throw Exception("Missing argument");
    return FWords[I];
  }
  // Tries the special words first, then a topic number, then a GUID. A word made of digits alone
  // is always taken as a topic number, never as a GUID. The result is null only for "-"; what
  // cannot be resolved throws.
  TMindMapElement* Element(size_t I) const {
    const std::string& W = Word(I);
    if (W == "-") return nullptr;
    if (W == "@") {
      if (!FMap.Selection().GetSelectedElement()) throw Exception("Nothing is selected");
      return FMap.Selection().GetSelectedElement();
    }
    if (!W.empty() && std::all_of(W.begin(), W.end(), [](char C) { return C >= '0' && C <= '9'; })) {
      // The numbering is worked out afresh at each use, from the map as the earlier lines left it.
      // After a command that adds, deletes or moves topics, the same number may therefore name
      // another topic; a GUID does not depend on the order.
      const std::vector<TMindMapNode*> Topics = devtool::TopicsInDumpOrder(FMap);
      const int Id = StrToInt(W);
      // Topic numbers start at 0: with 5 topics, 0 to 4 are accepted and 5 throws.
      if (Id < 0 || Id >= static_cast<int>(Topics.size())) throw Exception(Format("No topic %s", W));
      return Topics[static_cast<size_t>(Id)];
    }
    TMindMapElement* E = FMap.FindElementByGuid(W);
    if (!E) throw Exception(Format("No element with the GUID %s", W));
    return E;
  }
  // Null passes through, so a command given "-" receives a null topic, as MoveNode does for its
  // parent. The type check has to come before the cast, which checks nothing itself.
  TMindMapNode* Topic(size_t I) const {
    TMindMapElement* E = Element(I);
    if (E && E->GetElementType() != etNode) throw Exception(Format("%s is not a topic", Word(I)));
    return static_cast<TMindMapNode*>(E);
  }
  template <class T>
  T* Typed(size_t I, TMindMapElementType Type) const {
    // T and Type must name the same kind of element, for the cast below relies on the test of Type
    // alone. The callers pair TNodeGroup with etNodeGroup and TCrossLink with etCrossLink. As in
    // Topic, "-" gives null.
    TMindMapElement* E = Element(I);
    if (E && E->GetElementType() != Type) throw Exception(Format("%s is not of the kind asked", Word(I)));
    return static_cast<T*>(E);
  }
  int Int(size_t I) const { return StrToInt(Word(I)); }
  double Float(size_t I) const { return StrToFloat(Word(I)); }
  TColor Color(size_t I) const {
    std::string W = Word(I);
    // Both hexadecimal spellings are turned into the $ form before parsing: #FF8000 and 0xFF8000
    // each become $FF8000, the number 16744448. A word without a prefix goes on as it is, so a
    // plain decimal number works too. The digits are read as one number, with no reordering of
    // colour channels.
    if (W.starts_with("#") || W.starts_with("0x")) W = "$" + W.substr(W[0] == '#' ? 1 : 2);
    // Parsed in 64 bits because eight hexadecimal digits can exceed a signed 32-bit integer:
    // $FFFFFFFF is 4294967295.
    int64_t Value = 0;
    if (!TryStrToInt64(W, Value)) throw Exception(Format("'%s' is not a colour", Word(I)));
    return static_cast<TColor>(Value);
  }
  // Takes up two words, so an argument after a point would start at I + 2. AddTopicAt has its text
  // at 1 and reads the point from words 2 and 3.
  TFloatPoint Point(size_t I) const { return {Float(I), Float(I + 1)}; }
  // Any word other than 1 or true, in whatever case, counts as false, "yes" included. A missing
  // word still throws.
  bool Bool(size_t I) const { return Word(I) == "1" || SameTextAscii(Word(I), "true"); }

 private:
  TMindMap& FMap;
  std::vector<std::string> FWords;
};

// One row of the command table. Args is help text for PrintSyntax and is not checked against the
// line: too few words show up when Run asks for a missing one, and extra words are ignored. Name
// and Args are plain pointers, so they must point at text that lasts as long as the table, as
// string literals do.
struct TScriptCommand {
  const char* Name;
  const char* Args;
  std::function<void(TMindMap&, const TScriptArgs&)> Run;
};

// The script's number becomes the enumerator with that value, so the order of the enumerators is
// part of the script language: reordering an enum changes what existing scripts do.
template <class TEnum>
TEnum E(const TScriptArgs& A, size_t I) {
  return static_cast<TEnum>(A.Int(I));
}

const std::vector<TScriptCommand>& Commands() {
  using A = const TScriptArgs&;
  // Built on the first call and never changed afterwards, which lets Edit keep pointers to its
  // rows. The commands that take no element act on the map's current selection or on the map
  // itself, so a script normally selects first. A new row is runnable and listed in the help
  // without further changes.
  static const std::vector<TScriptCommand> Table = {
      // Structure
      {"AddChild", "", [](TMindMap& M, A) { M.StructureCommands().AddChild(); }},
      {"AddChildAt", "X Y", [](TMindMap& M, A a) { M.StructureCommands().AddChildAt(a.Point(1)); }},
      {"AddSibling", "", [](TMindMap& M, A) { M.StructureCommands().AddSibling(); }},
      {"AddSiblingAt", "X Y", [](TMindMap& M, A a) { M.StructureCommands().AddSiblingAt(a.Point(1)); }},
      {"InsertSibling", "", [](TMindMap& M, A) { M.StructureCommands().InsertSibling(); }},
      {"InsertNode", "", [](TMindMap& M, A) { M.StructureCommands().InsertNode(); }},
      {"AddCentralThemeAt", "X Y", [](TMindMap& M, A a) { M.StructureCommands().AddCentralThemeAt(a.Point(1)); }},
      {"AddCentralThemeWithText", "TEXT",
       [](TMindMap& M, A a) { M.StructureCommands().AddCentralThemeWithText(a.Word(1)); }},
      {"AddTopicAt", "TEXT X Y", [](TMindMap& M, A a) { M.StructureCommands().AddTopicAt(a.Word(1), a.Point(2)); }},
      {"AddLabel", "", [](TMindMap& M, A) { M.StructureCommands().AddLabel(); }},
      {"AddNestedLabel", "", [](TMindMap& M, A) { M.StructureCommands().AddNestedLabel(); }},
      {"AddCrossLink", "SOURCE TARGET",
       [](TMindMap& M, A a) { M.StructureCommands().AddCrossLink(a.Topic(1), a.Topic(2)); }},
      {"AddNodeGroup", "", [](TMindMap& M, A) { M.StructureCommands().AddNodeGroup(TNodeGroupStyle()); }},
      {"ToggleNodeGroupMember", "GROUP TOPIC",
       [](TMindMap& M, A a) {
         // The first argument must be a group and the second a topic; an element of another kind
         // throws before the command runs.
         M.StructureCommands().ToggleNodeGroupMember(a.Typed<TNodeGroup>(1, etNodeGroup), a.Topic(2));
       }},
      {"DeleteSelection", "", [](TMindMap& M, A) { M.StructureCommands().DeleteSelection(); }},
      {"DeleteKeepChildren", "", [](TMindMap& M, A) { M.StructureCommands().DeleteKeepChildren(); }},
      {"MoveNode", "TOPIC PARENT INDEX",
       [](TMindMap& M, A a) { M.StructureCommands().MoveNode(a.Topic(1), a.Topic(2), a.Int(3)); }},
      {"OrderUp", "", [](TMindMap& M, A) { M.StructureCommands().OrderUp(); }},
      {"OrderDown", "", [](TMindMap& M, A) { M.StructureCommands().OrderDown(); }},
      {"Reorder", "FORWARD",
       [](TMindMap& M, A a) {
         M.StructureCommands().Reorder(a.Bool(1) ? TDirection::dForward : TDirection::dBackward);
       }},
      {"SortChildren", "", [](TMindMap& M, A) { M.StructureCommands().SortChildren(); }},
      {"Flip", "HORIZONTAL",
       [](TMindMap& M, A a) {
         M.StructureCommands().Flip(a.Bool(1) ? TFlipAxis::faHorizontal : TFlipAxis::faVertical);
       }},
      {"Rotate", "RADIANS", [](TMindMap& M, A a) { M.StructureCommands().Rotate(a.Float(1)); }},
      {"SetCrossLinkEnds", "LINK SOURCE TARGET",
       [](TMindMap& M, A a) {
         M.StructureCommands().SetCrossLinkEnds(a.Typed<TCrossLink>(1, etCrossLink), a.Topic(2), a.Topic(3));
       }},
      {"Collapse", "", [](TMindMap& M, A) { M.StructureCommands().Collapse(); }},
      {"CollapseChildren", "", [](TMindMap& M, A) { M.StructureCommands().CollapseChildren(); }},
      {"Expand", "", [](TMindMap& M, A) { M.StructureCommands().Expand(); }},
      {"ExpandChildren", "", [](TMindMap& M, A) { M.StructureCommands().ExpandChildren(); }},
      {"FullCollapse", "", [](TMindMap& M, A) { M.StructureCommands().FullCollapse(); }},
      {"FullExpand", "", [](TMindMap& M, A) { M.StructureCommands().FullExpand(); }},
      {"ToggleCollapsed", "", [](TMindMap& M, A) { M.StructureCommands().ToggleCollapsed(); }},
      {"Hide", "", [](TMindMap& M, A) { M.StructureCommands().Hide(); }},
      {"HideChildren", "", [](TMindMap& M, A) { M.StructureCommands().HideChildren(); }},
      {"FullHide", "", [](TMindMap& M, A) { M.StructureCommands().FullHide(); }},
      {"HideNode", "TOPIC", [](TMindMap& M, A a) { M.StructureCommands().HideNode(a.Topic(1)); }},
      {"Show", "", [](TMindMap& M, A) { M.StructureCommands().Show(); }},
      {"ShowChildren", "", [](TMindMap& M, A) { M.StructureCommands().ShowChildren(); }},
      {"FullShow", "", [](TMindMap& M, A) { M.StructureCommands().FullShow(); }},
      {"ShowNode", "TOPIC", [](TMindMap& M, A a) { M.StructureCommands().ShowNode(a.Topic(1)); }},
      // Content
      {"SetNodeText", "TOPIC TEXT",
       [](TMindMap& M, A a) { M.ContentCommands().SetNodeText(a.Topic(1), a.Word(2), tfPlain); }},
      {"SetTitle", "TEXT", [](TMindMap& M, A a) { M.SetTitle(a.Word(1)); }},
      {"SetMainCentralTheme", "TOPIC", [](TMindMap& M, A a) { M.SetMainCentralTheme(a.Topic(1)); }},
      {"SetAutoNumbering", "STYLE(0-2)",
       [](TMindMap& M, A a) { M.ContentCommands().SetAutoNumbering(E<TAutoNumberingStyle>(a, 1)); }},
      {"SetStyleSheetKey", "KEY", [](TMindMap& M, A a) { M.ContentCommands().SetStyleSheetKey(a.Word(1)); }},
      {"SetLayout", "MODE",
       [](TMindMap& M, A a) { M.ContentCommands().SetLayout(TLayoutOptions(E<TLayoutMode>(a, 1))); }},
      {"SetDefaultWordWrap", "", [](TMindMap& M, A) { M.ContentCommands().SetDefaultWordWrap(); }},
      {"SetIcon", "NAME",
       [](TMindMap& M, A a) { M.ContentCommands().SetIcon(a.Count() > 1 ? a.Word(1) : std::string()); }},
      {"RemoveLink", "", [](TMindMap& M, A) { M.ContentCommands().RemoveLink(); }},
      {"LinkToDocument", "TOPIC FILE NEWCHILD",
       [](TMindMap& M, A a) {
         // NEWCHILD has to be given: Bool throws on a missing word, so leaving it out is an error
         // and not a silent false.
         M.ContentCommands().LinkToDocument(a.Topic(1), a.Word(2),
                                            a.Bool(3) ? TLinkTarget::ltNewChild : TLinkTarget::ltNode);
       }},
      {"SetCheckboxMode", "MODE(0-3) VALUE",
       [](TMindMap& M, A a) { M.ContentCommands().SetCheckboxMode(E<TCheckboxMode>(a, 1), a.Int(2)); }},
      {"ToggleChecked", "", [](TMindMap& M, A) { M.ContentCommands().ToggleChecked(); }},
      {"ResetCheckboxState", "", [](TMindMap& M, A) { M.ContentCommands().ResetCheckboxState(); }},
      {"SetDate", "DATE", [](TMindMap& M, A a) { M.ContentCommands().SetDate(a.Float(1)); }},
      {"ClearDate", "", [](TMindMap& M, A) { M.ContentCommands().ClearDate(); }},
      {"AddImageTopic", "KEY", [](TMindMap& M, A a) { M.ContentCommands().AddImageTopic(a.Word(1), nullptr); }},
      {"AddImage", "KEY SCALE LINK",
       [](TMindMap& M, A a) {
         // Count includes the command name, so "AddImage key 1" has a count of 3 and an empty
         // link; only a fourth word supplies one.
         M.ContentCommands().AddImage(a.Word(1), "", nullptr, a.Float(2), a.Count() > 3 ? a.Word(3) : "");
       }},
      {"SetEmbeddedImage", "KEY",
       [](TMindMap& M, A a) { M.ContentCommands().SetEmbeddedImage(a.Count() > 1 ? a.Word(1) : "", nullptr, ""); }},
      {"DetachEmbeddedImage", "", [](TMindMap& M, A) { M.ContentCommands().DetachEmbeddedImage(); }},
      {"EmbedImage", "", [](TMindMap& M, A) { M.ContentCommands().EmbedImage(); }},
      {"SetImageClip", "CLIP(0-5)",
       [](TMindMap& M, A a) { M.ContentCommands().SetImageClip(static_cast<TImageClipShape>(a.Int(1))); }},
      {"TogglePositionLock", "", [](TMindMap& M, A) { M.ContentCommands().TogglePositionLock(); }},
      // Styles
      {"SetAlign", "ALIGN(0-3)", [](TMindMap& M, A a) { M.StyleCommands().SetAlign(E<TStyleTextAlign>(a, 1)); }},
      {"SetBorderStyle", "SHAPE(0-11)",
       [](TMindMap& M, A a) { M.StyleCommands().SetBorderStyle(E<TNodeBorderStyle>(a, 1)); }},
      {"SetBorderWidth", "WIDTH", [](TMindMap& M, A a) { M.StyleCommands().SetBorderWidth(a.Float(1)); }},
      {"SetCallout", "CALLOUT(0-2)",
       [](TMindMap& M, A a) { M.StyleCommands().SetCallout(E<TTextCalloutStyle>(a, 1)); }},
      {"SetFillColor", "COLOR", [](TMindMap& M, A a) { M.StyleCommands().SetFillColor(a.Color(1)); }},
      {"SetStrokeColor", "COLOR", [](TMindMap& M, A a) { M.StyleCommands().SetStrokeColor(a.Color(1)); }},
      {"SetTextColor", "COLOR", [](TMindMap& M, A a) { M.StyleCommands().SetTextColor(a.Color(1)); }},
      {"SetStrokeStyle", "STYLE(0-3)",
       [](TMindMap& M, A a) { M.StyleCommands().SetStrokeStyle(E<TBorderStrokeStyle>(a, 1)); }},
      {"SetFontSize", "SIZE", [](TMindMap& M, A a) { M.StyleCommands().SetFontSize(a.Float(1)); }},
      {"SetFontStyle", "BIT(0-3) INCLUDE",
       [](TMindMap& M, A a) { M.StyleCommands().SetFontStyle(E<TFontStyle>(a, 1), a.Bool(2)); }},
      {"SetFontStyles", "BITS",
       [](TMindMap& M, A a) {
         // Each bit of the number stands for one style: 5 is binary 101 and sets bits 0 and 2. The
         // cast keeps the low eight bits only.
         M.StyleCommands().SetFontStyles(TFontStyles::FromBits(static_cast<uint8_t>(a.Int(1))));
       }},
      {"ToggleFontStyle", "BIT(0-3)", [](TMindMap& M, A a) { M.StyleCommands().ToggleFontStyle(E<TFontStyle>(a, 1)); }},
      {"SetMinWidth", "WIDTH", [](TMindMap& M, A a) { M.StyleCommands().SetMinWidth(a.Float(1)); }},
      {"SetMinHeight", "HEIGHT", [](TMindMap& M, A a) { M.StyleCommands().SetMinHeight(a.Float(1)); }},
      {"SetRelationLineStyle", "STYLE(0-9)",
       [](TMindMap& M, A a) { M.StyleCommands().SetRelationLineStyle(E<TRelationLineStyle>(a, 1)); }},
      {"SetRelationLineWidth", "WIDTH",
       [](TMindMap& M, A a) { M.StyleCommands().SetRelationLineWidth(static_cast<float>(a.Float(1))); }},
      {"SetRelationPathStyle", "STYLE(0-3)",
       [](TMindMap& M, A a) { M.StyleCommands().SetRelationPathStyle(E<TRelationPathStyle>(a, 1)); }},
      {"SetSourceArrow", "ARROW(0-8)",
       [](TMindMap& M, A a) { M.StyleCommands().SetSourceArrow(E<TRelationArrowStyle>(a, 1)); }},
      {"SetTargetArrow", "ARROW(0-8)",
       [](TMindMap& M, A a) { M.StyleCommands().SetTargetArrow(E<TRelationArrowStyle>(a, 1)); }},
      {"SetGroupBorderStyle", "STYLE(0-7)",
       [](TMindMap& M, A a) { M.StyleCommands().SetGroupBorderStyle(E<TNodeGroupBorderStyle>(a, 1)); }},
      {"SetGroupPadding", "PADDING", [](TMindMap& M, A a) { M.StyleCommands().SetGroupPadding(a.Int(1)); }},
      {"SetConnectionStyle", "STYLE(0-2)",
       [](TMindMap& M, A a) { M.StyleCommands().SetConnectionStyle(E<TMapConnectionStyle>(a, 1)); }},
      {"SetBackgroundColor", "COLOR", [](TMindMap& M, A a) { M.StyleCommands().SetBackgroundColor(a.Color(1)); }},
      {"SetCheckboxColor", "COLOR", [](TMindMap& M, A a) { M.StyleCommands().SetCheckboxColor(a.Color(1)); }},
      {"SetNoteIndicatorColor", "COLOR", [](TMindMap& M, A a) { M.StyleCommands().SetNoteIndicatorColor(a.Color(1)); }},
      {"ClearMapStyleOptions", "OPTIONS(bits 0-3)",
       [](TMindMap& M,
          A a) { M.StyleCommands().ClearMapStyleOptions(TMapStyleAttrs::FromBits(static_cast<uint32_t>(a.Int(1)))); }},
      {"ApplyPaletteColor", "INDEX", [](TMindMap& M, A a) { M.StyleCommands().ApplyPaletteColor(a.Int(1)); }},
      {"CopyStyle", "", [](TMindMap& M, A) { M.StyleCommands().CopyStyle(); }},
      {"PasteStyle", "", [](TMindMap& M, A) { M.StyleCommands().PasteStyle(); }},
      {"ClearStyleValues", "MASK",
       [](TMindMap& M, A a) {  // The driver's one number stands for the same bits in every kind's set.
         const auto Bits = static_cast<uint32_t>(a.Int(1));
         M.StyleCommands().ClearStyleValues(
             {TNodeStyleAttrs::FromBits(Bits), TTextStyleAttrs::FromBits(Bits), TRelationStyleAttrs::FromBits(Bits)});
       }},
      {"ClearCustomization", "", [](TMindMap& M, A) { M.StyleCommands().ClearCustomization(); }},
      {"ClearCustomPath", "", [](TMindMap& M, A) { M.StyleCommands().ClearCustomPath(); }},
      {"ToggleCrossLinkAsHierarchy", "", [](TMindMap& M, A) { M.StyleCommands().ToggleCrossLinkAsHierarchy(); }},
      {"ToggleBranchBorder", "", [](TMindMap& M, A) { M.StyleCommands().ToggleBranchBorder(); }},
  };
  return Table;
}

void PrintSyntax() {
  std::string Out =
      "usage: iwdev edit FILE OUT SCRIPT\n"
      "Runs the lines of SCRIPT on FILE, prints the undo caption each command leaves (\"-\" when it\n"
      "records nothing), and saves OUT. Words are separated by blanks; \"...\" keeps blanks.\n"
      "TOPIC is a topic's number as map-dump numbers it, or an element's GUID, \"@\" the primary\n"
      "selected element, \"-\" none. Lines starting with # are comments.\n"
      "  select ELEMENT...   the first becomes primary, the others are added\n"
      "  undo | redo\n"
      "  search TEXT         runs a map search for TEXT and selects what it finds\n";
  // The commands come from the table, while select, undo, redo and search are written out above
  // because Edit handles them itself. The blank is added only when there are arguments, so that a
  // name alone leaves none at the end of its line.
  for (const TScriptCommand& C : Commands()) Out += Format("  %s%s%s\n", C.Name, *C.Args ? " " : "", C.Args);
  std::fwrite(Out.data(), 1, Out.size(), stdout);
}

void Select(TMindMap& Map, const TScriptArgs& Args) {
  TMapUpdate Update(Map);
  // Cleared before the words are resolved, so a line with select alone just empties the selection,
  // and "@" can only name an element that this same line has already selected.
  Map.Selection().SelectElement(nullptr);
  for (size_t I = 1; I < Args.Count(); ++I) {
    TMindMapElement* E = Args.Element(I);
    if (!E) continue;
    // The position in the line decides: word 1 replaces the selection and later ones join it. The
    // test of Selected keeps an element named twice, as in "select 3 5 5", from being toggled out
    // again by its second mention.
    if (I == 1)
      Map.Selection().SelectElement(E);
    else if (!E->Selected)
      Map.Selection().ToggleSelected(E, TSelectionRole::srAdded);
  }
}

void Search(TMindMap& Map, const std::string& Text) {
  TMindMapSearchData Data;
  Data.SetText(Text);
  // An empty text switches the text criterion off instead of searching for an empty string.
  Data.Criteria = Text.empty() ? 0 : scText;
  Map.Search().SetSearchData(Data);
  TMapUpdate Update(Map);
  // The old selection must go before the loop, which takes a missing primary element to mean that
  // nothing has been found yet.
  Map.Selection().SelectElement(nullptr);
  for (TMindMapElement* E : Map.Search().SearchResults()) {
    // The selection holds one kind of element: the first kind found wins.
    if (Map.Selection().GetSelectedElement() &&
        Map.Selection().GetSelectedElement()->GetElementType() != E->GetElementType())
      continue;
    // The first result becomes the primary element and so fixes the kind that the test above lets
    // through; later results of that kind are added to it.
    if (!Map.Selection().GetSelectedElement())
      Map.Selection().SelectElement(E);
    else
      Map.Selection().ToggleSelected(E, TSelectionRole::srAdded);
  }
}

int Edit(const iwdev::TArgs& Args) {
  if (Args.empty()) {
    PrintSyntax();
    return 0;
  }
  if (Args.size() != 3) return iwdev::UsageError("edit");
  // Maps names to rows of the static table, which outlives this function, so the pointers stay
  // valid for the whole run.
  std::map<std::string, const TScriptCommand*> ByName;
  for (const TScriptCommand& C : Commands()) ByName.emplace(C.Name, &C);
  // Read and decoded in one go before the document is opened. 16 << 20 is 16777216 bytes, or 16
  // MiB.
  const std::string Script = DecodeText(ReadFileBytes(Args[2], size_t(16) << 20));

  // Declared before the document so that it is set up first and, as locals are destroyed in
  // reverse order, torn down after the map is gone.
  devtool::TModelSetup Model;
  devtool::TOpenDocument Doc(Args[0]);
  TMindMap& Map = Doc.Map;
  std::istringstream Lines(Script);
  std::string Line;
  int Number = 0;
  while (std::getline(Lines, Line)) {
    // Blank and comment lines are counted too, so the number in an error message is the one a text
    // editor shows.
    ++Number;
    std::vector<std::string> Words = SplitLine(Line);
    if (Words.empty() || Words[0].starts_with("#")) continue;
    try {
      // A copy and not a reference: the next statement moves Words away, and the name is still
      // needed for the dispatch below.
      const std::string Name = Words[0];
      TScriptArgs A(Map, std::move(Words));
      if (Name == "select") {
        Select(Map, A);
      } else if (Name == "search") {
        // Only the first word is searched for, so a text with blanks needs quotes. With no text
        // the search runs without a criterion.
        Search(Map, A.Count() > 1 ? A.Word(1) : std::string());
      } else if (Name == "undo" || Name == "redo") {
        // Fetched before the step is taken, because afterwards the caption would belong to the
        // next state in line and not to the one undone or redone.
        const std::string Caption = Name == "undo" ? Map.GetUndoCaption() : Map.GetRedoCaption();
        if (Name == "undo")
          Map.Undo();
        else
          Map.Redo();
        std::printf("%s %s\n", Name.c_str(), Caption.empty() ? "-" : Caption.c_str());
      } else {
        auto It = ByName.find(Name);
        if (It == ByName.end()) throw Exception(Format("Unknown command \"%s\" (iwdev edit lists them)", Name));
        // Remembers the newest undo state so that a new one can be noticed after the command.
        // CanUndo guards back(), which must not be called on an empty list. The pointer is only
        // compared later, never followed, as the command may have freed the state.
        const TIWUndoState* Before = Map.CanUndo() ? Map.GetUndoManager().UndoStates().back().get() : nullptr;
        const int Count = Map.GetUndoCount();
        It->second->Run(Map, A);
        const TIWUndoState* After = Map.CanUndo() ? Map.GetUndoManager().UndoStates().back().get() : nullptr;
        // Either sign is enough. A new state at the end shows even if the count stays the same
        // because an older one was dropped, and a changed count shows even if a new state happens
        // to get the address of a freed one. With nothing left to undo the command counts as not
        // recorded.
        const bool Recorded = After && (After != Before || Map.GetUndoCount() != Count);
        std::printf("%s\n", Recorded ? Map.GetUndoCaption().c_str() : "-");
      }
      // As the view does before it paints.
      Map.UpdateLayout();
    } catch (const std::exception& E) {
      // Standard output is buffered when it goes to a file or pipe; flushing it first puts the
      // captions of the lines that worked ahead of the error when both streams end up in one
      // place.
      std::fflush(stdout);
      std::fprintf(stderr, "%s:%d: %s\n", Args[2].c_str(), Number, E.what());
      // The first failing line ends the run before Save, so OUT is not written with half of the
      // script applied.
      return 1;
    }
  }
  // Flushed before saving, so the captions are out even if Save throws.
  std::fflush(stdout);
  Doc.Save(Args[1]);
  return 0;
}

// Registered when the program loads, by the constructor of this global. The brackets show that the
// arguments may be left out, in which case Edit prints the syntax.
iwdev::TRegister EditReg("edit", "[FILE OUT SCRIPT]", Edit);

}  // namespace
