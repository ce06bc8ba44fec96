// The full-size pictures behind a map's pictures while it is exported.
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "exchange/IWMindMapConverters.h"
#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/ExifReaders.h"
#include "model/pictures/ImageSources.h"
#include "platform/Pictures.h"
#include "storage/ExternalStorages.h"
#include "storage/Providers.h"

namespace iw {

namespace {

// The scheme and the rest of "scheme://rest"; false for a link without one.
bool SplitScheme(std::string_view Link, std::string_view& Scheme, std::string_view& Rest) {
  const size_t Colon = Link.find("://");
  if (Colon == std::string_view::npos || Colon == 0) return false;
  for (char C : Link.substr(0, Colon))
    if (!std::isalnum(static_cast<unsigned char>(C)) && C != '_' && C != '-' && C != '+' && C != '.') return false;
  Scheme = Link.substr(0, Colon);
  Rest = Link.substr(Colon + 3);
  return true;
}

bool IsRegularFile(const std::string& File) {
  std::error_code Ec;
  return !File.empty() && std::filesystem::is_regular_file(File, Ec);
}

// The first bytes of a file: enough for a PNG's header, whose size lies at byte 16. Other formats
// may put their size much further on (a JPEG after its EXIF block, a TIFF's directory at the end).
std::string FileHead(const std::string& File) {
  std::ifstream In(File, std::ios::binary);
  std::string Head(4096, '\0');
  In.read(Head.data(), static_cast<std::streamsize>(Head.size()));
  Head.resize(static_cast<size_t>(In.gcount()));
  return Head;
}

}  // namespace

TFullSizeImageResolver::TFullSizeImageResolver(const TMindMap& Map, const TMindMapStorage* Storage)
    : FMap(Map), FStorage(Storage) {}

TFullSizeImageResolver::~TFullSizeImageResolver() {
  for (const std::string& File : FTemporaryFiles) ::unlink(File.c_str());
}

std::string TFullSizeImageResolver::ResolveImageFile(std::string_view Link, std::string_view PictureKey) const {
  auto* Store = dynamic_cast<TCustomImageStore*>(FMap.GetImageCache());
  std::string File;
  if (!Link.empty()) {
    if (!FStorage) return std::string();
    std::string_view Scheme, Rest;
    if (SplitScheme(Link, Scheme, Rest)) {
      if (SameTextAscii(Scheme, "cloud"))
        File = ResolveStoragePath(Rest, *FStorage);
      else if (SameTextAscii(Scheme, "map_images"))
        File = Store ? Store->GetFileName(Rest) : std::string();
      else
        return std::string();
    } else {
      File = ResolveStoragePath(Link, *FStorage);
    }
    if (!HasDrive(File)) File.clear();
  }
  if (File.empty() && !PictureKey.empty() && Store) File = Store->GetFileName(PictureKey);
  return File;
}

std::string TFullSizeImageResolver::FindSourceFile(std::string_view Key) const {
  auto SourceFile = [](const TImageSource* Source) {
    return Source && Source->GetKind() == iskCache ? Source->GetFileName() : std::string();
  };
  auto FromImage = [&](const TMindMapImage& Image) {
    const bool SeparateThumbnail = !Image.GetThumbnailKey().empty() && Image.GetThumbnailKey() != Image.GetImageKey();
    std::string File = ResolveImageFile(Image.GetLink(), SeparateThumbnail ? Image.GetImageKey() : std::string_view());
    return File.empty() ? SourceFile(Image.GetSource()) : File;
  };
  auto InComposite = [&](const TCompositeElement& Composite, std::string& File) {
    for (int I = 0; I < Composite.GetElementCount(); ++I)
      if (const auto* Image = dynamic_cast<const TMindMapImage*>(Composite.GetElement(I));
          Image && Image->GetImageKey() == Key) {
        File = FromImage(*Image);
        return true;
      }
    return false;
  };
  std::string File;
  for (int I = 0; I < FMap.GetNodeCount(); ++I) {
    const TMindMapNode& Topic = *FMap.GetNode(I);
    if (const TEmbeddedImage* Embedded = Topic.GetEmbeddedImage(); Embedded && Embedded->GetKey() == Key) {
      File = ResolveImageFile(Embedded->GetLink(), {});
      return File.empty() ? SourceFile(Embedded->GetSource()) : File;
    }
    if (InComposite(Topic, File) || InComposite(Topic.GetParentRelation(), File)) return File;
  }
  for (int I = 0; I < FMap.GetCrossLinkCount(); ++I)
    if (InComposite(*FMap.GetCrossLink(I), File)) return File;
  return std::string();
}

std::string TFullSizeImageResolver::LoadableFile(const std::string& File) {
  if (!IsRegularFile(File)) return std::string();
  try {
    // Only a picture the program may hold is handed on. A PNG goes as it is once its header's size
    // is allowed; any other picture is decoded, which checks the size before any pixel.
    const std::string Head = FileHead(File);
    if (ChoosePictureFormat(Head, File) == TPictureFormat::Png) {
      ReadPictureInfo(Head, File);
      return File;
    }
    const std::unique_ptr<TPicture> Picture = LoadPictureWithExifOrientation(File, NoImageSizeLimit);
    const std::string Temp = CreateTempFileName("p_g");
    FTemporaryFiles.push_back(Temp);
    TPngImage Png;
    GraphicToPng(Picture->Raster(), Png);
    Png.SaveToFile(Temp);
    return Temp;
  } catch (const Exception&) {
    // A picture that cannot be read: the shown one is drawn.
    return std::string();
  }
}

bool TFullSizeImageResolver::ResolveImage(std::string_view Key, std::string& FileName) {
  auto It = FResolved.find(Key);
  if (It == FResolved.end()) It = FResolved.emplace(std::string(Key), LoadableFile(FindSourceFile(Key))).first;
  FileName = It->second;
  return !FileName.empty();
}

bool TFullSizeImageResolver::HasImage(std::string_view Key) {
  std::string FileName;
  return ResolveImage(Key, FileName);
}

}  // namespace iw
