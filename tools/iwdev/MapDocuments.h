// Map documents for the driver's subcommands: opening and saving them as the document storage
// does, the program's model services, and a small JSON writer for the dumps.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exchange/NonNativeFilers.h"
#include "foundation/ClassEx.h"
#include "foundation/Localization.h"
#include "foundation/XMLFilers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/MapSlides.h"
#include "model/filers/IWFilers.h"
#include "model/filers/SlidesFilers.h"
#include "model/format/IwdxArchivers.h"
#include "model/format/IwdxFormat.h"
#include "model/pictures/CustomImageStores.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/IWStyles.h"
#include "model/styles/ModelServiceOwner.h"
#include "model/styles/PangoStyleData.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"
#include "shell/DisplayFreeHooks.h"

#include "model/document/IWMindMapsNodes.h"

namespace iw::devtool {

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
    Map.LoadFromText(Text, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    // The slides name topics by GUID: they follow the map.
    if (!TSlidesFiler::LoadFromFile(Slides, Folder.File("slides.xml"))) throw Exception(Slides.GetBrokenFileMessage());
  }

  // Writes the document: a ".iwdx" archive when FileName ends so, else the map XML alone.
  void Save(const std::string& FileName) { SaveMapDocument(Map, Images, &Slides, FileName); }

  // Writes Map as a document: a ".iwdx" archive (with the pictures of Images it uses and the
  // slides, when there are any) when FileName ends so, else the map XML alone.
  static void SaveMapDocument(const TMindMap& Map, TCustomImageStore& Images, TMapSlides* Slides,
                              const std::string& FileName) {
    const std::string Text = Map.SaveToText(TMindMapFormatKind::mfkNative);
    if (!EndsText(".iwdx", FileName)) {
      SaveUtf8File(FileName, Text);
      return;
    }
    TScratchFolder Out;
    SaveUtf8File(Out.File("mindmap.xml"), Text);
    std::string SlidesFile;
    if (Slides && Slides->GetCount() > 0) {
      SlidesFile = Out.File("slides.xml");
      TSlidesFiler::SaveToFile(*Slides, SlidesFile);
    }
    std::vector<std::string> Keys = Map.GetUsedImageKeys();
    std::sort(Keys.begin(), Keys.end());
    Keys.erase(std::unique(Keys.begin(), Keys.end()), Keys.end());
    // A picture the document never held stays out; every other one must be packed.
    std::erase_if(Keys, [&Images](const std::string& Key) {
      std::error_code Ec;
      return IsImageFileKey(Key) && !std::filesystem::exists(Images.GetFileName(Key), Ec);
    });
    TIwdxArchiveWriter::WriteArchive(FileName, Out.File("mindmap.xml"), Images, Keys, SlidesFile);
  }

 private:
  static void SaveBytes(const std::string& FileName, std::string_view Data) {
    std::filesystem::create_directories(std::filesystem::path(FileName).parent_path());
    WriteFileAtomic(FileName, Data);
  }
};

// How texts are measured: with fixed metrics (sizes that do not depend on the installed fonts) or
// with pango, as the program does.
enum class TTextMeasuring { tmFixed, tmPango };

// The program's services with its styles, and the hooks and formats that the program's start-up
// installs without a display; declared before the documents, which go first.
class TModelSetup {
 public:
  explicit TModelSetup(TTextMeasuring Measuring = TTextMeasuring::tmFixed) : FServices(ServiceOptions(Measuring)) {
    RegisterBuiltInStyles(FServices.GetStyleManager());
    InstallDisplayFreeHooks();
  }

 private:
  static TModelServiceOwner::TOptions ServiceOptions(TTextMeasuring Measuring) {
    TModelServiceOwner::TOptions Options;
    if (Measuring == TTextMeasuring::tmPango) Options.StyleDataFactory = CreatePangoStyleData;
    return Options;
  }

  TModelServiceOwner FServices;
};

// The topics of a map numbered as the dumps number them: each central theme's branch in order,
// every parent before its children.
inline std::vector<TMindMapNode*> TopicsInDumpOrder(const TMindMap& Map) {
  std::vector<TMindMapNode*> Topics;
  for (TMindMapNode* Theme : Map.CentralThemes()) Theme->AddSubtreeToList(Topics);
  return Topics;
}

// The dump numbers of a map's topics, looked up by topic; -1 for none.
class TTopicIds {
 public:
  explicit TTopicIds(const std::vector<TMindMapNode*>& Topics) {
    for (size_t I = 0; I < Topics.size(); ++I) FIds.emplace(Topics[I], static_cast<int>(I));
  }
  int operator()(const TMindMapNode* Topic) const {
    const auto It = FIds.find(Topic);
    return It == FIds.end() ? -1 : It->second;
  }

 private:
  std::unordered_map<const TMindMapNode*, int> FIds;
};

}  // namespace iw::devtool
