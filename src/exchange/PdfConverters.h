// PDF bookmarks as a map: the PDF toolkit ("pdftk", found on PATH) dumps a PDF's bookmarks into a
// file, which is parsed into a list; the list becomes one central theme named after the PDF with
// one topic per bookmark, nested by level and linking to its page.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document/IWFilerBases.h"

namespace iw {

struct TPdfBookmark {
  int Level = 0;  // 0 when missing or not a number
  int PageNumber = 0;
  std::string Title;
};

// The program that dumps the bookmarks and how long it may take.
struct TPdfTool {
  // Empty: the toolkit found on PATH.
  std::string Program;
  std::chrono::milliseconds TimeOut{20000};
};

// Runs the toolkit: Argv holds the program and its arguments; true when it ended successfully
// within TimeOut (a program still running then is killed).
using TPdfToolRunner = std::function<bool(const std::vector<std::string>& Argv, std::chrono::milliseconds TimeOut)>;
// How the toolkit is run: the program with a display shows a progress window while a worker thread
// waits for the tool; without one (nullptr) it runs on the calling thread.
void SetPdfToolRunner(TPdfToolRunner Runner);
// The run on the calling thread.
bool RunPdfToolDirectly(const std::vector<std::string>& Argv, std::chrono::milliseconds TimeOut);

class TPdfParser {
 public:
  // The toolkit's full path on PATH; empty when it is not installed.
  static std::string GetToolPath();
  // Whether the toolkit is installed, asked once per run and remembered.
  static bool IsToolAvailable();
  // The bookmarks of PdfFileName in the tool's order. Raises ZADIzuzaVevudurov "Unable to extract
  // pdf information" when the tool is missing, cannot be started, fails or does not end within its
  // time-out (it is killed then); the dump file is deleted on every path.
  static std::vector<TPdfBookmark> ReadBookmarks(const std::string& PdfFileName, const TPdfTool& Tool = {});
  // The bookmarks of a dump: "BookmarkBegin" lines start one, "BookmarkTitle", "BookmarkLevel" and
  // "BookmarkPageNumber" lines with ":" fill the one begun last; other lines are ignored. The lines
  // between a title and its "BookmarkLevel" line are the title's further lines.
  static std::vector<TPdfBookmark> ParseDump(std::string_view Text);
};

// Bookmarks are nested at most this deep below the central theme; deeper ones join that level.
inline constexpr int MaxBookmarkDepth = 1000;

class TPdfConverter : public TIWMindMapReaderBase {
 public:
  // LinkBase: the PDF as a document link relative to the map; empty links by the PDF's path.
  TPdfConverter(TMindMap& Map, std::string PdfFileName, std::string LinkBase, std::vector<TPdfBookmark> Bookmarks);
  void ReadMap() override;

  // Reads the bookmarks of PdfFileName through Tool and builds Map from them; the map is then loaded
  // and not modified. Raises as ReadBookmarks.
  static void ConvertFile(const std::string& PdfFileName, TMindMap& Map, const std::string& LinkBase,
                          const TPdfTool& Tool = {});

 private:
  std::vector<TPdfBookmark> FBookmarks;
  std::string FLinkBase;
  std::string FPdfFileName;
};

// The import of a PDF from the application: the map of its bookmarks written as a native document
// beside it (the name made unique), linking to the PDF by "./" and its file name. Returns the
// document's name.
std::string ImportPdfBookmarksFile(const std::string& PdfFileName);

// Offers PDF files for import exactly when the toolkit is installed.
void EnablePdfImport();

}  // namespace iw
