// iwdev convert: reads a map in the format its file name's extension names (the native document, a
// foreign outline, an iThoughts archive or the bookmarks of a PDF), lays it out and writes it in the format of the
// target's extension, through the program's own readers, writers and painter.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "IwDev.h"
#include "MapDocuments.h"
#include "exchange/IThoughtsConverters.h"
#include "exchange/IWMindMapConverters.h"
#include "exchange/NonNativeFilers.h"
#include "exchange/PdfConverters.h"
#include "model/document/IWMindMaps.h"
#include "model/filers/IWFilers.h"

namespace {

using namespace iw;

// Messages keep their line breaks as lines of their own on a terminal.
void PrintError(std::string Message) {
  std::replace(Message.begin(), Message.end(), '\r', '\n');
  std::fprintf(stderr, "iwdev convert: %s\n", Message.c_str());
}

// A foreign outline read into a map of its own, with the folders a document keeps.
struct TImportedDocument {
  devtool::TScratchFolder Folder;
  TFileBasedImageStore Images{Folder.File("images")};
  TMindMap Map{&Images};

  TImportedDocument(const std::string& FileName, TMindMapFormatKind Kind) {
    if (Kind == TMindMapFormatKind::mfkIThoughts)
      TIThoughtsImporter::ReadArchive(FileName, Map, Images, TFailureMode::fmRaise);
    else if (Kind == TMindMapFormatKind::mfkPdf)
      TPdfConverter::ConvertFile(FileName, Map, "");
    else
      Map.LoadFromText(LoadForeignFileText(FileName, Kind), "", TFailureMode::fmRaise, Kind);
  }
};

int Convert(const iwdev::TArgs& Args) {
  if (Args.size() != 2) return iwdev::UsageError("convert");
  const std::string& In = Args[0];
  const std::string& Out = Args[1];
  TMindMapFormatKind From = TMindMapFormatKind::mfkNone, To = TMindMapFormatKind::mfkNone;
  if (!FormatFromFileName(In, From) ||
      (From != TMindMapFormatKind::mfkNative && From != TMindMapFormatKind::mfkText &&
       From != TMindMapFormatKind::mfkOpml && From != TMindMapFormatKind::mfkFreeMind &&
       From != TMindMapFormatKind::mfkIThoughts && From != TMindMapFormatKind::mfkPdf)) {
    std::fprintf(stderr,
                 "iwdev convert: cannot read \"%s\": only .iwdx, .txt, .opml, .mm, .itmz and .pdf files are read\n",
                 In.c_str());
    return 1;
  }
  if (!FormatFromFileName(Out, To) || !IsExportFormatKind(To)) {
    PrintError(EUnsupportedExportFormat(Out).Message);
    return 1;
  }
  try {
    devtool::TModelSetup Model(devtool::TTextMeasuring::tmPango);
    std::unique_ptr<devtool::TOpenDocument> Native;
    std::unique_ptr<TImportedDocument> Foreign;
    if (From == TMindMapFormatKind::mfkNative)
      Native = std::make_unique<devtool::TOpenDocument>(In);
    else
      Foreign = std::make_unique<TImportedDocument>(In, From);
    TMindMap& Map = Native ? Native->Map : Foreign->Map;
    Map.UpdateLayout();
    if (To == TMindMapFormatKind::mfkNative) {
      if (Native)
        Native->Save(Out);
      else
        devtool::TOpenDocument::SaveMapDocument(Map, Foreign->Images, nullptr, Out);
    } else {
      ExportMapToFile(Map, Out, TMapScope::msWholeMap, 1);
    }
    std::printf("{\"from\":\"%s\",\"to\":\"%s\",\"topics\":%d,\"centralThemes\":%d}\n",
                FormatExtension(From).c_str() + 1, FormatExtension(To).c_str() + 1, Map.GetNodeCount(),
                Map.GetCentralThemeCount());
    return 0;
  } catch (const std::exception& E) {
    PrintError(E.what());
    return 1;
  }
}

iwdev::TRegister ConvertReg("convert",
                            "IN OUT  (formats by extension; IN: .iwdx .txt .opml .mm .itmz .pdf; OUT: .iwdx .opml .mm "
                            ".txt .html .pdf .png .svg)",
                            Convert);

}  // namespace
