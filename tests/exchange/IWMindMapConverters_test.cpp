// The map converter with dialogs that answer as a user would: exports of a stored document in every
// format, the names and folders the dialogs are given and what they remember, the import dialog's
// filters, failures that must leave no file behind, and the full-size pictures of an export.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ExchangeTestKit.h"
#include "PictureSamples.h"
#include "StorageTestKit.h"
#include "exchange/ExportChoices.h"
#include "exchange/IWMindMapConverters.h"
#include "foundation/CfgStore.h"
#include "foundation/FileUtil.h"
#include "foundation/IWPaths.h"
#include "model/document/IWMindMapsContained.h"
#include "platform/Registry.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

// Dialogs that record what they are given and answer with what the test prepared.
class TScriptedDialogs : public IConverterDialogs {
 public:
  // Left empty, it makes ExecuteExport return false, which the converter takes as a cancelled
  // dialog. A handler answers by changing the data in place and returning true.
  std::function<bool(TExportDialogData&)> OnExport;
  std::function<bool(TImportDialogData&)> OnImport;
  // File names in the order the converter reported them. Tests read it as proof that an export
  // reached its end, so it must stay empty after refused, failed or cancelled exports.
  std::vector<std::string> Completed;
  int BusyCalls = 0;

  // The test for an empty handler comes first because calling an empty std::function throws
  // std::bad_function_call.
  bool ExecuteExport(TExportDialogData& Data) override { return OnExport && OnExport(Data); }
  bool ExecuteImport(TImportDialogData& Data) override { return OnImport && OnImport(Data); }
  TExportCompletedAnswer ShowExportCompleted(const std::string& FileName) override {
    Completed.push_back(FileName);
    return TExportCompletedAnswer::ecOk;
  }
  void SetBusy(bool) override { ++BusyCalls; }
};

// Fixture that gives each test a home folder, a configuration folder and an output folder of its
// own, and puts the scripted dialogs in place of real ones. Tests share the dialog object with the
// converter, so a handler set in the middle of a test applies to the next dialog.
class Converter : public iwtest::TStorageTest {
 protected:
  void SetUp() override {
    TStorageTest::SetUp();
    InstallForeignFilers();
    SetConverterDialogs(Dialogs);
    fs::create_directories(Out);
  }
  // The converter remembers folders, filter indexes and the last scale. Freeing it here keeps them
  // from reaching the next test, where the first dialog is expected to propose filter 2 and scale
  // 1.0.
  void TearDown() override {
    SetConverterDialogs(nullptr);
    FreeMindMapConverter();
    TStorageTest::TearDown();
  }

  // A document of a root with two branches (each topic with a GUID) written as plain map XML.
  void WriteDocument(const std::string& Name = "My.Map.iwdx") {
    TMindMap Map;
    iwtest::BuildOutline(Map, "Root\n\tT1\n\t\tT1a\n\tT2");
    // The GUID is made from the text, so a test can select a branch without looking it up: T1 gets
    // "guid-T1". This works only while the texts in the outline differ from each other.
    for (int I = 0; I < Map.GetNodeCount(); ++I) Map.GetNode(I)->SetGuid("guid-" + Map.GetNode(I)->GetText());
    SaveUtf8File(Doc(Name), Map.SaveToText(TMindMapFormatKind::mfkNative));
  }
  // A fresh storage of the document for one export, as the editor makes one.
  std::unique_ptr<TMindMapStorage> Storage(const std::string& Name = "My.Map.iwdx") {
    // Each call makes a new object. In a call such as ExportDocument(*Storage(), ...) the
    // temporary lives until the end of the full expression, so it outlasts the export. A test that
    // checks the storage afterwards must keep it in a variable.
    return Provider.OpenStorage(Doc(Name));
  }

  std::string OutFile(std::string_view Name) const { return Out + "/" + std::string(Name); }

  // Members are initialised in the order of their declaration, and the two environment entries
  // below read Home.Path(), so Home has to stay above them.
  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", (Home.Path() + "/.config").c_str()};
  std::shared_ptr<TScriptedDialogs> Dialogs = std::make_shared<TScriptedDialogs>();
  TExternalProvider Provider{TProviderKind::pkLocal, Docs};
  std::string Out = Dir.File("out");
};

TEST_F(Converter, ExportDocumentWritesEachFormatByItsExtension) {
  WriteDocument();
  TMindMapConverter& C = GetMindMapConverter();
  struct TCase {
    const char* Name;
    std::string Start;
  };
  // Start holds the first bytes of each file; EF BB BF is the UTF-8 byte order mark. A hex escape
  // swallows every hex digit that follows, so a text beginning with 0-9 or A-F would need a split
  // literal. The upper-case map.SVG shows that the case of the extension does not matter.
  for (const TCase& Case : {
           TCase{"map.pdf", "%PDF"},
           TCase{"map.png", "\x89PNG"},
           TCase{"map.SVG", "<?xml"},
           TCase{"map.html", "\xEF\xBB\xBF<html>"},
           TCase{"map.txt", "\xEF\xBB\xBFRoot\r\n\tT1\r\n"},
           TCase{"map.opml", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<opml"},
           TCase{"map.mm", "\xEF\xBB\xBF<map version=\"0.9.0\">"},
       }) {
    SCOPED_TRACE(Case.Name);
    C.ExportDocument(*Storage(), OutFile(Case.Name), nullptr, 1);
    // A file shorter than Start gives a shorter substring and fails the comparison instead of
    // throwing, because the position is 0.
    EXPECT_EQ(iwtest::ReadFile(OutFile(Case.Name)).substr(0, Case.Start.size()), Case.Start);
    ASSERT_FALSE(Dialogs->Completed.empty());
    EXPECT_EQ(Dialogs->Completed.back(), OutFile(Case.Name));
  }
  // The native document is copied as it is.
  C.ExportDocument(*Storage(), OutFile("copy.IWDX"), nullptr, 1);
  EXPECT_EQ(iwtest::ReadFile(OutFile("copy.IWDX")), iwtest::ReadFile(Doc("My.Map.iwdx")));
  // A PNG at 3 times the size of one at scale 1.
  C.ExportDocument(*Storage(), OutFile("big.png"), nullptr, 3);
  // Reads the map.png that the loop above wrote at scale 1, so this part has to run after the
  // loop.
  const int Width = TPngImage::LoadFromFile(OutFile("map.png")).Width();
  // Rounding to whole pixels at scale 1 is tripled by the comparison, hence the tolerance: a width
  // of 100.4 stored as 101 gives 303, while the same width times 3 is about 301.
  EXPECT_NEAR(TPngImage::LoadFromFile(OutFile("big.png")).Width(), Width * 3, 3);
}

TEST_F(Converter, OnlyTheSelectedBranchesReachTheFile) {
  WriteDocument();
  const std::vector<std::string> Guids{"guid-T1"};
  GetMindMapConverter().ExportDocument(*Storage(), OutFile("part.txt"), &Guids, 1);
  // The selected topic moves to the top level and brings its subtopics along: T1 has no indent,
  // T1a has one tab, and neither Root nor T2 appears.
  EXPECT_EQ(iwtest::ReadFile(OutFile("part.txt")), "\xEF\xBB\xBFT1\r\n\tT1a\r\n");
  // The native format is always the whole document.
  GetMindMapConverter().ExportDocument(*Storage(), OutFile("whole.iwdx"), &Guids, 1);
  EXPECT_EQ(iwtest::ReadFile(OutFile("whole.iwdx")), iwtest::ReadFile(Doc("My.Map.iwdx")));
}

TEST_F(Converter, UnsupportedNamesAreRefusedBeforeTheDocumentOpens) {
  WriteDocument();
  for (const std::string Name : {"map.itmz", "map", "map.doc"}) {
    SCOPED_TRACE(Name);
    // A try block instead of EXPECT_THROW, because the message is checked too. The message names
    // the extension, then the full path after a carriage return. An exception of another type
    // leaves the test and fails it.
    try {
      GetMindMapConverter().ExportDocument(*Storage(), OutFile(Name), nullptr, 1);
      ADD_FAILURE() << "no error";
    } catch (const EUnsupportedExportFormat& E) {
      EXPECT_EQ(E.Message, "Unsupported Mind Map format (" + ExtractFileExt(Name) + ")\r" + OutFile(Name));
    }
    EXPECT_FALSE(fs::exists(OutFile(Name)));
  }
  EXPECT_TRUE(Dialogs->Completed.empty());
}

TEST_F(Converter, AFailedExportLeavesNoFileAndTheOldOneUnchanged) {
  WriteDocument();
  TMindMapConverter& C = GetMindMapConverter();
  // Kept in a variable, unlike in the other exports, so that IsOpened can be asked after the
  // exception.
  auto Opened = Storage();
  iwtest::WriteFile(OutFile("old.png"), "old picture");
  // A picture too large to make fails before anything is drawn.
  EXPECT_THROW(C.ExportDocument(*Opened, OutFile("old.png"), nullptr, 1e6), Exception);
  EXPECT_FALSE(Opened->IsOpened()) << "closed again on every path";
  EXPECT_EQ(iwtest::ReadFile(OutFile("old.png")), "old picture");
  // A folder that does not exist, for a picture and for the copied document.
  EXPECT_THROW(C.ExportDocument(*Storage(), OutFile("none/map.pdf"), nullptr, 1), Exception);
  // Copying the native document fails with a type of its own, so this line names it, while the
  // picture export above is checked only for Exception.
  EXPECT_THROW(C.ExportDocument(*Storage(), OutFile("none/map.iwdx"), nullptr, 1), ZADIzuzaVevudurov);
  // A document that cannot be read is not written as an empty map.
  SaveUtf8File(Doc("Broken.iwdx"), "<ideaweave-mindmaps><mindmap><topics><topic");
  auto Broken = Provider.OpenStorage(Doc("Broken.iwdx"));
  iwtest::WriteFile(OutFile("old.opml"), "old outline");
  EXPECT_THROW(C.ExportDocument(*Broken, OutFile("old.opml"), nullptr, 1), Exception);
  EXPECT_EQ(iwtest::ReadFile(OutFile("old.opml")), "old outline");
  EXPECT_FALSE(Broken->IsOpened());

  std::vector<std::string> Left;
  for (const auto& E : fs::directory_iterator(Out)) Left.push_back(E.path().filename().string());
  // A directory iterator gives entries in no particular order, so the names are sorted before they
  // are compared.
  std::sort(Left.begin(), Left.end());
  EXPECT_EQ(Left, (std::vector<std::string>{"old.opml", "old.png"})) << "no temporary file stays behind";
  EXPECT_TRUE(Dialogs->Completed.empty());
}

TEST_F(Converter, ExportWithDialogProposesAndRemembers) {
  WriteDocument();
  TMindMapConverter& C = GetMindMapConverter();
  // This folder was never created, so the dialog has to fall back to the product's documents
  // folder, checked below.
  C.ExportDirectory = Dir.File("deleted");
  TExportDialogData Seen;
  Dialogs->OnExport = [&](TExportDialogData& D) {
    // Copied before the answers are filled in, so Seen holds what the converter proposed and not
    // what the handler chose.
    Seen = D;
    D.FileName = ExportFileNameFor(OutFile("chosen"), D.Filters, 6);
    // Filter indexes count from 1, as the proposed index 2 with extension pdf shows. Index 6 is
    // the text format, so the name built above becomes chosen.txt.
    D.FilterIndex = 6;
    D.SelectedOnly = true;
    D.Scale = 1.5;
    return true;
  };
  C.ExportWithDialog(*Storage(), {500, 300}, {"guid-T2"}, {120, 40});
  EXPECT_EQ(Seen.Title, "Export Mind Map");
  EXPECT_EQ(Seen.Folder, GetDocumentsProductDir());
  EXPECT_TRUE(fs::is_directory(GetDocumentsProductDir())) << "made for the dialog";
  // The document is My.Map.iwdx: its extension goes and the remaining dot becomes a space, so that
  // "Map" is not taken for an extension.
  EXPECT_EQ(Seen.FileName, "My Map");
  EXPECT_EQ(Seen.FilterIndex, 2);
  EXPECT_EQ(Seen.DefaultExt, "pdf");
  EXPECT_EQ(Seen.Filters.size(), 8u);
  EXPECT_EQ(Seen.MapSize, (TExportSize{500, 300}));
  EXPECT_EQ(Seen.SelectionSize, (TExportSize{120, 40}));
  EXPECT_EQ(Seen.Scale, 1.0);
  // SelectedOnly was answered with true, so only the branch of guid-T2 is written. T2 has no
  // subtopics, which leaves a single line.
  EXPECT_EQ(iwtest::ReadFile(OutFile("chosen.txt")), "\xEF\xBB\xBFT2\r\n");
  EXPECT_EQ(C.ExportDirectory, Out);
  EXPECT_EQ(C.ExportFilterIndex, 6);

  // The next dialog starts where this one ended; a cancelled one changes nothing.
  Dialogs->OnExport = [&](TExportDialogData& D) {
    Seen = D;
    return false;
  };
  C.ExportWithDialog(*Storage(), {500, 300}, {}, {0, 0});
  EXPECT_EQ(Seen.Folder, Out);
  EXPECT_EQ(Seen.FilterIndex, 6);
  EXPECT_EQ(Seen.Scale, 1.5);
  // The remembered choice is passed on even though this call has no selected topics and a
  // selection size of 0 by 0.
  EXPECT_TRUE(Seen.SelectedOnly);
  // The one entry comes from the first dialog; the cancelled one reported nothing.
  EXPECT_EQ(Dialogs->Completed.size(), 1u);
}

TEST_F(Converter, ProposedNamesAreFileNames) {
  struct TCase {
    std::string Title;
    std::string Name;
  };
  // Characters such as / : * are dropped, dots become spaces, 85 characters are cut to 79, and a
  // title of blanks gets the default name. The long strings need round brackets: std::string{85,
  // 'x'} would be a string of two characters.
  for (const TCase& Case :
       {TCase{"a/b:c*d", "abcd"}, TCase{"v1.2 notes", "v1 2 notes"}, TCase{std::string(85, 'x'), std::string(79, 'x')},
        TCase{" \t ", "Unnamed Mind Map"}, TCase{"", "Unnamed Mind Map"}}) {
    SCOPED_TRACE(Case.Title);
    EXPECT_EQ(TMindMapConverter::ProposedExportName(Case.Title), Case.Name);
  }
}

TEST_F(Converter, ImportDialogStartsInTheLastFolderAndRemembersIt) {
  TMindMapConverter& C = GetMindMapConverter();
  TImportDialogData Seen;
  Dialogs->OnImport = [&](TImportDialogData& D) {
    Seen = D;
    D.FilterIndex = 3;
    D.Files = {Docs + "/a.opml", Docs + "/b.txt"};
    return true;
  };
  // Holds an entry beforehand to show that chosen files are appended and the list is not replaced.
  std::vector<std::string> Files{"earlier"};
  fs::create_directories(Home.File("Documents"));
  C.ImportDirectory = Dir.File("gone");
  EXPECT_TRUE(C.SelectImportFiles(Files));
  EXPECT_EQ(Seen.Title, "Import Mind Map");
  EXPECT_EQ(Seen.Folder, Home.File("Documents")) << "no product folder: the documents folder";
  EXPECT_EQ(Seen.FilterIndex, 1);
  // One filter that joins the foreign formats, then one for each of the four. Filters[2] is
  // therefore OPML, which the dialog counts as index 3.
  ASSERT_EQ(Seen.Filters.size(), 5u);
  EXPECT_EQ(Seen.Filters[0].Caption, "Non-native files");
  EXPECT_EQ(Seen.Filters[0].Mask, "*.txt;*.opml;*.mm;*.itmz");
  EXPECT_EQ(Seen.Filters[2].Caption, "Opml format (.opml)");
  EXPECT_EQ(Files, (std::vector<std::string>{"earlier", Docs + "/a.opml", Docs + "/b.txt"}));
  EXPECT_EQ(C.ImportDirectory, Docs);
  EXPECT_EQ(C.ImportFilterIndex, 3);

  SetImportableKind(TMindMapFormatKind::mfkPdf, true);
  const std::vector<TFileFilter> WithPdf = ImportFilters();
  // The setting outlives this test, so it is switched back at once; the checks below work on the
  // copy taken while PDF was importable.
  SetImportableKind(TMindMapFormatKind::mfkPdf, false);
  EXPECT_EQ(WithPdf[0].Mask, "*.pdf;*.txt;*.opml;*.mm;*.itmz");
  EXPECT_EQ(WithPdf[1].Caption, "Import pdf bookmarks");

  Dialogs->OnImport = [&](TImportDialogData& D) {
    Seen = D;
    return false;
  };
  EXPECT_FALSE(C.SelectImportFiles(Files));
  EXPECT_EQ(Seen.Folder, Docs);
  EXPECT_EQ(Seen.FilterIndex, 3);
  EXPECT_EQ(Files.size(), 3u);
}

TEST_F(Converter, CaptionsAndTheStoredProperties) {
  EXPECT_EQ(GetExportFormatCaption(TMindMapFormatKind::mfkPdf), "pdf - best for printing (.pdf)");
  EXPECT_EQ(GetExportFormatCaption(TMindMapFormatKind::mfkNative), "Ideaweave Mind Map (.iwdx)");
  // A kind without a format of its own gets the caption of the native one.
  EXPECT_EQ(GetExportFormatCaption(TMindMapFormatKind::mfkNone), "Ideaweave Mind Map (.iwdx)");
  EXPECT_EQ(GetImportFormatCaption(TMindMapFormatKind::mfkIThoughts), "iThoughts format (.itmz)");
  EXPECT_EQ(ExportFilters()[2].Mask, "*.png");

  TRegistryHive Hive;
  TConfigStore Store(std::make_unique<TRegistryStore>(Hive, "Root"));
  TMindMapConverter Saved;
  Saved.ExportDirectory = "/x/y";
  Saved.ExportFilterIndex = 5;
  Saved.ImportDirectory = "/z";
  Saved.ImportFilterIndex = 4;
  Store.WriteObject(Saved, "Converter", true);
  EXPECT_EQ(Store.ReadString("Converter", "ExportFilterIndex", ""), "5");
  // A fresh object, so the values checked below can only have come from the store.
  TMindMapConverter Read;
  Store.ReadObject(Read, "Converter", true);
  EXPECT_EQ(Read.ExportDirectory, "/x/y");
  EXPECT_EQ(Read.ExportFilterIndex, 5);
  EXPECT_EQ(Read.ImportDirectory, "/z");
  EXPECT_EQ(Read.ImportFilterIndex, 4);

  // The file does not exist, so no completion dialog may appear.
  TMindMapConverter::ShowExportCompleted(OutFile("never-written.pdf"));
  EXPECT_TRUE(Dialogs->Completed.empty());
}

// ---- Full-size pictures

TEST_F(Converter, FullSizePicturesFollowLinksKeysAndSources) {
  WriteDocument();
  auto S = Storage();
  S->Open();
  TCustomImageStore& Store = S->GetImageStore();
  const std::string Shown = iwtest::PictureKey(1), Full = iwtest::PictureKey(2), Other = iwtest::PictureKey(3);
  const std::string Png = TPngImage(30, 20, TPngColorType::RGB).Encode();
  // All three keys hold the same picture, so the checks below compare file names and not contents.
  for (const std::string& Key : {Shown, Full, Other}) iwtest::WriteFile(Store.GetFileName(Key), Png);
  const std::string Beside = Docs + "/beside.png";
  iwtest::WriteFile(Beside, Png);

  TMindMap Map(&Store);
  iwtest::BuildOutline(Map, "Root");
  TMindMapNode* Root = Map.GetCentralTheme(0);
  struct TCase {
    const char* Name;
    std::string Thumbnail, Key, Link;
    std::string File;
  };
  // Keys 4, 5 and 6 have no file in the store. The second case uses a key that has one, to show
  // that the link wins over it.
  const std::vector<TCase> Cases{
      {"a separate picture key", Shown, Full, "", Store.GetFileName(Full)},
      {"a link beside the document", Shown, Other, "cloud://./beside.png", Beside},
      {"a link into the map's pictures", Shown, iwtest::PictureKey(4), "map_images://" + Other,
       Store.GetFileName(Other)},
      {"a web address gives none, whatever the key", Shown, iwtest::PictureKey(5), "https://example.org/a.png", ""},
      {"one key for both: no full-size picture", "", iwtest::PictureKey(6), "", ""},
  };
  for (const TCase& Case : Cases) {
    // AddImage takes the full-size key first and the thumbnail second, the reverse of the order in
    // TCase. Both are strings, so the compiler would not notice a swap.
    TMindMapImage* Image = Root->AddImage(Case.Key, Case.Thumbnail);
    Image->SetLink(Case.Link);
  }
  TFullSizeImageResolver Resolver(Map, S.get());
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::string File;
    // The result must be true exactly when a file is named; for the other cases File has to stay
    // empty.
    EXPECT_EQ(Resolver.ResolveImage(Case.Key, File), !Case.File.empty());
    EXPECT_EQ(File, Case.File);
  }
  // Without a storage links name no file at all.
  TFullSizeImageResolver Alone(Map, nullptr);
  // Full has a file in the store, but a link that cannot be followed does not fall back to the
  // key. With an empty link, below, the key is found through the map's own image store.
  EXPECT_EQ(Alone.ResolveImageFile("cloud://./beside.png", Full), "");
  EXPECT_EQ(Alone.ResolveImageFile("", Full), Store.GetFileName(Full));

  // Another picture format is drawn on white into a temporary PNG that goes with the resolver.
  const std::string Jpeg = Docs + "/photo.jpg";
  iwtest::WriteFile(Jpeg, iwtest::MakeJpeg(40, 30, iwtest::BlockPattern));
  Root->AddImage(iwtest::PictureKey(7), Shown)->SetLink(Jpeg);
  std::string Temp;
  {
    // The inner scope ends the resolver's life before the check that its temporary file is gone.
    // Temp is declared outside so that the name is still known then.
    TFullSizeImageResolver Converting(Map, S.get());
    ASSERT_TRUE(Converting.ResolveImage(iwtest::PictureKey(7), Temp));
    EXPECT_NE(Temp, Jpeg);
    const TPngImage Drawn = TPngImage::LoadFromFile(Temp);
    EXPECT_EQ(Drawn.Width(), 40);
    EXPECT_FALSE(Drawn.HasAlpha());
  }
  EXPECT_FALSE(fs::exists(Temp));
  S->Close();
}

TEST_F(Converter, FullSizePicturesWhoseSizeLiesFarIntoTheFileAreStillFound) {
  WriteDocument();
  auto S = Storage();
  S->Open();
  TCustomImageStore& Store = S->GetImageStore();
  const std::string Shown = iwtest::PictureKey(1);
  iwtest::WriteFile(Store.GetFileName(Shown), TPngImage(30, 20, TPngColorType::RGB).Encode());
  TMindMap Map(&Store);
  iwtest::BuildOutline(Map, "Root");
  TMindMapNode* Root = Map.GetCentralTheme(0);

  // A camera's EXIF block of 20 KB before the frame header, turning the picture a quarter right.
  iwtest::TExifOptions Exif;
  Exif.DirectoryOffset = 20000;
  const std::string Photo =
      iwtest::InsertAfterApp0(iwtest::MakeJpeg(40, 30, iwtest::BlockPattern), iwtest::ExifSegment(6, Exif));
  struct TCase {
    const char* Name;
    std::string File, Bytes;
    int Width, Height;
  };
  // Orientation 6 turns the 40 by 30 photo on its side, so 30 by 40 is expected. Sizes taken from
  // the frame header alone would come out the other way round.
  const std::vector<TCase> Cases{
      {"a JPEG with a large EXIF block", Docs + "/camera.jpg", Photo, 30, 40},
      {"an icon beyond 4 KB", Docs + "/large.ico", iwtest::MakeIco(48, 48, iwtest::BlockPattern), 48, 48},
  };
  ASSERT_GT(Photo.find("\xFF\xC0"), 20000u);
  int Key = 10;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Guards the premise: a sample of 4 KB or less would pass without testing anything about sizes
    // that lie deep in the file.
    ASSERT_GT(Case.Bytes.size(), 4096u);
    iwtest::WriteFile(Case.File, Case.Bytes);
    // Key is raised here and used unchanged in ResolveImage below, so the two cases get keys 11
    // and 12, apart from the thumbnail's key 1.
    Root->AddImage(iwtest::PictureKey(++Key), Shown)->SetLink(Case.File);
    TFullSizeImageResolver Resolver(Map, S.get());
    std::string Temp;
    ASSERT_TRUE(Resolver.ResolveImage(iwtest::PictureKey(Key), Temp));
    // Loaded while Resolver is still alive, because the temporary file is deleted with it at the
    // end of each round.
    const TPngImage Drawn = TPngImage::LoadFromFile(Temp);
    EXPECT_EQ(Drawn.Width(), Case.Width);
    EXPECT_EQ(Drawn.Height(), Case.Height);
  }
  S->Close();
}

}  // namespace
}  // namespace iw
