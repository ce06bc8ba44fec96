// The program's two stock icon sets: the flat icons the icon picker offers, in the user's order, and
// the icons of the first program version that older maps name.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/IntLists32.h"
#include "model/pictures/MapPictures.h"

namespace iw {

class TImageList;

// The name of the order file inside the settings folder.
inline constexpr std::string_view StockIconOrderFileName = "stock-icon-order.txt";

// The current set: every icon is the resource "ic8_48_" + stem (and "ic8_96_" + stem at twice the
// size). The icon picker shows the offered icons in the display order, which the user rearranges
// and which is kept in the settings folder.
class TFlatStockIconStore : public TStockIconStore {
 public:
  // Loads every built-in picture; raises EResourceNotFound when one is missing. The display order
  // stays empty until LoadOrder.
  TFlatStockIconStore();
  ~TFlatStockIconStore() override;

  // The number of offered icons.
  int GetCount() override;
  // The offered icons in built-in order, 28 px at 96 dpi scaled to the screen, at most 48 px;
  // made on first use.
  TImageList& GetImageList() override;
  // Any "ic8_…" picture resource, offered or not (the prefix compares with regard to case); nil
  // for other names and for missing resources.
  TIconSurface FindIcon(std::string_view Name) override;

  // The offered name at a built-in index ("ic8_48_ok"); sisLarge names the 96-pixel twin.
  std::string GetIconName(int Index, TStockIconSize Size = TStockIconSize::sisSmall) const override;
  // The built-in index of an offered name, ignoring case; -1 when the set does not offer it.
  int IndexOfName(std::string_view Name) const;
  // The built-in index of the icon at a display position.
  int GetOrderedIndex(int Position) const override;
  // The number of display positions (0 before LoadOrder, else GetCount()).
  int GetOrderCount() const { return FOrder.Count(); }
  // Moves the icon at display position From to position To and saves the order; nothing for equal
  // or out-of-range positions.
  void MoveOrder(int From, int To) override;
  // Rebuilds the display order from the order file: the names it lists first, in its order, then
  // every other offered icon in built-in order. A missing or unreadable file gives the built-in
  // order.
  void LoadOrder();
  // Writes the display order to the order file (nothing before the application paths exist).
  void SaveOrder() const;
  // The settings folder's order file; empty while the application paths do not exist.
  static std::string OrderFileName();

 private:
  void AddIcon(std::string_view Name, bool Offered);

  std::vector<std::string> FNames;
  TIntList FOrder;
  std::unique_ptr<TImageList> FImageList;
};

// The set of the first program version: keys such as "ok" or "greenflag" name PNG resources
// (mostly key + "_png"), and "white.0" … "white.9" are digits drawn on white squares.
class TV1StockIcons : public TStockIconStore {
 public:
  // Raises EResourceNotFound when a picture's resource is missing; the pictures are decoded when
  // first used.
  TV1StockIcons();
  ~TV1StockIcons() override;

  int GetCount() override;
  // 20 px at 96 dpi scaled to the screen, at most 32 px; made on first use.
  TImageList& GetImageList() override;
  // The picture of a key, ignoring case; nil for unknown keys.
  TIconSurface FindIcon(std::string_view Key) override;

  // The key at a built-in index.
  const std::string& GetKey(int Index) const;
  // The name of the resource a key's picture came from ("white.N" for the drawn digits).
  const std::string& GetResourceName(int Index) const;

 private:
  void AddIcon(std::string_view ResourceName, std::string_view Key);
  void AddNumberIcons();
  static TIconSurface DrawNumberIcon(int N);
  const TIconSurface& SurfaceAt(size_t Index);

  std::vector<std::string> FKeys;
  std::vector<TSurfaceCacheItem> FSurfaces;
  std::unique_ptr<TImageList> FImageList;
};

// The flat set's 184 built-in names in order, offered or not ("ic8_48_twitter" is carried for maps
// that name it but not offered).
std::vector<std::string> FlatStockIconBuiltInNames();

// The program's sets, made on first use and kept until the program ends.
TFlatStockIconStore& FlatStockIcons();
TV1StockIcons& V1StockIcons();
// Registers both sets with the stock icon registry, the flat set first.
void RegisterStockIconSets();

}  // namespace iw
