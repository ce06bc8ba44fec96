// The flat and the first-version stock icon sets.
#include "editor/StockIcons.h"

#include <algorithm>
#include <array>

#include "foundation/CairoContext.h"
#include "foundation/CairoImageLists.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/Float2D.h"
#include "foundation/IWPaths.h"
#include "foundation/TextStrm.h"
#include "platform/ImageLists.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "render/MapPaintSelections.h"

namespace iw {

namespace {

// Joined with each stem to make a resource name: "ok" becomes "ic8_48_ok". GetIconName swaps the
// "48" inside this prefix for "96", so the two have to change together.
constexpr std::string_view FlatPrefix = "ic8_48_";

// The flat set in built-in order. The stems marked false are carried for maps that name them but
// are not offered.
struct TFlatStem {
  std::string_view Stem;
  // True by default, so a plain entry such as {"ok"} is offered and only a withheld stem has to
  // say false.
  bool Offered = true;
};
// The order here fixes the built-in indexes of the offered icons. The array size must equal the
// number of entries: one too many does not compile, while one too few leaves an empty stem whose
// resource name would be the bare prefix.
constexpr std::array<TFlatStem, 184> FlatStems{{
    {"ok"},
    {"delete"},
    {"todo"},
    {"time"},
    {"hourglass"},
    {"calendar"},
    {"bell"},
    {"question"},
    {"information"},
    {"warning"},
    {"high_priority"},
    {"create"},
    {"favorite"},
    {"target"},
    {"green_flag"},
    {"yellow_flag"},
    {"red_flag"},
    {"finish_flag"},
    {"plus"},
    {"minus"},
    {"key"},
    {"lock"},
    {"unlock"},
    {"trash"},
    {"thumbs_up"},
    {"thumbs_down"},
    {"handshake"},
    {"arrow_up"},
    {"arrow_down"},
    {"arrow_left"},
    {"arrow_right"},
    {"arrow_divide"},
    {"arrow_join"},
    {"emoticon_happy"},
    {"emoticon_lol"},
    {"emoticon_wink"},
    {"neutral"},
    {"emoticon_sad"},
    {"emoticon_crying"},
    {"emoticon_heart"},
    {"cake"},
    {"party_baloon"},
    {"user_male"},
    {"user_male_2"},
    {"user_female"},
    {"user_female_2"},
    {"graduation_cap"},
    {"user_officer"},
    {"user_finance"},
    {"user_worker"},
    {"car"},
    {"truck"},
    {"airplane"},
    {"compass"},
    {"steering"},
    {"anchor"},
    {"find"},
    {"wall"},
    {"hammer"},
    {"sword"},
    {"crown"},
    {"bang"},
    {"award"},
    {"light_on"},
    {"light_off"},
    {"balance"},
    {"banknotes"},
    {"coins"},
    {"shopping_cart"},
    {"chart_pie"},
    {"chart_bar"},
    {"chart_up"},
    {"chart_down"},
    {"pencil"},
    {"measure"},
    {"calculator"},
    {"cut"},
    {"blackboard"},
    {"book_open"},
    {"film"},
    {"youtube"},
    {"music"},
    {"microphone"},
    {"camera"},
    {"tablet"},
    {"laptop"},
    {"home"},
    {"shop"},
    {"clinic"},
    {"pill"},
    {"football"},
    {"sport"},
    {"running"},
    {"id_card"},
    {"phone"},
    {"email"},
    {"attach"},
    {"folder"},
    {"document"},
    {"note"},
    {"tools"},
    {"puzzle"},
    {"gift"},
    {"roadworks"},
    {"recycle"},
    {"globe"},
    {"wine"},
    {"coffee"},
    {"food"},
    {"chili_pepper"},
    {"tree"},
    {"clover"},
    {"cat"},
    {"dog"},
    {"bird"},
    {"bug"},
    {"bumblebee"},
    {"dolphin"},
    {"elephant"},
    {"ladybird"},
    {"lion"},
    {"owl"},
    {"snail"},
    {"alligator"},
    {"flower"},
    {"summer"},
    {"autumn"},
    {"winter"},
    {"cloud"},
    {"partly_cloudy"},
    {"rain"},
    {"dry"},
    {"circled_0"},
    {"circled_1"},
    {"circled_2"},
    {"circled_3"},
    {"circled_4"},
    {"circled_5"},
    {"circled_6"},
    {"circled_7"},
    {"circled_8"},
    {"circled_9"},
    {"dropbox"},
    {"google_drive"},
    {"facebook"},
    {"twitter", false},
    {"linkedin"},
    {"skype", false},
    {"google_plus", false},
    {"instagram"},
    {"pinterest"},
    {"whatsapp"},
    {"snapchat"},
    {"print"},
    {"wifi"},
    {"black_hat"},
    {"blue_hat"},
    {"green_hat"},
    {"red_hat"},
    {"white_hat"},
    {"yellow_hat"},
    {"apple_fruit"},
    {"pear"},
    {"banana"},
    {"lighthouse"},
    {"sea_waves"},
    {"alps"},
    {"campfire"},
    {"swimming"},
    {"kicking"},
    {"family"},
    {"boy"},
    {"girl"},
    {"children"},
    {"baby"},
    {"briefcase"},
    {"cabinet"},
    {"filter"},
    {"firewall"},
    {"shield"},
    {"swiss_knife"},
    {"thermometer"},
    {"water"},
    {"construction"},
}};

// The first-version keys in built-in order; most take their picture from key + "_png".
constexpr std::array<std::string_view, 100> V1Keys{"ok",
                                                   "cancel",
                                                   "todo",
                                                   "time",
                                                   "question",
                                                   "exclamation",
                                                   "information",
                                                   "warning",
                                                   "error",
                                                   "denied",
                                                   "create",
                                                   "favorite",
                                                   "target",
                                                   "greenflag",
                                                   "yellowflag",
                                                   "redflag",
                                                   "plus",
                                                   "minus",
                                                   "key",
                                                   "lock",
                                                   "user_male",
                                                   "user_female",
                                                   "user_group",
                                                   "user_finance",
                                                   "user_officer",
                                                   "user_worker",
                                                   "user_student",
                                                   "thumbs_up",
                                                   "thumbs_down",
                                                   "handshake",
                                                   "arrow_up",
                                                   "arrow_down",
                                                   "arrow_left",
                                                   "arrow_right",
                                                   "arrow_divide",
                                                   "arrow_join",
                                                   "arrow_switch",
                                                   "arrow_turn_left",
                                                   "arrow_turn_right",
                                                   "wall",
                                                   "emotion_smile",
                                                   "emotion_grin",
                                                   "emotion_wink",
                                                   "emoticon_oops",
                                                   "emotion_angry",
                                                   "emotion_too_sad",
                                                   "cake",
                                                   "steering",
                                                   "anchor",
                                                   "find",
                                                   "chart_bar",
                                                   "chart_pie",
                                                   "chart_up",
                                                   "chart_down",
                                                   "milestone",
                                                   "bomb",
                                                   "ax",
                                                   "sword",
                                                   "crown",
                                                   "heraldic_cross",
                                                   "award",
                                                   "rosette",
                                                   "light_on",
                                                   "light_off",
                                                   "balance",
                                                   "unbalance",
                                                   "home",
                                                   "shop",
                                                   "money",
                                                   "basket",
                                                   "books",
                                                   "book_open",
                                                   "blackboard",
                                                   "film",
                                                   "music",
                                                   "sound",
                                                   "sport",
                                                   "pill",
                                                   "measure",
                                                   "mathematics",
                                                   "computer",
                                                   "laptop",
                                                   "tablet",
                                                   "server",
                                                   "database",
                                                   "phone",
                                                   "camera",
                                                   "email",
                                                   "attach",
                                                   "mail",
                                                   "bug",
                                                   "shield",
                                                   "puzzle",
                                                   "construction",
                                                   "roadworks",
                                                   "dead_end",
                                                   "traffic_lights",
                                                   "recycle",
                                                   "calendar",
                                                   "cloud"};

// One exception to the key + "_png" rule: the key that maps use, and the resource that really
// holds its picture.
struct TV1Resource {
  std::string_view Key, Resource;
};
// Only keys whose resource has another name belong here. A key left out falls through to the
// general rule, so "tablet" without its entry would look for "tablet_png".
constexpr std::array<TV1Resource, 8> V1Renamed{{{"ok", "tick_png"},
                                                {"cancel", "delete_png"},
                                                {"todo", "cogwheels_png"},
                                                {"time", "clock_png"},
                                                {"greenflag", "green_flag_png"},
                                                {"yellowflag", "yellow_flag_png"},
                                                {"redflag", "red_flag_png"},
                                                {"tablet", "ipad_png"}}};

// Turns a key into its resource name, the exceptions first: "greenflag" gives "green_flag_png",
// while "wall" is not in the table and gives "wall_png". The comparison regards case, which is
// enough because the constructor passes keys straight from V1Keys.
std::string V1ResourceName(std::string_view Key) {
  for (const TV1Resource& R : V1Renamed)
    if (R.Key == Key) return std::string(R.Resource);
  return std::string(Key) + "_png";
}

// Builds the exception without throwing it, so the throw stays visible at each place that gives
// up.
EResourceNotFound MissingResource(std::string_view Name) {
  return EResourceNotFound("The picture resource " + std::string(Name) + " is missing.");
}

// The sets are made at every start: they only check their pictures there, and decode each one
// when it is first drawn.
void CheckResource(std::string_view Name) {
  // Raised inside a set's constructor, this stops the whole set from being made, so a set that
  // exists has had every resource name checked.
  if (!PictureResourceExists(Name)) throw MissingResource(Name);
}

// The strict lookup: where the flat set takes a null surface as it comes, the first-version set
// raises here, so its cache never stores a null picture from a resource.
TIconSurface RequireResource(const std::string& Name) {
  TIconSurface Surface = PngResourceSurfaces().GetSurface(Name);
  if (!Surface) throw MissingResource(Name);
  return Surface;
}

// Makes square cells of the scaled size, but never above Largest. With 28 and 48, a screen scaling
// to 42 gives 42-pixel cells, and one scaling to 56 gives 48.
std::unique_ptr<TImageList> MakeImageList(double Pixels, int Largest, const std::vector<TIconSurface>& Icons) {
  const int Size = std::min(Largest, ScaleToScreen(Pixels));
  auto List = std::make_unique<TImageList>(Size, Size, ScreenDeviceScale());
  // Each icon adds one entry, and one without an image surface adds an empty image. Skipping it
  // instead would shift all later pictures away from the indexes of their names.
  for (const TIconSurface& Icon : Icons)
    if (const TImageSurface* Surface = Icon ? Icon->GetImageSurface() : nullptr)
      AddSurfaceToImageList(*Surface, *List);
    else
      List->Add(TRasterImage());
  return List;
}

// Walks the names in order and returns the position of the first match. Case is ignored for ASCII
// letters only, which covers the built-in names, and -1 means no match.
int IndexOfText(const std::vector<std::string>& Names, std::string_view Name) {
  const auto It =
      std::find_if(Names.begin(), Names.end(), [&](const std::string& N) { return SameTextAscii(N, Name); });
  return It == Names.end() ? -1 : static_cast<int>(It - Names.begin());
}

}  // namespace

// ---- TFlatStockIconStore

std::vector<std::string> FlatStockIconBuiltInNames() {
  // The withheld stems are included, so a position in this result is not always an index into the
  // store. "ic8_48_linkedin" is at 146 here but has built-in index 145 in the store, because
  // "twitter" before it is not offered.
  std::vector<std::string> Names;
  for (const TFlatStem& S : FlatStems) Names.push_back(std::string(FlatPrefix) + std::string(S.Stem));
  return Names;
}

TFlatStockIconStore::TFlatStockIconStore() {
  // Withheld stems go through AddIcon as well, so their pictures are checked although their names
  // are not kept.
  for (const TFlatStem& S : FlatStems) AddIcon(std::string(FlatPrefix) + std::string(S.Stem), S.Offered);
}

// Defined here because the header only declares TImageList, and destroying the unique_ptr to it
// needs the complete type.
TFlatStockIconStore::~TFlatStockIconStore() = default;

// Appends to FNames in call order, and that position becomes the icon's built-in index. FOrder and
// the image list both count by it, so names must not be inserted or removed once either has been
// filled.
void TFlatStockIconStore::AddIcon(std::string_view Name, bool Offered) {
  // Comes before the test of Offered because FindIcon serves withheld icons too, and a missing one
  // should show at the start rather than when a map is drawn.
  CheckResource(Name);
  if (Offered) FNames.emplace_back(Name);
}

int TFlatStockIconStore::GetCount() {
  return static_cast<int>(FNames.size());
}

// Pictures lie in built-in order, not in the user's order. A caller drawing display position P
// therefore needs the picture at GetOrderedIndex(P), and moving an icon never requires a new list.
TImageList& TFlatStockIconStore::GetImageList() {
  // Built once and then kept, so the cell size stays the one worked out from the screen scale at
  // the first call.
  if (!FImageList) {
    std::vector<TIconSurface> Icons;
    // A null surface is passed on as it is, and MakeImageList turns it into an empty cell.
    for (const std::string& Name : FNames) Icons.push_back(PngResourceSurfaces().GetSurface(Name));
    FImageList = MakeImageList(28, 48, Icons);
  }
  return *FImageList;
}

TIconSurface TFlatStockIconStore::FindIcon(std::string_view Name) {
  // Names of six characters or fewer, such as "ic8_48", cannot hold a prefix, a size and a stem,
  // and are turned away without a lookup. So is a first-version key like "ok", which has no "ic8_"
  // in front.
  if (Name.size() <= 6 || !Name.starts_with("ic8_")) return nullptr;
  return PngResourceSurfaces().GetSurface(Name);
}

// Index is a built-in index, not a display position. One out of range, negative ones included
// since the cast makes them huge, raises std::out_of_range from at().
std::string TFlatStockIconStore::GetIconName(int Index, TStockIconSize Size) const {
  std::string Name = FNames.at(static_cast<size_t>(Index));
  // The first "48" is the one in the prefix, at offset 4, so "ic8_48_ok" becomes "ic8_96_ok" and
  // the stem is left alone.
  if (Size == TStockIconSize::sisLarge)
    if (const size_t At = Name.find("48"); At != std::string::npos) Name.replace(At, 2, "96");
  return Name;
}

// Expects the full small name: "IC8_48_OK" gives 0, but "ok" and "ic8_96_ok" both give -1.
int TFlatStockIconStore::IndexOfName(std::string_view Name) const {
  return IndexOfText(FNames, Name);
}

// Position must be from 0 to GetOrderCount() - 1, which means LoadOrder has to run before the
// first call.
int TFlatStockIconStore::GetOrderedIndex(int Position) const {
  return FOrder[Position];
}

void TFlatStockIconStore::MoveOrder(int From, int To) {
  // Before LoadOrder the count is 0, so every move is turned away here and an order file already
  // on disk is not overwritten with an empty list.
  if (From == To || From < 0 || To < 0 || From >= FOrder.Count() || To >= FOrder.Count()) return;
  FOrder.Move(From, To);
  // Saved after each real move, so the order does not depend on an orderly end of the program.
  SaveOrder();
}

// Leaves FOrder holding each built-in index exactly once, whatever the file says. A file listing
// "ic8_48_time", "ic8_48_ok" and "ic8_48_time" again gives 3, 0, and then 1, 2, 4 and so on from
// the second loop.
void TFlatStockIconStore::LoadOrder() {
  // Starting from empty lets the order be loaded again without keeping entries of the earlier one.
  FOrder.Clear();
  const std::string FileName = OrderFileName();
  TIStringList Lines;
  // An empty name means there are no application paths yet. Lines then stays empty and the second
  // loop alone makes the built-in order.
  if (!FileName.empty() && FileExistsQuiet(FileName)) {
    try {
      Lines.LoadFromFile(FileName);
    } catch (const Exception&) {
      Lines.Clear();  // the built-in order stands in for a file that cannot be read
    }
  }
  for (int I = 0; I < Lines.GetCount(); ++I) {
    // Spaces around a name and its case do not matter. A blank line, or a name the set does not
    // offer, gives -1 and is skipped, so a file with unknown names still loads.
    const int Index = IndexOfName(Trim(Lines.GetString(I)));
    // A name listed twice keeps its first place: every icon has one cell.
    if (Index >= 0 && !FOrder.Contains(Index)) FOrder.Add(Index);
  }
  // Icons the file does not mention go to the end. An icon newly added to the built-in list
  // therefore appears after the user's arrangement without disturbing it.
  for (int Index = 0; Index < GetCount(); ++Index)
    if (!FOrder.Contains(Index)) FOrder.Add(Index);
}

// Writes names rather than indexes: an index changes when a stem is inserted into the built-in
// list, while a name still finds its icon when LoadOrder reads it back.
void TFlatStockIconStore::SaveOrder() const {
  const std::string FileName = OrderFileName();
  if (FileName.empty()) return;
  TIStringList Lines;
  for (int I = 0; I < FOrder.Count(); ++I) Lines.Add(FNames.at(static_cast<size_t>(FOrder[I])));
  Lines.SaveToFile(FileName);
}

std::string TFlatStockIconStore::OrderFileName() {
  const TIW2AppPaths* Paths = AppPaths();
  // The empty result is the signal on which LoadOrder skips reading and SaveOrder skips writing.
  if (!Paths) return {};
  return IncludeTrailingPathDelimiter(Paths->SettingsFolder) + std::string(StockIconOrderFileName);
}

// ---- TV1StockIcons

TV1StockIcons::TV1StockIcons() {
  // The keys must go in before the digits, because SurfaceAt tells the two kinds apart by index
  // alone: 0 to 99 are resources and 100 to 109 are the digits 0 to 9.
  for (const std::string_view Key : V1Keys) AddIcon(V1ResourceName(Key), Key);
  AddNumberIcons();
}

TV1StockIcons::~TV1StockIcons() = default;

// FKeys and FSurfaces grow together, here and in AddNumberIcons. An index found in one is used in
// the other, so an entry added to only one of them would give every later key the wrong picture.
void TV1StockIcons::AddIcon(std::string_view ResourceName, std::string_view Key) {
  CheckResource(ResourceName);
  // The null surface marks a picture that is not decoded yet; SurfaceAt fills it in.
  FSurfaces.push_back({std::string(ResourceName), nullptr});
  FKeys.emplace_back(Key);
}

void TV1StockIcons::AddNumberIcons() {
  // Drawn when first asked for: the first text cairo draws loads its font, which the start need not
  // wait for.
  for (int N = 0; N <= 9; ++N) {
    // The same text serves as key and as resource name. No such resource is looked for, so
    // CheckResource is left out here.
    const std::string Name = "white." + std::to_string(N);
    FSurfaces.push_back({Name, nullptr});
    FKeys.push_back(Name);
  }
}

// Paints one digit on a 32 by 32 surface with a transparent ground: a white rounded square, its
// black outline, then the digit on top. N is expected to be 0 to 9, since the text position is
// fixed for a single character.
TIconSurface TV1StockIcons::DrawNumberIcon(int N) {
  constexpr int Size = 32;
  // min(16, 3) gives 3, so the square measures 32 - 2 * 3 = 26 and leaves room for the outline
  // within the surface.
  constexpr double Inset = std::min(Size / 2, 3);
  TImageSurface Surface(CAIRO_FORMAT_ARGB32, Size, Size);
  {
    // The inner block ends the context before the surface is flushed and made into a picture.
    TCairoContext Context(Surface);
    AddRoundRectPath(Context, TFloatRect{Inset, Inset, Size - 2 * Inset, Size - 2 * Inset}, 5);
    Context.SetSourceRGB(1, 1, 1);
    // Filling with the path preserved lets the Stroke below outline the same shape; a plain fill
    // would clear the path and leave nothing to stroke.
    Context.FillPreserve();
    Context.SetLineWidth(2);
    Context.SetSourceRGB(0, 0, 0);
    Context.Stroke();
    Context.SetSourceRGB(0.1, 0.1, 0.1);
    Context.SelectFontFace("Tahoma", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    Context.SetFontSize(23);
    // Cairo takes this point as the left end of the text's baseline, not as its top left corner,
    // which is why y is 24 in a 32-pixel square.
    Context.MoveTo(8, 24);
    Context.ShowText(std::to_string(N));
  }
  // Completes any pending cairo drawing before the surface is passed on.
  Surface.Flush();
  return MakeSurfacePicture(Surface);
}

// Counts the drawn digits too: 100 keys and 10 digits make 110.
int TV1StockIcons::GetCount() {
  return static_cast<int>(FKeys.size());
}

TImageList& TV1StockIcons::GetImageList() {
  if (!FImageList) {
    std::vector<TIconSurface> Icons;
    // The first call decodes or draws every picture that FindIcon has not yet asked for, and
    // leaves them all in the cache. If one raises, FImageList is still null and the next call
    // starts again.
    for (size_t I = 0; I < FSurfaces.size(); ++I) Icons.push_back(SurfaceAt(I));
    FImageList = MakeImageList(20, 32, Icons);
  }
  return *FImageList;
}

// "OK" matches index 0 and gives the picture of "tick_png"; "white.3" matches index 103 and gives
// the drawn 3.
TIconSurface TV1StockIcons::FindIcon(std::string_view Key) {
  const int Index = IndexOfText(FKeys, Key);
  return Index < 0 ? nullptr : SurfaceAt(static_cast<size_t>(Index));
}

// Returns a reference into FSurfaces. It stays valid because the vector grows only during
// construction. Index must be below the number of keys.
const TIconSurface& TV1StockIcons::SurfaceAt(size_t Index) {
  TSurfaceCacheItem& Item = FSurfaces[Index];
  // For index 103 the digit is 103 - 100 = 3. Deriving it from the size of V1Keys keeps this right
  // when keys are added, as long as the digits stay last.
  if (!Item.Surface)
    Item.Surface = Index >= std::size(V1Keys) ? DrawNumberIcon(static_cast<int>(Index - std::size(V1Keys)))
                                              : RequireResource(Item.Name);
  return Item.Surface;
}

// An index outside the set raises std::out_of_range, here and in GetResourceName.
const std::string& TV1StockIcons::GetKey(int Index) const {
  return FKeys.at(static_cast<size_t>(Index));
}

const std::string& TV1StockIcons::GetResourceName(int Index) const {
  return FSurfaces.at(static_cast<size_t>(Index)).Name;
}

// ---- The program's sets

// Process-wide like the registry of sets (StockIconStores) that holds it: a set owned by one run's
// services would stay registered after the run.
TFlatStockIconStore& FlatStockIcons() {
  // Made at the first call. If the constructor raises, C++ treats the static as not made, and the
  // next call tries again.
  static TFlatStockIconStore Store;
  return Store;
}

TV1StockIcons& V1StockIcons() {
  static TV1StockIcons Store;
  return Store;
}

void RegisterStockIconSets() {
  // The registry is given plain addresses, which stay good because both sets are function statics.
  // Taking them also makes the sets, so a missing picture is raised from here.
  StockIconStores().RegisterStore(&FlatStockIcons());
  StockIconStores().RegisterStore(&V1StockIcons());
}

}  // namespace iw
