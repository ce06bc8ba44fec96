// Opening map documents for the developer's driver.
#include "MapDocuments.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>

#include <filesystem>

#include "foundation/ClassEx.h"
#include "foundation/Localization.h"
#include "foundation/XMLFilers.h"
#include "model/IWFilers.h"
#include "model/IWStyleManager.h"
#include "model/IWStyles.h"
#include "model/IwdxArchivers.h"
#include "model/IwdxFormat.h"
#include "model/PangoStyleData.h"
#include "model/SlidesFilers.h"
#include "platform/Files.h"

namespace iwdev {

using namespace iw;

namespace {

void SaveBytes(const std::string& FileName, std::string_view Data) {
  std::filesystem::create_directories(std::filesystem::path(FileName).parent_path());
  WriteFileAtomic(FileName, Data);
}

}  // namespace

TScratchFolder::TScratchFolder() {
  std::string Pattern = (std::filesystem::temp_directory_path() / "iwdev-map-XXXXXX").string();
  if (!mkdtemp(Pattern.data())) throw Exception("Cannot make a temporary folder");
  FPath = Pattern;
}

TScratchFolder::~TScratchFolder() {
  std::error_code Ec;
  std::filesystem::remove_all(FPath, Ec);
}

TOpenDocument::TOpenDocument(const std::string& FileName) {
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
    throw EMapFormatError(Translate("error_not_a_mindmap_document", "The file is not an Ideaweave mind map document."));
  Map.LoadFromText(Text, "", TFailureMode::fmRaise, mfkNative);
  // The slides name topics by GUID: they follow the map.
  if (!TSlidesFiler::LoadFromFile(Slides, Folder.File("slides.xml"))) throw Exception(Slides.GetBrokenFileMessage());
}

void TOpenDocument::Save(const std::string& FileName) {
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

namespace {

TModelServiceOwner::TOptions ServiceOptions(TTextMeasuring Measuring) {
  TModelServiceOwner::TOptions Options;
  if (Measuring == TTextMeasuring::tmPango) Options.StyleDataFactory = CreatePangoStyleData;
  return Options;
}

}  // namespace

TModelSetup::TModelSetup(TTextMeasuring Measuring) : FServices(ServiceOptions(Measuring)) {
  RegisterBuiltInStyles(FServices.GetStyleManager());
  InstallNativeFormat();
}

}  // namespace iwdev
