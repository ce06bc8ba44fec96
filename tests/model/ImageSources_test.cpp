// Image sources: adding reduced source pictures, availability, copies, and the purge by age.
#include "model/pictures/ImageSources.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "PictureSamples.h"
#include "TestKit.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/Pictures.h"

namespace iw {
namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::system_clock;

// The picture starts as encoded JPEG bytes, so the PNG files the tests find in the cache cannot be
// plain copies of the input.
TPicture JpegPicture(int W, int H) {
  TPicture Picture;
  Picture.LoadFromBytes(iwtest::MakeJpeg(W, H, iwtest::BlockPattern), "a.jpg");
  return Picture;
}

// Today at 12:00 local time, so that whole days back stay on their calendar day across DST.
TClock::time_point LocalNoon() {
  const std::time_t Now = std::time(nullptr);
  std::tm Day{};
  localtime_r(&Now, &Day);
  // The -1 makes mktime work out whether DST applies at noon; the flag localtime_r left describes
  // the present moment, which can differ on a changeover day.
  Day.tm_hour = 12, Day.tm_min = 0, Day.tm_sec = 0, Day.tm_isdst = -1;
  return TClock::from_time_t(std::mktime(&Day));
}

// Local midnight starting the day Days before the day of T.
std::time_t StartOfDayBefore(TClock::time_point T, int Days) {
  const std::time_t Time = TClock::to_time_t(T);
  std::tm Day{};
  localtime_r(&Time, &Day);
  Day.tm_hour = Day.tm_min = Day.tm_sec = 0;
  // The day may drop to zero or below, and mktime carries it into earlier months: 10 March less 45
  // is March -35, which becomes 24 January in a non-leap year.
  Day.tm_mday -= Days;
  // Subtracting Days * 86400 seconds instead would miss midnight by an hour whenever a DST change
  // lies in between.
  Day.tm_isdst = -1;
  return std::mktime(&Day);
}

void SetFileTime(const std::string& FileName, std::time_t Time) {
  const timespec Times[2] = {{Time, 0}, {Time, 0}};
  // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
  ASSERT_EQ(utimensat(AT_FDCWD, FileName.c_str(), Times, 0), 0);
}

// Each test gets its own cache in a new temporary folder, installed where AddImageSource and
// ImageSourceCache() find it.
class ImageSources : public testing::Test {
 protected:
  void SetUp() override { SetImageSourceCache(std::make_unique<TImageSourceCache>(Dir.Path() + "/sources")); }
  // TearDown runs before the member Dir is destroyed, so the cache is taken away while its folder
  // still exists.
  void TearDown() override { SetImageSourceCache(nullptr); }
  iwtest::TTempDir Dir;
};

TEST_F(ImageSources, LargePicturesAreReducedTo1280) {
  // The longer side sets the scale: 3000 becomes 1280, and 1500 * 1280 / 3000 gives 640.
  const TPicture Picture = JpegPicture(3000, 1500);
  const std::unique_ptr<TImageSource> Source = AddImageSource(&Picture);
  ASSERT_NE(Source, nullptr);
  EXPECT_EQ(Source->GetKind(), iskCache);
  EXPECT_EQ(Source->GetWidth(), 1280);
  EXPECT_EQ(Source->GetHeight(), 640);
  EXPECT_EQ(Source->GetMaxDimension(), 1280);
  EXPECT_TRUE(IsValidImageKey(Source->GetKey()));
  // SetUp passes the folder without a trailing slash, while this concatenation needs GetFolder to
  // end with one.
  EXPECT_EQ(Source->GetFileName(), ImageSourceCache().GetFolder() + Source->GetKey() + ".png");
  const std::string Stored = iwtest::ReadFile(Source->GetFileName());
  // The key comes from the stored PNG bytes, not from the JPEG that went in, so a file's name can
  // be checked against its content.
  EXPECT_EQ(ImageKeyOfData(Stored), Source->GetKey());
  EXPECT_EQ(TPngImage::Decode(Stored).Width(), 1280);
  EXPECT_TRUE(Source->IsAvailable());

  // Small pictures keep their size: a source has no minimum.
  const TPicture Tiny = JpegPicture(3, 2);
  EXPECT_EQ(AddImageSource(&Tiny)->GetMaxDimension(), 3);
  EXPECT_EQ(AddImageSource(nullptr), nullptr);
}

TEST_F(ImageSources, SamePictureTwiceGivesTwoSourcesOfOneFile) {
  const TPicture Picture = JpegPicture(200, 100);
  const auto First = AddImageSource(&Picture);
  const std::string FileName = First->GetFileName();
  // Without this hour's backdating both writes could carry nearly the same time, and the check
  // below could not tell whether the second one happened. An untouched file would stay 3600
  // seconds old, well beyond the 600 allowed.
  SetFileTime(FileName, std::time(nullptr) - 3600);
  const auto Second = AddImageSource(&Picture);
  EXPECT_NE(First.get(), Second.get());
  EXPECT_EQ(*First, *Second);
  // Written again, which restarts its age.
  struct stat St {};
  ASSERT_EQ(stat(FileName.c_str(), &St), 0);
  EXPECT_GT(St.st_mtime, std::time(nullptr) - 600);
  std::vector<std::string> Files;
  // One file means the second add reused the first one's name and left nothing else behind.
  for (const auto& E : fs::directory_iterator(ImageSourceCache().GetFolder())) Files.push_back(E.path().string());
  EXPECT_EQ(Files.size(), 1u);
}

TEST_F(ImageSources, AvailabilityFollowsTheFile) {
  const TPicture Picture = JpegPicture(300, 200);
  const auto Added = AddImageSource(&Picture);

  // A source read from a document learns its size from the file.
  TImageSource Read(iskCache, Added->GetKey());
  // This must come before IsAvailable, the call that fills in the width and height.
  EXPECT_EQ(Read.GetMaxDimension(), 0);
  EXPECT_TRUE(Read.IsAvailable());
  EXPECT_EQ(Read.GetWidth(), 300);
  EXPECT_EQ(Read.GetHeight(), 200);

  struct TCase {
    const char* Name;
    TImageSource Source;
    const char* Content;  // written to the source's file when not null
  };
  // Well formed as a key, but no file has this name.
  const std::string Other(40, 'c');
  TImageSource Drawing(iskDrawing, Added->GetKey());
  Drawing.SetScribble("M 0 0 L 10 10");
  const TCase Cases[] = {
      {"drawing, even with a key of an existing file", Drawing, nullptr},
      {"missing file", TImageSource(iskCache, Other), nullptr},
      {"file that is no PNG", TImageSource(iskCache, std::string(40, 'd')), "not a picture"},
      {"key that is no key", TImageSource(iskCache, "../../etc/passwd"), nullptr},
      {"empty key", TImageSource(iskCache, ""), nullptr},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.Content) iwtest::WriteFile(C.Source.GetFileName(), C.Content);
    EXPECT_FALSE(C.Source.IsAvailable());
  }
  // A key that is not well formed yields no path at all, so it cannot name a file outside the
  // folder.
  EXPECT_EQ(TImageSource(iskDrawing, "").GetFileName(), "");
  EXPECT_EQ(TImageSource(iskCache, "../x").GetFileName(), "");

  // A file that goes away makes the source unavailable; callers then use the store's picture.
  fs::remove(Added->GetFileName());
  // The file is looked up again; that the add once succeeded does not count.
  EXPECT_FALSE(Added->IsAvailable());
}

TEST_F(ImageSources, CopiesCarryEveryField) {
  TImageSource Source(iskDrawing, std::string(40, 'a'));
  Source.SetScribble("scribble");
  Source.SetSize(30, 40);
  const std::unique_ptr<TImageSource> Copy = TImageSource::CreateCopy(&Source);
  ASSERT_NE(Copy, nullptr);
  EXPECT_EQ(*Copy, Source);
  // Checked apart from operator==, so that the test does not depend on equality looking at the
  // scribble.
  EXPECT_EQ(Copy->GetScribble(), "scribble");
  EXPECT_EQ(TImageSource::CreateCopy(nullptr), nullptr);
  TImageSource Target;
  Target.Assign(&Source);
  EXPECT_EQ(Target, Source);
  // Assigning null leaves the target as it was and does not clear it.
  Target.Assign(nullptr);
  EXPECT_EQ(Target, Source);
}

// Age counts in calendar days: the limit is the midnight that starts the 45th day back, so a file
// from that midnight stays and one a second older goes.
TEST(ImageSourcePurge, DeletesSourcesOlderThan45Days) {
  iwtest::TTempDir Dir;
  const TClock::time_point Now = LocalNoon();
  const std::time_t Limit = StartOfDayBefore(Now, 45);
  struct TCase {
    const char* Name;
    std::time_t Time;
    bool Kept;
  };
  const TCase Cases[] = {
      {"46 days old", TClock::to_time_t(Now) - 46 * 86400, false},
      {"45 days old", TClock::to_time_t(Now) - 45 * 86400, true},
      {"start of the day 45 days back", Limit, true},
      {"a second before it", Limit - 1, false},
      {"written today", TClock::to_time_t(Now), true},
      {"dated in the future", TClock::to_time_t(Now) + 86400, true},
  };
  const std::string Folder = Dir.Path() + "/sources/";
  fs::create_directories(Folder);
  int N = 0;
  for (const TCase& C : Cases) {
    // Files are named by case index, 0.png to 5.png, and the checking loop counts the same way to
    // find them again.
    const std::string F = Folder + std::to_string(N++) + ".png";
    iwtest::WriteFile(F, "png");
    SetFileTime(F, C.Time);
  }
  // Only PNG files are sources.
  iwtest::WriteFile(Folder + "old.txt", "text");
  // Ten days past the limit, so only its extension can save it.
  SetFileTime(Folder + "old.txt", Limit - 86400 * 10);

  // The fixed clock keeps Limit valid even when the test runs across midnight.
  TImageSourceCache Cache(Folder, [&] { return Now; });
  N = 0;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(fs::exists(Folder + std::to_string(N++) + ".png"), C.Kept);
  }
  EXPECT_TRUE(fs::exists(Folder + "old.txt"));

  // The purge runs when the cache is made; a later clock finds the survivors old.
  TImageSourceCache Later(Folder, [&] { return Now + std::chrono::hours(24 * 100); });
  EXPECT_FALSE(fs::exists(Folder + "1.png"));
  EXPECT_FALSE(fs::exists(Folder + "5.png"));
  // A missing folder is made.
  TImageSourceCache Fresh(Dir.Path() + "/new/sources", [&] { return Now; });
  EXPECT_TRUE(fs::is_directory(Fresh.GetFolder()));
}

}  // namespace
}  // namespace iw
