// iwdev stock-icons: the program's stock icon sets as JSON, one name's set, or every picture as PNG.
#include <glib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "IwDev.h"
#include "editor/StockIcons.h"
#include "foundation/CairoSurfaces.h"
#include "model/pictures/MapPictures.h"
#include "platform/SysUtils.h"

namespace {

using namespace iw;

const TImageSurface& SurfaceOf(const TIconSurface& Icon, const std::string& Name) {
  const TImageSurface* Surface = Icon ? Icon->GetImageSurface() : nullptr;
  if (!Surface) throw Exception("iwdev stock-icons: no picture for " + Name);
  return *Surface;
}

// SHA-1 of the picture's pixel rows (ARGB32, width * 4 bytes each, without the stride's padding).
std::string PixelDigest(const TImageSurface& Surface) {
  GChecksum* Sum = g_checksum_new(G_CHECKSUM_SHA1);
  const unsigned char* Data = Surface.GetData();
  for (int Y = 0; Y < Surface.GetHeight(); ++Y)
    g_checksum_update(Sum, Data + static_cast<size_t>(Y) * Surface.GetStride(),
                      static_cast<gssize>(Surface.GetWidth()) * 4);
  std::string Hex = g_checksum_get_string(Sum);
  g_checksum_free(Sum);
  return Hex;
}

std::string SizeJson(const TImageSurface& Surface) {
  return "[" + std::to_string(Surface.GetWidth()) + ", " + std::to_string(Surface.GetHeight()) + "]";
}

int PrintSets() {
  TFlatStockIconStore& Flat = FlatStockIcons();
  TV1StockIcons& V1 = V1StockIcons();
  std::string Out = "{\"flat\": [";
  const char* Separator = "";
  for (const std::string& Name : FlatStockIconBuiltInNames()) {
    const TImageSurface& Small = SurfaceOf(Flat.FindIcon(Name), Name);
    std::string Large = Name;
    Large.replace(Large.find("48"), 2, "96");
    Out += Separator;
    Out += "\n  {\"name\": \"" + Name + "\", \"offered\": " + (Flat.IndexOfName(Name) >= 0 ? "true" : "false") +
           ", \"size48\": " + SizeJson(Small) + ", \"size96\": " + SizeJson(SurfaceOf(Flat.FindIcon(Large), Large)) +
           ", \"digest\": \"" + PixelDigest(Small) + "\"}";
    Separator = ",";
  }
  Out += "\n], \"v1\": [";
  Separator = "";
  for (int I = 0; I < V1.GetCount(); ++I) {
    const std::string& Key = V1.GetKey(I);
    const TImageSurface& Surface = SurfaceOf(V1.FindIcon(Key), Key);
    Out += Separator;
    Out += "\n  {\"key\": \"" + Key + "\", \"size\": " + SizeJson(Surface) + ", \"digest\": \"" + PixelDigest(Surface) +
           "\"}";
    Separator = ",";
  }
  Out += "\n]}\n";
  std::fputs(Out.c_str(), stdout);
  return 0;
}

// The set that answers for a name, asked in the registry's order.
int Find(const std::string& Name) {
  const char* Set = "none";
  TIconSurface Icon = FlatStockIcons().FindIcon(Name);
  if (Icon)
    Set = "flat";
  else if ((Icon = V1StockIcons().FindIcon(Name)))
    Set = "v1";
  if (Icon)
    std::printf("%s %dx%d\n", Set, Icon->GetWidth(), Icon->GetHeight());
  else
    std::printf("none\n");
  return 0;
}

int WritePictures(const std::string& Folder) {
  std::filesystem::create_directories(Folder);
  const std::filesystem::path Dir(Folder);
  for (const std::string& Name : FlatStockIconBuiltInNames())
    SurfaceOf(FlatStockIcons().FindIcon(Name), Name).WriteToPNG((Dir / (Name + ".png")).string());
  TV1StockIcons& V1 = V1StockIcons();
  for (int I = 0; I < V1.GetCount(); ++I)
    SurfaceOf(V1.FindIcon(V1.GetKey(I)), V1.GetKey(I)).WriteToPNG((Dir / (V1.GetKey(I) + ".png")).string());
  return 0;
}

int StockIcons(const iwdev::TArgs& Args) {
  if (Args.empty()) return PrintSets();
  if (Args.size() == 2 && Args[0] == "--find") return Find(Args[1]);
  if (Args.size() == 2 && Args[0] == "--png") return WritePictures(Args[1]);
  return iwdev::UsageError("stock-icons");
}

iwdev::TRegister Reg("stock-icons", "[--find NAME | --png FOLDER]", StockIcons);

}  // namespace
