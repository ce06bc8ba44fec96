// The developer's driver on documents from outside: open-save saves through the program's own
// path, refuses what must not be written, and thumb-cache paints with the program's own painter.
#include <gtest/gtest.h>

#include <filesystem>

#include "RunProgram.h"
#include "StorageTestKit.h"
#include "model/format/IwdxArchivers.h"
#include "platform/Pictures.h"
#include "storage/ThumbnailManagers.h"

namespace iw {
namespace {

// Runs the driver as a separate process on files in the fixture's document folder and judges it by
// exit code, its two output streams and what is left on disk. One case saves a copied fixture map
// over itself, one expects exit code 1 for input the driver must refuse or cannot find, and one
// paints thumbnails for a folder tree. State to compare with is read before the run, because
// open-save writes to the path it was given.
class StorageDriver : public iwtest::TStorageTest {};

std::string EntryData(const std::string& File, const std::string& Entry) {
  // ReadEntry fills Data by reference. The reader is a temporary that ends with its statement, so
  // a later call opens the file anew and sees what a save has written since.
  std::string Data;
  TZipArchiveReader::OpenFile(File)->ReadEntry(Entry, Data);
  return Data;
}

TEST_F(StorageDriver, OpenSaveWritesTheDocumentBackWithItsPicturesAndSlides) {
  const std::string Path = Doc("with-images.iwdx");
  // The driver saves in place, so it gets a copy and the shared fixture stays unchanged.
  std::filesystem::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Path);
  const std::string Picture = "images/16facf69107c51b6b83107870a920b15cfcea058.png";
  const std::string Before = EntryData(Path, Picture);
  const iwtest::TRunResult R = iwtest::RunProgram({IW_IWDEV_PATH, "open-save", Path});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(R.Out, Path + ": saved, 3 topics, 2 slides, 2 pictures\n");
  EXPECT_EQ(iwtest::RunProgram({"/usr/bin/unzip", "-tq", Path}).ExitCode, 0);
  EXPECT_EQ(EntryData(Path, Picture), Before);
  EXPECT_FALSE(EntryData(Path, "document/slides.xml").empty());
  // Counts the folder's entries: 1 means that only the document is there and the save left no
  // temporary or backup file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Docs), std::filesystem::directory_iterator()), 1);
}

TEST_F(StorageDriver, OpenSaveRefusesNewerDocumentsAndReportsWhatItCannotRead) {
  const std::string Newer = Doc("newer.iwdx");
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  std::string Xml = Map.SaveToText(TMindMapFormatKind::mfkNative);
  const size_t P = Xml.find("doc-version=\"3\"");
  ASSERT_NE(P, std::string::npos);
  // The replaced text is 15 characters long, and so is its replacement. The assertion above must
  // come first, since replace throws when the position is npos.
  Xml.replace(P, 15, "doc-version=\"4\"");
  iwtest::WriteFile(Newer, Xml);
  const std::string Before = iwtest::ReadFile(Newer);
  iwtest::TRunResult R = iwtest::RunProgram({IW_IWDEV_PATH, "open-save", Newer});
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_NE(R.Err.find("newer version"), std::string::npos) << R.Err;
  EXPECT_EQ(iwtest::ReadFile(Newer), Before);

  R = iwtest::RunProgram({IW_IWDEV_PATH, "open-save", Doc("missing.iwdx")});
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_NE(R.Err.find("missing.iwdx"), std::string::npos) << R.Err;
}

TEST_F(StorageDriver, ThumbCachePaintsEveryDocumentWithTheProgramsPainter) {
  WriteDocument(Doc("a.iwdx"), {});
  std::filesystem::create_directories(Doc("sub"));
  WriteDocument(Doc("sub/b.iwdx"), {.Topics = 5});
  iwtest::WriteFile(Doc("broken.iwdx"), "no archive and no map");
  const iwtest::TRunResult R = iwtest::RunProgram({IW_IWDEV_PATH, "thumb-cache", Docs});
  // The broken document has no picture and makes the run fail; the others have theirs.
  EXPECT_EQ(R.ExitCode, 1) << R.Err;
  // The broken document alone already gives exit code 1, so this rules out a driver that failed
  // for want of a painter.
  EXPECT_EQ(R.Err.find("no map renderer"), std::string::npos) << R.Err;
  std::vector<std::string> Lines;
  // Text after the last newline is dropped, so an unterminated last line would show up as a wrong
  // count below.
  for (size_t P = 0, E; (E = R.Out.find('\n', P)) != std::string::npos; P = E + 1)
    Lines.push_back(R.Out.substr(P, E - P));
  ASSERT_EQ(Lines.size(), 3u) << R.Out;
  EXPECT_EQ(Lines[1], "-\t" + Doc("broken.iwdx"));
  for (const std::string& Line : {Lines[0], Lines[2]}) {
    SCOPED_TRACE(Line);
    const size_t Tab = Line.find('\t');
    ASSERT_NE(Tab, std::string::npos);
    const std::string Picture = Line.substr(0, Tab);
    ASSERT_TRUE(std::filesystem::exists(Picture));
    const TRasterImage Image = TPngImage::LoadFromFile(Picture).ToRaster();
    EXPECT_EQ(Image.Width(), DocumentThumbnailSize.Width);
    EXPECT_EQ(Image.Height(), DocumentThumbnailSize.Height);
  }
  EXPECT_EQ(Lines[0].substr(Lines[0].find('\t') + 1), Doc("a.iwdx"));
  EXPECT_EQ(Lines[2].substr(Lines[2].find('\t') + 1), Doc("sub/b.iwdx"));
}

}  // namespace
}  // namespace iw
