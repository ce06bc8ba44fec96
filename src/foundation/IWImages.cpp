// The image module.
#include "foundation/IWImages.h"

#include <gio/gio.h>

#include <algorithm>
#include <cassert>

#include "foundation/CairoImageLists.h"
#include "foundation/TextStrm.h"
#include "platform/GLibMemory.h"
#include "platform/ImageLists.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Hands out the icon list that fits the screen density, the large-images setting and dark mode. A
// list is made on first request from SVG documents in the program's resources and kept in TLists,
// so the references returned stay good while the module lives; dark lists are tinted copies of the
// light ones. The setters store the new state and then call the observers, which can fetch their
// lists again. The module reached through IWImagesDM is the one constructed last, or null once
// that one is destroyed.
TIWImagesDM*& Module() {
  static TIWImagesDM* M = nullptr;
  return M;
}

// An index outside 0..255 makes set raise std::out_of_range.
std::bitset<256> MaskOf(std::initializer_list<int> Indexes) {
  std::bitset<256> M;
  for (int I : Indexes) M.set(size_t(I));
  return M;
}

std::bitset<256> ToolMaskOf(std::initializer_list<TToolImage> Images) {
  std::bitset<256> M;
  // The bits stand for positions in the image list, so the enumeration value is translated first.
  for (TToolImage I : Images) M.set(size_t(ToolImageIndex(I)));
  return M;
}

std::vector<std::string> ResourceChildren(const std::string& Folder) {
  std::vector<std::string> Names;
  const TGStrv Children(g_resources_enumerate_children(Folder.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  // GLib returns null for a folder that does not exist, which gives an empty list here.
  if (!Children) return Names;
  for (gchar** C = Children.get(); *C; ++C) Names.emplace_back(*C);
  // Makes the order independent of the resource bundle. In LoadIconSet it settles which of two
  // documents with the same number wins: the one whose name sorts last.
  std::sort(Names.begin(), Names.end());
  return Names;
}

}  // namespace

// 96 pixels per inch is scale 1. 120 gives 1.25 and level 0, 144 gives 1.5 and level 1, 192 gives
// 2 and level 2.
int ScreenImageLevel(int PixelsPerInch) noexcept {
  const double S = PixelsPerInch / 96.0;
  return S < 1.4 ? 0 : S < 1.8 ? 1 : 2;
}

// Level 3 is reached only from screen level 2 with large images on.
int EffectiveImageLevel(int ScreenLevel, bool LargeImages) noexcept {
  return std::min(3, ScreenLevel + (LargeImages ? 1 : 0));
}

int ToolImageSize(int Level) noexcept {
  static constexpr int Sizes[] = {18, 24, 40, 48};
  return Sizes[std::clamp(Level, 0, 3)];
}

void LoadIconSet(std::string_view Set, int Count, TImageList& List) {
  // One slot per index, so that an icon's position in List is the number in its file name even
  // when numbers are missing. A negative Count gives no slots.
  std::vector<std::string> Documents(size_t(std::max(0, Count)));
  const std::string Folder = "/ideaweave/icons/" + std::string(Set) + "/";
  for (const std::string& Name : ResourceChildren(Folder)) {
    int Index = 0;
    const size_t Dash = Name.find('-');
    // "12-folder.svg" goes to slot 12. Names without a hyphen, without a number before the first
    // one, or with a number outside 0..Count-1 are skipped.
    if (!Name.ends_with(".svg") || Dash == std::string::npos || !TryStrToInt(Name.substr(0, Dash), Index) ||
        Index < 0 || Index >= Count)
      continue;
    Documents[size_t(Index)] = Folder + Name;
  }
  List.Clear();
  // Rendered when shown: a window shows a few of the tool set's icons at first, its menus the rest.
  const int Width = List.RasterWidth(), Height = List.RasterHeight();
  // The deferred drawing runs after this function has returned, so the lambda holds the path and
  // the size by value. An empty slot still gets an image, or the icons after it would move down.
  for (const std::string& Document : Documents) {
    if (Document.empty())
      List.Add(TRasterImage());
    else
      List.AddDeferred(
          [Document, Width, Height] { return RenderSvgToRaster(ReadResourceBytes(Document), Width, Height); });
  }
}

TImageSizeObserver::~TImageSizeObserver() {
  // FModule is null when the observer was never registered or the module went first.
  if (FModule) FModule->UnregisterImageSizeObserver(this);
}

// Slots stay null until a getter needs them. Scale is read once, so the light lists all share one
// device scale.
struct TIWImagesDM::TLists {
  int Scale = ScreenDeviceScale();
  std::unique_ptr<TImageList> Tool[4], DarkTool[4];
  std::unique_ptr<TImageList> Preferences, LargePreferences, DarkPreferences, DarkLargePreferences;
  std::unique_ptr<TImageList> TreeFolders, TreeFolders24, LargeTreeFolders, Layouts, ScaledLayouts, UIModes;

  // Set, Count and size matter only on the first call for a slot; afterwards the existing list
  // comes back unchanged.
  TImageList& Make(std::unique_ptr<TImageList>& L, std::string_view Set, int Count, int W, int H) {
    if (!L) {
      L = std::make_unique<TImageList>(W, H, Scale);
      LoadIconSet(Set, Count, *L);
    }
    return *L;
  }
};

TIWImagesDM::TIWImagesDM() : FLists(std::make_unique<TLists>()) {
  // The screen is read once, here; a later change of its density does not alter the levels.
  FScreenLevel = ScreenImageLevel(ScreenPixelsPerInch());
  FEffectiveLevel = FScreenLevel;
  Module() = this;
}

TIWImagesDM::~TIWImagesDM() {
  // Observers are not owned and may outlive the module; clearing their link keeps their
  // destructors from calling into it.
  for (TImageSizeObserver* O : FObservers) O->FModule = nullptr;
  // Leaves the pointer alone when a newer module has taken its place.
  if (Module() == this) Module() = nullptr;
}

TIWImagesDM* IWImagesDM() noexcept {
  return Module();
}

TImageList& TIWImagesDM::ToolImages(int Level) {
  const int L = std::clamp(Level, 0, 3);
  const int Size = ToolImageSize(L);
  return FLists->Make(FLists->Tool[L], "tool", ToolImageCount, Size, Size);
}

TImageList& TIWImagesDM::PreferencesImages() {
  return FLists->Make(FLists->Preferences, "preferences", PreferencesImageCount, 32, 32);
}

// Drawn from the same documents as the 32-pixel list, at 48 pixels instead of enlarged.
TImageList& TIWImagesDM::LargePreferencesImages() {
  return FLists->Make(FLists->LargePreferences, "preferences", PreferencesImageCount, 48, 48);
}

TImageList& TIWImagesDM::TreeFolderImages() {
  return FLists->Make(FLists->TreeFolders, "folders", TreeFolderImageCount, 16, 16);
}

TImageList& TIWImagesDM::TreeFolderImages24() {
  return FLists->Make(FLists->TreeFolders24, "folders", TreeFolderImageCount, 24, 24);
}

TImageList& TIWImagesDM::LargeTreeFolderImages() {
  return FLists->Make(FLists->LargeTreeFolders, "folders", TreeFolderImageCount, 32, 32);
}

TImageList& TIWImagesDM::LayoutImages() {
  return FLists->Make(FLists->Layouts, "layouts", LayoutImageCount, 128, 71);
}

TImageList& TIWImagesDM::ScaledLayoutImages() {
  auto& L = FLists->ScaledLayouts;
  if (!L) {
    // At 192 pixels per inch S is 2 and the pictures are 256 by 142.
    const double S = ScreenPixelsPerInch() / 96.0;
    // Rendered from the documents at the scaled size rather than stretched from the small pictures.
    TImageList Scaled(Round(128 * S), Round(71 * S), FLists->Scale);
    LoadIconSet("layouts", LayoutImageCount, Scaled);
    L = std::make_unique<TImageList>(Scaled.Width(), Scaled.Height(), FLists->Scale);
    L->Add(TRasterImage());
    for (int I = 0; I < Scaled.Count(); ++I) L->Add(Scaled.Get(I));
  }
  return *L;
}

TImageList& TIWImagesDM::UIModeImagesSmall() {
  return FLists->Make(FLists->UIModes, "uimodes", UIModeImageCount, 189, 82);
}

// Tool icons that keep their own colours in the dark lists.
const std::bitset<256>& TIWImagesDM::ToolKeepMask() {
  static const std::bitset<256> M =
      ToolMaskOf({TToolImage::MakeTransparent, TToolImage::Local, TToolImage::Information, TToolImage::Dropbox,
                  TToolImage::GoogleDrive, TToolImage::Onedrive, TToolImage::Nextcloud, TToolImage::Nutstore,
                  TToolImage::GenericDirectory, TToolImage::ServerFolder, TToolImage::FolderLink, TToolImage::Folder,
                  TToolImage::Color, TToolImage::Favourite, TToolImage::CloudFolder, TToolImage::NoteMarker});
  return M;
}

const std::bitset<256>& TIWImagesDM::PreferencesKeepMask() {
  // Plain list indexes: they follow the numbers in the file names of the "preferences" set and
  // must change with them.
  static const std::bitset<256> M = MaskOf({0, 8});
  return M;
}

TImageList& TIWImagesDM::DarkToolImages(int Level) {
  const int L = std::clamp(Level, 0, 3);
  auto& D = FLists->DarkTool[L];
  if (!D) {
    // The 1 by 1 list is only something to assign to; MakeTintedImageList fills it from the light
    // list, which ToolImages makes first if need be.
    D = std::make_unique<TImageList>(1, 1);
    MakeTintedImageList(ToolImages(L), *D, DarkImageTint, ToolKeepMask());
  }
  return *D;
}

TImageList& TIWImagesDM::DarkPreferences(bool Large) {
  auto& D = Large ? FLists->DarkLargePreferences : FLists->DarkPreferences;
  if (!D) {
    D = std::make_unique<TImageList>(1, 1);
    MakeTintedImageList(Large ? LargePreferencesImages() : PreferencesImages(), *D, DarkImageTint,
                        PreferencesKeepMask());
  }
  return *D;
}

TImageList& TIWImagesDM::GetToolImages() {
  return FDarkMode ? DarkToolImages(FEffectiveLevel) : ToolImages(FEffectiveLevel);
}

// Leaves the large-images setting out: at screen level 1 with large images on, this gives 24-pixel
// icons and GetToolImages 40-pixel ones.
TImageList& TIWImagesDM::GetScreenToolImages() {
  return FDarkMode ? DarkToolImages(FScreenLevel) : ToolImages(FScreenLevel);
}

TImageList& TIWImagesDM::GetTreeFolderImages() {
  switch (FEffectiveLevel) {
    case 0:
      return TreeFolderImages();
    case 1:
      return TreeFolderImages24();
    // Levels 2 and 3 share the 32-pixel list. Folder icons have no dark form.
    default:
      return LargeTreeFolderImages();
  }
}

TImageList& TIWImagesDM::GetPreferencesImages() {
  // Depends on the screen alone, so SetLargeImages does not change this list.
  const bool Large = FScreenLevel >= 2;
  if (FDarkMode) return DarkPreferences(Large);
  return Large ? LargePreferencesImages() : PreferencesImages();
}

void TIWImagesDM::SetDarkMode(bool Value) {
  if (Value == FDarkMode) return;
  // Stored before notifying, so that callbacks asking for a list get the new one. Setting the same
  // value again notifies nobody.
  FDarkMode = Value;
  NotifyImageSizeObservers();
}

void TIWImagesDM::SetLargeImages(bool Value) {
  if (Value == FLargeImages) return;
  FLargeImages = Value;
  FEffectiveLevel = EffectiveImageLevel(FScreenLevel, FLargeImages);
  NotifyImageSizeObservers();
}

// The caller owns the result, and destroying it ends the notifications.
std::unique_ptr<TImageSizeObserver> TIWImagesDM::AddImageSizeObserver(std::function<void(TIWImagesDM&)> Callback) {
  auto O = std::make_unique<TImageSizeObserver>(std::move(Callback));
  RegisterImageSizeObserver(O.get());
  return O;
}

void TIWImagesDM::RegisterImageSizeObserver(TImageSizeObserver* Observer) {
  // Ignoring null and repeated registration means an observer is called at most once per change.
  if (!Observer || std::find(FObservers.begin(), FObservers.end(), Observer) != FObservers.end()) return;
  FObservers.push_back(Observer);
  Observer->FModule = this;
}

void TIWImagesDM::UnregisterImageSizeObserver(TImageSizeObserver* Observer) {
  auto It = std::find(FObservers.begin(), FObservers.end(), Observer);
  if (It == FObservers.end()) return;
  FObservers.erase(It);
  Observer->FModule = nullptr;
}

void TIWImagesDM::NotifyImageSizeObservers() {
  // Callbacks may register or free observers, which would upset a loop over FObservers itself. One
  // added during the round is first called at the next change.
  const std::vector<TImageSizeObserver*> Snapshot = FObservers;
  for (TImageSizeObserver* O : Snapshot) {
    // An observer freed by an earlier callback is no longer in the list.
    if (std::find(FObservers.begin(), FObservers.end(), O) == FObservers.end()) continue;
    // Calling an empty std::function would throw.
    if (O->FCallback) O->FCallback(*this);
  }
}

// A set bit in KeepMask exempts the icon at that index. Indexes from 256 up have no bit and are
// not exempt; the range test comes first because test would throw for them.
void TIWImagesDM::MakeTintedImageList(const TImageList& Source, TImageList& Target, TColor Tint,
                                      const std::bitset<256>& KeepMask) {
  // Source and Target may be the same list, which is then tinted in place.
  if (&Source != &Target) Target.Assign(Source);
  // Icons not drawn yet are tinted when they are.
  Target.Restyle([Tint](const TRasterImage& Icon) { return StyledImage(Icon, TImageDrawStyle::idsTinted, Tint); },
                 [&KeepMask](int I) { return I < 256 && KeepMask.test(size_t(I)); });
}

void TIWImagesDM::MakeDarkImageList(const TImageList& Source, TImageList& Target, TColor Tint) {
  // The empty mask exempts no icon.
  MakeTintedImageList(Source, Target, Tint, {});
}

}  // namespace iw
