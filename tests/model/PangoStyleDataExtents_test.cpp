// Topic text measures checked from outside: pango-view draws the same text with the same font
// description at 96 dpi, and its picture without margin must have the size we measure.
#include "model/styles/PangoStyleData.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "TestKit.h"
#include "foundation/PangoFonts.h"

namespace iw {
namespace {

std::string Quote(const std::string& S) {
  std::string Out = "'";
  for (char C : S) Out += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Out + "'";
}

// Exit code and the output of both streams.
int RunCommand(const std::string& Command, std::string& Output) {
  Output.clear();
  FILE* Pipe = ::popen((Command + " 2>&1").c_str(), "r");
  if (!Pipe) return -1;
  char Buffer[4096];
  size_t N;
  while ((N = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0) Output.append(Buffer, N);
  const int Status = ::pclose(Pipe);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

bool HavePangoView() {
  std::string Output;
  return RunCommand("command -v pango-view >/dev/null", Output) == 0;
}

bool PngSize(const std::string& File, int& Width, int& Height) {
  const std::string Bytes = iwtest::ReadFile(File);
  if (Bytes.size() < 24 || Bytes.compare(12, 4, "IHDR") != 0) return false;
  auto Be32 = [&](size_t At) {
    return static_cast<int>((uint32_t(uint8_t(Bytes[At])) << 24) | (uint32_t(uint8_t(Bytes[At + 1])) << 16) |
                            (uint32_t(uint8_t(Bytes[At + 2])) << 8) | uint32_t(uint8_t(Bytes[At + 3])));
  };
  Width = Be32(16);
  Height = Be32(20);
  return true;
}

// How the measure relates to pango-view's picture, which is the logical extent of the layout.
enum class TAgreement {
  Same,      // within one pixel in both directions
  InkWider,  // the ink overhangs the advances by less than 15 %: the measure is that much wider
};

struct TExtentsCase {
  const char* Name;
  const char* Family;
  double Size;
  bool Bold;
  bool Italic;
  const char* Text;
  TAgreement Agreement = TAgreement::Same;
};

void MakeFont(TMindNodeStyleData& Data, const char* Family, double Size, bool Bold, bool Italic) {
  Data.BeginUpdate();
  Data.SetFontName(Family);
  Data.SetFontSize(Size);
  Data.SetBold(Bold);
  Data.SetItalic(Italic);
  Data.EndUpdate();
}

// The measure is the logical extent, enlarged to the ink where the glyphs reach a little beyond
// their advances; ink far beyond them (a lone italic "f", stacked marks) and characters that no font
// shows fall back to the logical extent, the size pango-view draws.
TEST(PangoStyleDataExtents, AgreeWithPangoView) {
  if (!HavePangoView()) GTEST_SKIP() << "pango-view is not installed";
  const TExtentsCase Cases[] = {
      {"latin", "DejaVu Sans", 10, false, false, "Hello, World"},
      {"latin bold fractional size", "DejaVu Sans", 10.5, true, false, "Mind map: ideas \xE2\x86\x92 topics"},
      {"latin italic", "DejaVu Sans", 12, false, true,
       "Gr\xC3\xBC\xC3\x9F"
       "e, na\xC3\xAFve caf\xC3\xA9"},
      {"latin lines", "DejaVu Sans", 11, false, false, "First line\rSecond, longer line\r\nthird"},
      {"latin tab", "DejaVu Sans", 10, false, false, "Plan\tdone"},
      {"hebrew", "DejaVu Sans", 10, false, false,
       "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D, \xD7\x9E\xD7\x94 "
       "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9E\xD7\x9A?"},
      {"arabic", "DejaVu Sans", 12, false, false,
       "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85"},
      {"arabic with vowel marks", "DejaVu Sans", 12, false, false,
       "\xD8\xA8\xD9\x90\xD8\xB3\xD9\x92\xD9\x85\xD9\x90 "
       "\xD8\xA7\xD9\x84\xD9\x84\xD9\x91\xD9\x8E\xD9\x87\xD9\x90"},
      {"rtl lines mixed with latin", "DejaVu Sans", 10, true, false,
       "Ideaweave \xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA 2.0\r\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A (RTL)"},
      {"cjk", "Noto Sans CJK SC", 10, false, false,
       "\xE6\x80\x9D\xE7\xBB\xB4\xE5\xAF\xBC\xE5\x9B\xBE\xEF\xBC\x9A\xE6\x83\xB3\xE6\xB3\x95\xE4\xB8\x8E\xE4\xB8\xBB"
       "\xE9\xA2\x98\xE3\x80\x82"},
      {"cjk bold lines with latin", "Noto Sans CJK SC", 14, true, false,
       "\xE6\x80\x9D\xE7\xBB\xB4\xE5\xAF\xBC\xE5\x9B\xBE\r\nIdeaweave \xE4\xB8\xBB\xE9\xA2\x98"},
      {"italic overhang", "DejaVu Sans", 20, false, true, "Wolf f", TAgreement::InkWider},
      {"italic overhang of a third", "DejaVu Sans", 20, false, true, "f"},
      {"stacked marks", "DejaVu Sans", 10, false, false,
       "Z\xCC\x88\xCC\x88\xCC\x88\xCC\x88\xCC\x88 a\xCC\xA3\xCC\xA3\xCC\xA3\xCC\xA3"},
      {"a character no font shows", "DejaVu Sans", 20, false, true, "\xCD\xB8Wolf f"},
  };
  iwtest::TTempDir Dir;
  const std::string Png = Dir.File("view.png");
  for (const TExtentsCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPangoPassiveStyleData Data;
    MakeFont(Data, C.Family, C.Size, C.Bold, C.Italic);
    const TFloatPoint Measured = Data.MeasureText(C.Text);

    const std::string Font = Data.GetPangoFont().ToString();
    std::string Output;
    ASSERT_EQ(RunCommand("pango-view -q --dpi=96 --margin=0 --font=" + Quote(Font) + " --text=" + Quote(C.Text) +
                             " -o " + Quote(Png),
                         Output),
              0)
        << Output;
    int Width = 0, Height = 0;
    ASSERT_TRUE(PngSize(Png, Width, Height));
    if (C.Agreement == TAgreement::InkWider) {
      EXPECT_GT(Measured.X, Width + 1) << Font;
      EXPECT_LT(Measured.X, Width * 1.15) << Font;
    } else {
      EXPECT_NEAR(Measured.X, Width, 1) << Font;
    }
    EXPECT_NEAR(Measured.Y, Height, 1) << Font;
  }
}

}  // namespace
}  // namespace iw
