// The iThoughts reader and importer: the map XML becomes topics, the archive's pictures become the
// map's images (checked for size before they are decoded), and the result a native document.
#include "exchange/IThoughtsConverters.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unordered_map>

#include "exchange/OutlineWalks.h"
#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/SHA.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/filers/IWFilers.h"
#include "model/format/IwdxArchivers.h"
#include "model/format/IwdxFormat.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/Pictures.h"
#include "platform/Utf8.h"

namespace iw {

// ---- Names

std::string IThoughtsImageKey(std::string_view AttachmentId) {
  // Both sides of a picture reference come through here: ReadRoot passes the "att-id" of a topic,
  // ExtractPictures the folder name in the archive. Lowering the case before hashing makes "AB-1"
  // in the XML meet "ab-1" in the archive; if only one caller changed its input, the topics would
  // lose their pictures.
  TSHA Sha;
  Sha.UpdateString(AsciiLowerCase(AttachmentId));
  Sha.Final();
  // The key is compared as text and also names a file through GetFileName, so the digest must have
  // one spelling.
  return AsciiLowerCase(Sha.GetDigestHex());
}

namespace {

// From has to be lower case, because IThoughtsIconName lowers the name before it looks it up. The
// views point at string literals, so nothing here owns memory.
struct TIconEntry {
  std::string_view From;
  std::string_view To;
};

// Several names may share one stock icon, as the five calendars do. A From entered twice would
// keep its first icon, since IconMap fills the map with emplace.
constexpr TIconEntry IconTable[] = {
    {"signal-flag-red", "ic8_48_red_flag"},
    {"signal-flag-yellow", "ic8_48_yellow_flag"},
    {"signal-flag-green", "ic8_48_green_flag"},
    {"icon-signal-flag-checkered", "ic8_48_finish_flag"},
    {"icon-hat-black", "ic8_48_black_hat"},
    {"icon-hat-blue", "ic8_48_blue_hat"},
    {"icon-hat-green", "ic8_48_green_hat"},
    {"icon-hat-red", "ic8_48_red_hat"},
    {"icon-hat-white", "ic8_48_white_hat"},
    {"icon-hat-yellow", "ic8_48_yellow_hat"},
    {"arrow-down-blue", "ic8_48_arrow_down"},
    {"arrow-left-blue", "ic8_48_arrow_left"},
    {"arrow-right-blue", "ic8_48_arrow_right"},
    {"arrow-up-blue", "ic8_48_arrow_up"},
    {"arrow-up-green", "ic8_48_chart_up"},
    {"arrow-down-red", "ic8_48_chart_down"},
    {"smiley_happy", "ic8_48_emoticon_happy"},
    {"icon-smiley-neutral", "ic8_48_neutral"},
    {"smiley_sad", "ic8_48_emoticon_sad"},
    {"icon-money", "ic8_48_coins"},
    {"hand-stop", "ic8_48_construction"},
    {"hand-thumb-down", "ic8_48_thumbs_down"},
    {"hand-thumb-up", "ic8_48_thumbs_up"},
    {"question", "ic8_48_question"},
    {"icon-questionmark", "ic8_48_question"},
    {"icon-information", "ic8_48_information"},
    {"icon-exclamationmark", "ic8_48_high_priority"},
    {"alert", "ic8_48_warning"},
    {"icon-add", "ic8_48_plus"},
    {"cross", "ic8_48_delete"},
    {"sign-forbidden", "denied"},
    {"sign-stop", "ic8_48_construction"},
    {"idea", "ic8_48_light_on"},
    {"icon-camera", "ic8_48_camera"},
    {"auction-hammer", "ic8_48_hammer"},
    {"bell", "ic8_48_bell"},
    {"bomb", "bomb"},
    {"dynamite", "ic8_48_bang"},
    {"fire", "ic8_48_campfire"},
    {"hourglass", "ic8_48_hourglass"},
    {"target", "ic8_48_target"},
    {"view", "ic8_48_find"},
    {"icon-airplane", "ic8_48_airplane"},
    {"icon-alarmclock", "ic8_48_time"},
    {"icon-bug", "ic8_48_ladybird"},
    {"icon-businessmen", "ic8_48_user_finance"},
    {"icon-car", "ic8_48_car"},
    {"icon-clients", "ic8_48_laptop"},
    {"icon-cup", "ic8_48_coffee"},
    {"icon-data", "database"},
    {"icon-desktop", "ic8_48_laptop"},
    {"icon-earth", "ic8_48_globe"},
    {"icon-flash", "ic8_48_create"},
    {"icon-gear", "ic8_48_todo"},
    {"icon-heart", "ic8_48_emoticon_heart"},
    {"icon-key", "ic8_48_key"},
    {"icon-lock-open", "ic8_48_unlock"},
    {"icon-lock", "ic8_48_lock"},
    {"icon-mail", "ic8_48_email"},
    {"icon-printer", "ic8_48_print"},
    {"icon-scales", "ic8_48_balance"},
    {"icon-star", "ic8_48_favorite"},
    {"icon-telephone", "ic8_48_phone"},
    {"icon-pencil", "ic8_48_pencil"},
    {"icon-book", "ic8_48_book_open"},
    {"icon-certificate", "rosette"},
    {"icon-cloud", "ic8_48_cloud"},
    {"icon-compasses", "ic8_48_compass"},
    {"icon-folder", "ic8_48_folder"},
    {"icon-document", "ic8_48_document"},
    {"icon-male", "ic8_48_user_male"},
    {"icon-female", "ic8_48_user_female"},
    {"icon-paperclip", "ic8_48_attach"},
    {"icon-signpost", "ic8_48_arrow_divide"},
    {"icon-calendar1", "ic8_48_calendar"},
    {"icon-calendar7", "ic8_48_calendar"},
    {"icon-calendar12", "ic8_48_calendar"},
    {"icon-calendar31", "ic8_48_calendar"},
    {"icon-calendar52", "ic8_48_calendar"},
    {"currency-dollar", "ic8_48_banknotes"},
    {"currency-euro", "ic8_48_banknotes"},
    {"currency-pound", "ic8_48_banknotes"},
    {"currency-yen", "ic8_48_banknotes"},
    {"icon-currency-won", "ic8_48_banknotes"},
    {"icon-currency-yuan", "ic8_48_banknotes"},
};

// Built on the first call and kept until the program ends, so the reference stays valid and
// IThoughtsIconName can compare iterators from separate calls.
const std::unordered_map<std::string, std::string>& IconMap() {
  static const std::unordered_map<std::string, std::string> Map = [] {
    std::unordered_map<std::string, std::string> M;
    for (const TIconEntry& E : IconTable) M.emplace(std::string(E.From), std::string(E.To));
    // "p0" to "p9" become "ic8_48_circled_0" to "ic8_48_circled_9"; "p10" has no entry and ends as
    // the missing icon.
    for (int D = 0; D <= 9; ++D) M.emplace("p" + std::to_string(D), "ic8_48_circled_" + std::to_string(D));
    return M;
  }();
  return Map;
}

// Gives 0 to 15, or -1 for a character that is no hex digit; UrlDecode tests both digits for -1
// before it combines them.
int HexValue(char C) noexcept {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// "%XX" sequences become their bytes; a sequence that would give a control character, or broken
// UTF-8, leaves the text as it was.
std::string UrlDecode(std::string_view S) {
  std::string Out;
  Out.reserve(S.size());
  for (size_t I = 0; I < S.size(); ++I) {
    // Two characters must follow the percent sign, or the reads would run past the end. An
    // incomplete or non-hex sequence such as "%4" at the end or "%zz" is copied as plain text.
    if (S[I] == '%' && I + 2 < S.size() && HexValue(S[I + 1]) >= 0 && HexValue(S[I + 2]) >= 0) {
      const char C = static_cast<char>(HexValue(S[I + 1]) * 16 + HexValue(S[I + 2]));
      // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
      // for control characters. The whole input is returned, so "a%20b%0A" keeps its "%20" too.
      if (static_cast<unsigned char>(C) < 0x20) return std::string(S);
      Out += C;
      // Together with the loop's own step this passes all three characters. Decoded output is not
      // scanned again: "%2541" becomes "%41", not "A".
      I += 2;
    } else {
      Out += S[I];
    }
  }
  // Validity can be judged only on the finished text, because one character may come from several
  // sequences: "%C3%A9" is valid as a pair, while "%C3" alone gives the input back.
  return IsValidUtf8(Out) ? Out : std::string(S);
}

std::string RelativeToMap(std::string Path) {
  // "sub/a.iwdx" becomes "./sub/a.iwdx", while "../a.iwdx" and "/maps/a.iwdx" stay as they are.
  // The empty test guards the look at the first character; an empty path gives "./".
  if (Path.empty() || (Path[0] != '.' && Path[0] != '/' && Path[0] != '\\')) Path = "./" + Path;
  return Path;
}

}  // namespace

std::string IThoughtsIconName(std::string_view Name) {
  const auto Found = IconMap().find(AsciiLowerCase(Name));
  return Found != IconMap().end() ? Found->second : std::string(itmz::MissingIcon);
}

void ApplyIThoughtsLink(TMindMapNode& Topic, std::string_view Link) {
  const size_t Sep = Link.find("://");
  if (Sep == std::string_view::npos) {
    Topic.SetCloudLink(RelativeToMap(UrlDecode(Link)), "");
    return;
  }
  if (!SameTextAscii(Link.substr(0, Sep), "ithoughts")) {
    // The address goes in undecoded, since the escapes in a web address are part of it.
    Topic.SetUrlLink(Link);
    return;
  }
  std::string Rest(Link.substr(Sep + 3));
  constexpr std::string_view OpenPrefix = "open?path=";
  if (StartsText(OpenPrefix, Rest)) {
    Rest = Trim(std::string_view(Rest).substr(OpenPrefix.size()));
    if (EndsText(".itmz", Rest)) Rest.replace(Rest.size() - 5, 5, ".iwdx");
  }
  Topic.SetCloudLink(RelativeToMap(UrlDecode(Rest)), "");
}

// ---- Reader

void TIThoughtsMindMapReader::ReadRoot(const TXMLDocument& Document) {
  const TXMLElement* Root = Document.GetDocumentElement();
  // A missing root, a root of another name and a root without topics all leave Topics null and so
  // end in the same error.
  const TXMLElement* Topics = Root && Root->IsElement(itmz::Root) ? Root->ChildByPath({itmz::Topics}) : nullptr;
  if (!Topics || Topics->Kind != TXMLNodeKind::xnkElement)
    throw EForeignFormatError(Translate("import_invalid_itmz", "Invalid itmz document"));

  WalkElementTree(*Topics, TOutlinePlace{}, [this](const TXMLElement& E, const TOutlinePlace& Place) {
    if (E.Kind != TXMLNodeKind::xnkElement || !E.IsElement(itmz::Topic)) return std::optional<TOutlinePlace>();
    const TDictionary& A = E.Attributes;
    TMindMapNode* Topic = CreateOutlineTopic(Place.Parent, A.GetValue(itmz::Text));
    // Relationships name their ends by this value, so the topics have to be read before the
    // relationships further down. A value that is no GUID is not taken over.
    if (const std::string& Uuid = A.GetValue(itmz::Uuid); IsElementGuid(Uuid)) Topic->SetGuid(Uuid);
    if (const std::string& Note = A.GetValue(itmz::Note); !Note.empty()) Topic->SetNote(Note, tfPlain);
    if (const std::string& Icon = A.GetValue(itmz::Icon); !Icon.empty()) {
      // "tick" becomes a check box at 100 percent and "tickbox" one at 0. Other names go to the
      // icon table, so an unknown name shows the missing icon rather than none.
      if (SameTextAscii(Icon, itmz::Tick) || SameTextAscii(Icon, itmz::TickBox)) {
        Topic->SetCheckboxMode(cbmCheckbox);
        Topic->SetProgress(SameTextAscii(Icon, itmz::Tick) ? 100 : 0);
      } else {
        Topic->SetIcon(IThoughtsIconName(Icon));
      }
    }
    if (const std::string& Link = A.GetValue(itmz::Link); !Link.empty()) ApplyIThoughtsLink(*Topic, Link);
    // The key is set without asking whether the picture exists. WriteImportedDocument later leaves
    // out keys that have no file.
    if (const std::string& Id = A.GetValue(itmz::AttachmentId); !Id.empty())
      Topic->SetEmbeddedImage(IThoughtsImageKey(Id));
    return std::optional<TOutlinePlace>(ChildPlace(Topic, Place));
  });

  const TXMLElement* Relations = Root->ChildByPath({itmz::Relationships});
  // Relationships are optional, unlike the topics: a map without them is complete here.
  if (!Relations) return;
  const auto IsRelationship = [](const TXMLElement& R) {
    return R.Kind == TXMLNodeKind::xnkElement && R.IsElement(itmz::Relationship);
  };
  // Counts with the same test as the loop below, and before the first cross link is made, so text
  // between the elements does not count.
  CheckReadElementCounts(
      0, static_cast<size_t>(std::count_if(Relations->GetChildren().begin(), Relations->GetChildren().end(),
                                           [&](const auto& R) { return IsRelationship(*R); })));
  // Both ends are looked up once per relationship: the topics by GUID, the first topic of a GUID
  // winning as in TMindMap::FindNodeByGuid.
  std::unordered_map<std::string_view, TMindMapNode*> TopicsByGuid;
  // The keys are views that own no text, so no topic's GUID may change while this index is in use;
  // the loop below sets GUIDs on links only.
  TopicsByGuid.reserve(static_cast<size_t>(FMap.GetNodeCount()));
  for (int I = 0; I < FMap.GetNodeCount(); ++I)
    if (TMindMapNode* Topic = FMap.GetNode(I); Topic->HasGuid()) TopicsByGuid.emplace(Topic->GetGuid(), Topic);
  const auto FindTopic = [&TopicsByGuid](std::string_view Guid) {
    const auto Found = TopicsByGuid.find(Guid);
    return Found != TopicsByGuid.end() ? Found->second : nullptr;
  };
  for (const auto& R : Relations->GetChildren()) {
    if (!IsRelationship(*R)) continue;
    TMindMapNode* Source = FindTopic(R->Attributes.GetValue(itmz::End1));
    TMindMapNode* Target = FindTopic(R->Attributes.GetValue(itmz::End2));
    // Tested before CreateCrossLink, so the map gets no link with an open end. A relationship from
    // a topic to itself is dropped as well.
    if (!Source || !Target || Source == Target) continue;
    TCrossLink* Link = CreateCrossLink();
    if (const std::string& Uuid = R->Attributes.GetValue(itmz::Uuid); IsElementGuid(Uuid)) Link->SetGuid(Uuid);
    Link->Source = Source;
    Link->Target = Target;
  }
}

void InstallIThoughtsReader() {
  TIWFilerFactory* Factory = FilerFactory();
  if (!Factory) throw Exception("The iThoughts format needs the native format installed first");
  Factory->RegisterReader(ReaderClassOf<TIThoughtsMindMapReader>(), TMindMapFormatKind::mfkIThoughts);
}

// ---- Work folder

TImportWorkFolder::TImportWorkFolder(std::string_view Prefix) {
  const std::string Base = IncludeTrailingPathDelimiter(GetTempDir()) + std::string(Prefix);
  for (int N = 1;; ++N) {
    const std::string Path = Base + std::to_string(N);
    // Declared inside the loop, so each try starts without an error. A false result without an
    // error means the folder exists and the next number is tried; a real error ends the search at
    // once.
    std::error_code Error;
    // create_directory answers false for an existing folder, so two imports never share one.
    if (std::filesystem::create_directory(Path, Error)) {
      FPath = IncludeTrailingPathDelimiter(Path);
      return;
    }
    if (Error || N >= 100000)
      throw Exception(Format("Cannot make a work folder in %s: %s", GetTempDir(),
                             Error ? Error.message() : std::string("too many folders")));
  }
}

TImportWorkFolder::~TImportWorkFolder() {
  DeleteFolderQuiet(ExcludeTrailingPathDelimiter(FPath));
}

// ---- Importer

namespace {

// The picture as the image store keeps it: reduced to fit IThoughtsPictureMaxSide, a PNG kept as
// it is when it fits. Raises EPictureError for pictures that cannot be read or are too large.
std::string ConvertPicture(const std::string& Bytes, std::string_view EntryName) {
  // The header first: nothing is decoded for a picture that claims too many pixels.
  const TPictureInfo Info = ReadPictureInfo(Bytes, EntryName);
  // At least 1, as both sides are divisors below. The product needs 64 bits: 50000 x 50000 is
  // 2,500,000,000, more than a 32-bit int holds.
  const int64_t W = std::max(Info.Width, 1), H = std::max(Info.Height, 1);
  // The limit is 67,108,864 pixels, and a picture of exactly that many, such as 8192 x 8192, still
  // passes.
  if (W * H > IThoughtsPictureMaxPixels)
    throw EPictureError(Format("Picture is too large (%d x %d pixels)", static_cast<int>(W), static_cast<int>(H)));
  // The smaller of the two side ratios, at most 1, so pictures are not enlarged. For 1600 x 1200
  // the ratios are 0.4 and 0.533; 0.4 wins and gives 640 x 480.
  const double S = std::min(double(std::min<int64_t>(W, IThoughtsPictureMaxSide)) / double(W),
                            double(std::min<int64_t>(H, IThoughtsPictureMaxSide)) / double(H));
  // A very flat picture would lose a side: 5000 x 2 has the scale 0.128, and 2 * 0.128 rounds to
  // 0, which becomes 1.
  const int NewW = std::max(1, static_cast<int>(Round(double(W) * S)));
  const int NewH = std::max(1, static_cast<int>(Round(double(H) * S)));
  const bool IsPng = EndsText(".png", EntryName);
  if (IsPng && Info.Format == TPictureFormat::Png) {
    // Decoded even when the bytes are kept unchanged, so a PNG that fails to decode is not stored.
    TPngImage Png = TPngImage::Decode(Bytes);
    if (S >= 1) return Bytes;
    // True-colour images are resized in place; other colour types are drawn through a raster into
    // a new PNG.
    if (Png.ColorType() == TPngColorType::RGB || Png.ColorType() == TPngColorType::RGBAlpha) {
      ResizePng(Png, NewW, NewH);
    } else {
      TPngImage Out;
      StretchGraphicToPng(Png.ToRaster(), Out, NewW, NewH);
      return Out.Encode();
    }
    return Png.Encode();
  }
  // Anything else is a photo: a JPEG decodes at the smallest eighth that still covers the target.
  const TRasterImage Raster = DecodePicture(Bytes, EntryName, TDecodeOptions{NewW, NewH});
  // The result is a PNG for a JPEG too, even one that needs no reduction.
  TPngImage Out;
  StretchGraphicToPng(Raster, Out, NewW, NewH);
  return Out.Encode();
}

// The key of a picture entry "assets/KEY/…": the folder right below "assets"; empty for other entries.
std::string AssetFolderOf(std::string_view Name) {
  std::string Path(Name);
  std::replace(Path.begin(), Path.end(), '\\', '/');
  if (!StartsText(itmz::AssetsFolder, Path)) return {};
  // For "assets/ABC/pic.png" Start is 7 and Slash 10, which gives "ABC". "assets/pic.png" has no
  // second slash and "assets//pic.png" has an empty folder name; both give an empty key.
  const size_t Start = itmz::AssetsFolder.size();
  const size_t Slash = Path.find('/', Start);
  if (Slash == std::string::npos || Slash == Start) return {};
  return Path.substr(Start, Slash - Start);
}

std::string OldFormatMessage(std::string_view Reason) {
  return Format(
      Translate("import_itmz_old_format", "Error converting Mind Map\\nThis old itmz format is not supported.\\n\\n%s"),
      std::string(Reason));
}

}  // namespace

void TIThoughtsImporter::ExtractPictures(TZipArchiveReader& Archive, TFileBasedImageStore& Images) {
  // Pictures of one folder share a key and thus a file name, so this order decides which is
  // written last: with a.png and b.jpg it is b.jpg. No name ends in two of the masks, so an entry
  // is converted once at most.
  for (std::string_view Mask : {".png", ".jpg", ".jpeg"})
    for (int I = 0; I < Archive.GetEntryCount(); ++I) {
      const TZipEntryInfo& Entry = Archive.GetEntry(I);
      if (Entry.IsFolder() || !EndsText(Mask, Entry.Name)) continue;
      const std::string Folder = AssetFolderOf(Entry.Name);
      if (Folder.empty()) continue;
      try {
        const std::string Stored = ConvertPicture(Archive.ReadEntry(I), Entry.Name);
        const std::string FileName = Images.GetFileName(IThoughtsImageKey(Folder));
        WriteFileAtomic(FileName, Stored);
        // Without a positive time the file keeps the time of writing. Failing to set the time is
        // ignored, as the picture itself is already stored.
        if (Entry.Modified > 0) {
          std::error_code Ignored;
          std::filesystem::last_write_time(
              FileName, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(Entry.Modified)),
              Ignored);
        }
      } catch (const std::exception&) {
        // A picture that cannot be read or kept is left out; the map shows it as missing.
      }
    }
}

void TIThoughtsImporter::ReadArchive(const std::string& FileName, TMindMap& Map, TFileBasedImageStore& Images,
                                     TFailureMode Failure) {
  // Opening checks the central directory against the native documents' bounds: entry count,
  // declared sizes and names.
  std::unique_ptr<TZipArchiveReader> Archive = TZipArchiveReader::OpenFile(FileName);
  std::string MapXml;
  try {
    // Read ahead of the pictures, so an archive without a map fails before any conversion. Opening
    // lies outside the try block and keeps its own errors; here a missing entry and an archive
    // error while reading both become the old-format message.
    if (!Archive->ReadEntry(itmz::MapEntry, MapXml))
      throw EArchiveError(Format("The archive \"%s\" has no entry \"%s\"", FileName, std::string(itmz::MapEntry)));
  } catch (const EArchiveError& E) {
    throw ZADIzuzaVevudurov(OldFormatMessage(E.Message));
  }
  ExtractPictures(*Archive, Images);
  // MapXml holds its own text, so the archive can be closed before the parsing starts.
  Archive.reset();
  // UTF-8 with or without a byte-order mark.
  std::string_view Text = MapXml;
  if (Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
  Map.LoadFromText(Text, "", Failure, TMindMapFormatKind::mfkIThoughts);
}

void WriteImportedDocument(const TMindMap& Map, TFileBasedImageStore& Images, const std::string& WorkFolder,
                           const std::string& NewFileName) {
  const std::string MapFile = IncludeTrailingPathDelimiter(WorkFolder) + "mindmap.xml";
  SaveUtf8File(MapFile, Map.SaveToText(TMindMapFormatKind::mfkNative));
  std::vector<std::string> Keys = Map.GetUsedImageKeys();
  // std::unique drops only neighbours, hence the sort. Topics that share a picture then put it
  // into the document once.
  std::sort(Keys.begin(), Keys.end());
  Keys.erase(std::unique(Keys.begin(), Keys.end()), Keys.end());
  // Special keys name the program's own pictures; a picture that was skipped has no file.
  std::erase_if(Keys, [&Images](const std::string& Key) {
    // With an error code the existence test does not throw; a file that cannot be checked counts
    // as absent.
    std::error_code Ec;
    return IsSpecialImageName(Key) || !std::filesystem::exists(Images.GetFileName(Key), Ec);
  });
  TIwdxArchiveWriter::WriteArchive(NewFileName, MapFile, Images, Keys, "");
}

std::string TIThoughtsImporter::Convert(const std::string& FileName) {
  // Declared first and so destroyed last: the folder goes only after the map and the image store
  // that work in it. The map in turn holds a pointer to the store and must follow it.
  TImportWorkFolder Work("itmz_iwdx");
  TFileBasedImageStore Images(Work.GetPath() + "images");
  TMindMap Map(&Images);
  ReadArchive(FileName, Map, Images, TFailureMode::fmReport);
  std::filesystem::path Target(FileName);
  // "Plans.itmz" leads to "Plans.iwdx" in the same folder. The name is chosen after the archive
  // was read, so a failed read leaves nothing beside the source.
  Target.replace_extension(".iwdx");
  const std::string NewFileName = MakeUniqueFileName(Target.string());
  WriteImportedDocument(Map, Images, Work.GetPath(), NewFileName);
  // The new document holds the texts as cut, and opens without a word of it.
  ShowTopicTextCutNoticeOf(Map);
  return NewFileName;
}

std::string ConvertIThoughtsFile(const std::string& FileName) {
  TIThoughtsImporter Importer;
  return Importer.Convert(FileName);
}

}  // namespace iw
