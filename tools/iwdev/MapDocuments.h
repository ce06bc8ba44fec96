// Map documents from files outside for the driver's subcommands: a scratch folder, a document
// opened the way the document storage opens one, and the program's model services.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ClassEx.h"
#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "foundation/XMLFilers.h"
#include "model/CustomImageStores.h"
#include "model/IWFilers.h"
#include "model/IWMindMaps.h"
#include "model/IWStyles.h"
#include "model/IwdxArchivers.h"
#include "model/IwdxFormat.h"
#include "model/MapSlides.h"
#include "model/ModelServiceOwner.h"
#include "model/SlidesFilers.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace iwdev {

using namespace iw;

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

}  // namespace iwdev
