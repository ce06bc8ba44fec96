// The map converter: exports an open document to a file of any supported format (after asking for
// the file in the export dialog), lets the user pick foreign files to import, and offers to open an
// exported file. Also the full-size picture resolver that exports draw pictures through, and the
// writing of one map to a file by its extension. The dialogs themselves are installed by the GUI.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/PropInfo.h"
#include "model/document/IWFilerBases.h"
#include "model/document/IWMindMaps.h"

namespace iw {

class TMindMapStorage;

// A size in map units.
struct TExportSize {
  double Width = 0;
  double Height = 0;
  friend bool operator==(const TExportSize&, const TExportSize&) = default;
};

// The kinds an export writes, in the order of the export dialog's filters.
inline constexpr TMindMapFormatKind ExportFormatKinds[] = {
    TMindMapFormatKind::mfkNative, TMindMapFormatKind::mfkPdf,     TMindMapFormatKind::mfkPng,
    TMindMapFormatKind::mfkSvg,    TMindMapFormatKind::mfkHtml,    TMindMapFormatKind::mfkText,
    TMindMapFormatKind::mfkOpml,   TMindMapFormatKind::mfkFreeMind};
bool IsExportFormatKind(TMindMapFormatKind Kind) noexcept;

// The captions of the formats in the export and import dialogs.
std::string GetExportFormatCaption(TMindMapFormatKind Kind);
std::string GetImportFormatCaption(TMindMapFormatKind Kind);

// A file type of a dialog: its caption and its masks ("*.png", or "*.txt;*.opml").
struct TFileFilter {
  std::string Caption;
  std::string Mask;
};
// One filter per export kind.
std::vector<TFileFilter> ExportFilters();
// "Non-native files" with every importable foreign kind, then one filter per kind.
std::vector<TFileFilter> ImportFilters();
// The extension (with its dot) of the first mask of Filters[Index - 1]; empty outside the list or
// for a mask without one.
std::string FilterExtension(const std::vector<TFileFilter>& Filters, int Index);

// "Unsupported Mind Map format (%s)" with the file's extension, a CR and the full name.
class EUnsupportedExportFormat : public Exception {
 public:
  explicit EUnsupportedExportFormat(std::string_view FileName);
};

// Writes Map (the whole map or its selected branches) to FileName in the format of its extension:
// PDF, PNG (at Scale) and SVG through the painter, HTML outline, text, OPML and FreeMind through the
// registered writers as UTF-8 with a byte-order mark. The file is replaced atomically: a failure
// leaves no partial file and an existing one unchanged. Raises EUnsupportedExportFormat for any
// other extension (the native document is copied, not written from a map).
void ExportMapToFile(const TMindMap& Map, const std::string& FileName, TMapScope Scope, double Scale);

// What the export dialog gets and gives back.
struct TExportDialogData {
  std::string Title;
  std::vector<TFileFilter> Filters;
  // 1-based; on OK the chosen filter.
  int FilterIndex = 1;
  std::string Folder;
  // The proposed name; on OK the chosen full path, the chosen filter's extension added when the
  // name typed had none.
  std::string FileName;
  std::string DefaultExt;
  TExportSize MapSize;
  TExportSize SelectionSize;
  // The resolution and range shown when the dialog opens; on OK the chosen ones.
  double Scale = 1;
  bool SelectedOnly = false;
};

struct TImportDialogData {
  std::string Title;
  std::vector<TFileFilter> Filters;
  // 1-based; on OK the chosen filter.
  int FilterIndex = 1;
  std::string Folder;
  // On OK the chosen files in the dialog's order.
  std::vector<std::string> Files;
};

// The answers of the box shown after an export.
enum class TExportCompletedAnswer : uint8_t { ecOk, ecOpen, ecShowInFolder };

// The dialogs of the converter; the GUI installs them (tests install fakes).
class IConverterDialogs {
 public:
  virtual ~IConverterDialogs() = default;
  // False when the user cancelled.
  virtual bool ExecuteExport(TExportDialogData& Data) = 0;
  virtual bool ExecuteImport(TImportDialogData& Data) = 0;
  virtual TExportCompletedAnswer ShowExportCompleted(const std::string& FileName) = 0;
  // Shows that the program is busy while an export writes its file (the default shows nothing).
  virtual void SetBusy(bool) {}
};
// Installs the dialogs (nullptr removes them; without dialogs nothing is asked and nothing exported
// through them).
void SetConverterDialogs(std::shared_ptr<IConverterDialogs> Dialogs);
IConverterDialogs* ConverterDialogs() noexcept;

// Opens a file's folder in the file manager with the file selected, else the folder itself.
void ShowFileInFileManager(const std::string& FileName);

class TMindMapConverter : public TPersistent {
 public:
  TMindMapConverter();

  // Published, kept by the settings store in the section "Converter".
  std::string ExportDirectory;
  int ExportFilterIndex = 2;
  std::string ImportDirectory;
  int ImportFilterIndex = 1;
  const TPropTable& PublishedProps() const override;

  // The editor's Export action: proposes a name from the storage's title, shows the export dialog
  // in the last export folder (else the product folder in the user's documents, created) and
  // exports to the chosen file. Sizes are in map units with their margin, SelectionSize (0, 0)
  // without selected branches; SelectedGuids are the selected root topics.
  void ExportWithDialog(TMindMapStorage& Storage, TExportSize MapSize, const std::vector<std::string>& SelectedGuids,
                        TExportSize SelectionSize);
  // Writes one export file from the storage's document without asking: kind 0 copies the document,
  // the other kinds load it into a map of their own and write it (only the branches of
  // SelectedGuids when given). Then the export-complete box. The storage is opened and closed
  // again. Raises EUnsupportedExportFormat, the storage's and the load's errors (nothing is
  // written then) and the writing errors.
  void ExportDocument(TMindMapStorage& Storage, const std::string& FileName,
                      const std::vector<std::string>* SelectedGuids, double Scale);
  // Shows the import dialog in the last import folder (else the product folder in the user's
  // documents, else the documents folder); true when confirmed, the chosen files appended to Files.
  bool SelectImportFiles(std::vector<std::string>& Files);
  // When FileName exists: the export-complete box, then the file opened or shown in its folder.
  static void ShowExportCompleted(const std::string& FileName);

  // The name the export dialog proposes for a document title: characters a file name cannot hold
  // removed, at most 79 characters, "." as blank; "Unnamed Mind Map" when blank.
  static std::string ProposedExportName(std::string_view Title);

  // The choices of the last export dialog in this run.
  double ExportScale() const noexcept { return FExportScale; }

 private:
  double FExportScale = 1;
  bool FExportSelectedOnly = false;
};

// The program-wide converter, made on first use. Main thread only.
TMindMapConverter& GetMindMapConverter();
void FreeMindMapConverter();

// The full-size pictures behind a map's pictures while it is exported: a free image's link (a file
// beside the document, in the map's image store, or a path), its separate picture key, or its
// source picture; a topic's embedded image's link or source. Files other than PNG are drawn upright
// on white into a temporary PNG, deleted with the resolver.
class TFullSizeImageResolver : public IFullSizeImageResolver {
 public:
  // Storage may be nil: links then give no file.
  TFullSizeImageResolver(const TMindMap& Map, const TMindMapStorage* Storage);
  ~TFullSizeImageResolver() override;
  TFullSizeImageResolver(const TFullSizeImageResolver&) = delete;
  TFullSizeImageResolver& operator=(const TFullSizeImageResolver&) = delete;

  // The PNG file of the picture shown under Key; false when there is none.
  bool ResolveImage(std::string_view Key, std::string& FileName) override;
  bool HasImage(std::string_view Key) override;

  // The file a link names ("cloud://" beside the document, "map_images://" in the map's store, a
  // path), else the file of PictureKey in the map's store; empty when none. Other schemes give none
  // (and PictureKey is then not consulted).
  std::string ResolveImageFile(std::string_view Link, std::string_view PictureKey) const;

 private:
  std::string FindSourceFile(std::string_view Key) const;
  std::string LoadableFile(const std::string& File);

  const TMindMap& FMap;
  const TMindMapStorage* FStorage;
  std::map<std::string, std::string, std::less<>> FResolved;
  std::vector<std::string> FTemporaryFiles;
};

}  // namespace iw
