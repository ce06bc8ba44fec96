// Pictures into map images: small ones stored as they are, large ones by the user's choice for the
// full-size version (a thumbnail, a second stored copy, a PNG beside the document, a link to the
// file); refused pictures and cancelled questions leave the map and its undo list unchanged; a
// pasted picture is one undo step; a linked full-size picture opens on request.
#include "editor/CustomImageHandlers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "EditorTestKit.h"
#include "PictureSamples.h"
#include "StorageTestKit.h"
#include "editor/EditorOptions.h"
#include "editor/LinkLaunchers.h"
#include "editor/StorageMindMapEditors.h"
#include "foundation/Dictionaries.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/ImageSources.h"
#include "platform/Clipboard.h"
#include "platform/Pictures.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace iw {
namespace {

// A picture with a gradient, so that pictures of different sizes differ in content too.
TPngImage MakePng(int W, int H) {
  // Three bytes per pixel, hence the X * 3 offset into the row. Red grows with X and green with Y
  // while blue stays at 90. The products are divided by the full width or height, so the values
  // stay below 255: with W = 200 the last column gets 199 * 255 / 200 = 253.
  TPngImage Png(W, H, TPngColorType::RGB);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      uint8_t* P = Png.Row(Y) + size_t(X) * 3;
      P[0] = uint8_t(X * 255 / W), P[1] = uint8_t(Y * 255 / H), P[2] = 90;
    }
  return Png;
}

// A cloud link of the document resolved to its file.
std::string ResolveCloudLink(const std::string& Link, const TMindMapStorage& Storage) {
  const std::string Prefix = "cloud://";
  // Any other link comes back as a readable sentence instead of a path, so a failing comparison
  // prints the link that was found.
  if (Link.rfind(Prefix, 0) != 0) return "not a cloud link: " + Link;
  return ResolveStoragePath(Link.substr(Prefix.size()), Storage);
}

TPicture MakePicture(int W, int H) {
  TPicture P;
  P.Assign(MakePng(W, H));
  return P;
}

// Each test gets a real document with two topics in a storage editor, its central theme selected,
// and a scripted answer in place of the image link dialog. Tests set Answer before they insert a
// large picture and then read Questions and Asked to see what the handler wanted to know.
class ImageHandler : public iwtest::TStorageTest {
 protected:
  void SetUp() override {
    TStorageTest::SetUp();
    iwtest::EnsureTestStyles();
    // The source cache and the image store options are reached through global functions, so values
    // from an earlier test would carry over. They are set again here, with the cache in this
    // test's own data folder.
    SetImageSourceCache(std::make_unique<TImageSourceCache>(Data.File("sources")));
    ImageStoreOptions().SetThumbnailSize(TImageStoreOptions::DefaultThumbnailSize);
    ImageStoreOptions().ExternalViewerKind = TImageStoreOptions::ivkInternal;
    Path = Doc("Plan.iwdx");
    WriteDocument(Path, {.Topics = 2});
    E.ScrollWindow().SetHost(&Host);
    E.ScrollWindow().Resize(400, 300);
    E.OpenDocument(&Provider, Path, "");
    ASSERT_NE(E.GetStorage(), nullptr);
    // Plays the part of the user. It counts the question and keeps a copy of the data as the
    // handler sent it, before any answer is written in. Without an Answer it returns false, which
    // means cancelled. Otherwise it fills in the link mode, the thumbnail size and the full-size
    // limit.
    E.OnQueryImageLink = [this](TMindMapEditor&, TImageLinkData& D) {
      ++Questions;
      Asked = D;
      if (!Answer) return false;
      D.LinkMode = Answer->LinkMode;
      D.ThumbnailSize = GetThumbnailSize();
      D.ImageSize = Answer->ImageSize;
      return true;
    };
    // The insertions below work on the selection, so a test that inserts more than once selects
    // the root again in between.
    Map().Selection().SelectElement(Map().GetCentralTheme(0));
  }
  void TearDown() override {
    // The document is closed first, then the pending work folder deletions are carried out, and
    // only then does the base class tear down its folders. The cache and the launch hooks are
    // global and must not reach the next test.
    E.CloseDocument();
    FlushWorkFolderDeletions();
    SetImageSourceCache(nullptr);
    ResetLinkLaunchHooks();
    TStorageTest::TearDown();
  }
  TMindMap& Map() { return E.MindMap(); }
  TMindMapNode& Root() { return *Map().GetCentralTheme(0); }
  // The cast to a reference throws std::bad_cast if the map uses another kind of store, so a wrong
  // setup fails the test at once.
  TFileBasedImageStore& Store() { return dynamic_cast<TFileBasedImageStore&>(*Map().GetImageCache()); }
  // The pixel size of the stored picture of Key.
  std::pair<int, int> StoredSize(const std::string& Key) {
    const TPngImage Png = TPngImage::LoadFromFile(Store().GetFileName(Key));
    return {Png.Width(), Png.Height()};
  }
  TMindMapImage* OnlyImage() {
    // Null unless the root has exactly one element and that element is an image, so one check
    // covers both the count and the type.
    return Root().GetElementCount() == 1 ? dynamic_cast<TMindMapImage*>(Root().GetElement(0)) : nullptr;
  }

  iwtest::TRecordingHost Host;
  TExternalProvider Provider{TProviderKind::pkLocal, Docs};
  TStorageMindMapEditor E;
  std::string Path;
  struct TAnswer {
    TImageLinkMode LinkMode;
    int ImageSize;
  };
  // Empty means that the user cancels the question. That is the state at the start of each test.
  std::optional<TAnswer> Answer;
  int Questions = 0;
  // The data of the latest question, as it was before the answer changed it.
  TImageLinkData Asked;
};

TEST_F(ImageHandler, ASmallPictureIsStoredAtItsOwnSizeWithoutAQuestionAsOneStep) {
  TCustomImageHandler H(E);
  TMindMapImage* Image = H.AddImageFromPicture(MakePicture(200, 150), "", {}, false);
  ASSERT_NE(Image, nullptr);
  // 200 x 150 fits into the thumbnail size, so nothing is scaled and there is no larger version to
  // ask about. The thumbnail key and the link stay empty for the same reason.
  EXPECT_EQ(Questions, 0);
  EXPECT_EQ(StoredSize(Image->GetImageKey()), std::make_pair(200, 150));
  EXPECT_TRUE(Image->GetThumbnailKey().empty());
  EXPECT_TRUE(Image->GetLink().empty());
  EXPECT_TRUE(IsValidImageKey(Image->GetImageKey()));
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Add Image");
}

TEST_F(ImageHandler, NewPicturesTakeTheClipShapeOfTheEditorOptions) {
  TEditorOptions& Options = EditorOptions();
  // The editor options are shared by the whole process. The guard puts the old clip shape back
  // even when an ASSERT leaves the test early.
  TScopeExit Restore([&Options, Saved = Options.ImageClipping()] { Options.SetImageClipping(Saved); });
  // "none" comes between two real shapes, so it must reset the option left by "circle" rather than
  // merely match a default.
  for (const auto& [Keyword, Shape] :
       {std::pair{"circle", TImageClipShape::icsCircle}, std::pair{"none", TImageClipShape::icsNone},
        std::pair{"halfround", TImageClipShape::icsHalfround}}) {
    SCOPED_TRACE(Keyword);
    // As the settings store hands the stored options over at start-up.
    TDictionary Stored;
    Stored.Add("ImageClipping", Keyword);
    Options.LoadFromDictionary(Stored);
    Map().Selection().SelectElement(&Root());
    TMindMapImage* Image = TCustomImageHandler(E).AddImageFromPicture(MakePicture(120, 90), "", {}, false);
    ASSERT_NE(Image, nullptr);
    EXPECT_EQ(Image->GetClip(), Shape);
  }
}

TEST_F(ImageHandler, ALargePictureBecomesWhatTheUserChose) {
  // An unlinked handler stores a thumbnail without asking.
  {
    TCustomImageHandler H(E);
    H.Unlinked = true;
    TMindMapImage* Image = H.AddImageFromPicture(MakePicture(2000, 1500), "", {}, false);
    ASSERT_NE(Image, nullptr);
    EXPECT_EQ(Questions, 0);
    // The longer side is brought to 240 and the ratio is kept: 1500 * 240 / 2000 = 180.
    EXPECT_EQ(StoredSize(Image->GetImageKey()), std::make_pair(240, 180));
  }
  // "Include in Mind Map file" with the limit 1280: a thumbnail shown, the 1280 x 960 copy linked.
  Answer = TAnswer{TImageLinkMode::ilmEmbed, 1280};
  Map().Selection().SelectElement(&Root());
  TCustomImageHandler(E).SetEmbeddedImageFromPicture(MakePicture(2000, 1500), "");
  EXPECT_EQ(Questions, 1);
  // The picture comes from memory, so there is no source file that the user could choose to link
  // to.
  EXPECT_FALSE(Asked.HasSource);
  const TEmbeddedImage* Embedded = Root().GetEmbeddedImage();
  ASSERT_NE(Embedded, nullptr);
  EXPECT_EQ(StoredSize(Embedded->GetKey()), std::make_pair(240, 180));
  std::string FullKey;
  // The link of an embedded full-size copy carries the key of a second picture in the same store.
  // The key is taken out of the link so that the copy itself can be measured: 1500 * 1280 / 2000 =
  // 960.
  ASSERT_TRUE(MapImagesLinkToKey(Embedded->GetLink(), FullKey)) << Embedded->GetLink();
  EXPECT_EQ(StoredSize(FullKey), std::make_pair(1280, 960));
  // "None": the thumbnail only.
  Answer = TAnswer{TImageLinkMode::ilmNone, 1280};
  Map().Selection().SelectElement(&Root());
  TMindMapImage* Plain = TCustomImageHandler(E).AddImageFromPicture(MakePicture(1000, 500), "", {}, false);
  ASSERT_NE(Plain, nullptr);
  // 500 * 240 / 1000 = 120. The limit of 1280 in the answer has no effect here, because ilmNone
  // keeps no full-size version.
  EXPECT_EQ(StoredSize(Plain->GetImageKey()), std::make_pair(240, 120));
  EXPECT_TRUE(Plain->GetLink().empty());
  // Three insertions make three steps. Storing a second picture for the linked copy adds no step
  // of its own.
  EXPECT_EQ(Map().GetUndoCount(), 3);
}

TEST_F(ImageHandler, APastedPictureSavedBesideTheDocumentIsLinkedRelativeToIt) {
  Answer = TAnswer{TImageLinkMode::ilmUploadToCloud, 640};
  TCustomImageHandler H(E);
  // A fixed clock makes the file name predictable. The tm fields count years from 1900 and months
  // from 0, so tm_mon = 2 is March.
  H.LocalTimeNow = [] {
    std::tm T{};
    T.tm_year = 2024 - 1900, T.tm_mon = 2, T.tm_mday = 5, T.tm_hour = 9, T.tm_min = 7, T.tm_sec = 3;
    return T;
  };
  TMindMapImage* Image = H.AddImageFromPicture(MakePicture(1600, 800), "", {}, false);
  ASSERT_NE(Image, nullptr);
  // Year and month, then the day padded with a space instead of a zero (" 5"), then hours, minutes
  // and seconds with two digits each: 09:07:03 gives 090703.
  const std::string Written = Docs + "/202403 5-090703.png";
  ASSERT_TRUE(std::filesystem::exists(Written));
  // The saved copy obeys the size limit of the answer, so the width of 1600 is reduced to 640.
  EXPECT_EQ(TPngImage::LoadFromFile(Written).Width(), 640);
  EXPECT_EQ(ResolveCloudLink(Image->GetLink(), *E.GetStorage()), Written);
  // The same name again gets a counter instead of replacing the first copy.
  Map().Selection().SelectElement(&Root());
  // The clock still returns the same second, so the second picture asks for the same name.
  H.AddImageFromPicture(MakePicture(1600, 800), "", {}, false);
  EXPECT_TRUE(std::filesystem::exists(Docs + "/202403 5-090703(1).png"));
}

TEST_F(ImageHandler, ALinkToAPictureFileInTheDocumentsFolderIsRelativeAndOpensOnRequest) {
  const std::string Source = Docs + "/photo.png";
  MakePng(900, 600).SaveToFile(Source);
  Answer = TAnswer{TImageLinkMode::ilmLinkSource, 640};
  E.Images().AddLinkedEmbeddedImageFromFile(nullptr, Source);
  EXPECT_TRUE(Asked.HasSource);
  // The file lies in Docs, the folder the provider was created with, which is why the handler
  // reports it as being inside the provider.
  EXPECT_TRUE(Asked.SourceInProvider);
  const TEmbeddedImage* Embedded = Root().GetEmbeddedImage();
  ASSERT_NE(Embedded, nullptr);
  EXPECT_EQ(ResolveCloudLink(Embedded->GetLink(), *E.GetStorage()), Source);

  std::vector<std::string> Opened, Previewed;
  // The hook records the path instead of starting a program, and returns true to report success.
  // TearDown resets the hooks, which matters because the lambda refers to locals of this test.
  LinkLaunchHooks().OpenFile = [&](const std::string& F) {
    Opened.push_back(F);
    return true;
  };
  E.OnShowImagePreview = [&](TMindMapEditor&, const std::string& F) { Previewed.push_back(F); };
  Map().Selection().SelectElement(&Root());
  E.ViewLinkedImage();
  // The first call ran with the internal viewer and went to OnShowImagePreview. After this switch
  // the same request goes to the OpenFile hook, so each list ends with one entry.
  ImageStoreOptions().ExternalViewerKind = TImageStoreOptions::ivkSystem;
  E.ViewLinkedImage();
  EXPECT_EQ(Previewed, std::vector<std::string>{Source});
  EXPECT_EQ(Opened, std::vector<std::string>{Source});

  // A document's "map_images://" link names a key of the store, never a path.
  for (const char* Forged : {"map_images://../../../etc/passwd", "map_images://photo.png"}) {
    SCOPED_TRACE(Forged);
    // Neither text after the prefix is a key the store accepts, so the request must throw before
    // anything is opened.
    Root().GetEmbeddedImage()->SetLink(Forged);
    EXPECT_THROW(E.ViewLinkedImage(), ZADIzuzaVevudurov);
  }
  // Still the one entry from the system viewer above, so the refused links never reached the hook.
  EXPECT_EQ(Opened.size(), 1u);
}

TEST_F(ImageHandler, RefusedPicturesAndUnansweredQuestionsLeaveTheMapAsItWas) {
  const std::string Broken = Docs + "/broken.png";
  // A correct PNG signature followed by plain text, so the file can only be refused by looking
  // beyond its first bytes.
  iwtest::WriteFile(Broken, "\x89PNG\r\n\x1a\nnot really");
  const std::string Huge = Docs + "/huge.png";
  // A small valid picture whose header is patched to claim 100000 x 100000 pixels. This tests the
  // size limit without needing that much image data.
  iwtest::WriteFile(Huge, iwtest::PatchPngSize(MakePng(30, 30).Encode(), 100000, 100000));
  // The saved text is the reference for "unchanged". It catches a partial insertion that the undo
  // count alone would not show.
  const std::string Xml = Map().SaveToText(TMindMapFormatKind::mfkNative);
  struct TCase {
    const char* Name;
    std::function<void()> Run;
  };
  // The first picture is 200 high but only 20 wide, so one short side is enough for a refusal. The
  // last case relies on Answer being empty, which makes the fixture cancel the question.
  const TCase Cases[] = {
      {"too small", [&] { TCustomImageHandler(E).AddImageFromPicture(MakePicture(20, 200), "", {}, false); }},
      {"not a picture", [&] { E.Images().AddImageFromFile(nullptr, Broken, TImageLinking::ilAskForLink); }},
      {"larger than a bitmap may be", [&] { E.Images().AddEmbeddedImageFromFile(nullptr, Huge); }},
      {"missing file", [&] { E.Images().AddImageTopicFromFile(Docs + "/none.png"); }},
      {"question cancelled", [&] { TCustomImageHandler(E).SetEmbeddedImageFromPicture(MakePicture(900, 900), ""); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The failures may be of different exception types, so any type is accepted. What counts is
    // that the call doesn't return normally and that the map stays as it was.
    EXPECT_ANY_THROW(C.Run());
    EXPECT_EQ(Map().GetUndoCount(), 0);
    EXPECT_EQ(Map().SaveToText(TMindMapFormatKind::mfkNative), Xml);
  }
}

TEST_F(ImageHandler, ALargePictureNeedsAnOpenDocumentThatStaysOpenDuringTheQuestion) {
  // This editor has a map and a selection but never opens a document, and that alone makes the
  // large picture end in EAbort.
  TMindMapEditor Plain;
  Plain.MindMap().InitNew("Root", "", TNewMapContent::nmCentralTheme);
  Plain.MindMap().Selection().SelectElement(Plain.MindMap().GetCentralTheme(0));
  EXPECT_THROW(TCustomImageHandler(Plain).AddImageFromPicture(MakePicture(900, 900), "", {}, false), EAbort);

  // The document is closed while the handler waits for its answer, and the question is still
  // answered with yes. The handler has to look at the document again after the callback instead of
  // relying on what it saw before.
  E.OnQueryImageLink = [this](TMindMapEditor&, TImageLinkData& D) {
    E.CloseDocument();
    D.LinkMode = TImageLinkMode::ilmNone;
    D.ThumbnailSize = 240;
    return true;
  };
  EXPECT_THROW(TCustomImageHandler(E).AddImageFromPicture(MakePicture(900, 900), "", {}, false), EAbort);
  EXPECT_EQ(Map().GetUndoCount(), 0);
}

TEST_F(ImageHandler, APastedPictureIsOneStepAndAnUnreadableOneNone) {
  const std::unique_ptr<TClipboard> Previous = SetClipboard(nullptr);
  Clipboard().SetContent({{{std::string(ClipboardPngFormat), MakePng(120, 80).Encode()}}, ""});
  Map().Clipboard().Paste();
  // OnlyImage proves that the paste made a single image element and no extra text topic on the
  // root.
  ASSERT_NE(OnlyImage(), nullptr);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Add Image");

  Map().Selection().SelectElement(&Root());
  // The signature is right but the data is not a picture. Paste must raise the error before it
  // changes the map, so the count stays at the one step of the first paste.
  Clipboard().SetContent({{{std::string(ClipboardPngFormat), "\x89PNG\r\n\x1a\ncut short"}}, ""});
  EXPECT_THROW(Map().Clipboard().Paste(), EPictureError);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  SetClipboard(nullptr);
}

TEST(ImageSizeLists, IndexOfAndSizeAt) {
  const std::vector<TImageSizeItem> Limits = FillImageSizeLimits();
  ASSERT_EQ(Limits.size(), 5u);
  EXPECT_EQ(Limits.back().Size, NoImageSizeLimit);
  struct TCase {
    int Size, Index;
  };
  // The choice is the first item that is at least as large as the size: 640 fits item 0, 641 needs
  // item 1, and 1281 needs item 3. The last item has no limit, so it takes everything beyond the
  // others, such as 5000.
  for (const TCase C : {TCase{0, 0}, {640, 0}, {641, 1}, {1280, 2}, {1281, 3}, {5000, 4}, {NoImageSizeLimit, 4}})
    EXPECT_EQ(IndexOfSize(C.Size, Limits), C.Index) << C.Size;
  // The thumbnail list ends at 640 and has no unlimited item. For 700 the search finds nothing and
  // falls back to index 0.
  EXPECT_EQ(IndexOfSize(700, FillThumbnailSizes()), 0) << "none is large enough";
  // An index outside the list is moved to the nearest end, so -3 gives the first item and 9 the
  // last.
  EXPECT_EQ(SizeAt(-3, Limits), 640);
  EXPECT_EQ(SizeAt(9, Limits), NoImageSizeLimit);
  EXPECT_EQ(FillThumbnailSizes()[3].Caption, "Very Large (480 pixels)");
  EXPECT_EQ(FillThumbnailSizes()[4].Caption, "Maximum (640 pixels)");
}

TEST(ImageLinkChoice, PreselectionAndRememberedState) {
  // The state is stored as text: the mode by its name and the size as a number. 1280 leads back to
  // index 2 of the size list.
  TDictionary Stored;
  Stored.SetValue("linkMode", "ilmLinkSource");
  Stored.SetValue("imageSize", "1280");
  struct TCase {
    const char* Name;
    bool HasSource, InProvider, UseStored;
    TImageLinkMode Mode;
    int SizeIndex;
  };
  using enum TImageLinkMode;
  // A link to the source is only kept for a file inside the provider. Otherwise it turns into
  // ilmUploadToCloud, even when a link was remembered. The remembered size is kept in both cases.
  const TCase Cases[] = {
      {"a file in the provider links it", true, true, false, ilmLinkSource, 0},
      {"a file elsewhere is copied", true, false, false, ilmUploadToCloud, 0},
      {"a remembered link for a file elsewhere is a copy", true, false, true, ilmUploadToCloud, 2},
      {"a remembered link for a file in the provider", true, true, true, ilmLinkSource, 2},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TImageLinkData D;
    D.HasSource = C.HasSource;
    D.SourceInProvider = C.InProvider;
    const TImageLinkChoice Choice(D, C.UseStored ? &Stored : nullptr);
    EXPECT_EQ(Choice.Mode(), C.Mode);
    EXPECT_EQ(Choice.SizeIndex(), C.SizeIndex);
  }
  // Without a source file the stored ilmLinkSource can't apply, so the option is disabled and the
  // choice becomes a copy.
  TImageLinkData NoFile;
  TImageLinkChoice Choice(NoFile, &Stored);
  EXPECT_FALSE(Choice.LinkSourceEnabled());
  EXPECT_EQ(Choice.Mode(), ilmUploadToCloud);
  // ilmNone stores no full-size version, so there is no size to choose.
  Choice.SetMode(ilmNone);
  EXPECT_FALSE(Choice.SizeEnabled());
  Choice.SetMode(ilmEmbed);
  Choice.SetSizeIndex(4);
  TDictionary Saved;
  Choice.SaveState(Saved);
  EXPECT_EQ(Saved.GetValue("linkMode"), "ilmEmbed");
  // A new choice built from the saved state must find the last item again, so the unlimited size
  // has to survive being stored as text.
  EXPECT_EQ(TImageLinkChoice(NoFile, &Saved).SizeIndex(), 4);
}

}  // namespace
}  // namespace iw
