// The spell checker over hunspell, its word scanner and the suggestion menu's items.
#include "editor/SpellCheckers.h"

#include <glib.h>
#include <hunspell.h>

#include <algorithm>
#include <cassert>

#include "foundation/FileUtil.h"
#include "foundation/IWPaths.h"
#include "foundation/Localization.h"
#include "foundation/TouchCaps.h"
#include "platform/Files.h"
#include "platform/GLibMemory.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"

namespace iw {

namespace {

// Points at the live checker without owning it: the constructor sets it and the destructor clears
// it. The static functions for live spelling read it and do nothing while it is null.
TIWSpellChecker* GSpellChecker = nullptr;

// Hunspell gives up on longer words; they pass unchecked.
constexpr size_t MaxWordBytes = 200;

// Covers the typed apostrophe and the typographic one (U+2019), so "don't" stays one word in
// either spelling.
bool IsApostrophe(char32_t C) noexcept {
  return C == U'\'' || C == U'\u2019';
}
// Marks count as well, so a letter followed by a separate combining accent is not cut in two.
bool IsWordChar(char32_t C) noexcept {
  return g_unichar_isalnum(C) || g_unichar_ismark(C);
}

// Start and End are byte offsets into the decoded text, End exclusive. They let code that walks by
// character cut slices out of the original bytes: a two-byte letter at the front has Start 0 and
// End 2.
struct TCodePoint {
  char32_t C;
  size_t Start, End;
};

// DecodeUtf8 moves Pos past the character it read, and the loop ends only because of that. Each
// End is the next entry's Start, so the entries cover S without gaps.
std::vector<TCodePoint> CodePoints(std::string_view S) {
  std::vector<TCodePoint> Out;
  for (size_t Pos = 0; Pos < S.size();) {
    const size_t Start = Pos;
    const char32_t C = DecodeUtf8(S, Pos);
    Out.push_back({C, Start, Pos});
  }
  return Out;
}

// Looks for ASCII digits byte by byte. The bytes of longer UTF-8 characters are all 0x80 or above,
// so none of them can match.
bool HasDigit(std::string_view Word) {
  return std::any_of(Word.begin(), Word.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// Upper- and lower-case letters counted.
struct TCaseCount {
  int Upper = 0, Lower = 0;
};
// Characters without case, such as digits or letters of a caseless script, add to neither count.
TCaseCount CountCases(const std::vector<TCodePoint>& Cps) {
  TCaseCount N;
  for (const TCodePoint& P : Cps) {
    if (g_unichar_isupper(P.C)) ++N.Upper;
    if (g_unichar_islower(P.C)) ++N.Lower;
  }
  return N;
}

// "THe": two capitals then small letters only.
bool HasDoubledCaps(std::string_view Word) {
  const std::vector<TCodePoint> Cps = CodePoints(Word);
  // "TH" is too short to tell. "THE" fails the next test because its third letter is a capital,
  // and "TH1" fails because no small letter follows.
  if (Cps.size() < 3 || !g_unichar_isupper(Cps[0].C) || !g_unichar_isupper(Cps[1].C)) return false;
  return std::all_of(Cps.begin() + 2, Cps.end(), [](const TCodePoint& P) { return !g_unichar_isupper(P.C); }) &&
         std::any_of(Cps.begin() + 2, Cps.end(), [](const TCodePoint& P) { return g_unichar_islower(P.C); });
}

// Turns "THe" into "The". Word must hold at least two characters, which HasDoubledCaps has
// established before Suggest calls this. The result is pieced together because the small letter
// may take a different number of bytes than the capital.
std::string LowerSecondLetter(std::string_view Word) {
  const std::vector<TCodePoint> Cps = CodePoints(Word);
  std::string Out(Word.substr(0, Cps[1].Start));
  AppendUtf8(Out, g_unichar_tolower(Cps[1].C));
  Out.append(Word.substr(Cps[1].End));
  return Out;
}

// The folded form serves only for comparing words, so that "The" and "the" count as equal;
// reported ranges still refer to the original text.
std::string FoldCase(std::string_view Word) {
  const TGMemory<char> F(g_utf8_casefold(Word.data(), static_cast<gssize>(Word.size())));
  return F.get() ? std::string(F.get()) : std::string(Word);
}

// Chunk is a stretch without white space. Only leading punctuation is trimmed, and only from this
// local view; trailing punctuation does not disturb the tests, which look at the beginning or the
// inside.
bool LooksLikeInternetAddress(std::string_view Chunk) {
  // Punctuation around an address belongs to the sentence.
  while (!Chunk.empty() && std::string_view("([<\"'").find(Chunk.front()) != std::string_view::npos)
    Chunk.remove_prefix(1);
  if (Chunk.find("://") != std::string_view::npos) return true;
  const std::string Lower = AsciiLowerCase(Chunk);
  if (Lower.starts_with("www.") || Lower.starts_with("mailto:")) return true;
  // A mail address needs something before the "@" and a dot somewhere after it, so a bare "@name"
  // does not count.
  const size_t At = Chunk.find('@');
  return At != std::string_view::npos && At > 0 && Chunk.find('.', At) != std::string_view::npos;
}

}  // namespace

std::string_view SpellCheckModeName(TSpellCheckMode Mode) noexcept {
  switch (Mode) {
    case TSpellCheckMode::smSystem:
      return "system";
    case TSpellCheckMode::smAddict:
      return "addict";
    case TSpellCheckMode::smNone:
      return "none";
  }
  // Reached only by a value outside the enumeration, which is then named like smNone.
  return "none";
}

// Because this is false, the constructor starts in smAddict and SetMode turns a request for
// smSystem into smAddict.
bool RichEditProofingAvailable() noexcept {
  return false;
}

// Returns byte ranges in text order. For "don't 42" the result is one range, Start 0 and Length 5;
// the run "42" is scanned but dropped for want of a letter.
std::vector<TTextRange> SplitSpellWords(std::string_view Text) {
  std::vector<TTextRange> Words;
  const std::vector<TCodePoint> Cps = CodePoints(Text);
  for (size_t I = 0; I < Cps.size();) {
    if (!IsWordChar(Cps[I].C)) {
      ++I;
      continue;
    }
    const size_t First = I;
    bool HasLetter = false;
    // The run began on a word character, so Cps[I - 1] exists when an apostrophe is met. An
    // apostrophe is taken only with a letter on both sides, so the run cannot end on one: the
    // closing quote in 'word' stays outside.
    while (I < Cps.size()) {
      if (IsWordChar(Cps[I].C)) {
        HasLetter = HasLetter || g_unichar_isalpha(Cps[I].C);
        ++I;
      } else if (IsApostrophe(Cps[I].C) && I + 1 < Cps.size() && g_unichar_isalpha(Cps[I + 1].C) &&
                 g_unichar_isalpha(Cps[I - 1].C)) {
        ++I;
      } else {
        break;
      }
    }
    if (HasLetter) Words.push_back({Cps[First].Start, Cps[I - 1].End - Cps[First].Start});
  }
  return Words;
}

std::vector<TTextRange> FindInternetAddresses(std::string_view Text) {
  std::vector<TTextRange> Out;
  const std::vector<TCodePoint> Cps = CodePoints(Text);
  for (size_t I = 0; I < Cps.size();) {
    if (g_unichar_isspace(Cps[I].C)) {
      ++I;
      continue;
    }
    const size_t First = I;
    while (I < Cps.size() && !g_unichar_isspace(Cps[I].C)) ++I;
    // The range spans the whole stretch, including punctuation the address test ignored, so
    // CheckText skips every word that begins anywhere in it.
    const TTextRange R{Cps[First].Start, Cps[I - 1].End - Cps[First].Start};
    if (LooksLikeInternetAddress(Text.substr(R.Start, R.Length))) Out.push_back(R);
  }
  return Out;
}

// ---------------------------------------------------------------------------------------------
// THunspellDictionary

void THunspellDictionary::THandleDeleter::operator()(Hunhandle* H) const noexcept {
  Hunspell_destroy(H);
}

// A failure throws nothing here but leaves FHandle null; Spell then accepts every word, Suggest
// returns nothing and Add does nothing.
THunspellDictionary::THunspellDictionary(const std::string& Folder, std::string_view Name) {
  const std::string Base = IncludeTrailingPathDelimiter(Folder) + std::string(Name);
  const std::string Aff = Base + ".aff", Dic = Base + ".dic";
  // Loaded() looks only at the handle, so absent files are ruled out before hunspell is asked for
  // one.
  if (!FileExistsQuiet(Aff) || !FileExistsQuiet(Dic)) return;
  FHandle.reset(Hunspell_create(Aff.c_str(), Dic.c_str()));
  if (!FHandle) return;
  const char* Encoding = Hunspell_get_dic_encoding(FHandle.get());
  // A dictionary that names no encoding is treated as UTF-8, and words then pass to hunspell
  // unconverted.
  FUtf8 = !Encoding || SameTextAscii(Encoding, "UTF-8");
}

THunspellDictionary::~THunspellDictionary() = default;

// An empty result means the word cannot be expressed in the dictionary's encoding; callers must
// test for it. The handle is needed only when FUtf8 is false, which can happen only after a
// successful load.
std::string THunspellDictionary::ToDictionary(std::string_view Word) const {
  if (FUtf8) return std::string(Word);
  gsize Written = 0;
  const TGMemory<char> Out(g_convert(Word.data(), static_cast<gssize>(Word.size()),
                                     Hunspell_get_dic_encoding(FHandle.get()), "UTF-8", nullptr, &Written, nullptr));
  return Out.get() ? std::string(Out.get(), Written) : std::string();
}

std::string THunspellDictionary::FromDictionary(std::string_view Word) const {
  if (FUtf8) return SanitizeUtf8(Word);
  gsize Written = 0;
  const TGMemory<char> Out(g_convert(Word.data(), static_cast<gssize>(Word.size()), "UTF-8",
                                     Hunspell_get_dic_encoding(FHandle.get()), nullptr, &Written, nullptr));
  return Out.get() ? std::string(Out.get(), Written) : std::string();
}

bool THunspellDictionary::Spell(std::string_view Word) const {
  // The limit counts bytes, not characters: 200 bytes hold 200 ASCII letters but only 100 two-byte
  // ones. Suggest and Add apply the same guard.
  if (!FHandle || Word.empty() || Word.size() > MaxWordBytes) return true;
  const std::string W = ToDictionary(Word);
  // A word the dictionary's character set cannot hold is not judged.
  return W.empty() || Hunspell_spell(FHandle.get(), W.c_str()) != 0;
}

std::vector<std::string> THunspellDictionary::Suggest(std::string_view Word) const {
  std::vector<std::string> Out;
  if (!FHandle || Word.empty() || Word.size() > MaxWordBytes) return Out;
  const std::string W = ToDictionary(Word);
  if (W.empty()) return Out;
  char** List = nullptr;
  // Hunspell allocates the list, and it must go back through Hunspell_free_list. The strings are
  // converted into copies first, and those that fail conversion are left out.
  const int N = Hunspell_suggest(FHandle.get(), &List, W.c_str());
  for (int I = 0; I < N; ++I)
    if (std::string S = FromDictionary(List[I]); !S.empty()) Out.push_back(std::move(S));
  if (List) Hunspell_free_list(FHandle.get(), &List, N);
  return Out;
}

// Hunspell_add affects only the dictionary in memory; the user's file is written by
// TIWSpellChecker::AddToDictionary.
void THunspellDictionary::Add(std::string_view Word) {
  if (!FHandle || Word.empty() || Word.size() > MaxWordBytes) return;
  if (const std::string W = ToDictionary(Word); !W.empty()) Hunspell_add(FHandle.get(), W.c_str());
}

// ---------------------------------------------------------------------------------------------
// TIWSpellChecker

TIWSpellChecker* SpellChecker() noexcept {
  return GSpellChecker;
}

TSpellCheckerConfig SpellCheckerConfigFor(const TAppPaths& Paths) {
  TSpellCheckerConfig C;
  // Without a spelling folder the file name stays empty, which turns off both loading and saving
  // of the user's words.
  if (!Paths.SpellingFolder.empty())
    C.CustomDictionaryFile = IncludeTrailingPathDelimiter(Paths.SpellingFolder) + std::string(CustomDictionaryFileName);
  return C;
}

// Reads the user's words but leaves the main dictionary to Main(). The instance constructed last
// becomes the global one.
TIWSpellChecker::TIWSpellChecker(TSpellCheckerConfig Config) : FConfig(std::move(Config)) {
  FMode = RichEditProofingAvailable() ? TSpellCheckMode::smSystem : TSpellCheckMode::smAddict;
  FLiveSpelling = !HasFullTouchSupport();
  LoadCustomDictionary();
  GSpellChecker = this;
}

THunspellDictionary& TIWSpellChecker::Main() const {
  // Read when first asked, not while the program starts: it takes a noticeable while.
  if (FMain) return *FMain;
  // This first object makes FMain non-null even when no folder yields a dictionary. The search is
  // then not repeated, and an unloaded dictionary accepts every word.
  FMain = std::make_unique<THunspellDictionary>(std::string(), FConfig.MainDictionary);
  for (const std::string& Folder : FConfig.DictionaryFolders) {
    auto D = std::make_unique<THunspellDictionary>(Folder, FConfig.MainDictionary);
    if (D->Loaded()) {
      FMain = std::move(D);
      break;
    }
  }
  // The user's words go in after the choice, since replacing FMain would discard words added
  // earlier.
  for (const std::string& Word : FCustomWords) FMain->Add(Word);
  return *FMain;
}

TIWSpellChecker::~TIWSpellChecker() {
  // The test keeps a newer instance registered when an older one is destroyed after it.
  if (GSpellChecker == this) GSpellChecker = nullptr;
}

void TIWSpellChecker::LoadCustomDictionary() {
  if (FConfig.CustomDictionaryFile.empty() || !FileExistsQuiet(FConfig.CustomDictionaryFile)) return;
  std::string Data;
  try {
    Data = ReadFileBytes(FConfig.CustomDictionaryFile);
  } catch (const std::exception&) {
    // An unreadable list leaves the session without the user's words; the file itself is kept.
    FCustomLoadFailed = true;
    return;
  }
  // In "ab\ncd" the first line ends at 2 and Pos becomes 3. The second has no line feed, so End is
  // the size, 5, and Pos becomes 6, which ends the loop.
  size_t Pos = 0;
  while (Pos < Data.size()) {
    size_t End = Data.find('\n', Pos);
    if (End == std::string::npos) End = Data.size();
    std::string_view Line(Data.data() + Pos, End - Pos);
    Pos = End + 1;
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    if (Line.empty()) continue;
    if (!IsValidUtf8(Line) || Line.size() > MaxWordBytes)
      FKeptCustomLines.emplace_back(Line);
    else
      FCustomWords.emplace(Line);
  }
}

void TIWSpellChecker::SetMode(TSpellCheckMode Value) {
  // The fallback comes before the comparison, so asking for smSystem while already in smAddict
  // notifies nobody.
  if (Value == TSpellCheckMode::smSystem && !RichEditProofingAvailable()) Value = TSpellCheckMode::smAddict;
  if (Value == FMode) return;
  FMode = Value;
  NotifyLiveControls();
}

void TIWSpellChecker::SetModeByName(std::string_view Name) {
  for (TSpellCheckMode M : {TSpellCheckMode::smSystem, TSpellCheckMode::smAddict, TSpellCheckMode::smNone})
    if (SameTextAscii(Name, SpellCheckModeName(M))) {
      SetMode(M);
      return;
    }
}

// There is no comparison with the old options, so every call makes the registered edits check
// again.
void TIWSpellChecker::SetOptions(const TSpellOptions& Value) {
  FOptions = Value;
  NotifyLiveControls();
}

void TIWSpellChecker::SetLiveSpelling(bool Value) {
  if (Value == FLiveSpelling) return;
  FLiveSpelling = Value;
  NotifyLiveControls();
}

bool TIWSpellChecker::WordAcceptable(std::string_view Word) const {
  // Both lists match exactly, including case: ignoring "foo" does not cover "Foo". A hit here also
  // avoids loading the main dictionary.
  if (FIgnoredWords.contains(std::string(Word)) || FCustomWords.contains(std::string(Word))) return true;
  return Main().Spell(Word);
}

bool TIWSpellChecker::CheckWord(std::string_view Word) const {
  if (Word.empty()) return true;
  if (FOptions.IgnoreWithNumbers && HasDigit(Word)) return true;
  if (FOptions.IgnoreUpperCase) {
    const TCaseCount N = CountCases(CodePoints(Word));
    // At least one capital is required, so a word in a caseless script is still checked. "ABC1"
    // passes, as the digit counts on neither side.
    if (N.Upper > 0 && N.Lower == 0) return true;
  }
  if (WordAcceptable(Word)) return true;
  return FOptions.AllowConcatenated && CheckConcatenatedWord(Word);
}

// A denied word passes when the parts between its capitals pass: "WordsLikeThis" as "Words",
// "Like" and "This". A word without a capital after its first letter gets no second chance.
bool TIWSpellChecker::CheckConcatenatedWord(std::string_view Word) const {
  const std::vector<TCodePoint> Cps = CodePoints(Word);
  const auto PartAcceptable = [&](size_t From, size_t To) {  // code point indexes, To exclusive
    if (From >= To) return true;
    return WordAcceptable(Word.substr(Cps[From].Start, Cps[To - 1].End - Cps[From].Start));
  };
  size_t Start = 0;
  // For "WordsLikeThis" the capital at 0 closes an empty part, which passes; the one at 5 checks
  // "Words" and the one at 9 checks "Like". "This" is left for the return.
  for (size_t I = 0; I < Cps.size(); ++I) {
    if (!g_unichar_isupper(Cps[I].C)) continue;
    if (!PartAcceptable(Start, I)) return false;
    Start = I;
  }
  // Start is still 0 when no capital follows the first letter. The only part would then be the
  // whole word, which CheckWord has already seen fail.
  return Start > 0 && PartAcceptable(Start, Cps.size());
}

std::vector<TSpellRange> TIWSpellChecker::CheckText(std::string_view Text) const {
  std::vector<TSpellRange> Out;
  std::vector<TTextRange> Skip;
  if (FOptions.IgnoreInternet) Skip = FindInternetAddresses(Text);
  const auto Skipped = [&](const TTextRange& W) {
    return std::any_of(Skip.begin(), Skip.end(),
                       [&](const TTextRange& S) { return W.Start >= S.Start && W.Start < S.Start + S.Length; });
  };
  std::string PrevFolded;
  // npos means there is no previous word to compare with: at the beginning, and again after a
  // skipped address.
  size_t PrevEnd = std::string_view::npos;
  for (const TTextRange& W : SplitSpellWords(Text)) {
    if (Skipped(W)) {
      PrevEnd = std::string_view::npos;
      continue;
    }
    const std::string_view Word = Text.substr(W.Start, W.Length);
    const std::string Folded = FoldCase(Word);
    // Two equal words with only white space between them.
    const bool Repeated =
        FOptions.ReportRepeated && PrevEnd != std::string_view::npos && Folded == PrevFolded &&
        std::all_of(Text.begin() + PrevEnd, Text.begin() + W.Start, [](char C) { return C == ' ' || C == '\t'; });
    // Updated before the word is judged, so in "the the the" both the second and the third are
    // reported. A line break between equal words prevents the report, as only spaces and tabs are
    // accepted there.
    PrevFolded = Folded;
    PrevEnd = W.Start + W.Length;
    if (Repeated) {
      Out.push_back({W, TSpellIssue::siRepeated});
      continue;
    }
    // Comes before CheckWord because the concatenation rule could accept "THe" as "T" and "He". A
    // word in the user's list is exempt.
    if (FOptions.ReportDoubledCaps && HasDoubledCaps(Word) && !FCustomWords.contains(std::string(Word))) {
      Out.push_back({W, TSpellIssue::siDoubledCaps});
      continue;
    }
    if (CheckWord(Word)) continue;
    // The extra byte in the lookup is the dot: when "etc" fails, "etc." is tried. If that fails
    // too, the reported range still leaves the dot out.
    if (FOptions.Abbreviations && W.Start + W.Length < Text.size() && Text[W.Start + W.Length] == '.' &&
        WordAcceptable(Text.substr(W.Start, W.Length + 1)))
      continue;
    Out.push_back({W, TSpellIssue::siMisspelled});
  }
  return Out;
}

std::vector<std::string> TIWSpellChecker::Suggest(std::string_view Word) const {
  std::vector<std::string> Out;
  // The corrected capitals lead the list, and the loop below drops the same word if the dictionary
  // offers it as well.
  if (HasDoubledCaps(Word)) Out.push_back(LowerSecondLetter(Word));
  for (std::string& S : Main().Suggest(Word))
    if (std::find(Out.begin(), Out.end(), S) == Out.end()) Out.push_back(std::move(S));
  return Out;
}

void TIWSpellChecker::IgnoreAll(std::string_view Word) {
  if (Word.empty()) return;
  FIgnoredWords.emplace(Word);
  NotifyLiveControls();
}

void TIWSpellChecker::AddToDictionary(std::string_view Word) {
  // The file holds one word per line, so a line break inside a word would split it at the next
  // load. Words rejected here are dropped without an error.
  if (Word.empty() || !IsValidUtf8(Word) || Word.size() > MaxWordBytes ||
      Word.find_first_of("\r\n") != std::string_view::npos)
    return;
  if (!FCustomWords.emplace(Word).second) return;
  Main().Add(Word);
  // The edits are told before the file is touched, so they accept the word even if saving throws.
  NotifyLiveControls();
  if (FConfig.CustomDictionaryFile.empty()) return;
  const std::string& FileName = FConfig.CustomDictionaryFile;
  // The file is rewritten whole: the user's words in the set's sorted order, then the lines that
  // were kept unread.
  std::string Data;
  for (const std::string& W : FCustomWords) Data += W + "\n";
  for (const std::string& Line : FKeptCustomLines) Data += Line + "\n";
  if (const std::string Folder = ExtractFilePath(FileName); !Folder.empty()) g_mkdir_with_parents(Folder.c_str(), 0755);
  if (FCustomLoadFailed) {
    // The file the session could not read holds the user's earlier words: it is kept beside.
    if (const int Code = SetFileAside(FileName))
      throw EFileError(Format("Cannot move the unreadable file \"%s\" aside, so it is kept as it is: %s", FileName,
                              ErrnoText(Code)));
    // Cleared only once the old file has been moved. After a throw the next save tries the move
    // again, and after success later saves do not set aside the file this session wrote.
    FCustomLoadFailed = false;
  }
  WriteFileAtomic(FileName, Data);
}

std::vector<TSpellRange> TIWSpellChecker::LiveSpellingRanges(std::string_view Text) {
  const TIWSpellChecker* S = GSpellChecker;
  if (!S || S->FMode != TSpellCheckMode::smAddict || !S->FLiveSpelling) return {};
  return S->CheckText(Text);
}

// The list holds plain pointers and owns nothing, so an edit must be removed before it is
// destroyed. Registering twice has no effect, which keeps it to one call per change.
void TIWSpellChecker::AddLiveControl(TSpellLiveControl& Edit) {
  if (!GSpellChecker) return;
  auto& L = GSpellChecker->FLiveControls;
  if (std::find(L.begin(), L.end(), &Edit) == L.end()) L.push_back(&Edit);
}

void TIWSpellChecker::RemoveLiveControl(TSpellLiveControl& Edit) {
  if (!GSpellChecker) return;
  std::erase(GSpellChecker->FLiveControls, &Edit);
}

void TIWSpellChecker::NotifyLiveControls() {
  // An edit may go away while it hears of the change; only those still registered are told.
  const std::vector<TSpellLiveControl*> Snapshot = FLiveControls;
  // Walking the copy keeps the loop valid while SpellingChanged adds or removes edits. The live
  // list is searched again before each call, so a removed edit's pointer is compared but not
  // followed; one added meanwhile waits for the next change.
  for (TSpellLiveControl* C : Snapshot)
    if (std::find(FLiveControls.begin(), FLiveControls.end(), C) != FLiveControls.end()) C->SpellingChanged();
}

void TIWSpellChecker::StopCheck() {
  if (OnStopCheck) OnStopCheck();
}

// The running check is stopped before the owner changes, so during OnStopCheck CheckOwner() still
// gives the previous owner.
void TIWSpellChecker::BeginCheckRun(const TComponent* Owner) {
  StopCheck();
  FCheckOwner = Owner;
}

void TIWSpellChecker::EndCheckRun(const TComponent* Owner) {
  // The null test matters because FCheckOwner is null between runs, and a null Owner would
  // otherwise match it.
  if (!Owner || Owner != FCheckOwner) return;
  // Cleared before StopCheck, so a handler that calls EndCheckRun again returns at the test above.
  FCheckOwner = nullptr;
  StopCheck();
}

// ---------------------------------------------------------------------------------------------
// The suggestion menu

std::vector<TSpellMenuItem> SpellMenuItems(const std::vector<std::string>& Suggestions, const TSpellEditState& Edit) {
  using C = TSpellMenuCommand;
  std::vector<TSpellMenuItem> Items;
  // Suggestions take the commands from 16 up, and the cap of 240 keeps the last at 16 + 239 = 255,
  // just below smcEditUndo. IsEditCommand relies on that border.
  for (size_t I = 0; I < Suggestions.size() && I < 256 - 16; ++I)
    Items.push_back({Suggestions[I], static_cast<C>(static_cast<uint16_t>(C::smcFirstSuggestion) + I)});
  // Added only after suggestions, so the menu does not open with a separator.
  if (!Items.empty()) Items.push_back({"-"});
  Items.push_back({Translate("spell_menu_ignore_all", "Ignore All"), C::smcIgnoreAll});
  Items.push_back({Translate("spell_menu_add", "Add to Dictionary"), C::smcAdd});
  Items.push_back({"-"});
  // The last two values are the shortcut and whether the item is enabled, here taken from the
  // edit's state. Items that omit them have no shortcut and are enabled.
  Items.push_back({Translate("editor_menu_undo", "Undo"), C::smcEditUndo, TShortCut(scCtrl | 'Z'), Edit.CanUndo});
  Items.push_back({"-"});
  Items.push_back({Translate("topic_menu_cut", "Cut"), C::smcEditCut, TShortCut(scCtrl | 'X'), Edit.HasSelection});
  Items.push_back({Translate("action_copy", "Copy"), C::smcEditCopy, TShortCut(scCtrl | 'C'), Edit.HasSelection});
  Items.push_back(
      {Translate("action_paste", "Paste"), C::smcEditPaste, TShortCut(scCtrl | 'V'), Edit.ClipboardHasText});
  Items.push_back({"-"});
  Items.push_back({Translate("action_select_all", "Select All"), C::smcEditSelectAll, TShortCut(scCtrl | 'A'), true});
  return Items;
}

}  // namespace iw
