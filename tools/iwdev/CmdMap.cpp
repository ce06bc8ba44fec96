// iwdev map-dump and map-roundtrip: map documents through the filer factory, from files outside.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "IwDev.h"
#include "MapDocuments.h"
#include "foundation/ClassEx.h"
#include "foundation/Localization.h"
#include "foundation/XMLFilers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/MapSlides.h"
#include "model/filers/IWFilers.h"
#include "model/filers/SlidesFilers.h"
#include "model/format/IwdxArchivers.h"
#include "model/format/IwdxFormat.h"
#include "model/pictures/CustomImageStores.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/IWStyles.h"
#include "model/styles/ModelServiceOwner.h"
#include "platform/Files.h"
#include "platform/Utf8.h"

namespace {

using namespace iw;
using devtool::TJson;
using devtool::TModelSetup;
using devtool::TOpenDocument;

std::string LinkText(const TDiagramLink& L) {
  return L.GetTarget();
}

// The mode is used directly as an index, so the table must keep the order of the enum's values.
std::string_view CheckboxModeName(TCheckboxMode Mode) {
  return iwdx::CheckboxModes[Mode];
}

// Prints the whole document as one JSON object without laying it out, so the positions are those
// the map holds after loading. Topics, cross-links, groups, images and slides refer to topics by
// their index in TopicsInDumpOrder. Values a topic does not have, such as a note, link, checkbox
// or date, are written as null, so each topic has the same keys.
int MapDump(const iwdev::TArgs& Args) {
  if (Args.size() != 1) return iwdev::UsageError("map-dump");
  TModelSetup Model;
  TOpenDocument Doc(Args[0]);
  TMindMap& Map = Doc.Map;

  const std::vector<TMindMapNode*> Topics = devtool::TopicsInDumpOrder(Map);
  const devtool::TTopicIds IdOf(Topics);

  TJson J;
  J.Open('{');
  J.Key("title");
  J.Str(Map.GetTitle());
  J.Key("stylesheet");
  if (TStyleSheet* Sheet = Map.GetStyleSheet())
    J.Str(Sheet->GetKey());
  else
    J.Null();
  const TDocumentInfo& Info = Map.GetDocumentInfo();
  J.Key("doc_version");
  J.Int(Info.FormatVersion);
  J.Key("newer_version");
  J.Bool(Info.FromNewerVersion);
  J.Key("guid");
  J.Str(Info.GuidRead);
  J.Key("main_central_theme");
  J.Int(IdOf(Map.GetMainCentralTheme()));
  J.Key("auto_numbering");
  J.Int(static_cast<int>(Map.GetAutoNumberingStyle()));

  // Images are gathered while topics and cross-links are written, and printed later in an array of
  // their own. The two vectors run in parallel: ImageContainers[I] belongs to Images[I], so they
  // must grow together.
  std::vector<const TMindMapImage*> Images;
  std::vector<int> ImageContainers;
  // Looks only at the direct elements of C. The element type is tested first because the
  // static_cast to TMindMapImage does no check of its own.
  auto CollectImages = [&](const TCompositeElement& C, int Container) {
    for (int I = 0; I < C.GetElementCount(); ++I)
      if (C.GetElement(I)->GetElementType() == etImage) {
        Images.push_back(static_cast<const TMindMapImage*>(C.GetElement(I)));
        ImageContainers.push_back(Container);
      }
  };

  J.Key("topics");
  J.Open('[');
  for (size_t I = 0; I < Topics.size(); ++I) {
    TMindMapNode& T = *Topics[I];
    J.Open('{');
    J.Key("id");
    J.Int(static_cast<int64_t>(I));
    J.Key("guid");
    J.Str(T.GetGuid());
    J.Key("parent");
    // This runs for topics without a parent too, so IdOf is also asked about a null pointer here.
    J.Int(IdOf(T.GetParent()));
    J.Key("text");
    J.Str(T.GetText());
    J.Key("text_format");
    J.Str(iwdx::TextFormats[T.GetTextFormat()]);
    J.Key("note");
    // Null means that there is no note, which keeps that case apart from a note whose plain text
    // is empty.
    if (T.HasNote())
      J.Str(T.GetNotePlainText());
    else
      J.Null();
    J.Key("note_format");
    J.Str(iwdx::TextFormats[T.GetNoteFormat()]);
    // The note once more, this time as stored and not as plain text; "note_format" tells how to
    // read it.
    J.Key("note_markup");
    if (T.HasNote())
      J.Str(T.GetNote());
    else
      J.Null();
    const TFloatPoint P = T.Position();
    J.Key("x");
    J.Num(P.X);
    J.Key("y");
    J.Num(P.Y);
    J.Key("icons");
    J.Open('[');
    // A topic has at most one icon, so this array has either no entry or one.
    if (TNodeIcon* Icon = T.GetIcon()) J.Str(Icon->GetName());
    J.Close(']');
    J.Key("link");
    if (TDiagramLink* L = T.GetLink())
      J.Str(LinkText(*L));
    else
      J.Null();
    J.Key("checkbox");
    if (T.HasCheckbox()) {
      J.Open('{');
      J.Key("mode");
      J.Str(CheckboxModeName(T.GetCheckboxMode()));
      J.Key("progress");
      J.Int(T.GetProgress());
      J.Close('}');
    } else {
      J.Null();
    }
    J.Key("date");
    if (T.HasDate())
      J.Str(FormatDocumentDate(T.GetDate()));
    else
      J.Null();
    J.Key("collapsed");
    J.Bool(T.IsCollapsed());
    J.Key("hidden");
    J.Bool(T.IsHidden());
    J.Key("layout");
    const auto Mode = static_cast<size_t>(T.GetLayoutMode());
    // A mode outside the table is written as entry 0. The conversion to size_t turns a negative
    // mode into a very large number, so the single comparison catches both ends of the range.
    J.Str(iwdx::LayoutModes[Mode < iwdx::LayoutModes.size() ? Mode : 0]);
    J.Key("palette");
    J.Int(T.GetPaletteIndex());
    J.Key("labels");
    J.Open('[');
    // Labels are the text elements among the topic's direct elements, the same list from which
    // CollectImages picks the images.
    for (int E = 0; E < T.GetElementCount(); ++E)
      if (T.GetElement(E)->GetElementType() == etText) J.Str(static_cast<TMindMapText*>(T.GetElement(E))->GetText());
    J.Close(']');
    J.Close('}');
    CollectImages(T, static_cast<int>(I));
    // Images on the connector to the parent are listed under the child topic's id, so the output
    // does not tell them from the topic's own images.
    CollectImages(T.GetParentRelation(), static_cast<int>(I));
  }
  J.Close(']');

  J.Key("crosslinks");
  J.Open('[');
  for (int I = 0; I < Map.GetCrossLinkCount(); ++I) {
    const TCrossLink& L = *Map.GetCrossLink(I);
    J.Open('{');
    J.Key("from");
    J.Int(IdOf(L.Source));
    J.Key("to");
    J.Int(IdOf(L.Target));
    J.Key("as_hierarchy");
    J.Bool(L.IsAsHierarchy());
    J.Close('}');
    // A cross-link belongs to no single topic, so its images get -1 as their container.
    CollectImages(L, -1);
  }
  J.Close(']');

  J.Key("groups");
  J.Open('[');
  for (int I = 0; I < Map.GetNodeGroupCount(); ++I) {
    const TNodeGroup& G = *Map.GetNodeGroup(I);
    J.Open('{');
    J.Key("topics");
    J.Open('[');
    for (int N = 0; N < G.GetNodeCount(); ++N) J.Int(IdOf(G.GetNode(N)));
    J.Close(']');
    J.Close('}');
  }
  J.Close(']');

  J.Key("images");
  J.Open('[');
  for (size_t I = 0; I < Images.size(); ++I) {
    J.Open('{');
    J.Key("key");
    J.Str(Images[I]->GetImageKey());
    J.Key("thumbnail");
    J.Str(Images[I]->GetThumbnailKey());
    J.Key("topic");
    J.Int(ImageContainers[I]);
    J.Close('}');
  }
  J.Close(']');

  J.Key("slides");
  J.Open('[');
  for (int I = 0; I < Doc.Slides.GetCount(); ++I) {
    // A fresh list for each slide, so that topics of the slide before cannot carry over.
    std::vector<TMindMapNode*> Shown;
    Doc.Slides.GetSlide(I)->GetElements(Shown);
    J.Open('{');
    // A slide has no title of its own: it is shown by the text of its first topic.
    J.Key("title");
    // A slide that shows no topics gets an empty title, as front() must not be called on an empty
    // vector.
    J.Str(Shown.empty() ? std::string() : Shown.front()->GetPlainText());
    J.Key("topics");
    J.Open('[');
    for (TMindMapNode* T : Shown) J.Int(IdOf(T));
    J.Close(']');
    J.Close('}');
  }
  J.Close(']');
  J.Close('}');
  J.Out += '\n';
  std::fwrite(J.Out.data(), 1, J.Out.size(), stdout);
  return 0;
}

// Loads a document and saves it under another name, so that the result can be compared with the
// input. The document has to be opened before its version can be checked, and the refusal comes
// before anything is written to OUT.
int MapRoundTrip(const iwdev::TArgs& Args) {
  // Force is true only for three arguments ending in "--force". Any other third argument leaves it
  // false, and the size test below then gives the usage error.
  const bool Force = Args.size() == 3 && Args[2] == "--force";
  if (Args.size() != 2 && !Force) return iwdev::UsageError("map-roundtrip");
  TModelSetup Model;
  TOpenDocument Doc(Args[0]);
  // Writing would drop what this version does not know of a newer document.
  if (Doc.Map.GetDocumentInfo().FromNewerVersion && !Force) {
    std::fprintf(stderr, "%s\n", NewerDocumentVersionMessage().c_str());
    return 1;
  }
  Doc.Save(Args[1]);
  return 0;
}

// The registrations stand last because they need the functions above to be declared.
iwdev::TRegister DumpReg("map-dump", "FILE", MapDump);
iwdev::TRegister RoundTripReg("map-roundtrip", "IN OUT [--force]", MapRoundTrip);

}  // namespace
