// iThoughts archives made here as the format describes them, converted into native documents and
// read back; hostile archives are refused or read within bounds.
#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ExchangeTestKit.h"
#include "PictureSamples.h"
#include "RunProgram.h"
#include "TestKit.h"
#include "exchange/IThoughtsConverters.h"
#include "foundation/ClassEx.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/format/IwdxArchivers.h"
#include "platform/Notices.h"
#include "platform/Pictures.h"

namespace {

namespace fs = std::filesystem;
using TEntries = std::vector<std::pair<std::string, std::string>>;

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function, and
// the calling test goes on.
void WriteZip(const std::string& FileName, const TEntries& Entries) {
  int Error = 0;
  zip_t* Zip = zip_open(FileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
  ASSERT_NE(Zip, nullptr);
  for (const auto& [Name, Bytes] : Entries) {
    // The last argument 0 leaves the buffer with the caller: libzip reads the bytes when the
    // archive is closed, so Entries has to live until then.
    zip_source_t* Source = zip_source_buffer(Zip, Bytes.data(), Bytes.size(), 0);
    ASSERT_GE(zip_file_add(Zip, Name.c_str(), Source, ZIP_FL_ENC_UTF_8), 0) << Name;
  }
  // The archive is written to disk here, so a failure to write shows up in this result and not
  // when the entries are added.
  ASSERT_EQ(zip_close(Zip), 0);
}

// One deflated entry whose headers declare DeclaredSize while its data inflates to Zeros zero bytes.
std::string ZipWithLyingEntry(const std::string& Name, size_t Zeros, uint32_t DeclaredSize) {
  // The archive is put together by hand because a zip library would write the true size. Only the
  // uncompressed size is at the caller's choice; the packed size is real, so the entry's data can
  // be found and inflated.
  z_stream Z{};
  // Negative window bits give a raw deflate stream without the zlib header and trailer, which is
  // the form a zip entry holds.
  deflateInit2(&Z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string Packed, Chunk(1 << 20, '\0'), Out(1 << 20, '\0');
  // Zeros are fed in pieces of at most 1 MiB, so the input is not held in memory whole. 64 MiB
  // take 64 rounds; 1000 bytes take one.
  for (size_t Done = 0; Done < Zeros;) {
    const size_t N = std::min(Chunk.size(), Zeros - Done);
    Done += N;
    Z.next_in = reinterpret_cast<Bytef*>(Chunk.data());
    Z.avail_in = static_cast<uInt>(N);
    // A completely filled output buffer may mean that more is waiting, so deflate is called again
    // with the same input state until it leaves room in the buffer.
    do {
      Z.next_out = reinterpret_cast<Bytef*>(Out.data());
      Z.avail_out = static_cast<uInt>(Out.size());
      // Done already includes this piece, so the last piece is the one that ends the stream with
      // Z_FINISH.
      deflate(&Z, Done == Zeros ? Z_FINISH : Z_NO_FLUSH);
      Packed.append(Out.data(), Out.size() - Z.avail_out);
    } while (Z.avail_out == 0);
  }
  deflateEnd(&Z);
  std::string Zip, Central;
  // Writes both the local header and the central directory record, which share most fields; the
  // central one has extra fields before and after them. Packed has to be complete by now, as its
  // size goes into both.
  const auto Header = [&](std::string& S, bool IsCentral) {
    iwtest::PutLe32(S, IsCentral ? 0x02014b50 : 0x04034b50);
    if (IsCentral) iwtest::PutLe16(S, 20);
    iwtest::PutLe16(S, 20), iwtest::PutLe16(S, 0), iwtest::PutLe16(S, 8), iwtest::PutLe16(S, 0);
    iwtest::PutLe16(S, 0x21), iwtest::PutLe32(S, 0), iwtest::PutLe32(S, uint32_t(Packed.size()));
    iwtest::PutLe32(S, DeclaredSize), iwtest::PutLe16(S, unsigned(Name.size())), iwtest::PutLe16(S, 0);
    if (IsCentral) {
      iwtest::PutLe16(S, 0), iwtest::PutLe16(S, 0), iwtest::PutLe16(S, 0), iwtest::PutLe32(S, 0x20);
      // The offset of the local header is 0 because the entry is the first thing in the archive.
      iwtest::PutLe32(S, 0);
    }
    S += Name;
  };
  Header(Zip, false);
  Zip += Packed;
  Header(Central, true);
  // Taken before the central directory is appended: it is the position where that directory
  // begins, which the end record has to name.
  const uint32_t CentralOffset = uint32_t(Zip.size());
  Zip += Central;
  iwtest::PutLe32(Zip, 0x06054b50), iwtest::PutLe16(Zip, 0), iwtest::PutLe16(Zip, 0), iwtest::PutLe16(Zip, 1);
  iwtest::PutLe16(Zip, 1), iwtest::PutLe32(Zip, uint32_t(Central.size())), iwtest::PutLe32(Zip, CentralOffset);
  iwtest::PutLe16(Zip, 0);
  return Zip;
}

std::string Png(int W, int H) {
  return iw::TPngImage(W, H, iw::TPngColorType::RGBAlpha).Encode();
}

// Dir holds the archives and the documents made from them, and Temp serves as the temporary
// folder. Keeping them apart lets a test see whether a conversion left work files behind.
class IThoughtsImport : public ::testing::Test {
 protected:
  // The document written for the archive, read back with the sizes of its pictures by key.
  struct TReadBack {
    // Held by pointer, so that the topics stay where they are when the result is moved out of
    // ReadDocument.
    std::unique_ptr<iw::TMindMap> Map = std::make_unique<iw::TMindMap>(nullptr);
    std::map<std::string, std::pair<int, int>> Pictures;
  };
  TReadBack ReadDocument(const std::string& FileName) {
    TReadBack R;
    auto Archive = iw::TZipArchiveReader::OpenFile(FileName);
    std::string Xml;
    // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT.
    EXPECT_TRUE(Archive->ReadEntry(iw::IwdxMapEntry, Xml));
    R.Map->LoadFromText(Xml, "", iw::TFailureMode::fmRaise, iw::TMindMapFormatKind::mfkNative);
    for (int I = 0; I < Archive->GetEntryCount(); ++I) {
      const std::string Name = Archive->GetEntry(I).Name;
      if (!iw::StartsText(iw::IwdxImagesFolder, Name)) continue;
      const iw::TPngImage P = iw::TPngImage::Decode(Archive->ReadEntry(I));
      // The key is the 40 characters after the folder name; the extension is cut off so that it
      // can be compared with IThoughtsImageKey().
      R.Pictures[Name.substr(7, 40)] = {P.Width(), P.Height()};
    }
    return R;
  }
  bool TempIsEmpty() const { return fs::is_empty(Temp.Path()); }

  iwtest::TScopedForeignFormats Formats;
  iwtest::TTempDir Dir;
  iwtest::TTempDir Temp;
  // Declared after Temp, whose path it takes. Members are destroyed in reverse order, so the
  // variable is dealt with before the folder goes.
  iwtest::TScopedEnv TmpDir{"TMPDIR", Temp.Path().c_str()};
  void SetUp() override { iw::InstallIThoughtsReader(); }
};

TEST_F(IThoughtsImport, TopicsNotesIconsLinksPicturesAndCrossLinksBecomeADocument) {
  // The letters after the umlaut are written as \x62\x65 because a plain "be" would be read as
  // further digits of the escape before it.
  const std::string Xml =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<iThoughts version=\"5.0\"><topics>"
      "<topic uuid=\"C1\" text=\"Projekt \xC3\x9C\x62\x65rsicht \xE2\x9C\x93\" note=\"Zeile 1&#10;Zeile 2\">"
      "  <topic uuid=\"A\" text=\"Done\" icon1=\"TICK\"/>"
      "  <topic uuid=\"B\" text=\"Open\" icon1=\"tickbox\"/>"
      "  <topic uuid=\"C\" text=\"Stop\" icon1=\"stop\"><topic text=\"Flag\" icon1=\"signal-flag-red\"/>"
      "    <topic text=\"Prio\" icon1=\"P3\"/></topic>"
      "  <topic uuid=\"E\" text=\"Other map\" link=\"ithoughts://open?path=My%20Plan.itmz\"/>"
      "  <topic text=\"File\" link=\"sub/notes%20x.txt\"/>"
      "  <topic uuid=\"G\" text=\"Web\" link=\"https://example.org/a?b=%20\"/>"
      "  <topic text=\"Wide\" att-id=\"IMG-1\"/><topic text=\"Photo\" att-id=\"photo\"/>"
      "</topic><topic text=\"Second\"/></topics>"
      "<relationships><relationship uuid=\"R1\" end1-uuid=\"A\" end2-uuid=\"G\"/>"
      "<relationship end1-uuid=\"A\" end2-uuid=\"A\"/><relationship end1-uuid=\"A\" end2-uuid=\"none\"/>"
      "</relationships></iThoughts>";
  // The folder under "assets" is matched with a topic's att-id. loose.png lies in no such folder
  // and belongs to no topic, so it must not reach the document.
  WriteZip(Dir.File("map.itmz"), {{"mapdata.xml", Xml},
                                  {"assets/IMG-1/wide.png", Png(1280, 320)},
                                  {"assets/photo/a.png", Png(30, 30)},
                                  {"assets/photo/b.jpg", iwtest::MakeJpeg(500, 400, iwtest::BlockPattern)},
                                  {"assets/loose.png", Png(30, 30)}});

  const std::string Doc = iw::ConvertIThoughtsFile(Dir.File("map.itmz"));
  EXPECT_EQ(Doc, Dir.File("map.iwdx"));
  // A second conversion does not overwrite the first document but takes a numbered name.
  EXPECT_EQ(iw::ConvertIThoughtsFile(Dir.File("map.itmz")), Dir.File("map(1).iwdx"));
  EXPECT_TRUE(TempIsEmpty()) << "the work folder stays behind";

  TReadBack R = ReadDocument(Doc);
  const iw::TMindMap& Map = *R.Map;
  // The dump shows one topic per line with a tab for each level, and the note after a bar with its
  // line breaks as slashes.
  EXPECT_EQ(
      iwtest::Dump(Map),
      "Projekt \xC3\x9C\x62\x65rsicht \xE2\x9C\x93 | Zeile 1/Zeile 2\n\tDone\n\tOpen\n\tStop\n\t\tFlag\n\t\tPrio\n"
      "\tOther map\n\tFile\n\tWeb\n\tWide\n\tPhoto\nSecond\n");
  const auto Topic = [&](const char* Text) { return iwtest::FindTopic(Map, Text); };
  // The two tick icons turn into a checkbox, checked or not, and the topic keeps no icon. The case
  // of the icon name does not matter: "TICK" works as well as "tickbox".
  EXPECT_TRUE(Topic("Done")->HasCheckbox() && Topic("Done")->IsChecked());
  EXPECT_EQ(Topic("Done")->GetIcon(), nullptr);
  EXPECT_TRUE(Topic("Open")->HasCheckbox() && !Topic("Open")->IsChecked());
  // An icon name without a counterpart still gives an icon, the one called "missing", so the topic
  // does not silently lose it.
  EXPECT_EQ(Topic("Stop")->GetIconName(), "missing");
  EXPECT_EQ(Topic("Flag")->GetIconName(), "ic8_48_red_flag");
  EXPECT_EQ(Topic("Prio")->GetIconName(), "ic8_48_circled_3");

  struct TLinkCase {
    const char* Topic;
    iw::TDiagramLinkKind Kind;
    const char* Target;
  };
  // Links to other maps and files are percent-decoded and made relative, and .itmz becomes .iwdx.
  // The web address has to keep its %20, since decoding would change it.
  for (const TLinkCase& C : {TLinkCase{"Other map", iw::dlkCloudMapRef, "./My Plan.iwdx"},
                             TLinkCase{"File", iw::dlkCloudDocRef, "./sub/notes x.txt"},
                             TLinkCase{"Web", iw::dlkUrl, "https://example.org/a?b=%20"}}) {
    SCOPED_TRACE(C.Topic);
    ASSERT_TRUE(Topic(C.Topic)->HasLink());
    EXPECT_EQ(Topic(C.Topic)->GetLink()->GetKind(), C.Kind);
    EXPECT_EQ(Topic(C.Topic)->GetLink()->GetTarget(), C.Target);
  }

  // Pictures: reduced to fit 640 x 640; the JPEG found after the PNG of the same folder wins.
  EXPECT_EQ(Topic("Wide")->GetEmbeddedImageKey(), iw::IThoughtsImageKey("IMG-1"));
  // 1280 x 320 is halved to 640 x 160, keeping its proportions. The photo of 500 x 400 already
  // fits and keeps its size, which also tells it from the 30 x 30 PNG in its folder.
  EXPECT_EQ(R.Pictures[iw::IThoughtsImageKey("IMG-1")], std::make_pair(640, 160));
  EXPECT_EQ(R.Pictures[iw::IThoughtsImageKey("photo")], std::make_pair(500, 400));
  EXPECT_EQ(R.Pictures.size(), 2u);

  // Of three relationships one is left: a topic linked to itself and an end with an unknown uuid
  // are both skipped.
  ASSERT_EQ(Map.GetCrossLinkCount(), 1);
  EXPECT_EQ(Map.GetCrossLink(0)->GetSource(), Topic("Done"));
  EXPECT_EQ(Map.GetCrossLink(0)->GetTarget(), Topic("Web"));

  // The developer's driver imports through the same code.
  const iwtest::TRunResult Run =
      iwtest::RunProgram({IW_IWDEV_PATH, "convert", Dir.File("map.itmz"), Dir.File("driver.iwdx")});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
  TReadBack Driven = ReadDocument(Dir.File("driver.iwdx"));
  // The driver writes its own file, so the contents are compared as dump and picture sizes and not
  // byte by byte.
  EXPECT_EQ(iwtest::Dump(*Driven.Map), iwtest::Dump(Map));
  EXPECT_EQ(Driven.Pictures, R.Pictures);
}

// The converted document holds a text longer than a topic takes as cut, and opens without a word
// of it: the conversion tells the user once.
TEST_F(IThoughtsImport, ATextCutToTheLimitIsToldOnce) {
  // Ten bytes over the limit, so both topics of the map are cut in the first pass and neither in
  // the second.
  const std::string Long(iw::MaxTopicTextBytes + 10, 'x');
  for (const bool Cut : {true, false}) {
    SCOPED_TRACE(Cut ? "long texts" : "short texts");
    const std::string Text = Cut ? Long : "short";
    WriteZip(Dir.File("long.itmz"), {{"mapdata.xml",
                                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><iThoughts version=\"5.0\"><topics>"
                                      "<topic text=\"" +
                                          Text + "\"><topic text=\"" + Text +
                                          "\"/></topic>"
                                          "</topics></iThoughts>"}});
    iwtest::TNoticeRecorder Notices;
    // Both passes convert the same file name. The second document gets another name than the
    // first, so it has to be read by the returned path.
    const std::string Doc = iw::ConvertIThoughtsFile(Dir.File("long.itmz"));
    // Two topics are cut but one notice is expected, as the message stands for the whole
    // conversion.
    ASSERT_EQ(Notices.Items.size(), Cut ? 1u : 0u);
    if (Cut) EXPECT_EQ(Notices.Items[0].Title, "Text shortened");
    // The dump adds three characters to the two texts: a line end for each topic and a tab for the
    // child. Short texts give 2 * 5 + 3 = 13.
    EXPECT_EQ(iwtest::Dump(*ReadDocument(Doc).Map).size(), Cut ? 2 * iw::MaxTopicTextBytes + 3 : 13u);
  }
}

TEST_F(IThoughtsImport, BrokenArchivesAreRefusedAndBrokenMapsGiveAnEmptyDocument) {
  // The archive opens well but has map.xml in place of mapdata.xml, which is what the error about
  // the old format answers to.
  WriteZip(Dir.File("old.itmz"), {{"map.xml", "<x/>"}});
  try {
    iw::ConvertIThoughtsFile(Dir.File("old.itmz"));
    ADD_FAILURE() << "no error";
  } catch (const iw::ZADIzuzaVevudurov& E) {
    // Only the beginning is compared, because more text may follow the fixed part. The message is
    // the reason for the try block: EXPECT_THROW would check the type alone.
    EXPECT_TRUE(iw::StartsText("Error converting Mind Map\rThis old itmz format is not supported.\r\r", E.Message))
        << E.Message;
  }
  EXPECT_THROW(iw::ConvertIThoughtsFile(Dir.File("none.itmz")), iw::Exception);
  EXPECT_FALSE(fs::exists(Dir.File("old.iwdx")));
  EXPECT_FALSE(fs::exists(Dir.File("none.iwdx")));

  // A map XML that is no iThoughts map is reported, and the document has no topics.
  iw::TakePendingNotices();
  WriteZip(Dir.File("bad.itmz"), {{"mapdata.xml", "<other><topics/></other>"}});
  const std::string Doc = iw::ConvertIThoughtsFile(Dir.File("bad.itmz"));
  // The notices were drained just before the conversion, so the one counted here comes from it.
  const std::vector<iw::TNotice> Notices = iw::TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Text, "Invalid itmz document");
  EXPECT_EQ(ReadDocument(Doc).Map->GetNodeCount(), 0);
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(IThoughtsImport, HostileArchivesAreRefusedOrReadWithinBoundsQuickly) {
  // The clock runs over the whole test, so a slow case anywhere in it fails the time check near
  // the end.
  const auto Start = std::chrono::steady_clock::now();
  const std::string Map = "<iThoughts><topics><topic text=\"T\" att-id=\"k\"/></topics></iThoughts>";

  // Entry names that climb out of a folder refuse the whole archive; nothing is written outside.
  WriteZip(Dir.File("climb.itmz"), {{"mapdata.xml", Map}, {"assets/k/../../../evil.png", Png(8, 8)}});
  // From assets/k three steps up end one level above the folder the archive would be unpacked to.
  // The picture itself is valid, so only its name can be the cause of the refusal.
  EXPECT_THROW(iw::ConvertIThoughtsFile(Dir.File("climb.itmz")), iw::EArchiveError);
  // An entry that declares gigabytes is refused before anything is unpacked.
  iwtest::WriteFile(Dir.File("huge.itmz"), ZipWithLyingEntry("mapdata.xml", 1000, 3000000000u));
  EXPECT_THROW(iw::ConvertIThoughtsFile(Dir.File("huge.itmz")), iw::Exception);

  // Pictures that claim huge sizes, or inflate beyond what they declare, are skipped; the map stays.
  const std::string Tiny = iwtest::MakeJpeg(16, 16, iwtest::BlockPattern);
  for (const auto& [Name, Picture] :
       std::vector<std::pair<std::string, std::string>>{{"png 60000", iwtest::PatchPngSize(Png(16, 16), 60000, 60000)},
                                                        {"png 9000", iwtest::PatchPngSize(Png(16, 16), 9000, 9000)},
                                                        {"jpeg 60000", iwtest::PatchJpegSize(Tiny, 60000, 60000)}}) {
    SCOPED_TRACE(Name);
    // Each picture belongs to the map's only topic through the key "k". The topic has to survive
    // while the document ends up without pictures.
    WriteZip(Dir.File("pic.itmz"), {{"mapdata.xml", Map}, {"assets/k/p.jpg", Picture}});
    TReadBack R = ReadDocument(iw::ConvertIThoughtsFile(Dir.File("pic.itmz")));
    EXPECT_EQ(R.Map->GetNodeCount(), 1);
    EXPECT_TRUE(R.Pictures.empty());
  }
  // A map entry that inflates to far more than it declares stops at its declared size.
  iwtest::WriteFile(Dir.File("bomb.itmz"), ZipWithLyingEntry("mapdata.xml", size_t(64) << 20, 1000));
  EXPECT_THROW(iw::ConvertIThoughtsFile(Dir.File("bomb.itmz")), iw::ZADIzuzaVevudurov);
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(20));
  // Looks in the folder above Dir, and the next check covers the temporary folder, so a file that
  // climbed out of either would be noticed.
  EXPECT_FALSE(fs::exists(fs::path(Dir.Path()).parent_path() / "evil.png"));
  EXPECT_TRUE(TempIsEmpty());
}

// The cross links read from "relationships", as "source>target" by topic text.
std::string ReadCrossLinks(const std::string& Topics, const std::string& Relationships) {
  // Reads the XML directly, without an archive around it. The caller has to install the iThoughts
  // reader first. An empty string means that no cross link was made.
  iw::TMindMap Map(nullptr);
  Map.LoadFromText(
      "<iThoughts><topics>" + Topics + "</topics><relationships>" + Relationships + "</relationships></iThoughts>", "",
      iw::TFailureMode::fmRaise, iw::TMindMapFormatKind::mfkIThoughts);
  std::string Links;
  for (int I = 0; I < Map.GetCrossLinkCount(); ++I) {
    const iw::TCrossLink* Link = Map.GetCrossLink(I);
    // The comma goes before each link but the first, giving for example "First>Other,Other>First",
    // so the order of the links is checked too.
    Links += (Links.empty() ? "" : ",") + Link->GetSource()->GetText() + ">" + Link->GetTarget()->GetText();
  }
  return Links;
}

TEST(IThoughtsReader, RelationshipsLinkTheFirstTopicOfEachEndAndSkipTheRest) {
  iwtest::TScopedForeignFormats Formats;
  iw::InstallIThoughtsReader();
  // The uuid X is used twice, by the root and by its first child. The root comes first in reading
  // order, so X has to mean "First" in each case below.
  const std::string Topics =
      "<topic uuid=\"X\" text=\"First\"><topic uuid=\"X\" text=\"Second\"/><topic uuid=\"Y\" text=\"Other\"/>"
      "</topic>";
  struct TCase {
    const char* Name;
    const char* Relationships;
    const char* Links;
  };
  for (const TCase& Case : {
           TCase{"a shared uuid names its first topic", R"(<relationship end1-uuid="Y" end2-uuid="X"/>)",
                 "Other>First"},
           TCase{"both ends on one topic", R"(<relationship end1-uuid="Y" end2-uuid="Y"/>)", ""},
           TCase{"both ends on the first topic of a shared uuid", R"(<relationship end1-uuid="X" end2-uuid="X"/>)", ""},
           TCase{"a missing end", R"(<relationship end1-uuid="X" end2-uuid="Z"/><relationship end2-uuid="Y"/>)", ""},
           TCase{"several", R"(<relationship end1-uuid="X" end2-uuid="Y"/><relationship end1-uuid="Y" end2-uuid="X"/>)",
                 "First>Other,Other>First"},
       }) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(ReadCrossLinks(Topics, Case.Relationships), Case.Links);
  }
}

TEST(IThoughtsReader, ManyRelationshipsAreReadQuicklyAndTooManyAreRefused) {
  iwtest::TScopedForeignFormats Formats;
  iw::InstallIThoughtsReader();
  // Every relationship names topics that do not exist: looking each end up among all topics would
  // take minutes.
  constexpr int TopicCount = 20000, RelationshipCount = 60000;
  // The topics are named T0, T1 and so on and the ends M0, M1 and so on, so no end is ever found.
  // Comparing 120000 ends with 20000 topics one by one would be 2.4 billion comparisons.
  std::string Topics = "<topic text=\"Root\">", Relationships;
  Topics.reserve(TopicCount * 24 + 40);
  for (int I = 0; I < TopicCount; ++I) Topics += "<topic uuid=\"T" + std::to_string(I) + "\"/>";
  Topics += "</topic>";
  Relationships.reserve(RelationshipCount * 50);
  for (int I = 0; I < RelationshipCount; ++I) {
    const std::string Missing = "M" + std::to_string(I);
    Relationships += "<relationship end1-uuid=\"" + Missing + "\" end2-uuid=\"" + Missing + "\"/>";
  }
  const auto Start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadCrossLinks(Topics, Relationships), "");
  // A guard against a hang, far above the second the read takes under the sanitizers.
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(20));

  // One relationship more than a map may hold cross links is refused before any is made.
  std::string TooMany;
  // The element is 15 characters long, so the string is built without growing again.
  TooMany.reserve((iw::MaxReadElements + 1) * 15);
  // The loop includes the limit itself and so makes one element more than allowed. None of them
  // has ends, which shows that the elements are counted and not the links they would give.
  for (size_t I = 0; I <= iw::MaxReadElements; ++I) TooMany += "<relationship/>";
  EXPECT_THROW(ReadCrossLinks("<topic/>", TooMany), iw::EDocumentTooLarge);
}

// As deep as the XML reader allows: topics below the deepest outline level join that level.
TEST(IThoughtsReader, DeepNestingIsReadWithinTheOutlineDepth) {
  iwtest::TScopedForeignFormats Formats;
  iw::InstallIThoughtsReader();
  std::string Xml = "<iThoughts><topics>";
  // Together with the two outer elements this nests 1022 deep. The topics form a single chain,
  // each the only child of the one before.
  constexpr int Depth = 1020;
  for (int I = 0; I < Depth; ++I) Xml += "<topic text=\"t\">";
  for (int I = 0; I < Depth; ++I) Xml += "</topic>";
  Xml += "</topics></iThoughts>";
  iw::TMindMap Map(nullptr);
  Map.LoadFromText(Xml, "", iw::TFailureMode::fmRaise, iw::TMindMapFormatKind::mfkIThoughts);
  // No topic may be lost: those too deep for the outline are moved up and not dropped.
  ASSERT_EQ(Map.GetNodeCount(), Depth);
  int Levels = 0;
  // Follows the first child down and counts the steps, not the topics. A path through
  // MaxOutlineDepth levels has one step fewer, hence the minus one in the check.
  for (const iw::TMindMapNode* T = Map.GetNode(0); T->GetChildCount() > 0; T = T->GetChild(0)) ++Levels;
  EXPECT_EQ(Levels, iw::MaxOutlineDepth - 1);
}

}  // namespace
