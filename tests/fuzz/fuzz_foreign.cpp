// Fuzz target: the foreign readers (OPML, FreeMind, plain-text outlines) on arbitrary text, read as
// a file or pasted from the clipboard. The first byte chooses the format (its low bits) and the way
// in (its top bit: the clipboard). A document error is expected; a crash, a hang, a topic tree that
// is not a forest or deeper than the import allows, or an export that does not settle is not.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzKit.h"
#include "exchange/NonNativeFilers.h"
#include "foundation/ClassEx.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsNodes.h"
#include "platform/Clipboard.h"
#include "platform/Utf8.h"

using namespace iw;

using fuzzkit::Check;
using fuzzkit::CheckForest;

namespace {

void CheckDepth(const TMindMap& Map, int Limit) {
  for (int I = 0; I < Map.GetNodeCount(); ++I) Check(Map.GetNode(I)->GetLevel() <= Limit);
}

// Every writer takes what a reader made. OPML read back and written again settles: the title, made
// from the first round's main topic with its line breaks, is the only part that may change once.
// The default wrap stays off meanwhile, as each wrap may fold the blanks at its breaks.
void CheckExports(const TMindMap& Map) {
  for (TMindMapFormatKind Kind :
       {TMindMapFormatKind::mfkFreeMind, TMindMapFormatKind::mfkText, TMindMapFormatKind::mfkHtml})
    Map.SaveToText(Kind);
  EditorPreferences().UseDefaultWrap = false;
  struct TRestore {
    ~TRestore() { EditorPreferences().UseDefaultWrap = true; }
  } Restore;
  std::string Text = Map.SaveToText(TMindMapFormatKind::mfkOpml);
  int Topics = -1;
  for (int Round = 0; Round < 3 && !Text.empty(); ++Round) {
    TMindMap Again;
    Again.LoadFromText(Text, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkOpml);
    CheckForest(Again);
    const std::string Next = Again.SaveToText(TMindMapFormatKind::mfkOpml);
    if (Round == 2) Check(Next == Text && Again.GetNodeCount() == Topics);
    Topics = Again.GetNodeCount();
    Text = Next;
  }
}

void Paste(const std::string& Text, TMindMapFormatKind Kind) {
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  Clipboard().SetContent({{}, Text});
  try {
    if (Kind == TMindMapFormatKind::mfkText)
      TPlainTextImporter::PasteAsList(Map, Text);
    else
      Map.Clipboard().Paste();
  } catch (const Exception&) {
  }
  CheckForest(Map);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzzkit::EnsureStyles();
  static const bool Installed = (InstallForeignFilers(), true);
  (void)Installed;
  if (Size == 0) return 0;
  static const TMindMapFormatKind Kinds[] = {TMindMapFormatKind::mfkText, TMindMapFormatKind::mfkOpml,
                                             TMindMapFormatKind::mfkFreeMind};
  const TMindMapFormatKind Kind = Kinds[(Data[0] & 0x7F) % 3];
  const std::string Text = SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(Data) + 1, Size - 1));
  if (Data[0] & 0x80) {
    Paste(Text, Kind);
    return 0;
  }
  TMindMap Map;
  try {
    Map.LoadFromText(Text, "", TFailureMode::fmRaise, Kind);
  } catch (const Exception&) {
    Check(Map.GetNodeCount() == 0);
    return 0;
  }
  CheckForest(Map);
  // A title topic can add one level above the outline.
  CheckDepth(Map, MaxOutlineDepth);
  CheckExports(Map);
  return 0;
}
