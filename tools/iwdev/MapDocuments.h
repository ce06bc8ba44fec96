// Map documents opened the way the document storage opens them, and the program's model services,
// for the subcommands that read maps.
#pragma once

#include <string>
#include <string_view>

#include "model/CustomImageStores.h"
#include "model/IWMindMaps.h"
#include "model/MapSlides.h"
#include "model/ModelServiceOwner.h"

namespace iwdev {

// A fresh folder under the system's temporary folder, removed with its content at the end.
class TScratchFolder {
 public:
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  std::string File(std::string_view Name) const { return FPath + "/" + std::string(Name); }

 private:
  std::string FPath;
};

// A document opened the way the document storage opens one: a ".iwdx" archive is unpacked into a
// folder (the map XML, the slides file, the pictures), plain map XML of either version is read as
// it is.
class TOpenDocument {
 public:
  TScratchFolder Folder;
  iw::TFileBasedImageStore Images{Folder.File("images")};
  iw::TMindMap Map{&Images};
  iw::TMapSlides Slides{Map};

  explicit TOpenDocument(const std::string& FileName);
  // Writes the document: a ".iwdx" archive when FileName ends so, else the map XML alone.
  void Save(const std::string& FileName);
};

// How texts are measured: with fixed metrics (sizes that do not depend on the installed fonts) or
// with pango, as the program does.
enum class TTextMeasuring { tmFixed, tmPango };

// The program's services with its styles, and the native format, as the start-up of the program
// sets them up; declared before the documents, which go first.
class TModelSetup {
 public:
  explicit TModelSetup(TTextMeasuring Measuring = TTextMeasuring::tmFixed);

 private:
  iw::TModelServiceOwner FServices;
};

}  // namespace iwdev
