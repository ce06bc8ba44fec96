// The icons of the user interface: toolbar and menu icons in four sizes, preference-page icons in
// two, explorer folder icons in three, the pictures of the layout kinds and of the appearance and
// window-style choices. The module picks the size that fits the screen's density, lets the user
// step one size up ("Use Large Images"), keeps recoloured copies of the tool and preference icons
// for the dark appearance, and tells its observers when the size or the colouring changes. The
// icons are SVG documents of the program's resources (icons/<set>/NNN-name.svg, NNN the index),
// rasterised when a list is first used, at the screen's device scale.
#pragma once

#include <bitset>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/ToolImages.h"
#include "platform/Colors.h"

namespace iw {

class TImageList;
class TIWImagesDM;

// The screen level of a density: 0 below 1.4 x 96 dpi, 1 below 1.8 x 96 dpi, else 2.
int ScreenImageLevel(int PixelsPerInch) noexcept;
// The level of the tool and folder icons: the screen level, one higher (at most 3) with large images.
int EffectiveImageLevel(int ScreenLevel, bool LargeImages) noexcept;
// The icon size of the tool lists of levels 0 to 3: 18, 24, 40, 48.
int ToolImageSize(int Level) noexcept;

inline constexpr int PreferencesImageCount = 10;
inline constexpr int TreeFolderImageCount = 7;
inline constexpr int LayoutImageCount = 8;
inline constexpr int UIModeImageCount = 4;
// The colour of the dark copies (red $F0, green $F0, blue $FF).
inline constexpr TColor DarkImageTint = 0xFFF0F0;

// One registration: its callback runs with the module after every change of the icon size or the
// colouring. Freeing it unregisters it (when the module still exists).
class TImageSizeObserver {
 public:
  explicit TImageSizeObserver(std::function<void(TIWImagesDM& Sender)> Callback) : FCallback(std::move(Callback)) {}
  ~TImageSizeObserver();
  TImageSizeObserver(const TImageSizeObserver&) = delete;
  TImageSizeObserver& operator=(const TImageSizeObserver&) = delete;

 private:
  friend class TIWImagesDM;
  std::function<void(TIWImagesDM&)> FCallback;
  TIWImagesDM* FModule = nullptr;
};

class TIWImagesDM {
 public:
  // Computes the screen level from the screen's density now (a later change of the density does
  // not change it) and becomes the program's module (IWImagesDM).
  TIWImagesDM();
  ~TIWImagesDM();
  TIWImagesDM(const TIWImagesDM&) = delete;
  TIWImagesDM& operator=(const TIWImagesDM&) = delete;

  int ScreenLevel() const noexcept { return FScreenLevel; }
  int EffectiveLevel() const noexcept { return FEffectiveLevel; }
  bool DarkMode() const noexcept { return FDarkMode; }
  bool LargeImages() const noexcept { return FLargeImages; }

  // The untinted lists by name.
  TImageList& ToolImages(int Level);
  TImageList& PreferencesImages();
  TImageList& LargePreferencesImages();
  TImageList& TreeFolderImages();
  TImageList& TreeFolderImages24();
  TImageList& LargeTreeFolderImages();
  TImageList& LayoutImages();
  // Index 0 blank, index k the layout picture k - 1 scaled to the screen's density.
  TImageList& ScaledLayoutImages();
  TImageList& UIModeImagesSmall();

  // The current tool list of the effective level (the dark copy while dark).
  TImageList& GetToolImages();
  // The current tool list of the screen level, whatever the large-images option says.
  TImageList& GetScreenToolImages();
  // By the effective level: 16, 24, and 32 pixels for levels 2 and 3; never tinted.
  TImageList& GetTreeFolderImages();
  // By the screen level: the 32-pixel list below level 2, else the 48-pixel one; tinted while dark.
  TImageList& GetPreferencesImages();
  TImageList& GetUIModeImages() { return UIModeImagesSmall(); }

  // Each does nothing when the value is unchanged; a change notifies the observers once.
  void SetDarkMode(bool Value);
  void SetLargeImages(bool Value);

  // The caller owns the observer; freeing it unregisters it.
  std::unique_ptr<TImageSizeObserver> AddImageSizeObserver(std::function<void(TIWImagesDM& Sender)> Callback);
  void RegisterImageSizeObserver(TImageSizeObserver* Observer);
  void UnregisterImageSizeObserver(TImageSizeObserver* Observer);
  // Every registered observer in registration order (the list as it was when this started).
  void NotifyImageSizeObservers();

  // Target becomes a copy of Source whose icons are one-coloured silhouettes in Tint, except those
  // whose index (below 256) is set in KeepMask. Source and Target may be the same list.
  static void MakeTintedImageList(const TImageList& Source, TImageList& Target, TColor Tint,
                                  const std::bitset<256>& KeepMask);
  static void MakeDarkImageList(const TImageList& Source, TImageList& Target, TColor Tint);

  // The indexes that keep their colours in the dark copies.
  static const std::bitset<256>& ToolKeepMask();
  static const std::bitset<256>& PreferencesKeepMask();

 private:
  struct TLists;
  TImageList& DarkToolImages(int Level);
  TImageList& DarkPreferences(bool Large);
  std::unique_ptr<TLists> FLists;
  std::vector<TImageSizeObserver*> FObservers;
  int FEffectiveLevel = 0;
  int FScreenLevel = 0;
  bool FDarkMode = false;
  bool FLargeImages = false;
};

// The program's module; nullptr before it is made and after it is freed.
TIWImagesDM* IWImagesDM() noexcept;

// Fills List with the icons of a resource set ("tool", "preferences", ...): Count icons, index
// NNN from the file icons/<Set>/NNN-name.svg rendered at the list's raster size, a transparent
// icon where the set has no file.
void LoadIconSet(std::string_view Set, int Count, TImageList& List);

}  // namespace iw
