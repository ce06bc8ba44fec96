// Document thumbnails: rendered once and read from the cache folder afterwards, rendered again after
// an outside change, pictures stored by saves, failures, the purge of unused pictures and the
// access list.
#include "storage/ThumbnailManagers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "StorageTestKit.h"
#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/IWPaths.h"
#include "foundation/SHA.h"
#include "model/format/IwdxFormat.h"
#include "platform/Files.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace iw {
namespace {

// The tests build their managers themselves, since some need a second manager over the same cache
// folder and others must prepare that folder before a manager exists.
class Thumbnails : public iwtest::TStorageTest {
 protected:
  void SetUp() override {
    TStorageTest::SetUp();
    // The provider is made after the base set-up and released before the base tear-down, so it
    // lives wholly inside the base fixture's environment. The managers are locals of the test
    // bodies and are gone before it is.
    Provider = std::make_unique<TDocumentsProvider>();
    Renderer.Install();
  }
  void TearDown() override {
    Provider.reset();
    TStorageTest::TearDown();
  }
  double DateOf(const std::string& File) {
    // A missing file is recorded as a failure and gives 0, so the test goes on instead of reading
    // an empty optional. Dates count in days, which is why the tests add seconds as fractions of
    // 86400.
    const std::optional<double> D = FileDateOf(File);
    EXPECT_TRUE(D.has_value());
    return D.value_or(0);
  }
  // The picture files of the cache folder.
  std::vector<std::string> Pictures(const TThumbnailManager& M) {
    std::vector<std::string> Names;
    for (const auto& E : std::filesystem::directory_iterator(M.GetFolder()))
      if (E.path().extension() == ".png") Names.push_back(E.path().filename().string());
    // A directory iterator promises no order, so the names are sorted to compare equal to a fixed
    // list. The extension filter keeps access.txt out.
    std::sort(Names.begin(), Names.end());
    return Names;
  }

  std::unique_ptr<TDocumentsProvider> Provider;
  iwtest::TTestRenderer Renderer;
};

TEST_F(Thumbnails, ADocumentIsRenderedOnceAndReadFromTheCacheInALaterRun) {
  WriteDocument(Doc("Plan.iwdx"), {.Topics = 6});
  const double Date = DateOf(Doc("Plan.iwdx"));
  std::string Picture;
  {
    // The block ends this manager before the second one below is made, so that one has nothing but
    // the cache folder to take the picture from.
    TThumbnailManager M(*Provider);
    EXPECT_EQ(M.GetFolder(), GetLocalAppDataDir(2) + ".cache/thumbnails/#documents/");
    TThumbnailInfoItem& Item = M.FindThumbnail(Doc("Plan.iwdx"), "", Date);
    EXPECT_EQ(Item.State, TThumbnailState::tsNeedsRendering);
    M.RenderThumbnail(Item, -1);
    EXPECT_EQ(Item.State, TThumbnailState::tsReady);
    EXPECT_EQ(Item.ImageIndex, 0);
    EXPECT_EQ(Item.Key, StringHashHex(Doc("Plan.iwdx")));
    // A lookup with the same path, name part and date must return the same entry, so a reference
    // held by a caller shows the state after the rendering.
    EXPECT_EQ(&M.FindThumbnail(Doc("Plan.iwdx"), "", Date), &Item);
    Picture = M.PictureFileName(Item);
  }
  EXPECT_EQ(Renderer.Calls, 1);
  // A real PNG of the thumbnail size, dated as the document.
  const TPngImage Png = TPngImage::LoadFromFile(Picture);
  EXPECT_EQ(Png.Width(), 144);
  EXPECT_EQ(Png.Height(), 80);
  // The picture file carries the document's date, so a later run can compare the two. The
  // tolerance of 1e-9 days is about 0.09 milliseconds.
  EXPECT_NEAR(DateOf(Picture), Date, 1e-9);
  // The work folder of the rendering is gone.
  FlushWorkFolderDeletions();
  // Pending deletions are flushed first, as a folder still waiting for its removal would be found
  // here.
  for (const auto& E : std::filesystem::directory_iterator(ProviderWorkFoldersRoot()))
    EXPECT_FALSE(E.path().filename().string().starts_with("iwdx_")) << E.path();

  TThumbnailManager Later(*Provider);
  TThumbnailInfoItem& Item = Later.FindThumbnail(Doc("Plan.iwdx"), "", Date);
  EXPECT_EQ(Item.State, TThumbnailState::tsReady);
  EXPECT_EQ(Renderer.Calls, 1);
  // The expected colour is the topic count 6 times 0x102030, which is 0x60C120. The mask drops the
  // top byte, so only the three colour bytes are compared.
  EXPECT_EQ(Later.GetImageList().GetImage(Item.ImageIndex).Pixel(10, 10) & 0xFFFFFF, 6 * 0x102030u & 0xFFFFFF);
}

TEST_F(Thumbnails, AnOutsideChangeOfMoreThanTwoSecondsRendersAgain) {
  WriteDocument(Doc("Plan.iwdx"), {.Topics = 3});
  const double Date = DateOf(Doc("Plan.iwdx"));
  TThumbnailManager M(*Provider);
  M.RenderThumbnail(M.FindThumbnail(Doc("Plan.iwdx"), "", Date), -1);
  // 1.5 / 86400 days are 1.5 seconds. A difference that small counts as the same date in both
  // directions, so neither lookup asks for a rendering.
  EXPECT_EQ(M.FindThumbnail(Doc("Plan.iwdx"), "", Date + 1.5 / 86400).State, TThumbnailState::tsReady);
  EXPECT_EQ(M.FindThumbnail(Doc("Plan.iwdx"), "", Date - 1.5 / 86400).State, TThumbnailState::tsReady);
  // Three seconds are past the tolerance, so the lookup turns the known document back to needing a
  // rendering.
  TThumbnailInfoItem& Item = M.FindThumbnail(Doc("Plan.iwdx"), "", Date + 3.0 / 86400);
  EXPECT_EQ(Item.State, TThumbnailState::tsNeedsRendering);
  M.RenderThumbnail(Item, -1);
  EXPECT_EQ(Item.ImageIndex, 0) << "the picture is replaced in place";
  EXPECT_EQ(M.GetImageList().GetCount(), 1);
  // One call for the first rendering and one after the three second shift; the two lookups within
  // the tolerance added none.
  EXPECT_EQ(Renderer.Calls, 2);
}

TEST_F(Thumbnails, APictureStoredByASaveServesTheSameOrAnOlderDate) {
  TThumbnailManager M(*Provider);
  const TRasterImage Saved(144, 80, 0xFF123456);
  // No document file is written in this test: the stored date and the dates looked up are plain
  // numbers handed to the manager.
  M.StoreThumbnail(Doc("Saved.iwdx"), Saved, "", 45000.5);
  for (double Date : {45000.5, 45000.0}) {
    TThumbnailInfoItem& Item = M.FindThumbnail(Doc("Saved.iwdx"), "", Date);
    EXPECT_EQ(Item.State, TThumbnailState::tsReady);
    EXPECT_EQ(M.GetImageList().GetImage(Item.ImageIndex).Pixel(0, 0), 0xFF123456u);
  }
  // 45000.6 is 0.1 days, or 2.4 hours, newer than the stored picture, so the picture is out of
  // date. The older date 45000.0 above was still served, because a newer picture covers it.
  EXPECT_EQ(M.FindThumbnail(Doc("Saved.iwdx"), "", 45000.6).State, TThumbnailState::tsNeedsRendering);
  EXPECT_EQ(Renderer.Calls, 0);
  // Paths in other letter case are other documents on this system.
  EXPECT_EQ(M.FindThumbnail(Doc("saved.iwdx"), "", 45000.5).State, TThumbnailState::tsNeedsRendering);
}

TEST_F(Thumbnails, ADocumentThatCannotBeRenderedIsNotTriedAgainUntilItChanges) {
  // The file starts with the signature of a zip archive but has no readable content after it, so
  // the failure comes while the document is read.
  iwtest::WriteFile(Doc("Broken.iwdx"), std::string("PK\x03\x04", 4) + "garbage");
  const double Date = DateOf(Doc("Broken.iwdx"));
  TThumbnailManager M(*Provider);
  TThumbnailInfoItem& Item = M.FindThumbnail(Doc("Broken.iwdx"), "", Date);
  // The second argument is the image index to fall back on. A failed rendering stores it in the
  // item and marks the item ready, so the same date is not tried again; a date one day later is.
  M.RenderThumbnail(Item, 7);
  EXPECT_EQ(Item.ImageIndex, 7);
  EXPECT_EQ(Item.State, TThumbnailState::tsReady);
  EXPECT_EQ(M.FindThumbnail(Doc("Broken.iwdx"), "", Date).State, TThumbnailState::tsReady);
  EXPECT_EQ(M.FindThumbnail(Doc("Broken.iwdx"), "", Date + 1).State, TThumbnailState::tsNeedsRendering);
  // Without a renderer nothing can be drawn: the fallback again.
  SetDocumentThumbnailRenderer(nullptr);
  // This document is readable, so the fallback index -1 can come only from the missing renderer.
  WriteDocument(Doc("Fine.iwdx"), {});
  TThumbnailInfoItem& Fine = M.FindThumbnail(Doc("Fine.iwdx"), "", DateOf(Doc("Fine.iwdx")));
  M.RenderThumbnail(Fine, -1);
  EXPECT_EQ(Fine.ImageIndex, -1);
}

TEST_F(Thumbnails, PicturesOfAnotherSizeAreNotTaken) {
  TThumbnailCache Cache;
  EXPECT_EQ(Cache.GetSize(), DocumentThumbnailSize);
  // 216 by 120 is 1.5 times the default 144 by 80 in both directions.
  EXPECT_EQ(TThumbnailCache(144).GetSize(), (TPixelSize{216, 120}));
  // Add returns the index of the new picture, or -1 when the size differs from that of the cache;
  // an empty image is refused in the same way.
  EXPECT_EQ(Cache.Add(TRasterImage(10, 10)), -1);
  EXPECT_EQ(Cache.Add(TRasterImage()), -1);
  EXPECT_EQ(Cache.Add(TRasterImage(144, 80, 1)), 0);
  // A replacement of the wrong size is ignored, so the pixel value 1 of the first picture remains.
  Cache.Replace(0, TRasterImage(10, 10, 2));
  EXPECT_EQ(Cache.GetImage(0).Pixel(0, 0), 1u);
  // Setting the size already in use keeps the pictures, while a different size empties the list,
  // as its pictures no longer fit.
  Cache.SetSize({144, 80});
  EXPECT_EQ(Cache.GetCount(), 1);
  Cache.SetSize({192, 108});
  EXPECT_EQ(Cache.GetCount(), 0);
  // A cached picture of the wrong size is rendered again.
  TThumbnailManager M(*Provider);
  M.StoreThumbnail(Doc("Small.iwdx"), TRasterImage(144, 80, 0xFF000000), "", 45000);
  TThumbnailManager Large(*Provider);
  // The size is set before the lookup, so the 144 by 80 picture on disk is found with a fitting
  // date and refused for its size alone.
  Large.SetThumbnailSize({192, 108});
  EXPECT_EQ(Large.FindThumbnail(Doc("Small.iwdx"), "", 45000).State, TThumbnailState::tsNeedsRendering);
}

TEST_F(Thumbnails, TheNamePartMakesASecondIdentity) {
  TThumbnailManager M(*Provider);
  M.StoreThumbnail(Doc("T.iwdx"), TRasterImage(144, 80, 0xFF000001), "Template", 45000);
  EXPECT_EQ(M.FindThumbnail(Doc("T.iwdx"), "Template", 45000).State, TThumbnailState::tsReady);
  EXPECT_EQ(M.FindThumbnail(Doc("T.iwdx"), "", 45000).State, TThumbnailState::tsNeedsRendering);
  // The key is the hash of the path with the name part joined directly to it, without a separator.
  EXPECT_EQ(M.FindThumbnail(Doc("T.iwdx"), "Template", 45000).Key, StringHashHex(Doc("T.iwdx") + "Template"));
}

// Fills a cache folder with Count pictures last used Age days ago.
void FillCache(const std::string& Folder, int Count, int AgeDays, int Unlisted = 0) {
  std::filesystem::create_directories(Folder);
  const time_t Old = std::time(nullptr) - time_t(AgeDays) * 86400;
  struct tm Tm {};
  localtime_r(&Old, &Tm);
  std::vector<std::string> Lines;
  for (int I = 0; I < Count + Unlisted; ++I) {
    const std::string Key = StringHashHex(std::to_string(I));
    // One byte is enough for a picture, because the tests using this look at file names and not at
    // the content.
    iwtest::WriteFile(Folder + Key + ".png", "x");
    // The pictures from Count on get a file but no line in the list. tm_year counts from 1900 and
    // tm_mon from 0, hence the additions.
    if (I < Count) Lines.push_back(Format("%s\t%d-%d-%d", Key, Tm.tm_year + 1900, Tm.tm_mon + 1, Tm.tm_mday));
  }
  SaveStringsUtf8(Lines, Folder + "access.txt");
}

TEST_F(Thumbnails, ThePurgeTakesAtMostOneInTwentyOldPicturesAndAtLeastOne) {
  const std::string Folder = TThumbnailManager::CacheFolderOf(*Provider);
  struct TCase {
    int Count, Age, Unlisted, MinGone, MaxGone;
  };
  // Of 100 old pictures a twentieth is 5, so 1 to 5 may go. Of 10 a twentieth is less than one,
  // yet one goes. Pictures 30 days old stay, but an unlisted one beside them is purged at once.
  for (const TCase& C :
       {TCase{100, 61, 0, 1, 5}, TCase{10, 61, 0, 1, 1}, TCase{10, 30, 0, 0, 0}, TCase{10, 30, 1, 1, 1}}) {
    SCOPED_TRACE(Format("%d pictures %d days old, %d unlisted", C.Count, C.Age, C.Unlisted));
    // Each case starts from an empty folder, as leftovers of the case before would spoil the
    // count. The folder is filled before the manager is made, because the purge has happened once
    // the manager exists.
    DeleteFolderQuiet(Folder);
    FillCache(Folder, C.Count, C.Age, C.Unlisted);
    TThumbnailManager M(*Provider);
    const int Gone = C.Count + C.Unlisted - static_cast<int>(Pictures(M).size());
    EXPECT_GE(Gone, C.MinGone);
    EXPECT_LE(Gone, C.MaxGone);
  }
}

TEST_F(Thumbnails, TheAccessListKeepsValidDatesOfExistingPictures) {
  const std::string Folder = TThumbnailManager::CacheFolderOf(*Provider);
  std::filesystem::create_directories(Folder);
  const std::string Good = StringHashHex("good"), Bad = StringHashHex("bad"), Gone = StringHashHex("gone");
  for (const std::string& K : {Good, Bad}) iwtest::WriteFile(Folder + K + ".png", "x");
  const time_t Now = std::time(nullptr);
  struct tm Tm {};
  localtime_r(&Now, &Tm);
  const std::string Today = Format("%d-%d-%d", Tm.tm_year + 1900, Tm.tm_mon + 1, Tm.tm_mday);
  // The lines hold a key in lower case with blanks around its date, a day that is not in the
  // calendar, a key without a picture file, a line without a tab, and a second, older date for the
  // first key.
  SaveStringsUtf8({AsciiLowerCase(Good) + "\t " + Today + " ", Bad + "\t2024-02-30", Gone + "\t2024-3-7", "no tab here",
                   Good + "\t2020-1-1"},
                  Folder + "access.txt");
  {
    TThumbnailManager M(*Provider);
    // The list stores whole days, so the date read back is midnight of today.
    double Expected = 0;
    ASSERT_TRUE(TryEncodeDateTime(Tm.tm_year + 1900, Tm.tm_mon + 1, Tm.tm_mday, 0, 0, 0, Expected));
    // The picture without a valid date is the one purge candidate, and it goes.
    EXPECT_EQ(Pictures(M), std::vector<std::string>{Good + ".png"});
    EXPECT_EQ(M.GetAccessDate(Good), Expected) << "the first line of a key counts";
    EXPECT_EQ(M.GetAccessDate(Gone), 0) << "dates of pictures that are gone are dropped";
  }
  const std::string Written = iwtest::ReadFile(Folder + "access.txt");
  // The list is written back with a byte order mark, the key in the spelling of the hash, the date
  // without blanks and a CRLF line end. Of the five lines one is left.
  EXPECT_EQ(Written, "\xEF\xBB\xBF" + Good + "\t" + Today + "\r\n");
}

TEST_F(Thumbnails, ManagersAreFoundByTheirProvider) {
  // A manager can be found from its construction to its destruction; before, after and for a null
  // provider the answer is null.
  EXPECT_EQ(TThumbnailManagerAccess::FindManager(Provider.get()), nullptr);
  {
    TThumbnailManager M(*Provider);
    EXPECT_EQ(TThumbnailManagerAccess::FindManager(Provider.get()), &M);
    EXPECT_EQ(TThumbnailManagerAccess::FindManager(nullptr), nullptr);
  }
  EXPECT_EQ(TThumbnailManagerAccess::FindManager(Provider.get()), nullptr);
  TThumbnailManager::DeleteCacheFolder(*Provider);
  EXPECT_FALSE(IsExistingDirectory(TThumbnailManager::CacheFolderOf(*Provider)));
  // A provider name is one folder name, never a path.
  TDocumentsProvider Odd;
  Odd.Name = "../../evil";
  // Slashes turn into underscores, so the name stays a single folder below the thumbnails folder.
  EXPECT_EQ(TThumbnailManager::CacheFolderOf(Odd), GetLocalAppDataDir(2) + ".cache/thumbnails/.._.._evil/");
  Odd.Name = "..";
  // A name of two dots has no slash to replace but would still mean the parent folder, so it gets
  // an underscore in front.
  EXPECT_EQ(TThumbnailManager::CacheFolderOf(Odd), GetLocalAppDataDir(2) + ".cache/thumbnails/_../");
}

}  // namespace
}  // namespace iw
