// The map document's vocabulary: element kinds, change sets, edit and load states, the shapes its
// commands take, the placement and confirmation hooks, and the module's small services (view
// state, image links, the note-whitespace setting, the topic text limit).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/Float2D.h"
#include "model/basics/FontStyles.h"
#include "platform/EnumSets.h"

namespace iw {

class TElementStyle;
class TMindMap;
class TMindMapNode;
class TRegistryHive;

// ---- Module services

// Element types; the same numbers name elements in documents. 0 means no element.
enum TMindMapElementType : uint8_t {
  etNone = 0,
  etNode = 1,
  etImage = 2,
  etText = 3,
  etCrossLink = 4,
  etParentRelation = 5,
  etNodeGroup = 6
};
// A set of element types.
using TMindMapElementTypes = TEnumSet<TMindMapElementType>;
inline constexpr TMindMapElementTypes etsNodes{etNode};
inline constexpr TMindMapElementTypes etsImages{etImage};
inline constexpr TMindMapElementTypes etsTexts{etText};
inline constexpr TMindMapElementTypes etsCrossLinks{etCrossLink};
inline constexpr TMindMapElementTypes etsParentRelations{etParentRelation};
inline constexpr TMindMapElementTypes etsNodeGroups{etNodeGroup};
// Every kind of element: a selection of any type.
inline constexpr TMindMapElementTypes etsAll =
    etsNodes | etsImages | etsTexts | etsCrossLinks | etsParentRelations | etsNodeGroups;

// Whether a bounds computation counts hidden elements.
enum class THiddenElements : uint8_t { heSkip, heInclude };
// Whether the bounds of topics take in their parent relations' labels and custom paths.
enum class TRelationParts : uint8_t { rpSkip, rpInclude };

// The style that sets the font of an element, with the font style bits and the size in points
// the element draws with; no style for elements without a font of their own.
struct TElementFont {
  TElementStyle* Style = nullptr;
  TFontStyles Styles;
  int Size = 0;
};

// What a new document holds.
enum class TNewMapContent : uint8_t { nmEmpty, nmCentralTheme };
// How an element added to the selection stands in it.
enum class TSelectionRole : uint8_t { srAdded, srPrimary };
// What happens to a single selected element that is not visible.
enum class TSingleSelection : uint8_t { ssKeep, ssDeselect };
// Whether hit testing looks at the free texts and images of topics.
enum class TContainedElements : uint8_t { ceSkip, ceInclude };

// The notification requests collected inside an update bracket.
enum class TMindMapChange : uint8_t {
  mcContent,
  mcSelection,
  mcStyleSheet,
  mcViewState,
  mcLayout,
  mcTitle,
  mcShowSelection,
  mcSearch,
  mcHierarchy
};
using TMindMapChanges = TEnumSet<TMindMapChange>;
inline constexpr TMindMapChanges mcContent{TMindMapChange::mcContent};
inline constexpr TMindMapChanges mcSelection{TMindMapChange::mcSelection};
inline constexpr TMindMapChanges mcStyleSheet{TMindMapChange::mcStyleSheet};
inline constexpr TMindMapChanges mcViewState{TMindMapChange::mcViewState};
inline constexpr TMindMapChanges mcLayout{TMindMapChange::mcLayout};
inline constexpr TMindMapChanges mcTitle{TMindMapChange::mcTitle};
inline constexpr TMindMapChanges mcShowSelection{TMindMapChange::mcShowSelection};
inline constexpr TMindMapChanges mcSearch{TMindMapChange::mcSearch};
inline constexpr TMindMapChanges mcHierarchy{TMindMapChange::mcHierarchy};
inline constexpr TMindMapChanges mcAll = mcContent | mcSelection | mcStyleSheet | mcViewState | mcLayout | mcTitle |
                                         mcShowSelection | mcSearch | mcHierarchy;

// What a map is reading. While it reads, title, main-central-theme and style-sheet changes record
// no undo step and the title change is not announced.
enum class TLoadState : uint8_t { lsNormal, lsReadingDocument, lsReadingSelection };

// Where topics show their outline numbers; the stored keywords are "disabled", "inside", "below".
enum class TAutoNumberingStyle : uint8_t { ansDisabled, ansInside, ansBelow };

// The in-place editing state of a topic or free text.
enum class TEditState : uint8_t {
  esNotEdited,
  // Still shows its untouched default text: the first edit replaces it like a new topic's.
  esDefaultText,
  // The in-place editor is open.
  esEditing,
  // The in-place editor is open and replaces the whole text.
  esEditingReplaceAll
};

// What an operation does with a failure: pass the exception on to the caller, or hand it to the
// program's central handler (which shows its message) and return normally.
enum class TFailureMode : uint8_t { fmRaise, fmReport };

// Zoom in percent and the scroll origin of the view, stored with the document.
struct TViewState {
  int Zoom = 100;
  int X = 0;
  int Y = 0;
  bool HasPosition = false;
  friend bool operator==(const TViewState&, const TViewState&) = default;
};
void InitScrollState(TViewState& State) noexcept;

// IsBitmapSizeAllowed (the largest raster picture the program makes) comes with the platform's
// picture module, included above.

// "map_images://" + key: true with the key when Link has that exact prefix.
inline constexpr std::string_view MapImagesScheme = "map_images://";
bool MapImagesLinkToKey(std::string_view Link, std::string& Key);

// Whether notes keep their leading and trailing white space (off by default).
bool NotePreserveWhitespace() noexcept;
void SetNotePreserveWhitespace(bool Value) noexcept;
// Reads the setting from the key RegistryRoot + "\MindMapOptions" (made when missing), or writes
// the current value there when the value is missing; a value of another type is left alone.
void LoadNotePreserveWhitespace(std::string_view RegistryRoot, TRegistryHive& Hive);
void LoadNotePreserveWhitespace(std::string_view RegistryRoot);

// Every CR LF pair, CR, LF and U+2028 becomes one CR; any other character below blank a blank.
std::string NormalizeLineBreaks(std::string_view Text);
// Topic and free texts hold at most this many bytes, wherever they come from (a document, the
// clipboard, the in-place editor, an import): pango takes some 80 bytes per character to measure a
// text, and a text far beyond what anyone reads in a topic would take the memory of the program.
inline constexpr size_t MaxTopicTextBytes = size_t{1} << 20;
// Text up to MaxTopicTextBytes bytes, cut before the character that would pass the limit.
std::string_view CutToTopicTextLimit(std::string_view Text) noexcept;
// Tells the user, through the feedback centre, that a text was cut to the limit.
void ShowTopicTextCutNotice();
// A text of Map was cut to the limit: while Map reads a document, the document is marked
// (TDocumentInfo::ContentCut) for its owner to tell the user once it is shown; otherwise
// ShowTopicTextCutNotice, once for all the work a TTopicTextCutNoticeOnce holds.
void NoteTopicTextCut(TMindMap* Map);
// After Map was read from an outline that does not open as it was read (an import written as a new
// document, a paste, a map made from the clipboard): its read kept the cut from the user
// (NoteTopicTextCut), so the user is told now, as NoteTopicTextCut outside a read tells, or on a
// later turn of the main loop when no window shows notices yet (an import at start-up); nothing when
// no text was cut.
void ShowTopicTextCutNoticeOf(const TMindMap& Map);
// While one lives on a thread, the texts its work cuts outside a document's read are told once, when
// the outermost goes: a paste that sets many texts shows one notice. Nothing is told when it goes
// by an exception (the work is taken back).
class TTopicTextCutNoticeOnce {
 public:
  TTopicTextCutNoticeOnce() noexcept;
  ~TTopicTextCutNoticeOnce();
  TTopicTextCutNoticeOnce(const TTopicTextCutNoticeOnce&) = delete;
  TTopicTextCutNoticeOnce& operator=(const TTopicTextCutNoticeOnce&) = delete;

 private:
  int FExceptions;
};
// What the user is told of a document whose texts were cut as it was read.
std::string DocumentTextCutTitle();
std::string DocumentTextCutMessage();
// A file name made from a map title: line breaks as blanks, characters not allowed in file
// names removed, trimmed, at most 79 characters; "Mind Map" when nothing is left.
std::string MakeFileNameFromTitle(std::string_view Title);

// Command shapes: whether a command ends the view's interaction before it reads the selection,
// and whether it needs a primary topic afterwards.
enum class TCommandStart : uint8_t { csEndInteraction, csKeepInteraction, csNeedTopic };
// A free label beside its container, or a nested one inside it.
enum class TLabelKind : uint8_t { lkFree, lkNested };
enum class TDirection : uint8_t { dBackward, dForward };
enum class TFlipAxis : uint8_t { faVertical, faHorizontal };
// Whether a topic dragged onto a new parent keeps the shape of its branch.
enum class TBranchPlacement : uint8_t { bpReplace, bpKeepRelative };
// LinkToDocument links the topic itself or a new child of it.
enum class TLinkTarget : uint8_t { ltNode, ltNewChild };
enum class TTitleNotice : uint8_t { tnNotify, tnRequest };
// The keys held when a drag ends.
enum class TDropKeys : uint8_t { dkNone, dkCtrl };

// The placement of new topics in free-form branches: the layout code's free placement, installed
// with the layout steps (a member left empty keeps topics where they were made).
struct TNodePlacement {
  void (*PlaceNewTopic)(TMindMapNode& Node) = nullptr;
  void (*PlaceNewSiblingTopic)(TMindMapNode& Node) = nullptr;
  void (*PlaceNearMainTheme)(TMindMapNode& Node) = nullptr;
  void (*MoveTopicOutOfOverlap)(TMindMapNode& Node) = nullptr;
  void (*PlaceSubtreeTopics)(TMindMapNode& Root) = nullptr;
  void (*PlaceTopicWithSubtree)(TMindMapNode& Root) = nullptr;
  // A free place for a new central theme; false when none is found.
  bool (*FindCentralThemeLocation)(const TMindMap& Map, TFloatPoint& Point) = nullptr;
};
void SetNodePlacement(const TNodePlacement& Placement) noexcept;
const TNodePlacement& NodePlacement() noexcept;

// Asked before a deletion that would leave the map empty, with the question's text; true goes on.
// Without one installed the deletion goes on.
using TConfirmHook = std::function<bool(const std::string& Text)>;
void SetDeleteConfirmation(TConfirmHook Hook);
// The message shown when a copied style does not fit the selected elements.
std::string GetPasteStyleErrorText();

}  // namespace iw
