// The document archive: what the writer packs (entries, order, method, times, attributes), that it
// never replaces a document with an incomplete archive, the signature tests, and the reader's
// refusal of hostile archives.
#include "model/format/IwdxArchivers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TestKit.h"
#include "foundation/ClassEx.h"
#include "platform/Files.h"

namespace iw {
namespace {

// A key is 40 lower-case hexadecimal digits. K1 and K2 get a picture file in SetUp.
const std::string K1(40, 'a');
const std::string K2 = "0123456789abcdef0123456789abcdef01234567";
const std::string K3(40, 'c');  // no file in the store

// The part of an image store the writer uses.
struct TFolderStore {
  std::string Folder;
  std::string GetFileName(std::string_view Key) const { return Folder + "/" + std::string(Key) + ".png"; }
};

void SetFileTime(const std::string& FileName, time_t Time) {
  struct timespec Times[2] = {{Time, 0}, {Time, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, FileName.c_str(), Times, 0), 0);
}

// Bytes that deflate cannot shrink, as picture files are.
std::string NoiseBytes(size_t Size, uint32_t Seed) {
  std::string S(Size, '\0');
  for (char& C : S) {
    // The unsigned arithmetic wraps modulo 2^32, which is well defined, so a seed gives the same
    // bytes on every run.
    Seed = Seed * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    C = static_cast<char>(Seed >> 24);
  }
  return S;
}

std::vector<std::string> FolderListing(const std::string& Folder) {
  std::vector<std::string> Names;
  for (const auto& E : std::filesystem::directory_iterator(Folder)) Names.push_back(E.path().filename().string());
  // A directory iterator gives names in no particular order, so they are sorted to compare with a
  // fixed list.
  std::sort(Names.begin(), Names.end());
  return Names;
}

class ArchiveWriter : public testing::Test {
 protected:
  void SetUp() override {
    Store.Folder = Dir.File("images");
    std::filesystem::create_directory(Store.Folder);
    MapXml = Dir.File("mindmap.xml");
    SlidesXml = Dir.File("slides.xml");
    // The text is 36 + 2000 + 21 = 2057 bytes long, a size the driver test expects literally. The
    // run of spaces gives deflate something to shrink.
    iwtest::WriteFile(MapXml,
                      "<ideaweave-mindmaps doc-version=\"3\">" + std::string(2000, ' ') + "</ideaweave-mindmaps>");
    iwtest::WriteFile(SlidesXml, "<slide-shows/>");
    iwtest::WriteFile(Store.GetFileName(K1), NoiseBytes(5000, 1));
    iwtest::WriteFile(Store.GetFileName(K2), NoiseBytes(300, 2));
    // Times are set after all the writing, since a write would renew them. All four are even
    // because a zip entry's DOS time counts in steps of two seconds.
    SetFileTime(MapXml, 1600000000);
    SetFileTime(SlidesXml, 1600000200);
    SetFileTime(Store.GetFileName(K1), 1600000400);
    SetFileTime(Store.GetFileName(K2), 1600000600);
    // Only the path is set; a test that needs an old document there writes it itself.
    Target = Dir.File("doc.iwdx");
  }

  iwtest::TTempDir Dir;
  TFolderStore Store;
  std::string MapXml, SlidesXml, Target;
};

TEST_F(ArchiveWriter, PacksMapSlidesAndImagesInOrderDeflatedWithTimesAndAttributes) {
  // An upper-case key, a special name, a key that would leave the folder and a repeated key are
  // all left out.
  const std::string Upper = "ABCDEF0123456789ABCDEF0123456789ABCDEF01";
  // The file exists and the key has 40 digits, so only its upper-case letters can be the reason
  // for leaving it out.
  iwtest::WriteFile(Store.GetFileName(Upper), "upper");
  const std::vector<std::string> Keys{K1, Upper, ".icon:star", "../../etc/passwd", K2, K1};
  TIwdxArchiveWriter::WriteArchive(Target, MapXml, Store, Keys, SlidesXml);

  // A separate program tests the archive first, so that the writer and reader cannot merely agree
  // on the same mistake.
  const iwtest::TRunResult Test = iwtest::RunProgram({"/usr/bin/unzip", "-t", Target});
  EXPECT_EQ(Test.ExitCode, 0) << Test.Out << Test.Err;

  auto Reader = TZipArchiveReader::OpenFile(Target);
  struct TExpected {
    std::string Name;
    std::string File;
    time_t Time;
  } Expected[] = {
      {"document/mindmap.xml", MapXml, 1600000000},
      {"document/slides.xml", SlidesXml, 1600000200},
      {"images/" + K1 + ".png", Store.GetFileName(K1), 1600000400},
      {"images/" + K2 + ".png", Store.GetFileName(K2), 1600000600},
  };
  // Six keys go in and two pictures come out: K1 keeps the place of its first mention and K2
  // follows it.
  ASSERT_EQ(Reader->GetEntryCount(), 4);
  for (int I = 0; I < 4; ++I) {
    SCOPED_TRACE(Expected[I].Name);
    const TZipEntryInfo& E = Reader->GetEntry(I);
    EXPECT_EQ(E.Name, Expected[I].Name);
    EXPECT_EQ(E.Method, ZIP_CM_DEFLATE);
    EXPECT_EQ(E.OpSys, ZIP_OPSYS_DOS);
    EXPECT_EQ(E.Attributes, IwdxEntryAttributes);
    EXPECT_EQ(E.Modified, Expected[I].Time);
    EXPECT_EQ(Reader->ReadEntry(I), iwtest::ReadFile(Expected[I].File));
  }
  // The map is mostly spaces, so it must come out smaller; the noise pictures would prove nothing
  // here.
  EXPECT_LT(Reader->GetEntry(0).CompressedSize, Reader->GetEntry(0).Size);
  // The exact listing also shows that no temporary file is left beside the document.
  EXPECT_EQ(FolderListing(Dir.Path()), (std::vector<std::string>{"doc.iwdx", "images", "mindmap.xml", "slides.xml"}));
}

TEST_F(ArchiveWriter, SlidesAreLeftOutWhenNotGivenOrUnreadable) {
  // Slides are optional: an empty path and a path to no file both give an archive with the map
  // alone. A missing map or picture fails the write, as the tests below show.
  for (const std::string& Slides : {std::string(), Dir.File("no-such-slides.xml")}) {
    SCOPED_TRACE(Slides);
    TIwdxArchiveWriter::WriteArchive(Target, MapXml, Store, {}, Slides);
    auto Reader = TZipArchiveReader::OpenFile(Target);
    ASSERT_EQ(Reader->GetEntryCount(), 1);
    EXPECT_EQ(Reader->GetEntry(0).Name, IwdxMapEntry);
  }
}

TEST_F(ArchiveWriter, ADocumentIsNeverReplacedByAnArchiveWithoutItsMap) {
  iwtest::WriteFile(Target, "the old document");
  const std::string Empty = Dir.File("empty.xml");
  iwtest::WriteFile(Empty, "");
  // Three ways to have no usable map: no file, a file without content, and a folder in place of a
  // file.
  for (const std::string& Map : {Dir.File("missing.xml"), Empty, Store.Folder}) {
    SCOPED_TRACE(Map);
    try {
      TIwdxArchiveWriter::WriteArchive(Target, Map, Store, {K1}, SlidesXml);
      ADD_FAILURE() << "no error";
    } catch (const EArchiveError& E) {
      // The message must name the map that was at fault.
      EXPECT_NE(E.Message.find(Map), std::string::npos) << E.Message;
    }
    // Checked after each attempt, so a failure that damaged the document cannot be hidden by a
    // later one.
    EXPECT_EQ(iwtest::ReadFile(Target), "the old document");
  }
  EXPECT_EQ(FolderListing(Dir.Path()),
            (std::vector<std::string>{"doc.iwdx", "empty.xml", "images", "mindmap.xml", "slides.xml"}));

  // A good write replaces it.
  TIwdxArchiveWriter::WriteArchive(Target, MapXml, Store, {K1}, SlidesXml);
  EXPECT_TRUE(IsZipSignature(iwtest::ReadFile(Target)));
}

TEST_F(ArchiveWriter, APictureThatCannotBePackedFailsTheWriteAndKeepsTheDocument) {
  iwtest::WriteFile(Target, "the old document");
  // Like K3 this is a well-formed key. Malformed keys are skipped silently, but a well-formed one
  // whose picture cannot be read must stop the write.
  const std::string K4(40, 'd');
  std::filesystem::create_directory(Store.GetFileName(K4));  // a folder where the picture should be
  struct TCase {
    const char* Name;
    std::string Key;
  };
  for (const TCase& C : {TCase{"no file", K3}, TCase{"no regular file", K4}}) {
    SCOPED_TRACE(C.Name);
    try {
      // K1 comes first and can be packed, so the failure strikes when the archive already has
      // entries.
      TIwdxArchiveWriter::WriteArchive(Target, MapXml, Store, {K1, C.Key}, SlidesXml);
      ADD_FAILURE() << "a document without its picture was written";
    } catch (const EArchiveError& E) {
      EXPECT_NE(E.Message.find(Store.GetFileName(C.Key)), std::string::npos) << E.Message;
    }
    EXPECT_EQ(iwtest::ReadFile(Target), "the old document");
    EXPECT_EQ(FolderListing(Dir.Path()), (std::vector<std::string>{"doc.iwdx", "images", "mindmap.xml", "slides.xml"}));
  }
}

TEST_F(ArchiveWriter, AFailedReplacementLeavesNoTemporaryFile) {
  // The target is a folder, which a file cannot replace.
  std::filesystem::create_directory(Target);
  // All inputs are good here, so the error arises only from putting the finished archive in place.
  EXPECT_THROW(TIwdxArchiveWriter::WriteArchive(Target, MapXml, Store, {K1}, SlidesXml), EArchiveError);
  EXPECT_TRUE(std::filesystem::is_directory(Target));
  EXPECT_EQ(FolderListing(Dir.Path()), (std::vector<std::string>{"doc.iwdx", "images", "mindmap.xml", "slides.xml"}));

  // Here the target's folder does not exist, which must be reported with the same exception type.
  EXPECT_THROW(TIwdxArchiveWriter::WriteArchive(Dir.File("no-folder/doc.iwdx"), MapXml, Store, {}, ""), EArchiveError);
}

TEST_F(ArchiveWriter, SavingThroughALinkReplacesItsTargetAndAReadOnlyFileIsRefused) {
  std::filesystem::create_directory(Dir.File("real"));
  const std::string Real = Dir.File("real/doc.iwdx");
  iwtest::WriteFile(Real, "the old document");
  ASSERT_EQ(::chmod(Real.c_str(), 0600), 0);
  // A relative link is resolved from the folder that holds it, so this leads to Real.
  ASSERT_EQ(::symlink("real/doc.iwdx", Target.c_str()), 0);
  TIwdxArchiveWriter::WriteArchive(Target, MapXml, Store, {K1}, SlidesXml);
  // Replacing the link's own path would have turned it into a regular file and left the document
  // in "real" unchanged.
  EXPECT_TRUE(std::filesystem::is_symlink(Target));
  EXPECT_TRUE(IsZipSignature(iwtest::ReadFile(Real)));
  struct stat St {};
  ASSERT_EQ(::stat(Real.c_str(), &St), 0);
  // The new file must take over the permissions of the one it replaces; 0600 keeps other users
  // out.
  EXPECT_EQ(St.st_mode & 0777, 0600u);
  EXPECT_EQ(FolderListing(Dir.File("real")), (std::vector<std::string>{"doc.iwdx"}));

  iwtest::WriteFile(Real, "the old document");
  // Renaming over a file needs write permission on its folder, not on the file, so the mode alone
  // would not stop a replacement; the writer has to look at it.
  ASSERT_EQ(::chmod(Real.c_str(), 0444), 0);
  // The refusal must hold both through the link and for the file named directly.
  for (const std::string& Name : {Target, Real}) {
    try {
      TIwdxArchiveWriter::WriteArchive(Name, MapXml, Store, {K1}, SlidesXml);
      ADD_FAILURE() << "a read-only document was replaced";
    } catch (const EArchiveError& E) {
      EXPECT_NE(E.Message.find("read-only"), std::string::npos) << E.Message;
    }
  }
  EXPECT_EQ(iwtest::ReadFile(Real), "the old document");
  EXPECT_EQ(FolderListing(Dir.File("real")), (std::vector<std::string>{"doc.iwdx"}));
}

// This function reports a refusal by returning false, and the archive stays usable for further
// files.
TEST_F(ArchiveWriter, AddFileToArchiveRefusesWhatItCannotAdd) {
  const std::string Out = Dir.File("out.zip");
  {
    // The inner block ends the archive's life before the reader opens the same file.
    TZipWriteArchive Archive(Out);
    EXPECT_FALSE(AddFileToArchive(Archive, "", "a"));
    EXPECT_FALSE(AddFileToArchive(Archive, "  ", "a"));
    EXPECT_FALSE(AddFileToArchive(Archive, Dir.File("missing"), "a"));
    EXPECT_FALSE(AddFileToArchive(Archive, Store.Folder, "a")) << "a folder is no file";
    EXPECT_FALSE(AddFileToArchive(Archive, MapXml, "../a")) << "unsafe entry name";
    // This takes the name "mindmap.xml" from the path, which is why the next call finds that name
    // in use.
    EXPECT_TRUE(AddFileToArchive(Archive, MapXml, ""));
    EXPECT_FALSE(AddFileToArchive(Archive, SlidesXml, "mindmap.xml")) << "name taken";
    // The refused calls must not leave half-made entries behind.
    EXPECT_EQ(Archive.GetEntryCount(), 1);
    Archive.Commit();
  }
  auto Reader = TZipArchiveReader::OpenFile(Out);
  ASSERT_EQ(Reader->GetEntryCount(), 1);
  EXPECT_EQ(Reader->GetEntry(0).Name, "mindmap.xml") << "an empty entry name takes the file's own";
}

TEST_F(ArchiveWriter, ManyImagesAreAllPacked) {
  // More files than the writer keeps open at once.
  std::vector<std::string> Keys;
  for (int I = 0; I < 300; ++I) {
    // Padded to 40 digits to be a valid key: 171 ends in "AB" here and in "ab" after the next
    // line.
    std::string Key = IntToHex(static_cast<uint64_t>(I), 40);
    // Lower case is required, as the writer leaves out upper-case keys; adding 32 turns 'A' into
    // 'a' in ASCII.
    std::transform(Key.begin(), Key.end(), Key.begin(), [](char C) { return C >= 'A' && C <= 'F' ? C + 32 : C; });
    // Each picture has its own text, so a mix-up between entries would show.
    iwtest::WriteFile(Store.GetFileName(Key), "picture " + std::to_string(I));
    Keys.push_back(Key);
  }
  TIwdxArchiveWriter::WriteArchive(Target, MapXml, Store, Keys, "");
  auto Reader = TZipArchiveReader::OpenFile(Target);
  // The 300 pictures and the map.
  ASSERT_EQ(Reader->GetEntryCount(), 301);
  for (int I : {0, 255, 256, 299}) {
    EXPECT_EQ(Reader->GetEntry(I + 1).Name, "images/" + Keys[static_cast<size_t>(I)] + ".png");
    EXPECT_EQ(Reader->ReadEntry(I + 1), "picture " + std::to_string(I));
  }
}

TEST_F(ArchiveWriter, TheDevelopersDriverWritesAndListsArchives) {
  // The "-" takes the place of the slides file, and the listing below accordingly has no slides
  // entry.
  auto Write = iwtest::RunProgram({IW_IWDEV_PATH, "archive-write", Target, MapXml, Store.Folder, "-", K2});
  ASSERT_EQ(Write.ExitCode, 0) << Write.Err;
  auto List = iwtest::RunProgram({IW_IWDEV_PATH, "archive-list", Target});
  ASSERT_EQ(List.ExitCode, 0) << List.Err;
  // Compressed sizes are taken from the archive itself, because they depend on the deflate
  // library. The other values are fixed by SetUp: 2057 and 300 bytes, and times 600 seconds apart.
  EXPECT_EQ(List.Out, "document/mindmap.xml\t2057\t" +
                          std::to_string(TZipArchiveReader::OpenFile(Target)->GetEntry(0).CompressedSize) +
                          "\t8\t2020-09-13T12:26:40Z\t0\t00000020\n"
                          "images/" +
                          K2 + ".png\t300\t" +
                          std::to_string(TZipArchiveReader::OpenFile(Target)->GetEntry(1).CompressedSize) +
                          "\t8\t2020-09-13T12:36:40Z\t0\t00000020\n");
  auto Cat = iwtest::RunProgram({IW_IWDEV_PATH, "archive-cat", Target, "images/" + K2 + ".png"});
  // Noise bytes include zeros and line ends, so this also shows that the output is passed on
  // unchanged.
  EXPECT_EQ(Cat.Out, iwtest::ReadFile(Store.GetFileName(K2)));
  // An XML file is no archive: the driver must fail with exit code 1 and say so on its error
  // output.
  auto Bad = iwtest::RunProgram({IW_IWDEV_PATH, "archive-list", MapXml});
  EXPECT_EQ(Bad.ExitCode, 1);
  EXPECT_NE(Bad.Err.find("cannot be read"), std::string::npos) << Bad.Err;
}

TEST(ArchiveSignature, TellsArchivesFromXml) {
  struct TCase {
    std::string Bytes;
    // Zip needs the full four-byte header of a first entry, while LikeZip needs only the leading
    // "PK". A cut-off or empty archive is therefore LikeZip but not Zip, and a byte order mark in
    // front rules out both.
    bool Zip, LikeZip;
  } Cases[] = {
      {std::string("PK\x03\x04rest", 8), true, true},
      {std::string("PK\x03\x04", 4), true, true},
      {std::string("PK\x03", 3), false, true},
      {std::string("PK\x05\x06", 4), false, true},  // an empty archive
      {"PK", false, true},
      {"<?xml version=\"1.0\"?>", false, false},
      {"\xEF\xBB\xBFPK\x03\x04", false, false},
      {"P", false, false},
      {"", false, false},
  };
  for (const TCase& Case : Cases) {
    // Some cases hold control bytes, which PrintToString makes readable in the trace.
    SCOPED_TRACE(testing::PrintToString(Case.Bytes));
    EXPECT_EQ(IsZipSignature(Case.Bytes), Case.Zip);
    EXPECT_EQ(LooksLikeZip(Case.Bytes), Case.LikeZip);
  }
}

TEST(ArchiveNames, KeysAndEntryNames) {
  EXPECT_TRUE(IsImageFileKey(K2));
  // The cases miss by one in length, by letter case or by one letter past 'f'. The ".icon:" key
  // has exactly 40 characters, so length alone would let it pass.
  for (const std::string& Bad : {std::string(39, 'a'), std::string(41, 'a'), std::string(40, 'A'), std::string(40, 'g'),
                                 std::string(".icon:") + std::string(34, 'a'), std::string()})
    EXPECT_FALSE(IsImageFileKey(Bad)) << Bad;

  // Two dots matter only as a whole part of the path, so "a..b" and "..." are ordinary names.
  for (const char* Good : {"document/mindmap.xml", "images/", "a..b/c", "..a", "x/...", "./x", "images\\a.png"})
    EXPECT_TRUE(IsSafeArchiveEntryName(Good)) << Good;
  // A backslash separates parts just as a slash does. "a/.." is refused although it stays inside,
  // as are drive letters, absolute paths and control characters.
  for (const char* Bad :
       {"", "..", "../x", "a/../../x", "a/..", "/etc/passwd", "a\\..\\b", "C:\\x", "\\x", "a\\..", "a\nb", "a\x7f"})
    EXPECT_FALSE(IsSafeArchiveEntryName(Bad)) << testing::PrintToString(std::string(Bad));
}

// ---- The reader on archives made to order

struct TEntry {
  std::string Name;
  std::string Data;
  bool Deflate = true;
};

// A zip archive with the entries, as libzip writes it (which checks no names).
std::string MakeZip(const std::vector<TEntry>& Entries) {
  iwtest::TTempDir Dir;
  const std::string File = Dir.File("made.zip");
  int Code = 0;
  zip_t* Zip = zip_open(File.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Code);
  EXPECT_NE(Zip, nullptr);
  // ASSERT cannot be used in a function that returns a value, so the failure is recorded above and
  // the function left by hand.
  if (!Zip) return {};
  for (const TEntry& E : Entries) {
    // The last argument, 0, leaves the buffer with the caller. libzip reads it only in zip_close,
    // so Entries must stay unchanged until then.
    zip_source_t* Src = zip_source_buffer(Zip, E.Data.data(), E.Data.size(), 0);
    const zip_int64_t I = zip_file_add(Zip, E.Name.c_str(), Src, ZIP_FL_ENC_UTF_8);
    EXPECT_GE(I, 0) << E.Name;
    zip_set_file_compression(Zip, static_cast<zip_uint64_t>(I), E.Deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  }
  // The file is written here, so it must not be read any earlier.
  EXPECT_EQ(zip_close(Zip), 0);
  return iwtest::ReadFile(File);
}

// Zip numbers are little-endian: 0xFFFFFFF0 is written as F0 FF FF FF. The four bytes must already
// exist in the string.
void Put32(std::string& Bytes, size_t Offset, uint32_t Value) {
  for (int I = 0; I < 4; ++I) Bytes[Offset + I] = static_cast<char>(Value >> (8 * I));
}

// Offsets of the local and central headers of the archive's first entry.
size_t LocalHeader(const std::string& Zip) {
  return Zip.find(std::string("PK\x03\x04", 4));
}
// The first match is taken, so the entry data before it must not happen to contain these four
// bytes.
size_t CentralHeader(const std::string& Zip) {
  return Zip.find(std::string("PK\x01\x02", 4));
}

// Declares another unpacked size for the first entry, alike in both headers.
std::string WithDeclaredSize(std::string Zip, uint32_t Size) {
  // The unpacked size lies 22 bytes into a local header and 24 into a central one. Changing only
  // one would let a mismatch between them be the reason for refusal.
  Put32(Zip, LocalHeader(Zip) + 22, Size);
  Put32(Zip, CentralHeader(Zip) + 24, Size);
  return Zip;
}

// Returns the error message, or an empty string when everything could be read. Any exception other
// than EArchiveError escapes and fails the test.
std::string OpenError(const std::string& Bytes, const TZipReadLimits& Limits = {}) {
  try {
    auto Reader = TZipArchiveReader::OpenMemory(Bytes, "test.zip", Limits);
    // Each entry is unpacked as well, because damaged data may show only when it is read.
    for (int I = 0; I < Reader->GetEntryCount(); ++I) Reader->ReadEntry(I);
  } catch (const EArchiveError& E) {
    return E.Message;
  }
  return "";
}

TEST(ArchiveReader, ReadsAGoodArchive) {
  const std::string Text(10000, 'x');
  auto Reader = TZipArchiveReader::OpenMemory(
      MakeZip({{"document/mindmap.xml", Text}, {"images/", ""}, {"images/a.png", "abc", false}}), "good.zip");
  ASSERT_EQ(Reader->GetEntryCount(), 3);
  // The trailing slash in "images/" makes the entry a folder.
  EXPECT_TRUE(Reader->GetEntry(1).IsFolder());
  EXPECT_EQ(Reader->GetEntry(0).Size, Text.size());
  std::string Data;
  ASSERT_TRUE(Reader->ReadEntry("document/mindmap.xml", Data));
  EXPECT_EQ(Data, Text);
  ASSERT_TRUE(Reader->ReadEntry("images/a.png", Data));
  EXPECT_EQ(Data, "abc");
  // A name that is not there is a normal answer of false, whereas an index out of range throws.
  EXPECT_FALSE(Reader->ReadEntry("document/slides.xml", Data));
  EXPECT_EQ(Reader->IndexOf("IMAGES/A.PNG"), -1) << "names compare exactly";
  EXPECT_THROW(Reader->GetEntry(3), EListError);

  // An empty archive is an archive.
  EXPECT_EQ(TZipArchiveReader::OpenMemory(std::string("PK\x05\x06", 4) + std::string(18, '\0'), "e")->GetEntryCount(),
            0);
  // The defaults allow 10000 entries and 1 GiB of unpacked data in total.
  const TZipReadLimits Defaults;
  EXPECT_EQ(Defaults.MaxEntries, 10000u);
  EXPECT_EQ(Defaults.MaxTotalSize, uint64_t(1) << 30);
}

TEST(ArchiveReader, RefusesEntryNamesThatLeaveTheFolder) {
  for (const char* Name : {"../evil.txt", "images/../../evil.txt", "/etc/passwd", "images\\..\\evil.txt", "a\tb"}) {
    SCOPED_TRACE(Name);
    // The map entry is good and comes first, so the reader has to check the names after it too.
    const std::string Message = OpenError(MakeZip({{"document/mindmap.xml", "<x/>"}, {Name, "evil"}}));
    EXPECT_NE(Message.find("is not allowed"), std::string::npos) << Message;
    EXPECT_NE(Message.find("test.zip"), std::string::npos) << Message;
  }
  // libzip will not add a name twice, so the duplicate is patched in afterwards. Both names have
  // five characters, which keeps every offset right, and the checksums cover only the data.
  const std::string Twice = MakeZip({{"a.xml", "1"}, {"b.xml", "2"}});
  std::string Patched = Twice;
  // Rename the second entry to the first one's name in both of its headers.
  for (size_t P = Patched.find("b.xml"); P != std::string::npos; P = Patched.find("b.xml", P + 1)) Patched[P] = 'a';
  EXPECT_NE(OpenError(Patched), "") << "a name twice";
}

TEST(ArchiveReader, RefusesArchivesBeyondItsLimits) {
  std::vector<TEntry> Five;
  // Five entries of 60 bytes unpack to 300 bytes in total, and each limit below is set one short
  // of what this needs.
  for (int I = 0; I < 5; ++I) Five.push_back({"e" + std::to_string(I), std::string(60, 'x')});
  const std::string Zip = MakeZip(Five);

  struct TCase {
    const char* Name;
    std::string Bytes;
    // The values are given in the order entry count, total size, size of a single entry.
    TZipReadLimits Limits;
    const char* Reason;
  } Cases[] = {
      {"too many entries", Zip, {4, 1 << 20, 1 << 20}, "5 entries"},
      {"entry too large", Zip, {10, 1 << 20, 59}, "unpacks to 60 bytes"},
      {"total too large", Zip, {10, 299, 1 << 20}, "more than the 299 bytes"},
      {"huge declared size", WithDeclaredSize(Zip, 0xFFFFFFF0u), {}, "unpacks to 4294967280 bytes"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Message = OpenError(Case.Bytes, Case.Limits);
    // The reason is compared as well, so that a case cannot pass by hitting some other limit. For
    // the huge size it must quote the declared 4294967280 bytes, though the data holds only 60.
    EXPECT_NE(Message.find(Case.Reason), std::string::npos) << Message;
  }
  // With every limit met exactly, the same archive must be read without error.
  EXPECT_EQ(OpenError(Zip, {5, 300, 60}), "") << "the limits themselves are allowed";
}

TEST(ArchiveReader, RefusesDamagedArchives) {
  // The noise half keeps the packed data long enough for the damaged byte to fall inside it.
  const std::string Text = NoiseBytes(3000, 7) + std::string(3000, 'a');
  const std::string Zip = MakeZip({{"document/mindmap.xml", Text}, {"images/x.png", NoiseBytes(100, 3)}});
  std::string Flipped = Zip;
  // A local header has 30 fixed bytes, then the name, here 20 characters. The change lands 100
  // bytes beyond that, in the entry's data, and XOR with a non-zero value is sure to alter the
  // byte.
  Flipped[LocalHeader(Zip) + 30 + 20 + 100] ^= 0x55;
  // Both headers now promise 100 bytes, but the data unpacks to 6000.
  std::string Shorter = WithDeclaredSize(Zip, 100);
  // A stored entry has no deflate stream to notice damage: only its checksum does.
  const std::string Stored = MakeZip({{"document/mindmap.xml", Text, false}});
  // The undamaged stored archive must be readable, or the failure of its damaged copy would prove
  // nothing.
  EXPECT_EQ(OpenError(Stored), "");
  std::string StoredFlipped = Stored;
  StoredFlipped[LocalHeader(Stored) + 30 + 20 + 100] ^= 0x55;

  struct TCase {
    const char* Name;
    std::string Bytes;
  } Cases[] = {
      {"cut in half", Zip.substr(0, Zip.size() / 2)},
      {"last bytes missing", Zip.substr(0, Zip.size() - 10)},
      {"only the first header", Zip.substr(0, 30)},
      {"end record alone", std::string("PK\x05\x06", 4)},
      {"no zip", "<?xml version=\"1.0\"?><ideaweave-mindmaps/>"},
      {"nothing", ""},
      {"data damaged", Flipped},
      {"stored data damaged", StoredFlipped},
      {"more data than declared", Shorter},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Only the fact of an error counts, since the wording may depend on where the damage is
    // noticed.
    EXPECT_NE(OpenError(Case.Bytes), "");
  }
  try {
    TZipArchiveReader::OpenFile("/no/such/archive.iwdx");
    ADD_FAILURE() << "no error";
  } catch (const EArchiveError& E) {
    // A file that cannot be opened is reported with the same exception type as a damaged one, and
    // the message names its path.
    EXPECT_NE(E.Message.find("/no/such/archive.iwdx"), std::string::npos) << E.Message;
  }
}

}  // namespace
}  // namespace iw
