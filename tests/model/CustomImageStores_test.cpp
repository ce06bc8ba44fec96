// Image stores: keys and file names, adding and reducing pictures, thumbnails, broken and oversized
// files, observers, purging, the null store and special names, and the image options.
#include "model/pictures/CustomImageStores.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ModelTestKit.h"
#include "PictureSamples.h"
#include "TestKit.h"
#include "TrashKit.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/CfgStore.h"
#include "foundation/ClassEx.h"
#include "foundation/Dictionaries.h"
#include "foundation/IWPaths.h"
#include "platform/Notices.h"
#include "platform/Registry.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

// An 8-bit PNG of W x H whose pixels come from Pixel.
std::string MakePng(int W, int H, bool Alpha, const iwtest::TPixelFn& Pixel = iwtest::BlockPattern) {
  TPngImage Png(W, H, Alpha ? TPngColorType::RGBAlpha : TPngColorType::RGB);
  for (int Y = 0; Y < H; ++Y) {
    // Row moves on by three bytes per pixel, or four with alpha, so the colour type given above
    // and the alpha test below must agree.
    uint8_t* Row = Png.Row(Y);
    for (int X = 0; X < W; ++X) {
      const iwtest::TRgba P = Pixel(X, Y);
      *Row++ = P.R, *Row++ = P.G, *Row++ = P.B;
      if (Alpha) *Row++ = P.A;
    }
  }
  return Png.Encode();
}

// The default hint fits the PNG samples; callers with JPEG or bitmap bytes pass a name of their
// own.
TPicture PictureOf(std::string_view Bytes, std::string_view Hint = "a.png") {
  TPicture Picture;
  Picture.LoadFromBytes(Bytes, Hint);
  return Picture;
}

// The straight colour of a surface pixel.
iwtest::TRgba SurfacePixel(const TIconSurface& Picture, int X, int Y) {
  const TImageSurface* S = Picture->GetImageSurface();
  // The stride counts bytes, so the row is found on the byte pointer and only then read as 32-bit
  // pixels.
  const auto* Row = reinterpret_cast<const uint32_t*>(S->GetData() + size_t(Y) * size_t(S->GetStride()));
  iwtest::TRgba C;
  // Cairo keeps colours multiplied by their alpha; they are divided out again so that tests can
  // compare with the source colours.
  UnpremultiplyArgb(Row[X], C.A, C.R, C.G, C.B);
  return C;
}

std::vector<std::string> FilesIn(const std::string& Folder) {
  std::vector<std::string> Names;
  for (const auto& E : fs::directory_iterator(Folder)) Names.push_back(E.path().filename().string());
  // The order of a directory listing is unspecified, so the names are sorted to compare with a
  // fixed list. All files count, so a leftover temporary file or thumbnail fails such a
  // comparison.
  std::sort(Names.begin(), Names.end());
  return Names;
}

// The defaulted equality lets whole lists be compared, which checks the number and order of the
// notices as well as their content.
struct TChange {
  std::string Key;
  TImageStoreChange Kind;
  bool operator==(const TChange&) const = default;
};

// Member order matters: Observer is destroyed first and can detach from a living store, then the
// store goes, and the temporary folder goes last. Changes is declared before Observer because the
// callback writes into it.
class ImageStores : public testing::Test {
 protected:
  iwtest::TTempDir Dir;
  std::unique_ptr<TFileBasedImageStore> Store = std::make_unique<TFileBasedImageStore>(Dir.Path() + "/images");
  std::vector<TChange> Changes;
  TCustomImageStoreObserver Observer{*Store,
                                     [this](TNamedPngSurfaceCache&, std::string_view Key, TImageStoreChange Kind) {
                                       // The key arrives as a view, so a copy is stored that lasts
                                       // beyond the callback.
                                       Changes.push_back({std::string(Key), Kind});
                                     }};

  std::string Folder() const { return Store->GetFolder(); }
  // Writes a file into the store's folder as a document's storage would.
  std::string Put(const std::string& Name, std::string_view Bytes) {
    // Writes past the store, which therefore sends no notice and learns of the file only when it
    // is asked for the key. The folder name already ends in a separator.
    iwtest::WriteFile(Folder() + Name, Bytes);
    return Folder() + Name;
  }
};

TEST(ImageKeys, OnlyFortyHexDigitsNameFiles) {
  const std::string Key = "0123456789abcdef0123456789abcdef01234567";
  TFileBasedImageStore Store(iwtest::TTempDir().Path() + "/s");
  struct TCase {
    const char* Name;
    std::string Key;
    bool Valid;        // IsValidImageKey
    std::string File;  // GetFileName below the folder; "" for none
  };
  // Valid and File are separate because they can differ: the upper-case key is not valid as a key
  // but still leads to the lower-case file. The case with the embedded zero keeps 40 characters,
  // so only a check of the characters can refuse it.
  const TCase Cases[] = {
      {"stored key", Key, true, Key + ".png"},
      {"upper case finds the lower-case file", AsciiUpperCase(Key), false, Key + ".png"},
      {"39 digits", Key.substr(1), false, ""},
      {"41 digits", Key + "0", false, ""},
      {"not hexadecimal", "g" + Key.substr(1), false, ""},
      {"climbs out of the folder", "../../../../../../../../../../../etc/pass", false, ""},
      {"special name", ".icon:star", false, ""},
      {"empty", "", false, ""},
      {"embedded zero", Key.substr(0, 20) + std::string(1, '\0') + Key.substr(21), false, ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(IsValidImageKey(C.Key), C.Valid);
    EXPECT_EQ(Store.GetFileName(C.Key), C.File.empty() ? "" : Store.GetFolder() + C.File);
    // Thumbnail names must be refused for the same keys as picture names, or a bad key could still
    // lead to a file.
    EXPECT_EQ(Store.GetThumbnailFileName(C.Key).empty(), C.File.empty());
  }
  EXPECT_TRUE(IsSpecialImageName(".audio-recording"));
  EXPECT_FALSE(IsSpecialImageName(""));
  EXPECT_FALSE(IsSpecialImageName(Key));
  EXPECT_EQ(ImageKeyOfData("abc").size(), 40u);
  EXPECT_TRUE(IsValidImageKey(ImageKeyOfData("abc")));
}

TEST_F(ImageStores, SamePictureAddedTwiceGivesOneFileAndOneNotice) {
  const std::string Bytes = MakePng(60, 40, true);
  const TPicture Picture = PictureOf(Bytes);
  const std::string Key = Store->AddImage(&Picture, 240);
  ASSERT_TRUE(IsValidImageKey(Key));
  // The second call must find the stored file: it returns the same key and adds neither a file nor
  // a notice, as the next two checks show.
  EXPECT_EQ(Store->AddImage(&Picture, 240), Key);
  EXPECT_EQ(FilesIn(Folder()), std::vector<std::string>{Key + ".png"});
  EXPECT_EQ(Changes, (std::vector<TChange>{{Key, TImageStoreChange::iscReplaced}}));
  // The key is the content key of the stored bytes, and the picture comes back unchanged.
  const std::string Stored = iwtest::ReadFile(Store->GetFileName(Key));
  EXPECT_EQ(ImageKeyOfData(Stored), Key);
  // Samples are compared instead of file bytes, because the store may encode the same pixels
  // differently.
  EXPECT_EQ(TPngImage::Decode(Stored).Samples(), TPngImage::Decode(Bytes).Samples());

  const TIconSurface Surface = Store->GetSurface(Key);
  ASSERT_NE(Surface, nullptr);
  EXPECT_EQ(Surface->GetWidth(), 60);
  EXPECT_EQ(Surface->GetHeight(), 40);
  EXPECT_EQ(SurfacePixel(Surface, 9, 17), iwtest::BlockPattern(9, 17));
  // The same pointer shows that the surface came from the cache and was not decoded a second time.
  EXPECT_EQ(Store->GetSurface(Key), Surface);
  // A document that wrote the key in capitals still finds the picture.
  ASSERT_NE(Store->GetSurface(AsciiUpperCase(Key)), nullptr);
  // No graphic, nothing stored.
  EXPECT_EQ(Store->AddImage(nullptr, 240), "");
}

TEST_F(ImageStores, PicturesAreReducedToTheirLargestSide) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Hint;
    int MaxSize;
    int W, H;
    TPngColorType Type;
  };
  const auto Red = [](int, int) { return iwtest::TRgba{255, 0, 0, 255}; };
  // Columns 0 to 49 are fully clear and the rest opaque blue, so the reduced picture must have
  // both alpha values.
  const auto HalfClear = [](int X, int) { return iwtest::TRgba{0, 0, 255, uint8_t(X < 50 ? 0 : 255)}; };
  // The longer side is brought down to the limit and the other follows: 2000 x 500 at 240 is
  // scaled by 0.12 to 240 x 60. A limit of 10 is raised to 48, so 100 x 50 becomes 48 x 24.
  // Pictures within the limit keep their size.
  const TCase Cases[] = {
      {"JPEG drawn on white", iwtest::MakeJpeg(2000, 500, Red), "a.jpg", 240, 240, 60, TPngColorType::RGB},
      {"size below 48 counts as 48", MakePng(100, 50, false), "a.png", 10, 48, 24, TPngColorType::RGB},
      {"RGBA resampled with its alpha", MakePng(100, 100, true, HalfClear), "a.png", 50, 50, 50,
       TPngColorType::RGBAlpha},
      {"never enlarged", MakePng(30, 30, false), "a.png", 240, 30, 30, TPngColorType::RGB},
      {"own size", MakePng(700, 30, false), "a.png", NoImageSizeLimit, 700, 30, TPngColorType::RGB},
      {"bitmap at its size", iwtest::MakeBmp(30, 25, iwtest::BlockPattern), "a.bmp", 240, 30, 25, TPngColorType::RGB},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TPicture Picture = PictureOf(C.Bytes, C.Hint);
    // All cases share one store, so each result is found by its own key and not by listing the
    // folder.
    const std::string Key = Store->AddImage(&Picture, C.MaxSize);
    const TPngImage Png = TPngImage::Decode(iwtest::ReadFile(Store->GetFileName(Key)));
    EXPECT_EQ(Png.Width(), C.W);
    EXPECT_EQ(Png.Height(), C.H);
    EXPECT_EQ(Png.ColorType(), C.Type);
  }
  // The JPEG's colours survive, and the RGBA picture keeps its clear half.
  const TPicture Jpeg = PictureOf(Cases[0].Bytes, "a.jpg");
  const TIconSurface Red240 = Store->GetSurface(Store->AddImage(&Jpeg, 240));
  // JPEG is lossy and the picture is resampled, so the colour may be off by 3.
  EXPECT_NEAR(SurfacePixel(Red240, 100, 30).R, 255, 3);
  EXPECT_NEAR(SurfacePixel(Red240, 100, 30).G, 0, 3);
  const TPicture Clear = PictureOf(Cases[2].Bytes);
  const TIconSurface Half = Store->GetSurface(Store->AddImage(&Clear, 50));
  // Halved from 100 to 50 columns, the edge between clear and opaque lies at 25; columns 5 and 45
  // are well away from the blending around it.
  EXPECT_EQ(SurfacePixel(Half, 5, 5).A, 0);
  EXPECT_EQ(SurfacePixel(Half, 45, 5).A, 255);
}

TEST_F(ImageStores, PalettePngReducedIsDrawnOnWhite) {
  iwtest::TPngSampleFormat Fmt;
  Fmt.ColorType = PNG_COLOR_TYPE_PALETTE;
  // Entry 0 is red but fully clear, entry 1 is opaque blue.
  Fmt.Palette = {{255, 0, 0, 0}, {0, 0, 255, 255}};
  std::vector<std::vector<uint8_t>> Rows(100, std::vector<uint8_t>(100));
  for (int Y = 0; Y < 100; ++Y)
    for (int X = 0; X < 100; ++X) Rows[size_t(Y)][size_t(X)] = X < 50 ? 0 : 1;
  const TPicture Picture = PictureOf(iwtest::MakePngRaw(100, 100, Fmt, Rows));
  const TIconSurface Surface = Store->GetSurface(Store->AddImage(&Picture, 50));
  ASSERT_NE(Surface, nullptr);
  // White and not red: the colour hidden behind the zero alpha must not show. Unlike an RGBA
  // picture, the reduced palette picture comes out opaque.
  EXPECT_EQ(SurfacePixel(Surface, 5, 5), (iwtest::TRgba{255, 255, 255, 255}));
  EXPECT_EQ(SurfacePixel(Surface, 45, 5), (iwtest::TRgba{0, 0, 255, 255}));
}

TEST_F(ImageStores, PicturesBelowTheMinimumAreRefused) {
  // The first picture is too narrow and the second too low, by a single pixel, so both sides are
  // tested on their own.
  for (auto [W, H] : {std::pair{20, 400}, std::pair{400, 23}}) {
    const TPicture Picture = PictureOf(MakePng(W, H, false));
    try {
      Store->AddImage(&Picture, 240);
      // Reached only when nothing was thrown. A try block is used so that the text of the
      // exception can be compared too.
      ADD_FAILURE() << "a picture of " << W << " x " << H << " was stored";
    } catch (const ZADIzuzaVevudurov& E) {
      EXPECT_EQ(std::string(E.what()), "Image too small\rImages must be at least 24 wide and high");
    }
  }
  const TPicture Enough = PictureOf(MakePng(24, 24, false));
  EXPECT_FALSE(Store->AddImage(&Enough, 240).empty());
  // 24 x 24 is the smallest size accepted. A single file also shows that the refused pictures left
  // nothing behind.
  EXPECT_EQ(FilesIn(Folder()).size(), 1u);
  EXPECT_NO_THROW(CheckMinimumImageSize(24, 24));
}

TEST_F(ImageStores, LargePicturesShowReducedAndTheLocalStoreKeepsThumbnails) {
  const std::string Bytes = MakePng(1000, 800, false);
  const std::string Key = ImageKeyOfData(Bytes);
  {
    // A store without thumbnails reduces the picture and writes nothing.
    Put(Key + ".png", Bytes);
    const TIconSurface Surface = Store->GetSurface(Key);
    ASSERT_NE(Surface, nullptr);
    // The longest side shown is 640: 1000 x 800 is scaled by 0.64 to 640 x 512.
    EXPECT_EQ(Surface->GetWidth(), 640);
    EXPECT_EQ(Surface->GetHeight(), 512);
    EXPECT_FALSE(fs::exists(Store->GetThumbnailFileName(Key)));
  }
  TFileBasedImageStore::TOptions Options;
  Options.KeepThumbnails = true;
  // Works on the same folder but has a cache of its own, so the picture is loaded anew and the
  // thumbnail gets written.
  TFileBasedImageStore Local(Folder(), Options);
  const TIconSurface First = Local.GetSurface(Key);
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(First->GetWidth(), 640);
  EXPECT_EQ(First->GetHeight(), 512);
  const TPngImage Thumb = TPngImage::Decode(iwtest::ReadFile(Local.GetThumbnailFileName(Key)));
  EXPECT_EQ(Thumb.Width(), 640);
  EXPECT_EQ(Thumb.Height(), 512);

  // The next load reads the thumbnail: a different thumbnail shows.
  iwtest::WriteFile(Local.GetThumbnailFileName(Key), MakePng(64, 51, false));
  // A new store is needed because Local would answer from its cache without looking at the files.
  TFileBasedImageStore Again(Folder(), Options);
  ASSERT_NE(Again.GetSurface(Key), nullptr);
  EXPECT_EQ(Again.GetSurface(Key)->GetWidth(), 64);

  // A thumbnail that does not decode is made again from the picture.
  iwtest::WriteFile(Local.GetThumbnailFileName(Key), "not a png");
  TFileBasedImageStore Repaired(Folder(), Options);
  ASSERT_NE(Repaired.GetSurface(Key), nullptr);
  EXPECT_EQ(Repaired.GetSurface(Key)->GetWidth(), 640);
  // The repaired thumbnail must also be on disk, not just in the returned surface.
  EXPECT_EQ(TPngImage::Decode(iwtest::ReadFile(Local.GetThumbnailFileName(Key))).Width(), 640);
}

TEST_F(ImageStores, BrokenFilesShowNothingAndKeepTheirBytes) {
  const std::string Good = MakePng(40, 40, false);
  const std::string Key = ImageKeyOfData(Good);
  std::string Damaged = Good;
  Damaged[Damaged.size() / 2] ^= 0x55;  // a CRC error in the image data
  const std::string File = Put(Key + ".png", Damaged);

  // Asked twice, so that neither the failed load nor a repeated one touches the file, which the
  // checks below compare.
  EXPECT_EQ(Store->GetSurface(Key), nullptr);
  EXPECT_EQ(Store->GetSurface(Key), nullptr);
  // The file of a document is never renamed or changed: the next save still carries it.
  EXPECT_EQ(FilesIn(Folder()), std::vector<std::string>{Key + ".png"});
  EXPECT_EQ(iwtest::ReadFile(File), Damaged);

  // Once the file is repaired the picture shows.
  iwtest::WriteFile(File, Good);
  // The repair was written past the store, so an earlier failure must not be remembered as final;
  // the file has to be looked at again.
  EXPECT_NE(Store->GetSurface(Key), nullptr);

  // Adding the picture replaces a broken file of its key, and the maps hear of it.
  Store->DeleteImage(Key);
  // This test does not run inside RunWithTrashIn, so the deleted file is taken back out of the
  // trash.
  iwtest::TakeBackFromTrash(File);
  // Drops the notice of the deletion, so that only the one from AddImage is compared below.
  Changes.clear();
  Put(Key + ".png", "PNG, but not really");
  EXPECT_EQ(Store->GetSurface(Key), nullptr);
  const TPicture Picture = PictureOf(Good);
  // Key was computed from the bytes of Good, so getting it back means that the store wrote content
  // with that same hash over the broken file.
  ASSERT_EQ(Store->AddImage(&Picture, NoImageSizeLimit), Key);
  EXPECT_EQ(Changes, (std::vector<TChange>{{Key, TImageStoreChange::iscReplaced}}));
  EXPECT_NE(Store->GetSurface(Key), nullptr);
}

// The user deletes pictures without a question: the picture is in the trash, its thumbnail goes.
TEST_F(ImageStores, ADeletedPictureGoesToTheTrash) {
  const iwtest::TTempDir Home;
  // The store call and the checks both run inside the callback, while the trash is set up in Home.
  iwtest::RunWithTrashIn(Home, {Dir.Path()}, [&] {
    const std::string Bytes = MakePng(40, 40, false);
    const std::string Key = ImageKeyOfData(Bytes);
    const std::string File = Put(Key + ".png", Bytes);
    Put(Key + ".tn-png", "thumbnail");
    Store->DeleteImage(Key);
    EXPECT_EQ(Changes, (std::vector<TChange>{{Key, TImageStoreChange::iscRemoved}}));
    EXPECT_EQ(FilesIn(Folder()), std::vector<std::string>{});
    const fs::path Trashed = iwtest::FindInTrash(File);
    // An ASSERT in a lambda leaves only the lambda, which is enough here because nothing follows
    // it.
    ASSERT_FALSE(Trashed.empty()) << "the picture is in the trash";
    EXPECT_EQ(iwtest::ReadFile(Trashed.string()), Bytes);
  });
}

TEST_F(ImageStores, OversizedAndDegenerateFilesAreSafe) {
  // A header that claims 100000 x 100000 pixels is refused before anything is allocated.
  const std::string Huge = iwtest::PatchPngSize(MakePng(2, 2, false), 100000, 100000);
  const std::string HugeKey = ImageKeyOfData(Huge);
  Put(HugeKey + ".png", Huge);
  EXPECT_EQ(Store->GetSurface(HugeKey), nullptr);

  // Pictures one pixel wide or high are reduced without reading beyond their single row or column.
  for (auto [W, H] : {std::pair{1, 1000}, std::pair{1000, 1}, std::pair{2, 1300}}) {
    SCOPED_TRACE(testing::Message() << W << " x " << H);
    const std::string Bytes = MakePng(W, H, true);
    const std::string Key = ImageKeyOfData(Bytes);
    Put(Key + ".png", Bytes);
    const TIconSurface Surface = Store->GetSurface(Key);
    ASSERT_NE(Surface, nullptr);
    EXPECT_LE(std::max(Surface->GetWidth(), Surface->GetHeight()), 640);
    EXPECT_EQ(SurfacePixel(Surface, 0, 0), iwtest::BlockPattern(0, 0));
  }

  // Loading a picture file with such a header goes to the exception handler.
  std::vector<std::string> Errors;
  // The handler refers to the local Errors, so it is removed again before that list goes out of
  // scope.
  SetExceptionHandler([&](std::exception_ptr E) { Errors.push_back(ExceptionMessage(E)); });
  iwtest::WriteFile(Dir.File("huge.png"), Huge);
  // The caller gets an empty key and no exception; the error goes to the handler, once for the
  // huge file and once for the missing one.
  EXPECT_EQ(Store->LoadPicture(Dir.File("huge.png"), 240), "");
  EXPECT_EQ(Store->LoadPicture(Dir.File("missing.png"), 240), "");
  SetExceptionHandler(nullptr);
  EXPECT_EQ(Errors.size(), 2u);

  iwtest::WriteFile(Dir.File("pic.bmp"), iwtest::MakeBmp(50, 30, iwtest::BlockPattern));
  const std::string Key = Store->LoadPicture(Dir.File("pic.bmp"), 240);
  ASSERT_TRUE(IsValidImageKey(Key));
  EXPECT_EQ(Store->GetSurface(Key)->GetWidth(), 50);
}

TEST_F(ImageStores, DeleteCopyPurgeAndClear) {
  TFileBasedImageStore Other(Dir.Path() + "/other");
  std::vector<std::string> Keys;
  // Three sizes give three different contents and so three different keys.
  for (int Size : {30, 31, 32}) {
    const TPicture P = PictureOf(MakePng(Size, Size, false));
    Keys.push_back(Other.AddImage(&P, 240));
  }
  // Copying tells the observers once per picture that arrives; present, missing and invalid keys
  // are skipped quietly.
  Store->CopyImages(Other, {Keys[0], Keys[1], Keys[0], std::string(40, 'e'), "../other/x"});
  EXPECT_EQ(Changes, (std::vector<TChange>{{Keys[0], TImageStoreChange::iscReplaced},
                                           {Keys[1], TImageStoreChange::iscReplaced}}));
  EXPECT_EQ(iwtest::ReadFile(Store->GetFileName(Keys[0])), iwtest::ReadFile(Other.GetFileName(Keys[0])));
  // The null store has no file for the key, so nothing is written here.
  Store->CopyImageFrom(NullImageStore(), Keys[2]);
  EXPECT_FALSE(fs::exists(Store->GetFileName(Keys[2])));

  // Deleting removes picture, thumbnail and cached surface, and tells the observers.
  Changes.clear();
  // Keeps the surface alive across the deletion, so the null result below means that the store let
  // go of it, not that the surface was freed.
  const TIconSurface Held = Store->GetSurface(Keys[0]);
  Put(Keys[0] + ".tn-png", "thumbnail");
  Store->DeleteImage(Keys[0]);
  EXPECT_EQ(Changes, (std::vector<TChange>{{Keys[0], TImageStoreChange::iscRemoved}}));
  EXPECT_FALSE(fs::exists(Store->GetFileName(Keys[0])));
  EXPECT_FALSE(fs::exists(Store->GetThumbnailFileName(Keys[0])));
  EXPECT_EQ(Store->GetSurface(Keys[0]), nullptr);
  // Empties the trash of this picture again; the copy that follows brings it back from Other.
  iwtest::TakeBackFromTrash(Store->GetFileName(Keys[0]));

  // Purging keeps the listed keys in any letter case and deletes the rest with their thumbnails.
  Store->CopyImages(Other, Keys);
  Put(Keys[2] + ".tn-png", "thumbnail");
  Put("notes.txt", "stays");
  ASSERT_NE(Store->GetSurface(Keys[2]), nullptr);
  // The first key is given in capitals, so a comparison that minds the letter case would delete
  // its picture.
  Store->Purge({AsciiUpperCase(Keys[0]), Keys[1]});
  // The order of two content keys is not known beforehand, so min and max put them in the sorted
  // order that FilesIn returns. The letter n sorts after all hexadecimal digits, which puts the
  // notes last.
  EXPECT_EQ(FilesIn(Folder()), (std::vector<std::string>{std::min(Keys[0], Keys[1]) + ".png",
                                                         std::max(Keys[0], Keys[1]) + ".png", "notes.txt"}));
  int Index = 0;
  // The surface was loaded before the purge, so this shows that the cached item went along with
  // the file.
  EXPECT_FALSE(Store->FindItem(Keys[2], Index));
  // An empty list keeps no picture, but files that are not pictures of the store stay.
  Store->Purge({});
  EXPECT_EQ(FilesIn(Folder()), std::vector<std::string>{"notes.txt"});

  // Clearing deletes pictures and thumbnails and empties the cache without a notice.
  Store->CopyImages(Other, Keys);
  Put(Keys[1] + ".tn-png", "thumbnail");
  ASSERT_NE(Store->GetSurface(Keys[1]), nullptr);
  Changes.clear();
  Store->Clear();
  EXPECT_EQ(FilesIn(Folder()), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(Store->GetItemCount(), 0);
  // Unlike DeleteImage, Clear sends nothing, so observers must not count on hearing of each
  // picture that goes.
  EXPECT_TRUE(Changes.empty());
}

TEST_F(ImageStores, ObserversAreDetachedWhenTheStoreGoes) {
  auto Late = std::make_unique<TCustomImageStoreObserver>(
      *Store, [](TNamedPngSurfaceCache&, std::string_view, TImageStoreChange) {});
  // Two observers are attached at this moment, Late and the one of the fixture. Both outlive the
  // store, so the store has to detach them when it is destroyed.
  Store.reset();
  Late.reset();  // must not touch the freed store
  SUCCEED();
}

TEST(SpecialImageNames, ResolveInEveryStore) {
  iwtest::TScopedPictures Pictures;
  const TIconSurface Star = MakeSizedPicture(16, 16);
  Pictures.StockIcons["star"] = Star;
  iwtest::TTempDir Dir;
  TFileBasedImageStore Files(Dir.Path());
  // Special names do not depend on a store's folder, so the null store and a file store must give
  // the same answers, down to the same surface.
  for (TCustomImageStore* Store : std::initializer_list<TCustomImageStore*>{&NullImageStore(), &Files}) {
    EXPECT_EQ(Store->GetSurface(".icon:star"), Star);
    // The prefix is matched in any letter case.
    EXPECT_EQ(Store->GetSurface(".ICON:star"), Star);
    EXPECT_EQ(Store->GetSurface(".icon:unknown"), nullptr);
    EXPECT_EQ(Store->GetSurface(".icon:"), nullptr);
    EXPECT_EQ(Store->GetSurface(".nothing"), nullptr);
  }
  // The null store keeps and loads no pictures.
  const std::string Key(40, 'a');
  EXPECT_EQ(NullImageStore().GetSurface(Key), nullptr);
  EXPECT_EQ(NullImageStore().GetFileName(Key), "");
  const TPicture Picture = PictureOf(MakePng(30, 30, false));
  EXPECT_EQ(NullImageStore().AddImage(&Picture, 240), "");
  // Looking up special names must not create files in the folder of the file store.
  EXPECT_TRUE(FilesIn(Dir.Path()).empty());
}

TEST(ImageStoreOptions, ClampsAndStoresItsSettings) {
  TImageStoreOptions O;
  EXPECT_EQ(O.GetThumbnailSize(), 240);
  EXPECT_DOUBLE_EQ(O.DensityScale(), 1.875);
  O.SetThumbnailSize(10);
  // Values outside the range are moved to its nearest end and not refused: 10 becomes 24 and 641
  // becomes 640. The density is held between 96 and 300 in the same way.
  EXPECT_EQ(O.GetThumbnailSize(), 24);
  O.SetThumbnailSize(641);
  EXPECT_EQ(O.GetThumbnailSize(), 640);
  O.SetDefaultDensity(500);
  EXPECT_EQ(O.GetDefaultDensity(), 300);
  O.SetDefaultDensity(0);
  EXPECT_EQ(O.GetDefaultDensity(), 96);

  struct TCase {
    const char* Stored;
    TImageViewerKind Kind;
    const char* Path;
  };
  // An empty value and the two names starting with # select a viewer kind in any letter case;
  // other text is taken as the path of a program.
  const TCase Viewers[] = {{"", TImageViewerKind::ivkInternal, ""},
                           {"#INTERNALVIEWER", TImageViewerKind::ivkInternal, ""},
                           {"#systemviewer", TImageViewerKind::ivkSystem, ""},
                           {"/usr/bin/viewer", TImageViewerKind::ivkProgram, "/usr/bin/viewer"}};
  for (const TCase& C : Viewers) {
    SCOPED_TRACE(C.Stored);
    TDictionary D;
    D.Add("ExternalImageViewer", C.Stored);
    // New options for each case, so that no kind or path is left over from the one before.
    TImageStoreOptions Read;
    Read.LoadFromDictionary(D);
    EXPECT_EQ(Read.ExternalViewerKind, C.Kind);
    EXPECT_EQ(Read.ExternalViewerPath, C.Path);
  }

  // Written to the "ImageOptions" section and read back.
  TRegistryHive Hive;
  // The settings go to a hive in memory, so the test does not touch the user's own.
  TConfigStore Config(std::make_unique<TRegistryStore>(Hive, "Software\\Test\\2.0"));
  TImageStoreOptions Saved;
  Saved.CleanupLocalImages = false;
  Saved.HighResImagesInExport = false;
  Saved.SetDefaultDensity(200);
  Saved.SetThumbnailSize(320);
  Saved.ExternalViewerKind = TImageStoreOptions::ivkSystem;
  Saved.SaveToConfig(Config);
  // The raw entries are checked besides the round trip, because names and spellings must stay the
  // same for settings that were already saved.
  EXPECT_EQ(Config.ReadString("ImageOptions", "ThumbnailSize.2", ""), "320");
  EXPECT_EQ(Config.ReadString("ImageOptions", "ExternalImageViewer", ""), "#systemViewer");
  EXPECT_EQ(Config.ReadString("ImageOptions", "CleanupLocalImages", ""), "False");
  TImageStoreOptions Loaded;
  // Loaded starts with defaults such as a thumbnail size of 240, so finding 320 proves that the
  // value was read.
  Loaded.LoadFromConfig(Config);
  EXPECT_FALSE(Loaded.CleanupLocalImages);
  EXPECT_FALSE(Loaded.HighResImagesInExport);
  EXPECT_EQ(Loaded.GetDefaultDensity(), 200);
  EXPECT_EQ(Loaded.GetThumbnailSize(), 320);
  EXPECT_EQ(Loaded.ExternalViewerKind, TImageStoreOptions::ivkSystem);

  // Values that are missing or no numbers keep what the options hold.
  TDictionary Bad;
  // The text is no number, so 320 must survive. The viewer entry is missing altogether, which must
  // not reset the kind either.
  Bad.Add("ThumbnailSize.2", "big");
  Loaded.LoadFromDictionary(Bad);
  EXPECT_EQ(Loaded.GetThumbnailSize(), 320);
  EXPECT_EQ(Loaded.ExternalViewerKind, TImageStoreOptions::ivkSystem);
}

TEST(GlobalImageStores, MadeOnTheProgramFolders) {
  iwtest::TTempDir Dir;
  // Set before Paths is made, so that the program folders are worked out below the temporary
  // folder.
  iwtest::TScopedEnv Data("XDG_DATA_HOME", Dir.Path().c_str());
  TIW2AppPaths Paths;
  // The stores are global and do not exist before MakeImageStores, so callers have to expect null
  // until then.
  EXPECT_EQ(LocalImagesStore(), nullptr);
  MakeImageStores(Paths);
  ASSERT_NE(LocalImagesStore(), nullptr);
  EXPECT_EQ(LocalImagesStore()->GetFolder(), Paths.LocalImagesFolder);
  EXPECT_TRUE(LocalImagesStore()->GetOptions().KeepThumbnails);
  EXPECT_EQ(CustomIconsStore()->GetFolder(), Paths.CustomIconsFolder);
  EXPECT_FALSE(CustomIconsStore()->GetOptions().KeepThumbnails);
  EXPECT_EQ(ClipboardImagesStore()->GetFolder(), Paths.ClipboardFolder);
  EXPECT_TRUE(fs::is_directory(Paths.ClipboardFolder));
  // Needed at the end, as the global stores would otherwise outlive the temporary folder they were
  // made on.
  FreeImageStores();
  EXPECT_EQ(ClipboardImagesStore(), nullptr);
}

}  // namespace
}  // namespace iw
