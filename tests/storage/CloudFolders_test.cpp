// Sync folders of the desktop clients found from their local data in a private home, and the
// provider list file read back and written.
#include "storage/CloudFolders.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "RunProgram.h"
#include "StorageTestKit.h"
#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/IWPaths.h"
#include "platform/Files.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "storage/ExternalProviders.h"

namespace iw {
namespace {

// Plants the data that sync clients leave behind in temporary folders and checks what the lookup
// functions and the provider list make of it. The fixture points HOME and the configuration folder
// at these folders, and its Write helpers produce the Dropbox, Google Drive and OneDrive records,
// with this function encoding the paths for Dropbox. The list tests write a file, load providers
// from it, save them and compare the result byte for byte. Loaded providers belong to a global
// registry that is emptied after each test, so their pointers are good until then.
std::string Base64(std::string_view Text) {
  gchar* Encoded = g_base64_encode(reinterpret_cast<const guchar*>(Text.data()), Text.size());
  std::string S = Encoded;
  g_free(Encoded);
  return S;
}

// A home of its own: data, configuration (the registry) and the folders the clients sync.
class CloudFolders : public iwtest::TStorageTest {
 protected:
  // The registry is reset after the base has set up, so that it is read anew for this test's home.
  // The three sync folders exist from the start but no client data does, so every lookup begins
  // with an empty answer.
  void SetUp() override {
    TStorageTest::SetUp();
    ResetUserRegistry();
    std::filesystem::create_directories(Sync("Dropbox"));
    std::filesystem::create_directories(Sync("Google Drive"));
    std::filesystem::create_directories(Sync("OneDrive"));
  }
  // Undoes the global state a test may leave: the exception handler, notices nobody took, the
  // registered providers and the registry. The base goes last, in reverse of SetUp.
  void TearDown() override {
    SetExceptionHandler(nullptr);
    TakePendingNotices();
    FreeMindMapProviders();
    ResetUserRegistry();
    TStorageTest::TearDown();
  }
  // Joins the path and creates nothing, so it also serves for folders that are meant to be
  // missing.
  std::string Sync(std::string_view Name) const { return Home.File(std::string(Name)); }
  std::string DataFile(std::string_view Name) const { return Data.Path() + "/" + std::string(Name); }

  // Writes one line per element. The lookup reads the second line as the Base64 form of the
  // folder, so the first can be anything.
  void WriteHostDb(const std::vector<std::string>& Lines) {
    std::filesystem::create_directories(DataFile("Dropbox"));
    std::string Text;
    for (const std::string& L : Lines) Text += L + "\n";
    iwtest::WriteFile(DataFile("Dropbox/host.db"), Text);
  }
  // Builds a small database in the client's layout. The row for the cache size is there so that
  // the lookup has to choose by key and not take the first row. Value goes into the statement as
  // it is, so it must hold no single quote, and the table is created each time, so a test calls
  // this once.
  void WriteDriveDb(const std::string& Value) {
    std::filesystem::create_directories(DataFile("Google/Drive"));
    sqlite3* Db = nullptr;
    ASSERT_EQ(sqlite3_open(DataFile("Google/Drive/sync_config.db").c_str(), &Db), SQLITE_OK);
    const std::string Sql =
        "create table data (entry_key text, data_key text, data_value text);"
        "insert into data values ('max_cache_size', 'value', '100');"
        "insert into data values ('LOCAL_SYNC_ROOT_PATH', 'value', '" +
        Value + "');";
    EXPECT_EQ(sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the lookup runs, so that it finds a complete file that nobody holds open.
    sqlite3_close(Db);
  }
  void WriteOneDriveKey(const std::string& Folder) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("\\Software\\Microsoft\\SkyDrive", true));
    Reg.WriteString("UserFolder", Folder);
    Reg.CloseKey();
    // Drops the registry in memory, so that the next lookup has to read the key back from where it
    // was stored.
    ResetUserRegistry();
  }

  // The folders come before the variables that name them: members are built in this order and
  // destroyed in reverse, so each variable is set from an existing folder and goes before it.
  iwtest::TTempDir Home;
  iwtest::TTempDir Config;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Config.Path().c_str()};
};

TEST_F(CloudFolders, EachClientsFolderIsFoundFromItsOwnData) {
  EXPECT_EQ(DropboxInfo().GetSyncFolder(), "");
  EXPECT_EQ(GetGoogleDriveFolder(), "");
  EXPECT_EQ(GetOneDriveFolder(), "");

  // The encoded path ends in a slash and the answer comes without it.
  WriteHostDb({"ae8d5a3b6c", Base64(Sync("Dropbox") + "/")});
  EXPECT_EQ(DropboxInfo().GetSyncFolder(), Sync("Dropbox"));
  // The long-path prefix and a trailing delimiter go; the row name is matched ignoring case.
  WriteDriveDb("\\\\?\\" + Sync("Google Drive") + "/");
  EXPECT_EQ(GetGoogleDriveFolder(), Sync("Google Drive"));
  WriteOneDriveKey(Sync("OneDrive"));
  EXPECT_EQ(GetOneDriveFolder(), Sync("OneDrive"));
}

TEST_F(CloudFolders, DropboxNeedsASecondLineNamingAnExistingFolder) {
  // One case for each thing that can be wrong: no second line at all, a second line that names a
  // missing folder, and a second line that cannot be decoded.
  for (const std::vector<std::string>& Lines : std::vector<std::vector<std::string>>{
           {Base64(Sync("Dropbox"))}, {"x", Base64(Sync("gone"))}, {"x", "not base64 at all!"}}) {
    WriteHostDb(Lines);
    EXPECT_EQ(DropboxInfo().GetSyncFolder(), "") << Lines.back();
  }
  // Where the Linux client keeps its data.
  std::filesystem::remove(DataFile("Dropbox/host.db"));
  std::filesystem::create_directories(Home.File(".dropbox"));
  iwtest::WriteFile(Home.File(".dropbox/host.db"), "1\n" + Base64(Sync("Dropbox")) + "\n");
  EXPECT_EQ(DropboxInfo().GetSyncFolder(), Sync("Dropbox"));
}

TEST_F(CloudFolders, TheDriveDatabaseIsReadFromACopyThatIsDeletedAfterwards) {
  WriteDriveDb(Sync("Google Drive"));
  const std::string Client = DataFile("Google/Drive/sync_config.db");
  // Kept to show at the end that the lookup leaves the client's own file unchanged.
  const std::string Before = iwtest::ReadFile(Client);
  // What an earlier version left in the data folder goes too.
  const std::string Stale = GetLocalAppDataDir(2) + "gdrive_sync_config.db";
  iwtest::WriteFile(Stale, "old copy");
  // A temporary folder of its own, so that no other test program's copy is seen here.
  iwtest::TTempDir Temp;
  // Set before the lookup, so that its copy is made in this empty folder and anything left over
  // shows.
  iwtest::TScopedEnv TmpDir{"TMPDIR", Temp.Path().c_str()};
  EXPECT_EQ(GetGoogleDriveFolder(), Sync("Google Drive"));
  EXPECT_TRUE(std::filesystem::is_empty(Temp.Path())) << "the copy was left behind";
  EXPECT_FALSE(std::filesystem::exists(Stale));
  EXPECT_EQ(iwtest::ReadFile(Client), Before);
  // A file that is no database gives no folder.
  iwtest::WriteFile(Client, "not a database");
  EXPECT_EQ(GetGoogleDriveFolder(), "");
}

// An entry whose folder is missing now (a drive not mounted) keeps its tab, title and id: its
// provider is made, shown unavailable, and written back. An entry of an unknown kind gets no tab
// and is written back after the tabs' entries.
TEST_F(CloudFolders, TheListFileKeepsKnownKindsInOrderAlsoWithFoldersAway) {
  const std::string Missing = Home.File("deleted");
  // Four entries, each with a point of its own: a trailing slash, a kind spelled without its
  // hyphen and thus unknown, a folder that does not exist, and upper-case names with no id.
  iwtest::WriteFile(ExternalProvidersFileName(),
                    "\xEF\xBB\xBF<providers>\n"
                    "\t<provider id=\"A1\" kind=\"dropbox\" title=\"Box\" directory=\"" +
                        Sync("Dropbox") +
                        "/\"/>\n"
                        "\t<provider id=\"B2\" kind=\"googledrive\" title=\"Scheme spelling\" directory=\"" +
                        Sync("Google Drive") +
                        "\"/>\n"
                        "\t<provider id=\"C3\" kind=\"external-directory\" title=\"Gone\" directory=\"" +
                        Missing +
                        "\"/>\n"
                        "\t<PROVIDER kind=\"GOOGLE-DRIVE\" title=\"Drive\" directory=\"" +
                        Sync("Google Drive") + "\"/>\n</providers>\n");
  std::vector<TExternalProvider*> List;
  ASSERT_TRUE(LoadExternalProviders(List));
  // B2 is the one left out, because "googledrive" is no known kind.
  ASSERT_EQ(List.size(), 3u);
  EXPECT_EQ(List[0]->Name, "A1");
  EXPECT_EQ(List[0]->Title, "Box");
  EXPECT_EQ(List[0]->GetRoot(), Sync("Dropbox"));
  EXPECT_EQ(List[0]->GetKind(), TProviderKind::pkDropbox);
  EXPECT_TRUE(List[0]->IsAvailable());
  EXPECT_EQ(FolderProviderCaption(*List[0]), "Box");
  EXPECT_EQ(List[1]->Name, "C3");
  EXPECT_EQ(List[1]->GetRoot(), Missing);
  EXPECT_FALSE(List[1]->IsAvailable());
  EXPECT_EQ(FolderProviderCaption(*List[1]), "Gone (unavailable)");
  EXPECT_EQ(List[2]->GetKind(), TProviderKind::pkGoogleDrive);
  // The entry had no id, so the provider was given a name of 32 characters, which is written as
  // its id below.
  EXPECT_EQ(List[2]->Name.size(), 32u);
  // Loading also registers the providers, so they can be found by name and not just through the
  // list.
  EXPECT_EQ(MindMapProviders().FindByName("A1"), List[0]);

  SaveExternalProviders(List);
  // Saving brings the file into one form: line ends become CRLF, names and kinds lower case, and
  // the trailing slash of A1 is gone. C3 keeps its place although its folder is missing, and the
  // unknown B2 moves behind the three tabs.
  EXPECT_EQ(iwtest::ReadFile(ExternalProvidersFileName()),
            "\xEF\xBB\xBF<providers>\r\n\t<provider id=\"A1\" kind=\"dropbox\" title=\"Box\" directory=\"" +
                Sync("Dropbox") +
                "\"/>\r\n\t<provider id=\"C3\" kind=\"external-directory\" title=\"Gone\" directory=\"" + Missing +
                "\"/>\r\n\t<provider id=\"" + List[2]->Name + "\" kind=\"google-drive\" title=\"Drive\" directory=\"" +
                Sync("Google Drive") +
                "\"/>\r\n\t<provider id=\"B2\" kind=\"googledrive\" title=\"Scheme spelling\" directory=\"" +
                Sync("Google Drive") + "\"/>\r\n</providers>\r\n");
  // Back again, the folder is listed as before.
  std::filesystem::create_directories(Missing);
  // The same provider object answers differently now: availability is looked up when asked and not
  // fixed at loading.
  EXPECT_TRUE(List[1]->IsAvailable());
  EXPECT_EQ(FolderProviderCaption(*List[1]), "Gone");
}

TEST_F(CloudFolders, TheVersion1ListIsTakenOverWhenOnlyItExists) {
  std::vector<TExternalProvider*> List;
  // With neither the current nor the first version's file there is nothing to load, and the result
  // is false.
  EXPECT_FALSE(LoadExternalProviders(List));
  iwtest::WriteFile(GetLocalAppDataDir(1) + "external-providers.xml",
                    "<providers><provider id=\"V1\" kind=\"nutstore\" title=\"Nuts\" directory=\"" + Sync("OneDrive") +
                        "\"/></providers>");
  ASSERT_TRUE(LoadExternalProviders(List));
  ASSERT_EQ(List.size(), 1u);
  EXPECT_EQ(List[0]->GetKind(), TProviderKind::pkNutstore);
  // Taking the old list over also writes it under the current name, so the next start finds it
  // there.
  EXPECT_TRUE(std::filesystem::exists(ExternalProvidersFileName()));
  // Another root element is no provider list, and the user is told.
  iwtest::WriteFile(ExternalProvidersFileName(), "<favorites/>");
  // Clears what came before, so that the single notice counted below belongs to this load.
  TakePendingNotices();
  EXPECT_FALSE(LoadExternalProviders(List));
  const std::vector<TNotice> Notices = TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Kind, TNoticeKind::nkError);
}

// A list the program cannot read is reported, and the list written at the end (the default
// folder, as the main window makes it) does not replace it: the file is kept beside it.
TEST_F(CloudFolders, AnUnreadableListIsReportedAndSetAsideBeforeTheListIsWritten) {
  const std::string File = ExternalProvidersFileName();
  struct TCase {
    std::string Name, Bytes;
  };
  for (const TCase& C : std::vector<TCase>{
           {"cut off", "\xEF\xBB\xBF<providers>\r\n\t<provider id=\"A1\" kind=\"dropbox\" title=\"Box\" directory=\"" +
                           Sync("Dropbox") + "\"/>\r\n\t<provider id=\"B2\" kind=\"one"},
           {"another root", "<favorites><provider id=\"A1\" kind=\"dropbox\" directory=\"/x\"/></favorites>"}}) {
    SCOPED_TRACE(C.Name);
    // The case before this one left such a file. Without removing it the next copy would get
    // another name and the comparison below would read the old one.
    std::filesystem::remove(File + ".bad");
    iwtest::WriteFile(File, C.Bytes);
    std::vector<std::string> Errors;
    // Collects the reports, so the test can see that loading gives one error that names the file,
    // and that saving adds none.
    SetExceptionHandler([&](std::exception_ptr E) { Errors.push_back(ExceptionMessage(E)); });
    std::vector<TExternalProvider*> List;
    EXPECT_FALSE(LoadExternalProviders(List));
    EXPECT_TRUE(List.empty());
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find(File), std::string::npos) << Errors[0];
    // Loading leaves the unreadable file untouched; it is set aside when a list is about to be
    // written.
    EXPECT_EQ(iwtest::ReadFile(File), C.Bytes);

    // Stands for what the program does after a failed load: it goes on with the default folder and
    // saves that at the end.
    List.push_back(CreateDefaultProvider(Sync("OneDrive")));
    SaveExternalProviders(List);
    SetExceptionHandler(nullptr);
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(iwtest::ReadFile(File + ".bad"), C.Bytes);
    EXPECT_EQ(iwtest::ReadFile(File), "\xEF\xBB\xBF<providers>\r\n\t<provider id=\"" + List[0]->Name +
                                          "\" kind=\"external-directory\" title=\"Documents\" directory=\"" +
                                          Sync("OneDrive") + "\"/>\r\n</providers>\r\n");
    // The list written is the file now: a second save sets nothing aside.
    SaveExternalProviders(List);
    EXPECT_FALSE(std::filesystem::exists(File + ".bad1"));
  }
  // With no free name beside it, the file stays as it is and the save fails.
  const std::string Damaged = "<providers><provider";
  iwtest::WriteFile(File, Damaged);
  // Takes all hundred names, ".bad" without a number and then ".bad1" to ".bad99", so no free one
  // is found.
  for (int I = 0; I < 100; ++I) iwtest::WriteFile(File + ".bad" + (I == 0 ? "" : std::to_string(I)), "earlier");
  // The report of this load is expected and not looked at, so it is swallowed here.
  SetExceptionHandler([](std::exception_ptr) {});
  std::vector<TExternalProvider*> List;
  EXPECT_FALSE(LoadExternalProviders(List));
  SetExceptionHandler(nullptr);
  List.push_back(CreateDefaultProvider(Sync("OneDrive")));
  // The save gives up before writing: losing the new list is preferred to overwriting a file that
  // could not be kept.
  EXPECT_THROW(SaveExternalProviders(List), EFileError);
  EXPECT_EQ(iwtest::ReadFile(File), Damaged);
}

// Entries a newer version wrote, of kinds this one does not know, get no tab and are written back
// as they were read, attributes, their order and what they hold included.
TEST_F(CloudFolders, EntriesOfUnknownKindsAreWrittenBackAsRead) {
  // The unknown entries stand behind the known one, where saving puts them, so the file can be
  // expected back unchanged. They hold what a rewrite could easily lose: escaped characters, an
  // attribute of their own and a nested element.
  const std::string Original =
      "\xEF\xBB\xBF<providers>\r\n\t<provider id=\"A1\" kind=\"dropbox\" title=\"Box\" directory=\"" + Sync("Dropbox") +
      "\"/>\r\n"
      "\t<provider id=\"U1\" kind=\"box-sync\" title=\"Tom &amp; Jerry &lt;\xC3\x9C&gt;\" directory=\"" +
      Sync("Dropbox") +
      "\" account=\"me@example.com\"/>\r\n"
      "\t<provider id=\"U2\" kind=\"webdav\" title=\"Dav\" url=\"https://dav.example/files\">\r\n"
      "\t\t<login user=\"me\"/>\r\n\t</provider>\r\n</providers>\r\n";
  iwtest::WriteFile(ExternalProvidersFileName(), Original);
  // The second round reads what the first one wrote, which shows that nothing shifts with repeated
  // saving.
  for (int Round = 0; Round < 2; ++Round) {
    std::vector<TExternalProvider*> List;
    ASSERT_TRUE(LoadExternalProviders(List));
    ASSERT_EQ(List.size(), 1u);
    EXPECT_EQ(List[0]->Name, "A1");
    SaveExternalProviders(List);
    EXPECT_EQ(iwtest::ReadFile(ExternalProvidersFileName()), Original) << "round " << Round;
    // The next round has to create its providers again; the pointers in List are dead from here
    // on.
    FreeMindMapProviders();
  }
}

// Two programs running at once: the one that closes first added a folder and renamed another, the
// one that closes later removed a third; the file holds the changes of both.
TEST_F(CloudFolders, TwoProgramsClosingInTurnKeepEachOthersChanges) {
  // Builds an entry in the exact form the save writes, so that whole files can be compared.
  const auto Entry = [&](const std::string& Id, const std::string& Kind, const std::string& Title,
                         const std::string& Folder) {
    return "\t<provider id=\"" + Id + "\" kind=\"" + Kind + "\" title=\"" + Title + "\" directory=\"" + Folder +
           "\"/>\r\n";
  };
  iwtest::WriteFile(ExternalProvidersFileName(),
                    "\xEF\xBB\xBF<providers>\r\n" + Entry("A1", "dropbox", "Box", Sync("Dropbox")) +
                        Entry("B2", "google-drive", "Drive", Sync("Google Drive")) + "</providers>\r\n");
  // Each object remembers the list as it loaded it and so stands for one running program. Both
  // load before either saves, so the later one works from an outdated view.
  TProviderListFile One, Two;
  std::vector<TExternalProvider*> Ones, Twos;
  ASSERT_TRUE(One.Load(Ones));
  ASSERT_TRUE(Two.Load(Twos));
  ASSERT_EQ(Ones.size(), 2u);
  ASSERT_EQ(Twos.size(), 2u);
  Ones[0]->Title = "Renamed";
  Ones.push_back(CreateDefaultProvider(Sync("OneDrive")));
  // Leaving a provider out of the list handed to Save is what removes it: this drops B2, the last
  // entry.
  Twos.pop_back();
  One.Save(Ones);
  // This save has to merge three ways. A1 is unchanged since Two loaded it, so the file's title
  // "Renamed" wins over "Box". B2 was loaded but is no longer in the list, so it goes. The new
  // entry was not there when Two loaded, so it is kept and not taken for a removed one.
  Two.Save(Twos);
  const std::string Expected = "\xEF\xBB\xBF<providers>\r\n" + Entry("A1", "dropbox", "Renamed", Sync("Dropbox")) +
                               Entry(Ones[2]->Name, "external-directory", "Documents", Sync("OneDrive")) +
                               "</providers>\r\n";
  EXPECT_EQ(iwtest::ReadFile(ExternalProvidersFileName()), Expected);
  // What a program removed itself stays removed at its next save; the others' entries stay.
  Two.Save(Twos);
  EXPECT_EQ(iwtest::ReadFile(ExternalProvidersFileName()), Expected);
}

TEST_F(CloudFolders, AStartWithoutAListMakesTheDocumentsProviderOnce) {
  const std::vector<TExternalProvider*> First = RegisterFolderProviders(Sync("OneDrive"));
  ASSERT_EQ(First.size(), 1u);
  EXPECT_EQ(First[0]->Title, "Documents");
  EXPECT_EQ(First[0]->GetKind(), TProviderKind::pkExternalDirectory);
  EXPECT_EQ(First[0]->GetRoot(), Sync("OneDrive"));
  // The second call returns the same pointer, so it finds the provider of the first call and makes
  // no other.
  EXPECT_EQ(RegisterFolderProviders(Sync("OneDrive")), First);
}

TEST_F(CloudFolders, ANewProviderNeedsAnExistingFolderOtherThanTheFormerStore) {
  struct TCase {
    std::string Typed, Error;
  };
  {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("\\" + GetSettingsRegistryKey(1), true));
    // Makes the Dropbox folder the first version's store, which the third case below then has to
    // be refused for.
    Reg.WriteString("MindMapStore", Sync("Dropbox"));
  }
  // The cases run from blank input over a missing folder to the store. The store is given with a
  // trailing slash, so the comparison must not depend on it. The last case is surrounded by blanks
  // and accepted.
  for (const TCase& C :
       std::vector<TCase>{{"   ", "No directory selected"},
                          {Home.File("nothing"), "Not allowed to access this directory."},
                          {Sync("Dropbox") + "/", "Mind Map Store directory cannot be used as external directory"},
                          {"  " + Sync("OneDrive") + " ", ""}}) {
    std::string Directory = C.Typed;
    std::string Error;
    try {
      CheckNewProviderDirectory(Directory);
    } catch (const ZADIzuzaVevudurov& E) {
      Error = E.Message;
    }
    EXPECT_EQ(Error, C.Error) << C.Typed;
    // The argument is changed in place: blanks at both ends are gone even when the folder is
    // refused, but the trailing slash of the third case stays.
    EXPECT_EQ(Directory, Trim(C.Typed));
  }
}

TEST_F(CloudFolders, WithoutAStoreSettingTheDefaultStoreFolderIsRefused) {
  // The first version kept its store in its application data folder unless told otherwise.
  const std::string Default = GetAppDataDir(1);
  // The folder has to exist, or it would be refused as inaccessible and the store rule would not
  // be reached.
  std::filesystem::create_directories(Default);
  // With and without the trailing delimiter, because both spellings name the same folder.
  for (std::string Directory : {Default, ExcludeTrailingPathDelimiter(Default)}) {
    try {
      CheckNewProviderDirectory(Directory);
      ADD_FAILURE() << Directory << " was accepted";
    } catch (const ZADIzuzaVevudurov& E) {
      EXPECT_EQ(E.Message, "Mind Map Store directory cannot be used as external directory");
    }
  }
  std::string Beside = Sync("OneDrive");
  // The counterpart: another existing folder passes, so the refusal above is not a general one.
  EXPECT_NO_THROW(CheckNewProviderDirectory(Beside));
}

TEST_F(CloudFolders, NewAndEditedProvidersGoThroughTheDialog) {
  // OneDrive is the one client with data here, so a new provider is offered with its kind and
  // folder.
  WriteOneDriveKey(Sync("OneDrive"));
  TExternalProviderProps Offered;
  SetProviderPropsDialog([&](TProviderPropsMode Mode, TExternalProviderProps& Props) {
    // Copies what the dialog is given before it is changed, so that the offer can be checked apart
    // from the answer.
    Offered = Props;
    if (Mode == TProviderPropsMode::ppmEdit) {
      Props.Title = "Renamed";
      // Tries to move the provider while editing. The root checked below stays where it was, so an
      // edit takes over the title but not the folder.
      Props.Directory = "/elsewhere";
      return true;
    }
    Props.Title = "Mine";
    return true;
  });
  TExternalProvider* P = CreateNewProvider();
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(Offered.Kind, TProviderKind::pkOneDrive);
  EXPECT_EQ(Offered.Directory, Sync("OneDrive"));
  EXPECT_EQ(P->Title, "Mine");
  EXPECT_EQ(P->GetRoot(), Sync("OneDrive"));
  EXPECT_TRUE(MindMapProviders().Contains(P));
  EXPECT_TRUE(EditProviderProperties(*P));
  EXPECT_EQ(Offered.Id, P->Name);
  EXPECT_EQ(P->Title, "Renamed");
  EXPECT_EQ(P->GetRoot(), Sync("OneDrive"));
  // False stands for a cancelled dialog: no provider is made and the result is null.
  SetProviderPropsDialog([](TProviderPropsMode, TExternalProviderProps&) { return false; });
  EXPECT_EQ(CreateNewProvider(), nullptr);
  // The first dialog referred to the local Offered; clearing the hook leaves nothing behind for
  // later tests.
  SetProviderPropsDialog(nullptr);
}

TEST_F(CloudFolders, TheDriverListsTheProvidersAndSyncFoldersOfThisHome) {
  WriteHostDb({"1", Base64(Sync("Dropbox"))});
  WriteDriveDb(Sync("Google Drive"));
  WriteOneDriveKey(Sync("OneDrive"));
  iwtest::WriteFile(ExternalProvidersFileName(),
                    "<providers><provider id=\"N1\" kind=\"nextcloud\" title=\"Cloud\" "
                    "directory=\"" +
                        Sync("OneDrive") + "\"/></providers>");
  // Runs as a process of its own that shares no memory with the test, so everything it prints
  // comes from the files and the environment set up here.
  iwtest::TRunResult R = iwtest::RunProgram({IW_IWDEV_PATH, "providers"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  // Listed providers come first, then the sync folders that were found, each as kind, title and
  // folder with tabs between. The OneDrive folder appears twice: once as the Nextcloud entry of
  // the list and once as a folder found.
  EXPECT_EQ(R.Out, "nextcloud\tCloud\t" + Sync("OneDrive") + "\ndropbox\tDropbox\t" + Sync("Dropbox") +
                       "\ngoogle-drive\tGoogle Drive\t" + Sync("Google Drive") + "\none-drive\tOneDrive\t" +
                       Sync("OneDrive") + "\n");

  // The history: newest first, files that are gone left out.
  const std::string Kept = Home.File("kept.iwdx"), Gone = Home.File("gone.iwdx");
  iwtest::WriteFile(Kept, "x");
  iwtest::WriteFile(GetLocalAppDataDir(2) + "document-services.xml",
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE DocumentServices>\n<documentservices><documents>"
                    "<document path=\"" +
                        Gone + "\"/><document path=\"" + Kept + "\"/></documents></documentservices>");
  R = iwtest::RunProgram({IW_IWDEV_PATH, "history"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  // The missing file stands first in the history, so its absence shows that it is skipped and does
  // not end the listing.
  EXPECT_EQ(R.Out, Kept + "\n");
}

}  // namespace
}  // namespace iw
