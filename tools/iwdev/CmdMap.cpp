// iwdev map-dump and map-roundtrip: map documents through the filer factory, from files outside.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "IwDev.h"
#include "foundation/ClassEx.h"
#include "foundation/Localization.h"
#include "foundation/XMLFilers.h"
#include "model/CustomImageStores.h"
#include "model/IWFilers.h"
#include "model/IWMindMaps.h"
#include "model/IWMindMapsContained.h"
#include "model/IWMindMapsIcons.h"
#include "model/IWMindMapsNodes.h"
#include "model/IWMindMapsRelations.h"
#include "model/IWStyleManager.h"
#include "model/IWStyles.h"
#include "model/IwdxArchivers.h"
#include "model/IwdxFormat.h"
#include "model/MapSlides.h"
#include "model/ModelServiceOwner.h"
#include "model/SlidesFilers.h"
#include "platform/Files.h"
#include "platform/Utf8.h"

namespace {

using namespace iw;

// A JSON writer small enough for one flat dump: values are appended with commas where needed.
class TJson {
 public:
  std::string Out;

  void Open(char C) {
    Comma();
    Out += C;
    FFirst = true;
  }
  void Close(char C) {
    Out += C;
    FFirst = false;
  }
  void Key(std::string_view K) {
    Comma();
    String(K);
    Out += ':';
    FFirst = true;
  }
  void Str(std::string_view S) {
    Comma();
    String(S);
  }
  void Raw(std::string_view S) {
    Comma();
    Out += S;
  }
  void Int(int64_t V) { Raw(IntToStr(V)); }
  void Num(double V) { Raw(FloatToStr(V)); }
  void Bool(bool V) { Raw(V ? "true" : "false"); }
  void Null() { Raw("null"); }

 private:
  void Comma() {
    if (!FFirst) Out += ',';
    FFirst = false;
  }
  // Escapes quotes, backslashes and controls; bytes that are not UTF-8 become U+FFFD.
  void String(std::string_view S) {
    Out += '"';
    size_t Pos = 0;
    while (Pos < S.size()) {
      const auto C = static_cast<unsigned char>(S[Pos]);
      if (C < 0x80) {
        ++Pos;
        switch (C) {
          case '"':
            Out += "\\\"";
            break;
          case '\\':
            Out += "\\\\";
            break;
          case '\n':
            Out += "\\n";
            break;
          case '\r':
            Out += "\\r";
            break;
          case '\t':
            Out += "\\t";
            break;
          default:
            if (C < 0x20)
              Out += Format("\\u%.4x", static_cast<int>(C));
            else
              Out += static_cast<char>(C);
        }
        continue;
      }
      const size_t Start = Pos;
      const char32_t Code = DecodeUtf8(S, Pos);
      if (Code == 0xFFFD && !(Pos - Start == 3 && S.substr(Start, 3) == "\xEF\xBF\xBD"))
        Out += "\\ufffd";
      else
        Out.append(S.substr(Start, Pos - Start));
    }
    Out += '"';
  }
  bool FFirst = true;
};

// A fresh folder under the system's temporary folder, removed with its content at the end.
class TScratchFolder {
 public:
  TScratchFolder() {
    std::string Pattern = (std::filesystem::temp_directory_path() / "iwdev-map-XXXXXX").string();
    if (!mkdtemp(Pattern.data())) throw Exception("Cannot make a temporary folder");
    FPath = Pattern;
  }
  ~TScratchFolder() {
    std::error_code Ec;
    std::filesystem::remove_all(FPath, Ec);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  std::string File(std::string_view Name) const { return FPath + "/" + std::string(Name); }

 private:
  std::string FPath;
};

// A document opened the way the document storage opens one: a ".iwdx" archive is unpacked into a
// folder (the map XML, the slides file, the pictures), plain map XML of either version is read as
// it is.
class TOpenDocument {
 public:
  TScratchFolder Folder;
  TFileBasedImageStore Images{Folder.File("images")};
  TMindMap Map{&Images};
  TMapSlides Slides{Map};

  explicit TOpenDocument(const std::string& FileName) {
    const std::string Bytes = ReadFileBytes(FileName, size_t(256) << 20);
    std::string Xml = Bytes;
    if (LooksLikeZip(Bytes)) {
      auto Archive = TZipArchiveReader::OpenMemory(Bytes, FileName);
      if (!Archive->ReadEntry(IwdxMapEntry, Xml))
        throw EArchiveError(Format("The document \"%s\" holds no \"%s\"", FileName, IwdxMapEntry));
      for (int I = 0; I < Archive->GetEntryCount(); ++I) {
        const std::string& Name = Archive->GetEntry(I).Name;
        if (!Name.starts_with(IwdxImagesFolder) || Archive->GetEntry(I).IsFolder()) continue;
        // Only pictures of the store become files; anything else is skipped, and the map opens.
        const std::string Leaf = Name.substr(IwdxImagesFolder.size());
        const std::string Target =
            EndsText(ImageFileExt, Leaf) ? Images.GetFileName(Leaf.substr(0, Leaf.size() - ImageFileExt.size())) : "";
        if (Target.empty()) {
          std::fprintf(stderr, "Skipped the entry \"%s\": it is no picture of the document\n", Name.c_str());
          continue;
        }
        SaveBytes(Target, Archive->ReadEntry(I));
      }
      if (std::string SlidesXml; Archive->ReadEntry(IwdxSlidesEntry, SlidesXml))
        SaveBytes(Folder.File("slides.xml"), SlidesXml);
    }
    const std::string Text = DecodeXMLBytes(Xml);
    // The factory reads an empty text as a new document; a file from outside must hold one.
    if (Trim(Text).empty())
      throw EMapFormatError(
          Translate("error_not_a_mindmap_document", "The file is not an Ideaweave mind map document."));
    Map.LoadFromText(Text, "", TFailureMode::fmRaise, mfkNative);
    // The slides name topics by GUID: they follow the map.
    if (!TSlidesFiler::LoadFromFile(Slides, Folder.File("slides.xml"))) throw Exception(Slides.GetBrokenFileMessage());
  }

  // Writes the document: a ".iwdx" archive when FileName ends so, else the map XML alone.
  void Save(const std::string& FileName) {
    const std::string Text = Map.SaveToText(mfkNative);
    if (!EndsText(".iwdx", FileName)) {
      SaveUtf8File(FileName, Text);
      return;
    }
    TScratchFolder Out;
    SaveUtf8File(Out.File("mindmap.xml"), Text);
    std::string SlidesFile;
    if (Slides.GetCount() > 0) {
      SlidesFile = Out.File("slides.xml");
      TSlidesFiler::SaveToFile(Slides, SlidesFile);
    }
    std::vector<std::string> Keys = Map.GetUsedImageKeys();
    std::sort(Keys.begin(), Keys.end());
    Keys.erase(std::unique(Keys.begin(), Keys.end()), Keys.end());
    TIwdxArchiveWriter::WriteArchive(FileName, Out.File("mindmap.xml"), Images, Keys, SlidesFile);
  }

 private:
  static void SaveBytes(const std::string& FileName, std::string_view Data) {
    std::filesystem::create_directories(std::filesystem::path(FileName).parent_path());
    WriteFileAtomic(FileName, Data);
  }
};

std::string LinkText(const TDiagramLink& L) {
  return L.GetTarget();
}

std::string_view CheckboxModeName(TCheckboxMode Mode) {
  return iwdx::CheckboxModes[Mode];
}

// The program's services with its styles, and the native format, as the start-up of the program
// sets them up; declared before the documents, which go first.
class TModelSetup {
 public:
  TModelSetup() {
    RegisterBuiltInStyles(FServices.GetStyleManager());
    InstallNativeFormat();
  }

 private:
  TModelServiceOwner FServices;
};

int MapDump(const iwdev::TArgs& Args) {
  if (Args.size() != 1) return iwdev::UsageError("map-dump");
  TModelSetup Model;
  TOpenDocument Doc(Args[0]);
  TMindMap& Map = Doc.Map;

  std::vector<TMindMapNode*> Topics;
  for (TMindMapNode* Theme : Map.CentralThemes()) Theme->AddSubtreeToList(Topics);
  std::unordered_map<const TMindMapNode*, int> Ids;
  for (size_t I = 0; I < Topics.size(); ++I) Ids.emplace(Topics[I], static_cast<int>(I));
  auto IdOf = [&](const TMindMapNode* T) {
    auto It = Ids.find(T);
    return It == Ids.end() ? -1 : It->second;
  };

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

  std::vector<const TMindMapImage*> Images;
  std::vector<int> ImageContainers;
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
    J.Int(IdOf(T.GetParent()));
    J.Key("text");
    J.Str(T.GetText());
    J.Key("text_format");
    J.Str(iwdx::TextFormats[T.GetTextFormat()]);
    J.Key("note");
    if (T.HasNote())
      J.Str(T.GetNotePlainText());
    else
      J.Null();
    const TFloatPoint P = T.Position();
    J.Key("x");
    J.Num(P.X);
    J.Key("y");
    J.Num(P.Y);
    J.Key("icons");
    J.Open('[');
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
    J.Str(iwdx::LayoutModes[Mode < iwdx::LayoutModes.size() ? Mode : 0]);
    J.Key("palette");
    J.Int(T.GetPaletteIndex());
    J.Key("labels");
    J.Open('[');
    for (int E = 0; E < T.GetElementCount(); ++E)
      if (T.GetElement(E)->GetElementType() == etText) J.Str(static_cast<TMindMapText*>(T.GetElement(E))->GetText());
    J.Close(']');
    J.Close('}');
    CollectImages(T, static_cast<int>(I));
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
    std::vector<TMindMapNode*> Shown;
    Doc.Slides.GetSlide(I)->GetElements(Shown);
    J.Open('{');
    // A slide has no title of its own: it is shown by the text of its first topic.
    J.Key("title");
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

int MapRoundTrip(const iwdev::TArgs& Args) {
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

iwdev::TRegister DumpReg("map-dump", "FILE", MapDump);
iwdev::TRegister RoundTripReg("map-roundtrip", "IN OUT [--force]", MapRoundTrip);

}  // namespace
