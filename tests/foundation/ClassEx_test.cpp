// The string list shared between subsystems and the text codec.
#include "foundation/ClassEx.h"

#include <gtest/gtest.h>

#include "TestKit.h"

using namespace iw;

TEST(StringList, TextAndLines) {
  auto L = TIStringList::Create("a\r\nb");
  EXPECT_EQ(L->GetCount(), 2);
  // Each line is written with its line end, the last one included, so the text gains a CR LF that
  // the input did not have.
  EXPECT_EQ(L->GetText(), "a\r\nb\r\n");
  EXPECT_EQ(L->GetLast(), "b");
  EXPECT_THROW(TIStringList::Create()->GetLast(), EListError);
  // CR, LF and CR LF each end a line, even mixed in one text. The end after z opens no further,
  // empty line.
  L->SetText("x\ry\nz\r\n");
  EXPECT_EQ(L->GetList(), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(StringList, BlankLines) {
  auto L = TIStringList::Create();
  for (const char* S : {"", " ", "a", "", "b", "\t"}) L->Add(S);
  // The copy is taken before L is trimmed, and through the text, so it also relies on blank lines
  // surviving that way. Lines of only spaces or tabs count as blank.
  auto M = TIStringList::Create(L->GetText());
  // Trims only at the two ends and keeps the blank line between a and b. RemoveBlankLines, used on
  // the copy, drops that one as well.
  L->TrimBlankLines();
  EXPECT_EQ(L->GetList(), (std::vector<std::string>{"a", "", "b"}));
  M->RemoveBlankLines();
  EXPECT_EQ(M->GetList(), (std::vector<std::string>{"a", "b"}));
}

TEST(StringList, SortedNamesAndCommaText) {
  auto S = TIStringList::CreateSorted();
  S->Add("b");
  S->Add("a");
  // A sorted list compares without regard to case and drops duplicates, so B counts as the b
  // already there and is not added.
  S->Add("B");
  EXPECT_EQ(S->GetList(), (std::vector<std::string>{"a", "b"}));
  int Index = -1;
  // A failed search still gives a useful index: the place where the text would have to be
  // inserted, here 1, between a and b.
  EXPECT_FALSE(S->Find("aa", Index));
  EXPECT_EQ(Index, 1);

  auto L = TIStringList::Create();
  L->SetValue("Key", "v1");
  // Names are compared without regard to case, so this changes the existing line and adds none.
  // Setting an empty value removes the line altogether.
  L->SetValue("key", "v2");
  EXPECT_EQ(L->GetCount(), 1);
  EXPECT_EQ(L->GetValue("KEY"), "v2");
  L->SetValue("key", "");
  EXPECT_EQ(L->GetCount(), 0);

  // In comma text a blank outside quotes separates items too, so three four becomes two items. A
  // doubled quote inside quotes stands for a single one. Writing the list back therefore puts a
  // comma where the blank was.
  L->SetCommaText("one,\"two words\",\"say \"\"hi\"\"\",three four");
  EXPECT_EQ(L->GetList(), (std::vector<std::string>{"one", "two words", "say \"hi\"", "three", "four"}));
  EXPECT_EQ(L->GetCommaText(), "one,\"two words\",\"say \"\"hi\"\"\",three,four");

  // Another delimiter replaces the lines; quotes group, blanks stay inside an item.
  SetDelimitedTextOf(*L, ';', "x y;\"p;q\";;z");
  EXPECT_EQ(L->GetList(), (std::vector<std::string>{"x y", "p;q", "", "z"}));
}

TEST(StringList, FilesRoundTripWithByteOrderMark) {
  iwtest::TTempDir Dir;
  auto L = TIStringList::Create("\xC3\xA4\r\nzwei");
  L->SaveToFile(Dir.File("l.txt"));
  EXPECT_EQ(iwtest::ReadFile(Dir.File("l.txt")), "\xEF\xBB\xBF\xC3\xA4\r\nzwei\r\n");
  auto M = TIStringList::Create();
  M->LoadFromFile(Dir.File("l.txt"));
  EXPECT_EQ(M->GetList(), L->GetList());
  iwtest::WriteFile(Dir.File("u.txt"), "a\nb\0c");
  M->LoadFromUtf8File(Dir.File("u.txt"));
  EXPECT_EQ(M->GetList(), (std::vector<std::string>{"a", "b"}));
}

TEST(TextCodec, DetectsAndDecodesByMark) {
  // Kind tells which mark was found, not how the bytes were read: every text without one is
  // tekAnsi, even if it decodes as UTF-8. The UTF-32LE mark begins with the UTF-16LE mark FF FE,
  // so the longer one has to be tried first. In the utf-16le case D83D and DE00 form a surrogate
  // pair and become one four-byte UTF-8 character, and an odd byte at the end is dropped.
  struct {
    const char* Name;
    std::string Bytes;
    bool Ok;
    TTextEncodingKind Kind;
    std::string Text;
  } Cases[] = {
      {"empty", "", true, TTextEncodingKind::tekAnsi, ""},
      {"mark only", "\xEF\xBB\xBF", true, TTextEncodingKind::tekUtf8, ""},
      {"utf-8 mark", "\xEF\xBB\xBF\xC3\xA4", true, TTextEncodingKind::tekUtf8, "\xC3\xA4"},
      {"utf-16le odd byte", "\xFF\xFE\x41", true, TTextEncodingKind::tekUtf16LE, ""},
      {"utf-16le", std::string("\xFF\xFE\x41\x00\x3D\xD8\x00\xDE", 8), true, TTextEncodingKind::tekUtf16LE,
       "A\xF0\x9F\x98\x80"},
      {"utf-32le", std::string("\xFF\xFE\x00\x00", 4), false, TTextEncodingKind::tekUtf32LE, ""},
      {"utf-32be", std::string("\x00\x00\xFE\xFF", 4), false, TTextEncodingKind::tekUtf32BE, ""},
      {"utf-16be", "\xFE\xFF\x00\x41", false, TTextEncodingKind::tekUtf16BE, ""},
      {"no mark, valid utf-8", "\xC3\xA4", true, TTextEncodingKind::tekAnsi, "\xC3\xA4"},
      {"no mark, windows-1252", "caf\xE9 \x80", true, TTextEncodingKind::tekAnsi, "caf\xC3\xA9 \xE2\x82\xAC"},
      {"no mark, utf-8 damaged in one place",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE6\x97\xA5\xE6\x9C\xAC\xFF",
       true, TTextEncodingKind::tekAnsi,
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE6\x97\xA5\xE6\x9C\xAC\xC3\xBF"},
      {"no mark, windows-1252 holding one utf-8 look-alike", "na\xEFve \xC3\xA9 \xE0", true, TTextEncodingKind::tekAnsi,
       "na\xC3\xAFve \xC3\x83\xC2\xA9 \xC3\xA0"},
  };
  for (auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Text;
    TTextEncodingKind Kind;
    EXPECT_EQ(TryDecodeText(C.Bytes, Text, Kind), C.Ok);
    // Checked for refused texts as well: the kind has to be set even then, while the text is
    // compared only after success.
    EXPECT_EQ(Kind, C.Kind);
    if (C.Ok) {
      EXPECT_EQ(Text, C.Text);
    }
    // Read in pieces, a text without a mark is judged as it is whole, wherever a sequence is split.
    for (size_t Piece : {1, 2, 3, 4}) {
      // Has to remember an unfinished sequence from one piece to the next. With pieces of one byte
      // every multibyte sequence is split, and Finish must still count one that the end of the
      // text cuts off.
      TUtf8Likeness Likeness;
      for (size_t At = 0; At < C.Bytes.size(); At += Piece) Likeness.Feed(std::string_view(C.Bytes).substr(At, Piece));
      EXPECT_EQ(Likeness.Finish(), LooksLikeUtf8(C.Bytes)) << "pieces of " << Piece;
    }
  }
  EXPECT_THROW(DecodeText(std::string("\xFF\xFE\x00\x00", 4)), EUnsupportedTextEncoding);
}

namespace {
// The UTF-16 code units of Text in the byte order of Order, without a mark.
std::string Utf16Bytes(std::u16string_view Text, TTextEncodingKind Order) {
  std::string Out;
  for (char16_t C : Text) {
    const char Low = static_cast<char>(C & 0xFF), High = static_cast<char>(C >> 8);
    // The braces build a string of exactly two characters, so a zero byte is kept, as in the pair
    // E9 00 for an accented e in little-endian order.
    Out += Order == TTextEncodingKind::tekUtf16BE ? std::string{High, Low} : std::string{Low, High};
  }
  return Out;
}
}  // namespace

TEST(TextCodec, ReadsUnmarkedUtf16AndStrayBytesInUtf8) {
  // Mixes characters whose high byte is zero with two Japanese ones where it is not. 15 of the 17
  // units have a zero byte, which is enough to be recognised, whereas one of two units in a later
  // case is not.
  const std::u16string Outline = u"Root\r\n\tCaf\u00E9\r\n\t\t\u65E5\u672C";
  const std::string OutlineUtf8 = "Root\r\n\tCaf\xC3\xA9\r\n\t\t\xE6\x97\xA5\xE6\x9C\xAC";
  const auto Ansi = TTextEncodingKind::tekAnsi;
  // Bytes that are not valid UTF-8 are weighed against the valid sequences. Two sequences and one
  // stray are still UTF-8, with the stray read as windows-1252; one against one is a tie, and the
  // whole text is read as windows-1252.
  struct {
    const char* Name;
    std::string Bytes;
    TTextEncodingKind Wide;  // what DetectUnmarkedUtf16 finds
    std::string Text;
  } Cases[] = {
      {"utf-16le outline", Utf16Bytes(Outline, TTextEncodingKind::tekUtf16LE), TTextEncodingKind::tekUtf16LE,
       OutlineUtf8},
      {"utf-16be outline", Utf16Bytes(Outline, TTextEncodingKind::tekUtf16BE), TTextEncodingKind::tekUtf16BE,
       OutlineUtf8},
      {"utf-16le of two characters", std::string("A\0B\0", 4), TTextEncodingKind::tekUtf16LE, "AB"},
      {"zeros in half of the units are not enough", std::string("A\0BC", 4), Ansi, std::string("A\0BC", 4)},
      {"a zero unit: utf-32 or binary", std::string("A\0\0\0B\0\0\0", 8), Ansi, std::string("A\0\0\0B\0\0\0", 8)},
      {"odd length", std::string("A\0B\0C", 5), Ansi, std::string("A\0B\0C", 5)},
      {"empty", "", Ansi, ""},
      {"one byte", "A", Ansi, "A"},
      {"one utf-16 unit is too short to tell", std::string("A\0", 2), Ansi, std::string("A\0", 2)},
      {"three bytes", std::string("A\0B", 3), Ansi, std::string("A\0B", 3)},
      {"ascii", "Root\r\n\tA", Ansi, "Root\r\n\tA"},
      {"utf-8 with one stray 0xE9",
       "Gr\xC3\xBC\xC3\x9F"
       "e, caf\xE9",
       Ansi,
       "Gr\xC3\xBC\xC3\x9F"
       "e, caf\xC3\xA9"},
      {"strays as many as sequences: windows-1252", "\xC3\xA9 \xE9", Ansi, "\xC3\x83\xC2\xA9 \xC3\xA9"},
      {"windows-1252", "caf\xE9 \x80", Ansi, "caf\xC3\xA9 \xE2\x82\xAC"},
  };
  for (auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(DetectUnmarkedUtf16(C.Bytes), C.Wide);
    std::string Text;
    TTextEncodingKind Kind;
    ASSERT_TRUE(TryDecodeText(C.Bytes, Text, Kind));
    EXPECT_EQ(Kind, Ansi) << "no mark";
    EXPECT_EQ(Text, C.Text);
    // The outline holds Japanese characters, which windows-1252 lacks, so encoding as tekAnsi must
    // not lose them and must yield bytes that decode to the same text again.
    EXPECT_EQ(DecodeText(EncodeText(Text, Kind)), Text) << "written back in the kind read";
  }
  // A sample that is the start of a longer text: the whole text's length decides its parity.
  EXPECT_EQ(DetectUnmarkedUtf16(std::string("A\0B\0", 4), 7), TTextEncodingKind::tekAnsi);
  EXPECT_EQ(DetectUnmarkedUtf16(std::string("A\0B\0", 4), 8), TTextEncodingKind::tekUtf16LE);
  // A marked text is not unmarked UTF-16, and keeps its refusal.
  EXPECT_EQ(DetectUnmarkedUtf16(std::string("\xFE\xFF\0A\0B", 6)), TTextEncodingKind::tekAnsi);
  EXPECT_THROW(DecodeText(std::string("\xFE\xFF\0A\0B", 6)), EUnsupportedTextEncoding);
}

TEST(TextCodec, SavesEachKindAndRefusesOthersBeforeTouchingTheFile) {
  iwtest::TTempDir Dir;
  SaveTextFile(Dir.File("w.txt"), "A\xC3\xA4", TTextEncodingKind::tekUtf16LE);
  // The file starts with the mark FF FE, followed by the low byte of each unit first: 41 00 for A
  // and E4 00 for the umlaut.
  EXPECT_EQ(iwtest::ReadFile(Dir.File("w.txt")), std::string("\xFF\xFE\x41\x00\xE4\x00", 6));
  EXPECT_EQ(LoadTextFile(Dir.File("w.txt")), "A\xC3\xA4");
  try {
    // Big-endian UTF-16 can be recognised when reading unmarked text, but it is not offered for
    // writing.
    SaveTextFile(Dir.File("x.txt"), "A", TTextEncodingKind::tekUtf16BE);
    FAIL();
  } catch (const EUnsupportedTextEncoding& E) {
    EXPECT_EQ(E.Message, "Unsupported text encoding for output");
  }
  // Reading fails because the file does not exist, which shows that the kind was refused before
  // the file was created.
  EXPECT_THROW(iwtest::ReadFile(Dir.File("x.txt")), std::runtime_error);
  iwtest::WriteFile(Dir.File("m.txt"), "\xEF\xBB\xBFxy");
  // The mark is removed on loading, so it does not end up as an invisible first character of the
  // text.
  EXPECT_EQ(LoadUtf8File(Dir.File("m.txt")), "xy");
}
