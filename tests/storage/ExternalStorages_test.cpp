// The folder-backed storage: opening archives and plain map files into the work folder, saving
// back safely (valid archive, pictures byte for byte, no temporary file, the old file kept on
// failure, slides that were deleted stay deleted, newer documents not overwritten), the file date
// check, forking, work folders, and stored links.
#include "storage/ExternalStorages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "PictureSamples.h"
#include "RunProgram.h"
#include "StorageTestKit.h"
#include "foundation/FileReplacement.h"
#include "foundation/FileUtil.h"
#include "platform/Files.h"
#include "platform/Pictures.h"
#include "storage/ExternalProviders.h"
#include "storage/MindMapCopiers.h"
#include "storage/StorageNames.h"

namespace iw {
namespace {

using iwtest::NoiseBytes;
using iwtest::PictureKey;

// The names keep the order of the archive, because some tests check that order too.
std::vector<std::string> EntryNames(const std::string& FileName) {
  auto Reader = TZipArchiveReader::OpenFile(FileName);
  std::vector<std::string> Names;
  for (int I = 0; I < Reader->GetEntryCount(); ++I) Names.push_back(Reader->GetEntry(I).Name);
  return Names;
}

// Names with a leading dot are listed as well, so a temporary file left beside a document shows
// up. Sorting makes the result comparable, as a directory has no fixed order.
std::vector<std::string> FolderListing(const std::string& Folder) {
  std::vector<std::string> Names;
  for (const auto& E : std::filesystem::directory_iterator(Folder)) Names.push_back(E.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

// An outside program tests the archive and its checksums, so a mistake shared by the program's own
// writer and reader would still be found.
bool UnzipTestPasses(const std::string& FileName) {
  return iwtest::RunProgram({"/usr/bin/unzip", "-tq", FileName}).ExitCode == 0;
}

// The provider is built directly over the documents folder, and one delegate records the events of
// the storages opened through Open. Tests often open a document a second time without it, to see
// what really reached the disk.
class ExternalStorage : public iwtest::TStorageTest {
 protected:
  // A storage of the provider, opened, with the delegate attached.
  std::unique_ptr<TMindMapStorage> Open(const std::string& Path) {
    std::unique_ptr<TMindMapStorage> S = Provider.OpenStorage(Path);
    S->Delegate = Delegate;
    S->Open();
    return S;
  }

  // The map of an opened storage.
  struct TLoaded {
    // Map is declared before Slides because the slides are built on it, and members are
    // initialised in the order of declaration. The map points into the storage's image store, so
    // the storage has to outlive this object.
    explicit TLoaded(TMindMapStorage& S) : Map(&S.GetImageStore()), Slides(Map) {
      Map.LoadFromText(S.ReadMindMapXml(), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
      TSlidesFiler::LoadFromFile(Slides, S.GetSlidesFileName());
    }
    TMindMap Map;
    TMapSlides Slides;
  };

  TExternalProvider Provider{TProviderKind::pkLocal, Docs};
  std::shared_ptr<iwtest::TRecordingDelegate> Delegate = std::make_shared<iwtest::TRecordingDelegate>();
};

TEST_F(ExternalStorage, SavesAValidArchiveWithPicturesByteForByteAndNoTemporaryFile) {
  // Random bytes instead of real pictures: a step that decoded and re-encoded them would change or
  // reject them.
  const std::string P1 = NoiseBytes(70000, 1), P2 = NoiseBytes(300, 2);
  const std::string Path = Doc("Plan.iwdx");
  WriteDocument(Path, {.Topics = 5, .Pictures = {{PictureKey(1), P1}, {PictureKey(2), P2}}, .Slides = 2});
  auto S = Open(Path);
  auto& Store = dynamic_cast<TExternalMindMapStorage&>(*S);
  EXPECT_EQ(iwtest::ReadFile(Store.GetWorkFolder() + "images/" + PictureKey(1) + ".png"), P1);
  {
    // This local hides the fixture's Doc() function, which is why other tests write this->Doc()
    // once they have such a variable.
    TLoaded Doc(*S);
    EXPECT_EQ(Doc.Map.GetNodeCount(), 5);
    EXPECT_EQ(Doc.Slides.GetCount(), 2);
    // The sixth topic. It shows after reopening that the save wrote the changed map and not the
    // old one.
    Doc.Map.NewNode(Doc.Map.GetCentralTheme(0), {0, 300});
    ASSERT_TRUE(S->Save(Doc.Map, &Doc.Slides));
  }
  EXPECT_TRUE(UnzipTestPasses(Path));
  // Pictures in key order.
  ASSERT_LT(PictureKey(2), PictureKey(1));
  EXPECT_EQ(EntryNames(Path),
            (std::vector<std::string>{"document/mindmap.xml", "document/slides.xml", "images/" + PictureKey(2) + ".png",
                                      "images/" + PictureKey(1) + ".png"}));
  // Read back from the document itself, since the work folder would have the right bytes even if
  // the archive did not.
  auto Reader = TZipArchiveReader::OpenFile(Path);
  std::string Data;
  ASSERT_TRUE(Reader->ReadEntry("images/" + PictureKey(1) + ".png", Data));
  EXPECT_EQ(Data, P1);
  ASSERT_TRUE(Reader->ReadEntry("images/" + PictureKey(2) + ".png", Data));
  EXPECT_EQ(Data, P2);
  EXPECT_EQ(FolderListing(Docs), std::vector<std::string>{"Plan.iwdx"}) << "no temporary file stays";

  // What was saved opens again.
  auto Again = Open(Path);
  TLoaded Reread(*Again);
  EXPECT_EQ(Reread.Map.GetNodeCount(), 6);
  EXPECT_EQ(Reread.Slides.GetCount(), 2);
}

TEST_F(ExternalStorage, PlainMapFileOpensByCopyAndItsFirstSaveMakesAnArchive) {
  const std::string Path = Doc("Plain.iwdx");
  // The text starts with a byte order mark, so the comparison below also shows that the copy in
  // the work folder is made byte by byte.
  const std::string Xml =
      "\xEF\xBB\xBF" + TIwdxMindMapWriter::CreateEmptyDocumentText("0123456789ABCDEF0123456789ABCDEF");
  iwtest::WriteFile(Path, Xml);
  auto S = Open(Path);
  EXPECT_EQ(iwtest::ReadFile(dynamic_cast<TExternalMindMapStorage&>(*S).GetWorkFolder() + "mindmap.xml"), Xml);
  TLoaded Doc(*S);
  ASSERT_TRUE(S->Save(Doc.Map, &Doc.Slides));
  EXPECT_TRUE(TExternalMindMapStorage::IsZipFile(Path));
  EXPECT_TRUE(UnzipTestPasses(Path));
  // With neither slides nor pictures the archive holds the map entry and nothing else.
  EXPECT_EQ(EntryNames(Path), std::vector<std::string>{"document/mindmap.xml"});
}

TEST_F(ExternalStorage, ShortFilesAreNoArchives) {
  // A zip file begins with the four bytes "PK", 3, 4. These contents stop short of that, down to
  // the empty file, and must give false instead of an error.
  for (const char* Bytes : {"", "P", "PK", "PK\x03"}) {
    iwtest::WriteFile(Doc("short"), Bytes);
    EXPECT_FALSE(TExternalMindMapStorage::IsZipFile(Doc("short"))) << Bytes;
  }
  // The four bytes are enough: IsZipFile looks at the signature, not at whether an archive
  // follows.
  iwtest::WriteFile(Doc("short"), std::string("PK\x03\x04", 4));
  EXPECT_TRUE(TExternalMindMapStorage::IsZipFile(Doc("short")));
}

TEST_F(ExternalStorage, UnpacksPicturesOfTheImagesFolderWithEitherSeparator) {
  const std::string Upper = "ABCDEF0123456789ABCDEF0123456789ABCDEF01";
  const std::string Path = Doc("Mixed.iwdx");
  // Two of the five entries qualify: the one with a backslash and the one in capitals. Another top
  // folder, a name that is no picture key and a deeper subfolder each rule an entry out.
  WriteDocument(Path, {.ExtraEntries = {{"images\\" + PictureKey(5) + ".png", "backslash"},
                                        {"Images/" + Upper + ".PNG", "upper"},
                                        {"other/" + PictureKey(6) + ".png", "elsewhere"},
                                        {"images/Photo.png", "not a key"},
                                        {"images/sub/" + PictureKey(7) + ".png", "deeper"}}});
  auto S = Open(Path);
  const std::string Images = dynamic_cast<TExternalMindMapStorage&>(*S).GetWorkFolder() + "images";
  // Names are stored in lower case in the work folder, so a picture is found however its archive
  // spelled it.
  EXPECT_EQ(FolderListing(Images), (std::vector<std::string>{PictureKey(5) + ".png", AsciiLowerCase(Upper) + ".png"}));
  EXPECT_EQ(iwtest::ReadFile(Images + "/" + PictureKey(5) + ".png"), "backslash");
}

TEST_F(ExternalStorage, DocumentsBeyondTheBoundsOrWithoutMapDoNotOpen) {
  struct TCase {
    const char* Name;
    std::function<void(const std::string&)> Make;
  };
  const std::vector<TCase> Cases = {
      {"no map entry",
       [](const std::string& F) {
         iwtest::WriteFile(F + ".xml", "<x/>");
         TIwdxArchiveWriter::WriteArchiveFiles(
             F, F + ".xml", [](const std::string&) { return std::string(); }, {}, "");
         // Renames the map entry away in both of its headers.
         std::string Bytes = iwtest::ReadFile(F);
         // The name has 20 characters, so position 19 is its last one and "mindmap.xml" becomes
         // "mindmap.xm_". The length stays the same, which keeps the offsets inside the archive
         // valid.
         for (size_t P = Bytes.find("document/mindmap.xml"); P != std::string::npos;
              P = Bytes.find("document/mindmap.xml", P + 1))
           Bytes[P + 19] = '_';
         iwtest::WriteFile(F, Bytes);
       }},
      {"too many entries",
       [](const std::string& F) {
         // The map entry is there, so the number of entries, 10002 with the map, is what makes the
         // opening fail.
         std::vector<std::pair<std::string, std::string>> Many{{"document/mindmap.xml", "<x/>"}};
         for (int I = 0; I < 10001; ++I) Many.push_back({"e/" + std::to_string(I), ""});
         iwtest::WriteFile(F, iwtest::MakeStoredZip(Many));
       }},
      {"damaged",
       [](const std::string& F) { iwtest::WriteFile(F, std::string("PK\x03\x04", 4) + NoiseBytes(500, 3)); }},
      // What an interrupted copy of an older version left under a document's name.
      {"empty", [](const std::string& F) { iwtest::WriteFile(F, ""); }},
      {"a pipe", [](const std::string& F) { ASSERT_EQ(::mkfifo(F.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& F) { std::filesystem::create_directory(F); }},
      {"missing", [](const std::string&) {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Path = Doc(std::string(C.Name) + ".iwdx");
    C.Make(Path);
    // Asking for a storage succeeds even for a path with no file; the error belongs to Open.
    std::unique_ptr<TMindMapStorage> S = Provider.OpenStorage(Path);
    // The pipe has no writer, so a plain blocking open for reading would wait here forever. Its
    // kind has to be noticed before it is read.
    EXPECT_THROW(S->Open(), Exception);
    EXPECT_FALSE(S->IsOpened());
  }
}

TEST_F(ExternalStorage, AMapWithoutSlidesSavesNoSlidesEvenWhenTheDocumentHadSome) {
  const std::string Path = Doc("Slides.iwdx");
  WriteDocument(Path, {.Slides = 3});
  auto S = Open(Path);
  {
    TLoaded Doc(*S);
    ASSERT_EQ(Doc.Slides.GetCount(), 3);
    // Clearing the slides is a deletion by the user. The save has to drop the slides entry and
    // also the slides file in the work folder, or the second read below would bring the three
    // slides back.
    Doc.Slides.Clear();
    ASSERT_TRUE(S->Save(Doc.Map, &Doc.Slides));
  }
  EXPECT_EQ(EntryNames(Path), std::vector<std::string>{"document/mindmap.xml"});
  // Read back from the same work folder (as after an undo of other changes), the slides stay gone.
  TLoaded Again(*S);
  EXPECT_EQ(Again.Slides.GetCount(), 0);
  ASSERT_TRUE(S->Save(Again.Map, &Again.Slides));
  EXPECT_EQ(EntryNames(Path), std::vector<std::string>{"document/mindmap.xml"});
}

TEST_F(ExternalStorage, AnUnreadableSlidesFileTravelsOnUnchanged) {
  const std::string Path = Doc("Broken.iwdx");
  WriteDocument(Path, {.ExtraEntries = {{"document/slides.xml", "<not-slides"}}});
  auto S = Open(Path);
  TLoaded Doc(*S);
  // The slides count as empty here as well, but because they could not be read. The mark tells
  // this apart from slides that were deleted, so the save passes the old bytes on instead of
  // leaving them out.
  ASSERT_TRUE(Doc.Slides.HasBrokenFile());
  ASSERT_TRUE(S->Save(Doc.Map, &Doc.Slides));
  std::string Data;
  ASSERT_TRUE(TZipArchiveReader::OpenFile(Path)->ReadEntry("document/slides.xml", Data));
  EXPECT_EQ(Data, "<not-slides");
}

TEST_F(ExternalStorage, APictureMissingFromTheWorkFolderComesBackFromTheDocument) {
  const std::string Path = Doc("Pictures.iwdx");
  WriteDocument(Path, {.Pictures = {{PictureKey(1), "one"}, {PictureKey(2), "two"}}});
  auto S = Open(Path);
  // The work folder loses a picture that the document still has. The save must fetch it from the
  // old file before that file is replaced.
  std::filesystem::remove(dynamic_cast<TExternalMindMapStorage&>(*S).GetWorkFolder() + "images/" + PictureKey(2) +
                          ".png");
  TLoaded Doc(*S);
  // A picture the document never held was lost before: it stays out and the save goes on.
  Doc.Map.GetCentralTheme(0)->AddImage(PictureKey(3), "");
  ASSERT_TRUE(S->Save(Doc.Map, &Doc.Slides));
  // Key 2 is back, and key 3, which the map uses but no document held, has no entry.
  EXPECT_EQ(EntryNames(Path), (std::vector<std::string>{"document/mindmap.xml", "images/" + PictureKey(2) + ".png",
                                                        "images/" + PictureKey(1) + ".png"}));
  std::string Data;
  ASSERT_TRUE(TZipArchiveReader::OpenFile(Path)->ReadEntry("images/" + PictureKey(2) + ".png", Data));
  EXPECT_EQ(Data, "two");
}

TEST_F(ExternalStorage, APictureThatCannotBeUnpackedOnAFullDiskFailsTheOpen) {
  // The small disk of 262144 bytes takes the place of the data folder, where documents are
  // unpacked. The second picture has 400000 bytes and cannot fit.
  iwtest::TSmallDisk Disk(Data.Path(), 256 * 1024);
  if (!Disk.Mounted()) GTEST_SKIP() << "no small file system can be mounted here";
  const std::string Path = Doc("Big.iwdx");
  WriteDocument(Path, {.Pictures = {{PictureKey(1), "small"}, {PictureKey(2), NoiseBytes(400000, 2)}}});
  std::unique_ptr<TMindMapStorage> S = Provider.OpenStorage(Path);
  // Caught by hand because the message matters: it has to name the picture that could not be
  // unpacked.
  try {
    S->Open();
    ADD_FAILURE() << "opened without its picture";
  } catch (const EFileError& E) {
    EXPECT_NE(E.Message.find("cannot be unpacked"), std::string::npos) << E.Message;
    EXPECT_NE(E.Message.find(PictureKey(2)), std::string::npos) << E.Message;
  }
  // The small picture did fit, but a partly unpacked document must not count as open.
  EXPECT_FALSE(S->IsOpened());
}

TEST_F(ExternalStorage, ASaveThatCannotBringBackAPictureFailsAndKeepsTheDocument) {
  // 524288 bytes leave room to unpack the picture of 200000 bytes at first, so the opening
  // succeeds and the shortage hits the save.
  iwtest::TSmallDisk Disk(Data.Path(), 512 * 1024);
  if (!Disk.Mounted()) GTEST_SKIP() << "no small file system can be mounted here";
  const std::string Path = Doc("Full.iwdx");
  WriteDocument(Path, {.Pictures = {{PictureKey(1), NoiseBytes(200000, 1)}}});
  const std::string Before = iwtest::ReadFile(Path);
  auto S = Open(Path);
  std::filesystem::remove(dynamic_cast<TExternalMindMapStorage&>(*S).GetWorkFolder() + "images/" + PictureKey(1) +
                          ".png");
  // Room for the map, not for the picture.
  Disk.FillLeaving(64 * 1024);
  TLoaded Doc(*S);
  Doc.Map.NewNode(Doc.Map.GetCentralTheme(0), {0, 300});
  // The picture is fetched back through the work folder, where 65536 bytes are left. A save that
  // went on would write a document without it.
  EXPECT_THROW(S->Save(Doc.Map, &Doc.Slides), Exception);
  EXPECT_EQ(iwtest::ReadFile(Path), Before);
  // No half-written file may stay beside the document either.
  EXPECT_EQ(FolderListing(Docs), std::vector<std::string>{"Full.iwdx"});
}

TEST_F(ExternalStorage, AWorkFolderDeletedMeanwhileIsMadeAgainBySaveAndSaveAs) {
  const std::string Path = Doc("Gone.iwdx");
  WriteDocument(Path, {.Topics = 4, .Pictures = {{PictureKey(1), "one"}}});
  auto S = Open(Path);
  TLoaded Doc(*S);
  Doc.Map.NewNode(Doc.Map.GetCentralTheme(0), {0, 300});
  // The first round saves over the opened file, the second to a name that does not exist yet, so
  // there the picture cannot come from the target.
  for (const std::string& Target : {Path, this->Doc("Elsewhere.iwdx")}) {
    SCOPED_TRACE(Target);
    FlushWorkFolderDeletions();
    // Takes away the root of the work folders, and with it the unpacked picture and the folder the
    // save wants to write to.
    std::filesystem::remove_all(ProviderWorkFoldersRoot());
    S->SetPath(Target);  // Save As from the close dialog
    ASSERT_TRUE(S->Save(Doc.Map, &Doc.Slides));
    auto Again = Provider.OpenStorage(Target);
    Again->Open();
    // Four topics and the one added above. The map is not changed between the rounds, so both give
    // five.
    EXPECT_EQ(TLoaded(*Again).Map.GetNodeCount(), 5);
    std::string Data;
    ASSERT_TRUE(TZipArchiveReader::OpenFile(Target)->ReadEntry("images/" + PictureKey(1) + ".png", Data));
    EXPECT_EQ(Data, "one");
  }
}

// Pictures pasted since the last save are in no document yet: losing the work folder must not
// lose them, and a picture the last document held is never silently left out.
TEST_F(ExternalStorage, APictureTheMapUsesIsSavedOrTheSaveFails) {
  const std::string Path = Doc("Pasted.iwdx");
  WriteDocument(Path, {.Topics = 2, .Pictures = {{PictureKey(1), "one"}}});
  auto S = Open(Path);
  TLoaded Doc(*S);
  TPicture Picture;
  Picture.LoadFromBytes(iwtest::MakeBmp(40, 30, iwtest::BlockPattern), "pasted.bmp");
  // AddImage stores the picture in the work folder and returns the key under which the map can
  // refer to it.
  const std::string Key = S->GetImageStore().AddImage(&Picture, 240);
  ASSERT_FALSE(Key.empty());
  // Read before the folder is deleted, as this is the sole chance to compare the saved bytes
  // later.
  const std::string Pasted = iwtest::ReadFile(S->GetImageStore().GetFileName(Key));
  Doc.Map.GetCentralTheme(0)->AddImage(Key, "");
  FlushWorkFolderDeletions();
  std::filesystem::remove_all(ProviderWorkFoldersRoot());
  // The pasted picture is in no document and its file is gone, so the save can succeed only if the
  // image store still has the bytes itself.
  ASSERT_TRUE(S->Save(Doc.Map, &Doc.Slides));
  std::string Data;
  ASSERT_TRUE(TZipArchiveReader::OpenFile(Path)->ReadEntry("images/" + Key + ".png", Data));
  EXPECT_EQ(Data, Pasted);

  // The document changed outside: the picture it held is found nowhere else now.
  Doc.Map.GetCentralTheme(0)->AddImage(PictureKey(1), "");
  FlushWorkFolderDeletions();
  std::filesystem::remove_all(ProviderWorkFoldersRoot());
  iwtest::WriteFile(
      Path, iwtest::MakeStoredZip({{"document/mindmap.xml", Doc.Map.SaveToText(TMindMapFormatKind::mfkNative)}}));
  const std::string Before = iwtest::ReadFile(Path);
  // The user keeps the map over that file.
  S->KeepOverExternalChange();
  // Key 1 was in the document when it was opened, so its loss is an error, unlike a key that no
  // document ever held, which is left out. Without the consent given above, the save would have
  // stopped at the changed file and returned false.
  EXPECT_THROW(S->Save(Doc.Map, &Doc.Slides), Exception);
  EXPECT_EQ(iwtest::ReadFile(Path), Before);
}

// The new document takes the old one's place through the file replacement of the program: while
// another program holds the document the save waits for it, or fails when that cannot be, and
// the old document stays whole.
TEST_F(ExternalStorage, ASaveOverADocumentAnotherProgramHoldsWaitsOrFailsAndKeepsIt) {
  const std::string Path = Doc("Held.iwdx");
  WriteDocument(Path, {.Topics = 40});
  auto S = Open(Path);
  TLoaded Doc(*S);
  for (int I = 0; I < 3; ++I) Doc.Map.NewNode(Doc.Map.GetCentralTheme(0), {0, 300.0 + I});
  const std::string Before = iwtest::ReadFile(Path);
  // The lock belongs to this separately opened descriptor, so the save in the same process meets
  // it just as it would meet another program's lock.
  int Lock = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(Lock, LOCK_EX), 0);

  // Without a window to wait in: a failure, at once.
  EXPECT_THROW(S->Save(Doc.Map, &Doc.Slides), EExternalStorageSaveError);
  EXPECT_EQ(iwtest::ReadFile(Path), Before);
  EXPECT_EQ(FolderListing(Docs), std::vector<std::string>{"Held.iwdx"});

  // The user gives up waiting.
  std::vector<std::string> Waited;
  // Called when the target is locked, with the finished new file and the document it should
  // replace. Its result tells the save whether the replacement has been made; false means giving
  // up.
  SetReplaceFileWaiting([&](const std::string& Source, const std::string& Target) {
    Waited.push_back(Target);
    // Trying again inside the handler still fails, because the lock is held until the descriptor
    // is closed.
    EXPECT_TRUE(IsLockedFileError(ReplaceFile(Source, Target)));
    return false;
  });
  EXPECT_THROW(S->Save(Doc.Map, &Doc.Slides), EExternalStorageSaveError);
  EXPECT_EQ(iwtest::ReadFile(Path), Before);
  EXPECT_EQ(FolderListing(Docs), std::vector<std::string>{"Held.iwdx"});

  // The other program lets go while the user waits; by a move or by a copy (UseMoveFileEx).
  for (const bool Move : {true, false}) {
    SCOPED_TRACE(Move);
    SetUseMoveFileEx(Move);
    SetReplaceFileWaiting([&](const std::string& Source, const std::string& Target) {
      Waited.push_back(Target);
      ::close(std::exchange(Lock, -1));
      // The lock was released one line above, so the retry returns 0, for success, and the save
      // goes on.
      return ReplaceFile(Source, Target) == 0;
    });
    // The first round still holds the lock from the start of the test; the handler closed it and
    // left -1, so the second round takes a new one. The path is opened again because the save has
    // put another file there.
    if (Lock < 0) {
      Lock = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_EQ(::flock(Lock, LOCK_EX), 0);
    }
    Doc.Map.NewNode(Doc.Map.GetCentralTheme(0), {0, 400});
    Doc.Map.SetModified(true);
    EXPECT_TRUE(S->Save(Doc.Map, &Doc.Slides));
    EXPECT_TRUE(UnzipTestPasses(Path));
    EXPECT_EQ(FolderListing(Docs), std::vector<std::string>{"Held.iwdx"});
    auto Again = Provider.OpenStorage(Path);
    Again->Open();
    EXPECT_EQ(TLoaded(*Again).Map.GetNodeCount(), Doc.Map.GetNodeCount());
  }
  // Both settings are program-wide, and the handler refers to locals of this test, so they are put
  // back before it ends.
  SetUseMoveFileEx(true);
  SetReplaceFileWaiting(nullptr);
  // Three waits: the one given up and the two that succeeded. The very first save had no handler
  // and failed without waiting.
  EXPECT_EQ(Waited, std::vector<std::string>(3, Path));
}

// A map whose texts were cut as it was read is never saved over the file that holds them whole.
TEST_F(ExternalStorage, AMapWithCutTextsIsNeverSavedOverItsFile) {
  const std::string Path = Doc("Long.iwdx");
  TMindMap Source;
  Source.InitNew("Long", "", TNewMapContent::nmCentralTheme);
  const std::string Xml = Source.SaveToText(TMindMapFormatKind::mfkNative);
  // 1000 bytes above the limit, so that the reader has to cut the text.
  const std::string Long(MaxTopicTextBytes + 1000, 'x');
  // The search starts at the first topic, so that the same attribute further up would not be
  // taken. The piece replaced, text="Long" with its quotes, is 11 characters long, hence the skip
  // of 11 below.
  const size_t At = Xml.find("text=\"Long\"", Xml.find("<topic "));
  ASSERT_NE(At, std::string::npos);
  iwtest::WriteFile(Path, iwtest::MakeStoredZip({{"document/mindmap.xml",
                                                  Xml.substr(0, At) + "text=\"" + Long + "\"" + Xml.substr(At + 11)}}));
  const std::string Before = iwtest::ReadFile(Path);
  auto S = Open(Path);
  TLoaded Doc(*S);
  // The cut does not make the reading fail. It leaves a mark on the map, and the save goes by that
  // mark.
  EXPECT_TRUE(Doc.Map.GetDocumentInfo().ContentCut);
  EXPECT_EQ(Doc.Map.GetCentralTheme(0)->GetText().size(), MaxTopicTextBytes);
  EXPECT_THROW(S->Save(Doc.Map, &Doc.Slides), EExternalStorageSaveError);
  EXPECT_EQ(iwtest::ReadFile(Path), Before);
  // Another file may take it (Save As).
  S->SetPath(this->Doc("Shortened.iwdx"));
  // The mark is still set, but the whole texts are in the other file, which this save does not
  // touch.
  EXPECT_TRUE(S->Save(Doc.Map, &Doc.Slides));
}

TEST_F(ExternalStorage, RootKeepsTheOwnerOfADocumentItSaves) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  const std::string Path = Doc("Theirs.iwdx");
  WriteDocument(Path, {});
  // A save puts a new file in the old one's place. That file would belong to root unless owner,
  // group and mode were carried over.
  ASSERT_EQ(::chown(Path.c_str(), 4343, 4242), 0);
  ASSERT_EQ(::chmod(Path.c_str(), 0640), 0);
  auto S = Open(Path);
  TLoaded Doc(*S);
  Doc.Map.NewNode(Doc.Map.GetCentralTheme(0), {0, 300});
  ASSERT_TRUE(S->Save(Doc.Map, &Doc.Slides));
  struct stat St {};
  ASSERT_EQ(::stat(Path.c_str(), &St), 0);
  EXPECT_EQ(St.st_uid, 4343u);
  EXPECT_EQ(St.st_gid, 4242u);
  // The mask also covers the set-user, set-group and sticky bits, so none of them may appear.
  EXPECT_EQ(St.st_mode & 07777, 0640u);
}

TEST_F(ExternalStorage, PicturesNamedInUpperCaseTravelWithTheDocument) {
  const std::string Upper = "ABCDEF0123456789ABCDEF0123456789ABCDEF01";
  const std::string Path = Doc("Upper.iwdx");
  WriteDocument(Path, {.ExtraEntries = {{"images/" + AsciiLowerCase(Upper) + ".png", "upper"}}});
  auto S = Open(Path);
  TLoaded Doc(*S);
  // The map spells the key in capitals while the archive has it in lower case. Looked up as
  // spelled, the picture would not be found on a case-sensitive file system and would be lost in
  // the save.
  Doc.Map.GetCentralTheme(0)->AddImage(Upper, "");
  ASSERT_TRUE(S->Save(Doc.Map, &Doc.Slides));
  std::string Data;
  ASSERT_TRUE(TZipArchiveReader::OpenFile(Path)->ReadEntry("images/" + AsciiLowerCase(Upper) + ".png", Data));
  EXPECT_EQ(Data, "upper");
}

TEST_F(ExternalStorage, ASaveIntoAReadOnlyFolderFailsAndKeepsTheOriginal) {
  const std::string Path = Doc("Locked.iwdx");
  WriteDocument(Path, {.Topics = 4});
  const std::string Before = iwtest::ReadFile(Path);
  // The check (another user when the tests run as root) needs the data folder and the document.
  std::filesystem::permissions(Data.Path(), std::filesystem::perms::all);
  std::filesystem::permissions(Dir.Path(), std::filesystem::perms::all);
  ::chmod(Docs.c_str(), 0555);
  // The result is 0 for the expected message, 2 for another one and 1 if the save went through.
  // Opening works in a folder of mode 0555, as reading is allowed; putting a new file in place is
  // not.
  const int Code = iwtest::RunUnprivileged([&] {
    try {
      TDocumentsProvider P;
      auto S = P.OpenStorage(Path);
      S->Open();
      TLoaded Doc(*S);
      Doc.Map.NewNode(Doc.Map.GetCentralTheme(0), {0, 100});
      S->Save(Doc.Map, &Doc.Slides);
      return 1;  // saved: wrong
    } catch (const EExternalStorageSaveError& E) {
      // The message has to begin with the path of the document, so that the user can tell which
      // one was not saved.
      return std::string(E.Message).starts_with("Unable to save " + Path) ? 0 : 2;
    }
  });
  ::chmod(Docs.c_str(), 0755);
  EXPECT_EQ(Code, 0);
  EXPECT_EQ(iwtest::ReadFile(Path), Before);
  EXPECT_EQ(FolderListing(Docs), std::vector<std::string>{"Locked.iwdx"});
}

TEST_F(ExternalStorage, SavingThroughALinkKeepsTheLinkAndTheFileMode) {
  // The real file lies outside the provider's folder, so that the listings show separately what
  // the save leaves in each place.
  const std::string Real = Dir.File("real");
  std::filesystem::create_directories(Real);
  WriteDocument(Real + "/doc.iwdx", {.Topics = 2});
  ::chmod((Real + "/doc.iwdx").c_str(), 0640);
  // A relative link to an absolute one.
  std::filesystem::create_symlink(Real + "/doc.iwdx", Doc("link.iwdx"));
  std::filesystem::create_symlink("link.iwdx", Doc("chain.iwdx"));
  // Two links have to be followed to the real file. Renaming the new document over "chain.iwdx"
  // would turn the link into a file and leave the real document as it was.
  auto S = Open(Doc("chain.iwdx"));
  TLoaded Doc(*S);
  Doc.Map.NewNode(Doc.Map.GetCentralTheme(0), {0, 100});
  ASSERT_TRUE(S->Save(Doc.Map, &Doc.Slides));
  EXPECT_TRUE(std::filesystem::is_symlink(this->Doc("link.iwdx")));
  EXPECT_TRUE(std::filesystem::is_symlink(this->Doc("chain.iwdx")));
  EXPECT_EQ(FolderListing(Docs), (std::vector<std::string>{"chain.iwdx", "link.iwdx"}));
  EXPECT_EQ(FolderListing(Real), std::vector<std::string>{"doc.iwdx"});
  struct stat St {};
  ASSERT_EQ(::stat((Real + "/doc.iwdx").c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0640u);
  auto Again = Provider.OpenStorage(Real + "/doc.iwdx");
  Again->Open();
  TLoaded Reread(*Again);
  EXPECT_EQ(Reread.Map.GetNodeCount(), 3);
}

TEST_F(ExternalStorage, ANewerDocumentIsNeverSavedOverItsFileWithoutConsent) {
  const std::string Path = Doc("Newer.iwdx");
  WriteDocument(Path, {.Topics = 2});
  // Puts the map XML of a newer version in place of the archive, as a plain file.
  iwtest::WriteFile(Path, NewerVersionMapXml(Path));
  const std::string Before = iwtest::ReadFile(Path);
  auto S = Open(Path);
  TLoaded Doc(*S);
  // The map loads in spite of the newer version and just carries a mark, which the save goes by.
  ASSERT_TRUE(Doc.Map.GetDocumentInfo().FromNewerVersion);
  EXPECT_THROW(S->Save(Doc.Map, &Doc.Slides), ENewerDocumentSaveRefused);
  EXPECT_EQ(iwtest::ReadFile(Path), Before);
  // A copy under another name is always allowed.
  S->Fork();
  EXPECT_EQ(S->GetPath(), this->Doc("Newer(1).iwdx"));
  // The mark is still set, but the target is no longer the file the map was read from, so nothing
  // newer can be lost.
  ASSERT_TRUE(S->Save(Doc.Map, &Doc.Slides));
  EXPECT_EQ(iwtest::ReadFile(Path), Before);
  EXPECT_TRUE(UnzipTestPasses(S->GetPath()));
  // With the user's consent (the mark cleared) the file itself is replaced.
  S->SetPath(Path);
  // Back at the original path the save would be refused again; clearing the mark is what stands
  // for the user's consent.
  Doc.Map.GetDocumentInfo().FromNewerVersion = false;
  ASSERT_TRUE(S->Save(Doc.Map, &Doc.Slides));
  EXPECT_NE(iwtest::ReadFile(Path), Before);
}

TEST_F(ExternalStorage, ANewerDocumentStaysProtectedWhenItsFileIsRenamedOrMoved) {
  struct TCase {
    const char* Name;
    std::string Old, New;
    std::function<void()> Move;
  };
  // Three ways for a path to change under an open storage: through the provider, by a move of the
  // file followed by telling the open storages, and through a move of the folder above it.
  const TCase Cases[] = {
      {"renamed in the explorer", Doc("A/Plan.iwdx"), Doc("A/Plan2.iwdx"),
       [&] { Provider.MoveDocument(Doc("A/Plan.iwdx"), Doc("A/Plan2.iwdx")); }},
      {"moved to another folder", Doc("B/Plan.iwdx"), Doc("Plan.iwdx"),
       [&] {
         // The file is moved first and the storages follow, so a failed move would leave them at
         // the old path.
         MoveFileWithoutReplacing(Doc("B/Plan.iwdx"), Doc("Plan.iwdx"));
         MoveOpenStorages(Provider, Doc("B/Plan.iwdx"), Doc("Plan.iwdx"));
       }},
      {"its folder moved", Doc("C/Plan.iwdx"), Doc("C2/Plan.iwdx"), [&] { Provider.MoveFolder(Doc("C"), Doc("C2")); }},
  };
  const std::string Picture = "images/" + PictureKey(1) + ".png";
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::filesystem::create_directories(std::filesystem::path(Case.Old).parent_path());
    // A document of a newer format version (doc-version 4) with a picture.
    WriteDocument(Case.Old, {.Pictures = {{PictureKey(1), "one"}}});
    // The archive is rebuilt by hand with the newer map and the picture, because the normal writer
    // produces a current version.
    iwtest::WriteFile(
        Case.Old, iwtest::MakeStoredZip({{std::string(IwdxMapEntry), NewerVersionMapXml(Case.Old)}, {Picture, "one"}}));
    const std::string Before = iwtest::ReadFile(Case.Old);
    auto S = Open(Case.Old);
    TLoaded Loaded(*S);
    ASSERT_TRUE(Loaded.Map.GetDocumentInfo().FromNewerVersion);

    Case.Move();
    ASSERT_EQ(S->GetPath(), Case.New);
    // After Fork a new path makes the save allowed, since it means another file. Here it is the
    // same file at another place, so the protection has to move along.
    EXPECT_THROW(S->Save(Loaded.Map, &Loaded.Slides), ENewerDocumentSaveRefused);
    EXPECT_EQ(iwtest::ReadFile(Case.New), Before);
    // With the user's consent the file is replaced; a picture the work folder lost comes back from
    // the file where it is now.
    std::filesystem::remove(dynamic_cast<TExternalMindMapStorage&>(*S).GetWorkFolder() + Picture);
    Loaded.Map.GetDocumentInfo().FromNewerVersion = false;
    ASSERT_TRUE(S->Save(Loaded.Map, &Loaded.Slides));
    std::string Data;
    ASSERT_TRUE(TZipArchiveReader::OpenFile(Case.New)->ReadEntry(Picture, Data));
    EXPECT_EQ(Data, "one");
  }
}

TEST_F(ExternalStorage, ASaveOfTheSameDocumentWhileOneRunsWritesNothing) {
  const std::string Path = Doc("Busy.iwdx");
  WriteDocument(Path, {.Topics = 2});
  auto S = Open(Path);
  TLoaded Doc(*S);
  // The thumbnail is painted inside the save: a save requested from there is refused.
  TThumbnailManager Manager(Provider);
  // Stays -1 if the renderer is never called, so the later check for 0 proves that the inner save
  // ran and was refused.
  int Nested = -1;
  SetDocumentThumbnailRenderer([&](const TMindMap& Map, TPixelSize Size) {
    // The refusal is a plain false. An exception thrown here would run through the outer save.
    Nested = S->Save(Doc.Map, &Doc.Slides) ? 1 : 0;
    EXPECT_TRUE(IsDocumentBeingSaved(Path));
    return TRasterImage(Size.Width, Size.Height, iwtest::TTestRenderer::ColorFor(Map));
  });
  EXPECT_TRUE(S->Save(Doc.Map, &Doc.Slides));
  SetDocumentThumbnailRenderer(nullptr);
  EXPECT_EQ(Nested, 0);
  // The busy mark must be gone after the save, or the document could not be saved again.
  EXPECT_FALSE(IsDocumentBeingSaved(Path));
}

TEST_F(ExternalStorage, ASaveStoresTheThumbnailOfTheSavedMap) {
  iwtest::TTestRenderer Renderer;
  Renderer.Install();
  const std::string Path = Doc("Pictured.iwdx");
  WriteDocument(Path, {.Topics = 7});
  TThumbnailManager Manager(Provider);
  auto S = Open(Path);
  TLoaded Doc(*S);
  ASSERT_TRUE(S->Save(Doc.Map, &Doc.Slides));
  EXPECT_EQ(Renderer.Calls, 1);
  // Looked up with the date the storage has after the save. A thumbnail filed under the date
  // before it would not be found as ready.
  TThumbnailInfoItem& Item = Manager.FindThumbnail(Path, "", dynamic_cast<TExternalMindMapStorage&>(*S).GetFileDate());
  EXPECT_EQ(Item.State, TThumbnailState::tsReady);
  ASSERT_GE(Item.ImageIndex, 0);
  // The test renderer fills the picture with a colour derived from the map, so one pixel shows
  // that the saved map was painted.
  EXPECT_EQ(Manager.GetImageList().GetImage(Item.ImageIndex).Pixel(3, 3), iwtest::TTestRenderer::ColorFor(Doc.Map));
  EXPECT_TRUE(FileExistsQuiet(Manager.PictureFileName(Item)));
}

TEST_F(ExternalStorage, ASaveWithThePainterWritesAFramedPngThumbnail) {
  SetDocumentThumbnailRenderer(PaintDocumentThumbnail);
  const std::string Path = Doc("Painted.iwdx");
  WriteDocument(Path, {.Topics = 3});
  TThumbnailManager Manager(Provider);
  auto S = Open(Path);
  TLoaded Doc(*S);
  Doc.Map.UpdateLayout();
  // The result is kept and checked later, because a failing ASSERT returns at once and would leave
  // the renderer set for the tests that follow.
  const bool Saved = S->Save(Doc.Map, &Doc.Slides);
  SetDocumentThumbnailRenderer(nullptr);
  ASSERT_TRUE(Saved);
  TThumbnailInfoItem& Item = Manager.FindThumbnail(Path, "", dynamic_cast<TExternalMindMapStorage&>(*S).GetFileDate());
  ASSERT_EQ(Item.State, TThumbnailState::tsReady);
  const std::string File = Manager.PictureFileName(Item);
  const std::string Bytes = iwtest::ReadFile(File);
  ASSERT_GE(Bytes.size(), 8u);
  // The PNG signature starts with a non-letter byte followed by the three letters, hence the
  // offset of 1.
  EXPECT_EQ(Bytes.substr(1, 3), "PNG");
  const TRasterImage Picture = DecodePicture(Bytes, File);
  EXPECT_EQ(Picture.Width(), SavedThumbnailSize().Width);
  EXPECT_EQ(Picture.Height(), SavedThumbnailSize().Height);
  // The frame at the picture's edge.
  EXPECT_EQ(Picture.Pixel(0, Picture.Height() / 2) & 0xFFFFFF, 0x007AFFu);
}

TEST_F(ExternalStorage, AnOutsideChangeIsADateMovedByMoreThan50Milliseconds) {
  const std::string Path = Doc("Dated.iwdx");
  WriteDocument(Path, {});
  auto S = Open(Path);
  auto& Store = dynamic_cast<TExternalMindMapStorage&>(*S);
  const double Opened = Store.GetFileDate();
  ASSERT_NE(Opened, 0);
  struct TCase {
    double Ms;
    bool Changed;
  };
  // Both directions count, since a file put back from a backup has an older date. 40 milliseconds
  // lie within the tolerance of 50, 60 lie outside it.
  for (const TCase C :
       {TCase{0, false}, TCase{40, false}, TCase{-40, false}, TCase{60, true}, TCase{-60, true}, TCase{5000, true}}) {
    SCOPED_TRACE(C.Ms);
    // One day has 86400000 milliseconds. The offset is added to the date at opening and not to the
    // last one set, so the cases do not add up.
    ASSERT_TRUE(SetFileDate(Path, Opened + C.Ms / 86400000.0));
    Delegate->Events.clear();
    Store.CheckExternalChange();
    EXPECT_EQ(Delegate->Count("changed Dated"), C.Changed ? 1 : 0);
  }
  // Not updated by the check: the news repeats until the owner reopens.
  Store.CheckExternalChange();
  // The last case of the loop left one event, and this check adds the second.
  EXPECT_EQ(Delegate->Count("changed Dated"), 2);
  // Reopening takes the present file as the new basis, so the next check is quiet.
  S->Reopen();
  Delegate->Events.clear();
  Store.CheckExternalChange();
  EXPECT_TRUE(Delegate->Events.empty());
}

TEST_F(ExternalStorage, ARewriteThatKeepsTheDateIsStillAnOutsideChange) {
  struct TCase {
    const char* Name;
    // Changes the document at Path; its date is set back afterwards.
    std::function<void(const std::string& Path)> Rewrite;
    bool Changed;
  };
  const std::vector<TCase> Cases = {
      {"untouched", [](const std::string&) {}, false},
      {"rewritten in place, longer",
       [](const std::string& Path) {
         std::string Bytes = iwtest::ReadFile(Path);
         // The file is emptied and written again under its name, four bytes longer. With the date
         // restored, its size gives the change away.
         ASSERT_EQ(::truncate(Path.c_str(), 0), 0);
         iwtest::WriteFile(Path, Bytes + "more");
       },
       true},
      {"written anew and renamed over it, same size",
       [this](const std::string& Path) {
         const std::string Fresh = Dir.File("fresh.iwdx");
         // The same bytes in a new file: date and size match, so what is left to tell them apart
         // is the identity of the file on disk.
         iwtest::WriteFile(Fresh, iwtest::ReadFile(Path));
         ASSERT_EQ(::rename(Fresh.c_str(), Path.c_str()), 0);
       },
       true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Path = Doc("Same Date.iwdx");
    WriteDocument(Path, {});
    auto S = Open(Path);
    const double Opened = dynamic_cast<TExternalMindMapStorage&>(*S).GetFileDate();
    C.Rewrite(Path);
    // The date is put back in the untouched case too, so that the cases differ in what was done to
    // the file and not in how its date was set.
    ASSERT_TRUE(SetFileDate(Path, Opened));
    Delegate->Events.clear();
    Provider.CheckStorages();
    EXPECT_EQ(Delegate->Count("changed Same Date"), C.Changed ? 1 : 0);
  }
}

// A change of the file that the watch never reported (a document opened through a link watches the
// link's folder; a network file system sends nothing) is still never replaced unasked: the save
// tells the owner and writes nothing, until the owner keeps the map over the file. A new file for
// the content has no state to keep.
TEST_F(ExternalStorage, ASaveOverAFileChangedSinceItWasReadAsksInsteadOfWriting) {
  const std::string Real = Doc("Real.iwdx"), Linked = Doc("Linked.iwdx");
  WriteDocument(Real, {.Topics = 2});
  ASSERT_EQ(::symlink(Real.c_str(), Linked.c_str()), 0);
  for (const std::string& Path : {Real, Linked}) {
    SCOPED_TRACE(Path);
    // The round before ended with a changed file, so the document is written afresh before it is
    // opened.
    WriteDocument(Real, {.Topics = 2});
    auto S = Open(Path);
    TLoaded Mine(*S);
    Mine.Map.NewNode(Mine.Map.GetCentralTheme(0), {0, 300});
    // The save makes its own result the new basis. Otherwise the storage would take its own file
    // for an outside change the next time.
    ASSERT_TRUE(S->Save(Mine.Map, &Mine.Slides)) << "a file unchanged since it was read";
    WriteDocument(Real, {.Topics = 7});
    const std::string Theirs = iwtest::ReadFile(Real);
    Delegate->Events.clear();
    // False and an event, not an exception: the owner is meant to ask the user. No check ran
    // before this, so the save itself has to compare the file.
    EXPECT_FALSE(S->Save(Mine.Map, &Mine.Slides));
    EXPECT_EQ(iwtest::ReadFile(Real), Theirs);
    // The title follows the name the document was opened by, so in the second round it is that of
    // the link.
    EXPECT_EQ(Delegate->Count("changed " + S->GetTitle()), 1);
    // Accepts the file as it is now. The map in memory stays, and the next save may replace the
    // other program's content.
    S->KeepOverExternalChange();
    ASSERT_TRUE(S->Save(Mine.Map, &Mine.Slides));
    EXPECT_NE(iwtest::ReadFile(Real), Theirs);
  }
  auto S = Open(Real);
  TLoaded Mine(*S);
  WriteDocument(Real, {.Topics = 3});
  const std::string Fork = Doc("Real 2.iwdx");
  // The new path already has a file, and the old document has changed meanwhile. Neither may stop
  // the save, because the storage has read nothing from this path.
  iwtest::WriteFile(Fork, "");
  S->SetPath(Fork);
  EXPECT_TRUE(S->Save(Mine.Map, &Mine.Slides));
}

TEST_F(ExternalStorage, LeftoversOfInterruptedSavesGoAtTheNextOpenAndSave) {
  const std::string Path = Doc("Plan.iwdx");
  WriteDocument(Path, {});
  // Names that count as leftovers: a dot, the document's name, eight hexadecimal digits in either
  // case and ".tmp", optionally followed by a dot and six more characters.
  const std::vector<std::string> Stale{".Plan.iwdx.0123abcd.tmp", ".Plan.iwdx.0123abcd.tmp.Ab3dE9",
                                       ".Plan.iwdx.89ABCDEF.tmp"};
  // Near misses that must stay: the leftover of another document, an ending of seven characters
  // instead of six, an ordinary backup, and a "g" among the hexadecimal digits.
  const std::vector<std::string> Kept{".Other.iwdx.0123abcd.tmp", ".Plan.iwdx.0123abcd.tmp.toolong", "Plan.iwdx.bak",
                                      ".Plan.iwdx.0123abcg.tmp"};
  auto Leave = [&](const std::vector<std::string>& Names, int AgeSeconds) {
    for (const std::string& Name : Names) {
      iwtest::WriteFile(Doc(Name), "left over");
      // Seconds become a fraction of a day: 3600 / 86400 is one hour.
      const double Date = *FileDateOf(Doc(Name)) - AgeSeconds / 86400.0;
      ASSERT_TRUE(SetFileDate(Doc(Name), Date));
    }
  };
  Leave(Stale, 3600);
  Leave(Kept, 3600);
  // A leftover of this very minute, and an old one that a writer holds, may be a save that runs in
  // another process (the archive library writes its own file beside the writer's).
  Leave({".Plan.iwdx.00000000.tmp"}, 5);
  // Keeps its descriptor open like a save in progress. That must protect the file although its
  // date is set back by an hour below.
  const TReplacementFile Running = CreateReplacementFile(Path);
  const std::string RunningName = ExtractFileName(Running.Name);
  Leave({RunningName, RunningName + ".Zz9Zz9"}, 3600);
  auto S = Open(Path);
  std::vector<std::string> Expected = Kept;
  Expected.push_back(".Plan.iwdx.00000000.tmp");
  Expected.push_back("Plan.iwdx");
  std::vector<std::string> WhileRunning = Expected;
  WhileRunning.push_back(RunningName);
  WhileRunning.push_back(RunningName + ".Zz9Zz9");
  std::sort(Expected.begin(), Expected.end());
  std::sort(WhileRunning.begin(), WhileRunning.end());
  // The opening has removed the three stale names and nothing else.
  EXPECT_EQ(FolderListing(Docs), WhileRunning);

  ::close(Running.Fd);
  // The stale files are put back to show that a save clears them too. With the descriptor closed,
  // the file of the writer and its companion have become leftovers as well, so both are absent
  // from the expected list.
  Leave(Stale, 3600);
  TLoaded Doc(*S);
  ASSERT_TRUE(S->Save(Doc.Map, &Doc.Slides));
  EXPECT_EQ(FolderListing(Docs), Expected);
}

TEST_F(ExternalStorage, ReopenTakesTheNewFileAndKeepsPicturesOfTheWorkFolder) {
  const std::string Path = Doc("Reopen.iwdx");
  WriteDocument(Path, {.Pictures = {{PictureKey(1), "one"}}, .Slides = 1});
  auto S = Open(Path);
  const std::string Work = dynamic_cast<TExternalMindMapStorage&>(*S).GetWorkFolder();
  // Stands for a picture added after opening: it is in the work folder but in no document.
  iwtest::WriteFile(Work + "images/" + PictureKey(9) + ".png", "added in this session");
  // Another program writes a version without slides and with more topics.
  WriteDocument(Path, {.Topics = 9, .Pictures = {{PictureKey(1), "one"}}});
  S->Reopen();
  EXPECT_TRUE(S->IsOpened());
  // The new version has no slides, so the file unpacked from the old one must go, or its slides
  // would be attached to the new map.
  EXPECT_FALSE(FileExistsQuiet(S->GetSlidesFileName()));
  EXPECT_EQ(iwtest::ReadFile(Work + "images/" + PictureKey(9) + ".png"), "added in this session");
  TLoaded Doc(*S);
  EXPECT_EQ(Doc.Map.GetNodeCount(), 9);
  // A damaged file leaves the open storage as it was.
  iwtest::WriteFile(Path, std::string("PK\x03\x04", 4) + NoiseBytes(100, 1));
  // The damaged file has a valid signature, so the error comes while it is unpacked. The content
  // read before must still be there afterwards.
  EXPECT_THROW(S->Reopen(), Exception);
  TLoaded Still(*S);
  EXPECT_EQ(Still.Map.GetNodeCount(), 9);
}

TEST_F(ExternalStorage, TheMapReadIsTheOneLastUnpackedOrSaved) {
  const std::string Path = Doc("Kept.iwdx");
  WriteDocument(Path, {.Topics = 5});
  auto S = Open(Path);
  // Read as unpacked, without going back to the file written.
  ASSERT_EQ(::unlink((dynamic_cast<TExternalMindMapStorage&>(*S).GetWorkFolder() + "mindmap.xml").c_str()), 0);
  // The unpacked file has just been deleted, so the text can come only from the storage's memory.
  EXPECT_EQ(TLoaded(*S).Map.GetNodeCount(), 5);
  // A save before the map was read is what a later read finds.
  S->Reopen();
  {
    TMindMap Other(&S->GetImageStore());
    Other.InitNew("Other", "", TNewMapContent::nmCentralTheme);
    Other.NewNode(Other.GetCentralTheme(0), {0, 100});
    // A map that was not read from this storage is saved through it. The text kept from the
    // reopening is out of date from then on and has to be replaced by the saved one.
    ASSERT_TRUE(S->Save(Other, nullptr));
  }
  // The new map has its central theme and one topic, so two nodes and not the five of the old
  // document.
  EXPECT_EQ(TLoaded(*S).Map.GetNodeCount(), 2);
  // So is a document opened again.
  WriteDocument(Path, {.Topics = 7});
  S->Reopen();
  EXPECT_EQ(TLoaded(*S).Map.GetNodeCount(), 7);
  // The same read twice: the first must not use up the text.
  EXPECT_EQ(TLoaded(*S).Map.GetNodeCount(), 7);
  // A map read from a tree parsed ahead lets the storage drop its text: a later read (a revert
  // to saved) finds the document in the work folder.
  WriteDocument(Path, {.Topics = 4});
  S->Reopen();
  S->ForgetMindMapXml();
  // With the text dropped, the read falls back to the file in the work folder, which holds the
  // four topics of the last reopening.
  EXPECT_EQ(TLoaded(*S).Map.GetNodeCount(), 4);
}

TEST_F(ExternalStorage, ForkingTakesTheNextFreeNameWithAnEmptyMap) {
  const std::string Path = Doc("A.iwdx");
  WriteDocument(Path, {.Topics = 4});
  iwtest::WriteFile(Doc("A(1).iwdx"), "taken");
  auto S = Open(Path);
  S->Fork();
  // "A(1).iwdx" is taken, so the number goes up to 2.
  EXPECT_EQ(S->GetPath(), Doc("A(2).iwdx"));
  TMindMap Empty;
  // Fork writes a file with an empty map at once, which keeps the name from being given out again
  // before the first save.
  Empty.LoadFromText(LoadTextFile(Doc("A(2).iwdx")), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  EXPECT_EQ(Empty.GetNodeCount(), 0);
  // Read from the storage, which still has the four topics of the original; the empty map on disk
  // is only a placeholder.
  TLoaded Doc(*S);
  ASSERT_TRUE(S->Save(Doc.Map, &Doc.Slides));
  auto Copy = Provider.OpenStorage(this->Doc("A(2).iwdx"));
  Copy->Open();
  EXPECT_EQ(TLoaded(*Copy).Map.GetNodeCount(), 4);
  EXPECT_EQ(iwtest::ReadFile(this->Doc("A(1).iwdx")), "taken");
}

TEST_F(ExternalStorage, WorkFoldersTakeTheSmallestFreeNumberAndGoWithTheStorage) {
  const std::string Path = Doc("W.iwdx");
  WriteDocument(Path, {});
  auto First = Open(Path);
  auto Second = Open(Path);
  const std::string Root = ProviderWorkFoldersRoot();
  // Two storages of the same document get a folder each, so that they do not overwrite each
  // other's files.
  EXPECT_EQ(dynamic_cast<TExternalMindMapStorage&>(*First).GetWorkFolder(), Root + "iwdx_0/");
  EXPECT_EQ(dynamic_cast<TExternalMindMapStorage&>(*Second).GetWorkFolder(), Root + "iwdx_1/");
  struct stat St {};
  ASSERT_EQ(::stat((Root + "iwdx_0").c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0700u) << "only the user may enter a work folder";
  First->Close();
  // Closing is enough to remove the folder; the storage object still exists at this point.
  EXPECT_FALSE(IsExistingDirectory(Root + "iwdx_0"));
  First.reset();
  auto Third = Open(Path);
  // Number 0 is free again while 1 is still in use, so the gap is filled instead of counting on to
  // 2.
  EXPECT_EQ(dynamic_cast<TExternalMindMapStorage&>(*Third).GetWorkFolder(), Root + "iwdx_0/");
  // Removes the root with its content even though two storages are still open.
  ClearProviderWorkFolders();
  EXPECT_FALSE(IsExistingDirectory(Root));
}

TEST_F(ExternalStorage, CopiesAreReportedWhenTheyFail) {
  const std::string Path = Doc("Copy.iwdx");
  WriteDocument(Path, {});
  auto S = Open(Path);
  EXPECT_TRUE(S->SaveCopyAs(Dir.File("copy.iwdx")));
  EXPECT_EQ(iwtest::ReadFile(Dir.File("copy.iwdx")), iwtest::ReadFile(Path));
  // A copy that cannot be written is reported by false, not by an exception, so a caller has to
  // look at the result.
  EXPECT_FALSE(S->SaveCopyAs(Dir.File("no-such-folder/copy.iwdx")));
}

// ---- A save interrupted at any moment

// Runs "iwdev open-save" on Path and kills it after DelayUs; the exit status.
int KillSaveAfter(const std::string& Path, int DelayUs) {
  pid_t Pid = 0;
  // The list of arguments ends with a null pointer, as posix_spawn requires.
  const char* Argv[] = {IW_IWDEV_PATH, "open-save", Path.c_str(), nullptr};
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawn(&Pid, IW_IWDEV_PATH, &Actions, nullptr, const_cast<char**>(Argv), environ) != 0) return -1;
  posix_spawn_file_actions_destroy(&Actions);
  ::usleep(static_cast<useconds_t>(DelayUs));
  ::kill(Pid, SIGKILL);
  // A process that ended before the kill stays known to the system until waitpid collects it, so
  // the signal cannot reach an unrelated process. The raw status lets the caller tell a finished
  // run from a killed one.
  int Status = 0;
  ::waitpid(Pid, &Status, 0);
  return Status;
}

TEST_F(ExternalStorage, AKilledSaveLeavesTheOldOrTheNewDocument) {
  const std::string Path = Doc("Killed.iwdx");
  std::vector<std::pair<std::string, std::string>> Pictures;
  // Random bytes hardly compress, so the 800000 bytes of pictures make the writing long enough to
  // be hit by a kill.
  for (int I = 0; I < 4; ++I) Pictures.push_back({PictureKey(I), NoiseBytes(200000, I)});
  WriteDocument(Path, {.Topics = 500, .Pictures = Pictures, .Slides = 1});
  // How long a whole run takes, so that the kills fall all over it.
  const auto Start = std::chrono::steady_clock::now();
  ASSERT_EQ(iwtest::RunProgram({IW_IWDEV_PATH, "open-save", Path}).ExitCode, 0);
  const int RunUs = static_cast<int>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - Start).count());
  int Finished = 0;
  for (int I = 0; I < 12; ++I) {
    const int Delay = RunUs * I / 10;
    SCOPED_TRACE(Delay);
    const int Status = KillSaveAfter(Path, Delay);
    // Counts the runs that ended by themselves before the kill came.
    if (WIFEXITED(Status)) ++Finished;
    ASSERT_TRUE(UnzipTestPasses(Path));
    auto Reader = TZipArchiveReader::OpenFile(Path);
    std::string Xml;
    ASSERT_TRUE(Reader->ReadEntry(IwdxMapEntry, Xml));
    TMindMap Map;
    Map.LoadFromText(DecodeText(Xml), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    // The saved map is the one that was opened, so the old and the new document have the same 500
    // topics, and a smaller number would mean a torn file.
    EXPECT_EQ(Map.GetNodeCount(), 500);
    // The map, the slides and the four pictures.
    EXPECT_EQ(Reader->GetEntryCount(), 6);
  }
  EXPECT_LT(Finished, 12) << "some kills must land inside the run";

  // Whatever the kills left beside the document goes at its next open, once it is old enough.
  for (const auto& E : std::filesystem::directory_iterator(Docs))
    if (E.path().filename() != "Killed.iwdx")
      ASSERT_TRUE(SetFileDate(E.path().string(), *FileDateOf(Path) - 1.0 / 24)) << E.path();
  // The storage returned is dropped at once, as the opening itself does the cleaning. The files
  // were set an hour back above, because fresh ones would be spared as a possible running save.
  Open(Path);
  EXPECT_EQ(FolderListing(Docs), std::vector<std::string>{"Killed.iwdx"});
}

// ---- Links

TEST(StoredLinks, ResolveAndMakeRelative) {
  iwtest::TTempDir Data;
  iwtest::TScopedEnv DataHome("XDG_DATA_HOME", Data.Path().c_str());
  TExternalProvider Cloud(TProviderKind::pkDropbox, "/Cloud/");
  TDocumentsProvider Files;
  // A link is resolved against the document "/Maps/A.iwdx". Links starting with a dot follow its
  // folder, others the provider's root; absolute and blank links stay as they are.
  struct TCase {
    const char* Link;
    const TMindMapProvider* Provider;
    const char* Expected;
  };
  // "../Other/B.iwdx" leaves /Maps and gives "/Other/B.iwdx" even with a provider, whereas
  // "Folder/Map.iwdx" goes below "/Cloud". The Files provider has no root to add, so there the
  // same link is returned unchanged.
  for (const TCase& C : {
           TCase{"./Sub/Map.iwdx", nullptr, "/Maps/Sub/Map.iwdx"},
           TCase{".\\Sub\\Map.iwdx", nullptr, "/Maps/Sub/Map.iwdx"},
           TCase{"../Other/B.iwdx", &Cloud, "/Other/B.iwdx"},
           TCase{".", &Cloud, "/Maps/A.iwdx"},
           TCase{"Folder/Map.iwdx", &Cloud, "/Cloud/Folder/Map.iwdx"},
           TCase{"Folder\\Map.iwdx", &Cloud, "/Cloud/Folder/Map.iwdx"},
           TCase{"Folder/Map.iwdx", &Files, "Folder/Map.iwdx"},
           TCase{"/Elsewhere/Map.iwdx", &Cloud, "/Elsewhere/Map.iwdx"},
           TCase{"   ", &Cloud, "   "},
           TCase{"", &Cloud, ""},
       }) {
    SCOPED_TRACE(C.Link);
    EXPECT_EQ(ResolveDocumentPath(C.Link, "/Maps/A.iwdx", C.Provider), C.Expected);
  }
  // A link to the document itself is stored as a single dot, so it still fits after the document
  // has been renamed.
  EXPECT_EQ(MakeRelativeDocumentPath("/Maps/A.iwdx", "/Maps/A.iwdx", &Cloud), ".");
  EXPECT_EQ(MakeRelativeDocumentPath("/Maps/./A.iwdx", "/Maps/A.iwdx", &Cloud), ".");
  EXPECT_EQ(MakeRelativeDocumentPath("/Maps/a.iwdx", "/Maps/A.iwdx", &Cloud), "./a.iwdx") << "names differ in case";
  // The leading "./" is needed: "Sub/B.iwdx" without it would be resolved below the provider's
  // root.
  EXPECT_EQ(MakeRelativeDocumentPath("/Maps/Sub/B.iwdx", "/Maps/A.iwdx", nullptr), "./Sub/B.iwdx");
  EXPECT_EQ(MakeRelativeDocumentPath("/Other/B.iwdx", "/Maps/A.iwdx", nullptr), "../Other/B.iwdx");
  // A path that is not absolute cannot be set in relation to the document's folder and is returned
  // as given.
  EXPECT_EQ(MakeRelativeDocumentPath("relative/B.iwdx", "/Maps/A.iwdx", nullptr), "relative/B.iwdx");
  // Round trip through both.
  for (const char* Path : {"/Maps/Sub/Deep/C.iwdx", "/Elsewhere/D.iwdx", "/Maps/A.iwdx"})
    EXPECT_EQ(ResolveDocumentPath(MakeRelativeDocumentPath(Path, "/Maps/A.iwdx", &Cloud), "/Maps/A.iwdx", &Cloud),
              Path);
}

}  // namespace
}  // namespace iw
