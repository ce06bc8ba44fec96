// The rooms of src/model and the one direction of the includes between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TestKit.h"

namespace {

namespace fs = std::filesystem;

// The rooms of src/model, lowest first: a file includes headers of its own room and of the rooms
// before it, never of one after it.
//   basics    small self-contained pieces: colours, text wrapping and markup, connector geometry,
//             layout choices, the model's services
//   pictures  the pictures a map shows, the image stores and full-size sources, EXIF
//   styles    the style model, text measuring, style sheets, the style manager, built-in sheets
//   format    the stored names and value encodings of the native format, the document archive
//   document  the map, topics, relations, contained elements, undo, slides, the filer interface
//   layout    the layout driver and its sub-layouters, free placement, connector routing,
//             rearrange markers
//   filers    the native reader and writer, style-sheet files, the slides file, data extractors
constexpr std::array<std::string_view, 7> ModelRooms = {"basics",   "pictures", "styles", "format",
                                                        "document", "layout",   "filers"};

int RoomIndex(std::span<const std::string_view> Rooms, std::string_view Room) {
  const auto It = std::find(Rooms.begin(), Rooms.end(), Room);
  return It == Rooms.end() ? -1 : static_cast<int>(It - Rooms.begin());
}

// Everything under ModelDir that breaks the rooms, one line each, sorted: a listed room that is
// missing, a file outside every listed room, and an include of a model header that lies in no room
// or in a room above the including file's.
std::vector<std::string> RoomViolations(const fs::path& ModelDir, std::span<const std::string_view> Rooms) {
  std::vector<std::string> Found;
  for (std::string_view Room : Rooms)
    if (!fs::is_directory(ModelDir / Room)) Found.push_back("room " + std::string(Room) + " is missing");
  const std::regex Include(R"(^\s*#\s*include\s*["<]model/([^">]*)[">])");
  for (const auto& Entry : fs::recursive_directory_iterator(ModelDir)) {
    if (!Entry.is_regular_file()) continue;
    const std::string Name = fs::relative(Entry.path(), ModelDir).generic_string();
    const size_t Slash = Name.find('/');
    const int Own = Slash == std::string::npos ? -1 : RoomIndex(Rooms, std::string_view(Name).substr(0, Slash));
    if (Own < 0) {
      Found.push_back(Name + " lies in no room");
      continue;
    }
    std::ifstream In(Entry.path());
    std::string Line;
    for (int LineNo = 1; std::getline(In, Line); ++LineNo) {
      std::smatch M;
      if (!std::regex_search(Line, M, Include)) continue;
      const std::string Target = M[1];
      const size_t TargetSlash = Target.find('/');
      const int Other =
          TargetSlash == std::string::npos ? -1 : RoomIndex(Rooms, std::string_view(Target).substr(0, TargetSlash));
      const std::string Where = Name + ":" + std::to_string(LineNo) + " includes model/" + Target;
      if (Other < 0)
        Found.push_back(Where + ", which lies in no room");
      else if (Other > Own)
        Found.push_back(Where + ", a room above " + std::string(Rooms[Own]));
    }
  }
  std::sort(Found.begin(), Found.end());
  return Found;
}

std::string Lines(const std::vector<std::string>& List) {
  std::string Text;
  for (const std::string& L : List) Text += L + "\n";
  return Text;
}

TEST(ModelRooms, EveryModelFileLiesInARoomAndIncludesOnlyItsOwnOrLowerRooms) {
  EXPECT_EQ(Lines(RoomViolations(fs::path(IW_SOURCE_DIR) / "src" / "model", ModelRooms)), "");
}

TEST(ModelRooms, TheCheckFindsUpwardIncludesLooseFilesAndMissingRooms) {
  iwtest::TTempDir Dir;
  const fs::path Model = fs::path(Dir.Path()) / "model";
  for (const char* Room : {"low", "high", "attic"}) fs::create_directories(Model / Room);
  const struct {
    const char* File;
    const char* Text;
  } Files[] = {
      {"low/A.h", "#pragma once\n#include \"model/low/B.h\"\n  #  include \"model/high/C.h\"\n"},
      {"low/B.h", "// #include \"model/high/C.h\" in a comment is no include\n#include <model/high/C.h>\n"},
      {"high/C.h", "#include \"model/low/A.h\"\n#include \"model/high/D.h\"\n"},
      {"high/C.cpp", "#include \"model/C.h\"\n#include \"model/attic/E.h\"\n"},
      {"attic/E.h", "\n"},
      {"Loose.h", "\n"},
  };
  for (const auto& F : Files) iwtest::WriteFile((Model / F.File).string(), F.Text);

  const std::array<std::string_view, 3> Rooms = {"low", "high", "middle"};
  EXPECT_EQ(Lines(RoomViolations(Model, Rooms)),
            "Loose.h lies in no room\n"
            "attic/E.h lies in no room\n"
            "high/C.cpp:1 includes model/C.h, which lies in no room\n"
            "high/C.cpp:2 includes model/attic/E.h, which lies in no room\n"
            "low/A.h:3 includes model/high/C.h, a room above low\n"
            "low/B.h:2 includes model/high/C.h, a room above low\n"
            "room middle is missing\n");
}

}  // namespace
