// The map converter: format captions and dialog filters, the export of a document to a file, the
// choice of files to import, and what follows a finished export.
#include "exchange/IWMindMapConverters.h"

#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "exchange/ExchangeServices.h"
#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/IWPaths.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/Files.h"
#include "platform/GLibMemory.h"
#include "platform/ProgramHooks.h"
#include "render/IwMindMapPainter.h"
#include "storage/Providers.h"

namespace iw {

// Searches the same array the export filters are built from. The native kind is in it, so a caller
// that cannot write a native document has to rule that kind out itself.
bool IsExportFormatKind(TMindMapFormatKind Kind) noexcept {
  return std::find(std::begin(ExportFormatKinds), std::end(ExportFormatKinds), Kind) != std::end(ExportFormatKinds);
}

// ---- Captions and filters

namespace {

// The caption both dialogs share for Kind; the PDF's export caption is its own.
std::string CommonFormatCaption(TMindMapFormatKind Kind) {
  switch (Kind) {
    case TMindMapFormatKind::mfkPng:
      return Translate("share_dialog_png", "Portable networks graphic (.png)");
    case TMindMapFormatKind::mfkSvg:
      return Translate("share_dialog_svg_image", "Svg image (.svg)");
    case TMindMapFormatKind::mfkHtml:
      return Translate("share_dialog_html", "Html Outline text (.html)");
    case TMindMapFormatKind::mfkText:
      return Translate("share_dialog_txt", "Outline text (.txt)");
    case TMindMapFormatKind::mfkOpml:
      return Translate("share_dialog_opml", "Opml format (.opml)");
    case TMindMapFormatKind::mfkFreeMind:
      return Translate("share_dialog_freemind", "Freemind format (.mm)");
    case TMindMapFormatKind::mfkIThoughts:
      return Translate("share_dialog_ithoughts", "iThoughts format (.itmz)");
    // The native kind ends here. mfkPdf would too, so both callers give the PDF its own caption
    // before they come to this function.
    default:
      return Translate("share_dialog_iwdx", "Ideaweave Mind Map (.iwdx)");
  }
}

std::string MaskOf(TMindMapFormatKind Kind) {
  return "*" + FormatExtension(Kind);
}

}  // namespace

std::string GetExportFormatCaption(TMindMapFormatKind Kind) {
  if (Kind == TMindMapFormatKind::mfkPdf) return Translate("share_dialog_pdf", "pdf - best for printing") + " (.pdf)";
  return CommonFormatCaption(Kind);
}

std::string GetImportFormatCaption(TMindMapFormatKind Kind) {
  if (Kind == TMindMapFormatKind::mfkPdf) return Translate("action_import_pdf_bookmarks", "Import pdf bookmarks");
  return CommonFormatCaption(Kind);
}

std::vector<TFileFilter> ExportFilters() {
  std::vector<TFileFilter> Filters;
  for (TMindMapFormatKind Kind : ExportFormatKinds) Filters.push_back({GetExportFormatCaption(Kind), MaskOf(Kind)});
  return Filters;
}

std::vector<TFileFilter> ImportFilters() {
  std::vector<TMindMapFormatKind> Kinds;
  // Walks the enumeration by number, which needs mfkPdf to come first among the foreign kinds and
  // mfkNone to close the list. A kind numbered outside that range is not offered.
  for (int K = static_cast<int>(TMindMapFormatKind::mfkPdf); K < static_cast<int>(TMindMapFormatKind::mfkNone); ++K)
    if (const auto Kind = static_cast<TMindMapFormatKind>(K); IsImportableKind(Kind)) Kinds.push_back(Kind);
  TFileFilter All{Translate("non_native_filtes_filter", "Non-native files"), ""};
  // The separator goes only between masks, so two kinds give "*.a;*.b" with no stray ";" at either
  // end.
  for (TMindMapFormatKind Kind : Kinds) All.Mask += (All.Mask.empty() ? "" : ";") + MaskOf(Kind);
  // The combined filter comes first, which makes it number 1, the index ImportFilterIndex starts
  // with.
  std::vector<TFileFilter> Filters{All};
  for (TMindMapFormatKind Kind : Kinds) Filters.push_back({GetImportFormatCaption(Kind), MaskOf(Kind)});
  return Filters;
}

std::string FilterExtension(const std::vector<TFileFilter>& Filters, int Index) {
  if (Index < 1 || Index > static_cast<int>(Filters.size())) return std::string();
  std::string_view Mask = Filters[static_cast<size_t>(Index - 1)].Mask;
  // Only the first mask counts: "*.txt;*.opml" is cut to "*.txt" and gives ".txt". The search for
  // the last dot must come after the cut, or it would find the one of ".opml".
  Mask = Mask.substr(0, Mask.find(';'));
  const size_t Dot = Mask.rfind('.');
  // A wildcard after the dot, as in "*.*", names no usable extension and gives an empty result,
  // the same as a mask without a dot.
  if (Dot == std::string_view::npos || Mask.find_first_of("*?", Dot) != std::string_view::npos) return std::string();
  return std::string(Mask.substr(Dot));
}

EUnsupportedExportFormat::EUnsupportedExportFormat(std::string_view FileName)
    : Exception(
          Format(Translate("filer_unsupported_format", "Unsupported Mind Map format (%s)"), ExtractFileExt(FileName)) +
          "\r" + std::string(FileName)) {}

// ---- Writing one map

namespace {

// The painter's picture files, replaced atomically: the painter writes a temporary file beside the
// target (with the target's extension, which names the format), renamed over it when complete.
void PaintToFile(const TMindMap& Map, const std::string& FileName, TMapScope Scope, double Scale) {
  const std::string Target = ReplacementTarget(FileName);
  // The call hands back an open descriptor along with the name. The descriptor is closed at once
  // because the painter opens the file by its name.
  const TReplacementFile File = CreateReplacementFile(Target);
  ::close(File.Fd);
  const std::string Temp = File.Name + ExtractFileExt(Target);
  if (::rename(File.Name.c_str(), Temp.c_str()) != 0) {
    // The error number is kept before the unlink, which may overwrite errno, so the message tells
    // why the rename failed.
    const int Code = errno;
    ::unlink(File.Name.c_str());
    throw EFileError(Format("Cannot write file \"%s\": %s", FileName, ErrnoText(Code)));
  }
  // Covers both the painting and the copying of attributes: when either fails, the temporary file
  // is deleted and the target has not been touched yet.
  try {
    TMindMapPainter::ExportToFile(Map, PaintScopeOf(Scope), Scale, Temp);
    KeepReplacedFileAttributes(Target, Temp);
  } catch (...) {
    ::unlink(Temp.c_str());
    throw;
  }
  // Reached only with a complete picture that already carries the old file's attributes.
  CommitReplacementFile(Temp, Target);
}

}  // namespace

void ExportMapToFile(const TMindMap& Map, const std::string& FileName, TMapScope Scope, double Scale) {
  TMindMapFormatKind Kind = TMindMapFormatKind::mfkNone;
  // Three refusals share one error: an unknown extension, the native document, which is a known
  // export kind but is not written from a map, and a format that can only be imported.
  if (!FormatFromFileName(FileName, Kind) || Kind == TMindMapFormatKind::mfkNative || !IsExportFormatKind(Kind))
    throw EUnsupportedExportFormat(FileName);
  if (Kind == TMindMapFormatKind::mfkPdf || Kind == TMindMapFormatKind::mfkPng || Kind == TMindMapFormatKind::mfkSvg) {
    PaintToFile(Map, FileName, Scope, Scale);
    return;
  }
  // The text is complete before the file is touched; SaveUtf8File replaces it atomically.
  SaveUtf8File(FileName, Map.SaveToText(Kind, Scope));
}

// ---- Dialogs

namespace {

std::shared_ptr<IConverterDialogs>& InstalledDialogs() {
  // Made on the first call, so installing dialogs does not depend on the order in which static
  // objects of other files are initialized.
  static std::shared_ptr<IConverterDialogs> Dialogs;
  return Dialogs;
}

}  // namespace

void SetConverterDialogs(std::shared_ptr<IConverterDialogs> Dialogs) {
  NoteHookInstalled("SetConverterDialogs", static_cast<bool>(Dialogs));
  InstalledDialogs() = std::move(Dialogs);
}

IConverterDialogs* ConverterDialogs() noexcept {
  // The pointer does not keep the dialogs alive. Code that holds it across a call relies on nobody
  // replacing the installed dialogs meanwhile.
  return InstalledDialogs().get();
}

void ShowFileInFileManager(const std::string& FileName) {
  // The desktop's file manager interface selects the file; without one the folder is opened.
  GError* Error = nullptr;
  // GLib makes a URI only from an absolute path. For a relative one the result is null, the bus is
  // never asked, and the folder is opened instead.
  const TGMemory<gchar> Uri(g_filename_to_uri(FileName.c_str(), nullptr, nullptr));
  if (GDBusConnection* Bus = Uri ? g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &Error) : nullptr) {
    // The "^as" in the format below takes a null-terminated array, hence the closing nullptr.
    const gchar* Uris[] = {Uri.get(), nullptr};
    // Waits at most 3000 ms for the answer, and the calling thread is blocked for that time. The
    // parameter variant is floating, so the call takes it over and it needs no unref here.
    GVariant* Reply = g_dbus_connection_call_sync(
        Bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", Uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &Error);
    g_object_unref(Bus);
    // The reply carries nothing of use; that there is one means the file manager accepted the
    // request, and the fallback is skipped.
    if (Reply) {
      g_variant_unref(Reply);
      return;
    }
  }
  // Set by either the connection or the call, never by both, since the call is made only after a
  // connection that left Error null.
  if (Error) g_error_free(Error);
  ShellExecuteFile(nullptr, "explore", ExtractFilePath(FileName), true);
}

// ---- The converter

TMindMapConverter::TMindMapConverter() = default;

const TPropTable& TMindMapConverter::PublishedProps() const {
  // One table serves every converter, as it holds member pointers and no values. The scale and the
  // "selected only" choice are not listed, so they last only as long as the converter object.
  static const TPropTable Table = {
      Prop("ExportDirectory", &TMindMapConverter::ExportDirectory),
      Prop("ExportFilterIndex", &TMindMapConverter::ExportFilterIndex),
      Prop("ImportDirectory", &TMindMapConverter::ImportDirectory),
      Prop("ImportFilterIndex", &TMindMapConverter::ImportFilterIndex),
  };
  return Table;
}

std::string TMindMapConverter::ProposedExportName(std::string_view Title) {
  std::string Name = LimitFileNameLength(ReplaceInvalidFileNameChars(Title, ""));
  // Dots become blanks so that part of a title is not taken for an extension: "Plan v1.2" turns
  // into "Plan v1 2". A title of dots alone becomes blank and gets the unnamed caption, so this
  // step has to precede the Trim test.
  std::replace(Name.begin(), Name.end(), '.', ' ');
  if (Trim(Name).empty()) Name = Translate("mindmap_unnamed_map", "Unnamed Mind Map");
  return Name;
}

void TMindMapConverter::ExportWithDialog(TMindMapStorage& Storage, TExportSize MapSize,
                                         const std::vector<std::string>& SelectedGuids, TExportSize SelectionSize) {
  IConverterDialogs* Dialogs = ConverterDialogs();
  if (!Dialogs) return;
  TExportDialogData Data;
  Data.Title = Translate("action_export_mindmap", "Export Mind Map");
  Data.Filters = ExportFilters();
  Data.Folder = ExportDirectory;
  // The remembered folder may have been removed since the last export, so it is tested each time.
  if (Data.Folder.empty() || !IsExistingDirectory(Data.Folder)) {
    Data.Folder = GetDocumentsProductDir();
    // A failure to create the folder does not stop the export, because the user can still choose
    // another folder in the dialog.
    std::error_code Ignored;
    std::filesystem::create_directories(Data.Folder, Ignored);
  }
  Data.FileName = ProposedExportName(Storage.GetTitle());
  // Zero or a negative value leaves the dialog data's own default of 1. The converter starts with
  // 2, which is the PDF entry of ExportFormatKinds.
  if (ExportFilterIndex > 0) Data.FilterIndex = ExportFilterIndex;
  Data.DefaultExt = "pdf";
  Data.MapSize = MapSize;
  Data.SelectionSize = SelectionSize;
  Data.Scale = FExportScale;
  Data.SelectedOnly = FExportSelectedOnly;
  if (!Dialogs->ExecuteExport(Data)) return;
  // The choices are stored only after OK, and before the export runs, so they are kept even when
  // the export raises.
  ExportFilterIndex = Data.FilterIndex;
  ExportDirectory = ExcludeTrailingPathDelimiter(ExtractFilePath(Data.FileName));
  FExportScale = Data.Scale;
  FExportSelectedOnly = Data.SelectedOnly;
  // FileName now holds the full path that was chosen. A null list stands for the whole map, and
  // otherwise the caller's list must live until the export returns.
  ExportDocument(Storage, Data.FileName, Data.SelectedOnly ? &SelectedGuids : nullptr, Data.Scale);
}

void TMindMapConverter::ExportDocument(TMindMapStorage& Storage, const std::string& FileName,
                                       const std::vector<std::string>* SelectedGuids, double Scale) {
  TMindMapFormatKind Kind = TMindMapFormatKind::mfkNone;
  // Checked before the storage is opened, so a bad extension costs no open and close.
  if (!FormatFromFileName(FileName, Kind) || !IsExportFormatKind(Kind)) throw EUnsupportedExportFormat(FileName);
  Storage.Open();
  {
    // Closes the storage on every way out of this block, errors included, and before the
    // completion box is shown.
    TScopeExit Close([&Storage] { Storage.Close(); });
    if (Kind == TMindMapFormatKind::mfkNative) {
      // A copy that failed is said so: the box below would otherwise report an old file as new.
      if (!Storage.SaveCopyAs(FileName))
        throw ZADIzuzaVevudurov(
            Format(Translate("export_copy_failed", "The Mind Map could not be copied to %s"), FileName));
    } else {
      // Declared after Close and therefore destroyed before it runs: the map uses the storage's
      // image store and must be gone before the storage is closed.
      TMindMap Map(&Storage.GetImageStore());
      // A document that cannot be read is not exported: an empty map written in its place would
      // replace the target with nothing and be reported as done.
      Map.LoadFromText(Storage.ReadMindMapXml(), Storage.GetPath(), TFailureMode::fmRaise,
                       TMindMapFormatKind::mfkNative);
      // Has to follow the load, since the identifiers are looked up among the loaded topics. The
      // msSelectedBranches scope below then takes its branches from this selection.
      if (SelectedGuids) Map.Selection().SelectNodesByGuids(*SelectedGuids);
      Map.SetFullSizeImageResolver(std::make_shared<TFullSizeImageResolver>(Map, &Storage));
      IConverterDialogs* Dialogs = ConverterDialogs();
      if (Dialogs) Dialogs->SetBusy(true);
      // Ends the busy state when the export raises as well, and before the storage is closed.
      TScopeExit Idle([Dialogs] {
        if (Dialogs) Dialogs->SetBusy(false);
      });
      ExportMapToFile(Map, FileName, SelectedGuids ? TMapScope::msSelectedBranches : TMapScope::msWholeMap, Scale);
      // Lets go of the resolver while the map and the open storage it refers to still exist.
      Map.SetFullSizeImageResolver(nullptr);
    }
  }
  ShowExportCompleted(FileName);
}

bool TMindMapConverter::SelectImportFiles(std::vector<std::string>& Files) {
  IConverterDialogs* Dialogs = ConverterDialogs();
  if (!Dialogs) return false;
  TImportDialogData Data;
  Data.Title = Translate("import_resolution_dialog_title", "Import Mind Map");
  Data.Filters = ImportFilters();
  // The first folder that exists wins. Unlike the export, nothing is created here, and when none
  // exists the dialog gets an empty folder.
  for (const std::string& Folder : {ImportDirectory, GetDocumentsProductDir(), GetDocumentsPath()})
    if (!Folder.empty() && IsExistingDirectory(Folder)) {
      Data.Folder = Folder;
      break;
    }
  if (ImportFilterIndex > 0) Data.FilterIndex = ImportFilterIndex;
  // A confirmed dialog without files counts as cancelled. That keeps the remembered folder and
  // filter as they were and guarantees that front() below has an element.
  if (!Dialogs->ExecuteImport(Data) || Data.Files.empty()) return false;
  ImportFilterIndex = Data.FilterIndex;
  ImportDirectory = ExcludeTrailingPathDelimiter(ExtractFilePath(Data.Files.front()));
  Files.insert(Files.end(), Data.Files.begin(), Data.Files.end());
  return true;
}

void TMindMapConverter::ShowExportCompleted(const std::string& FileName) {
  IConverterDialogs* Dialogs = ConverterDialogs();
  // Without dialogs or without the file there is nothing to ask, so the export ends silently.
  if (!Dialogs || !FileExistsQuiet(FileName)) return;
  switch (Dialogs->ShowExportCompleted(FileName)) {
    case TExportCompletedAnswer::ecOk:
      break;
    case TExportCompletedAnswer::ecOpen:
      ShellExecuteFile(nullptr, "open", FileName, true);
      break;
    case TExportCompletedAnswer::ecShowInFolder:
      ShowFileInFileManager(FileName);
      break;
  }
}

namespace {

std::unique_ptr<TMindMapConverter>& ConverterInstance() {
  return ExchangeServices().Converter;
}

}  // namespace

TMindMapConverter& GetMindMapConverter() {
  std::unique_ptr<TMindMapConverter>& Instance = ConverterInstance();
  // No lock guards the creation, which is why calls must stay on one thread.
  if (!Instance) Instance = std::make_unique<TMindMapConverter>();
  return *Instance;
}

void FreeMindMapConverter() {
  // References obtained earlier are invalid after this. A later GetMindMapConverter makes a new
  // converter with default settings.
  ConverterInstance().reset();
}

}  // namespace iw
