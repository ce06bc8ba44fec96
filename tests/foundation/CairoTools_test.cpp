// Checks the binding from outside through iwdev: text measures against pango-view, and the test
// scene's PNG, PDF and SVG files against pngcheck, pdfinfo, pdftotext and rsvg-convert.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "TestKit.h"

namespace {

using iwtest::TTempDir;

// Inside single quotes the shell treats every character literally except the single quote. That
// one closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& S) {
  std::string Out = "'";
  for (char C : S) {
    if (C == '\'')
      Out += "'\\''";
    else
      Out += C;
  }
  return Out + "'";
}

struct TRun {
  // Stays -1 when the command could not be started, and is set to -1 when a signal ended it, so
  // neither can be mistaken for a real exit code.
  int ExitCode = -1;
  std::string Output;
};

TRun RunCommand(const std::string& Command) {
  TRun Result;
  // Error output is sent into the same pipe, so that a failing check can print what the tool
  // complained about.
  FILE* Pipe = ::popen((Command + " 2>&1").c_str(), "r");
  if (!Pipe) return Result;
  char Buffer[4096];
  size_t N;
  while ((N = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0) Result.Output.append(Buffer, N);
  // The pipe is read to its end first: closing it early could kill a command that is still
  // writing. pclose then waits for the command and returns a wait status, from which the exit code
  // has to be extracted.
  int Status = ::pclose(Pipe);
  Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  return Result;
}

// Asks the shell whether it can find the program. The tests use it to leave out checks whose tool
// is not installed, instead of failing.
bool HaveTool(const char* Name) {
  return RunCommand(std::string("command -v ") + Name + " >/dev/null").ExitCode == 0;
}

std::string IwDev() {
  return Quote(std::string(IW_BINARY_DIR) + "/tools/iwdev/iwdev");
}

// Width and height from the header of a PNG file.
bool PngSize(const std::string& File, int& Width, int& Height) {
  std::string Bytes = iwtest::ReadFile(File);
  // The signature takes 8 bytes and the chunk length 4, so the name IHDR stands at 12, the width
  // at 16 and the height at 20, which together need 24 bytes. On false the two results are left
  // untouched.
  if (Bytes.size() < 24 || Bytes.compare(12, 4, "IHDR") != 0) return false;
  // Each byte goes through uint8_t first, since char may be signed and a byte from 0x80 up would
  // otherwise fill the higher bits with ones. The bytes 00 00 01 E0 give 480.
  auto Be32 = [&](size_t At) {
    return int((uint32_t(uint8_t(Bytes[At])) << 24) | (uint32_t(uint8_t(Bytes[At + 1])) << 16) |
               (uint32_t(uint8_t(Bytes[At + 2])) << 8) | uint32_t(uint8_t(Bytes[At + 3])));
  };
  Width = Be32(16);
  Height = Be32(20);
  return true;
}

// iwdev text-extents measures as pango-view lays out: pango-view's picture without margin is the
// logical extent of the text.
TEST(IwDevGraphics, TextExtentsAgreeWithPangoView) {
  if (!HaveTool("pango-view")) GTEST_SKIP() << "pango-view is not installed";
  // Between them the cases cover bold, oblique, condensed and monospaced faces, a tab, characters
  // outside ASCII and a line break, each of which can change the width or height in its own way.
  struct TCase {
    const char* Font;
    const char* Text;
  } Cases[] = {
      {"DejaVu Sans 10", "Hello, World"},
      {"DejaVu Serif Bold 14", "Mind map: ideas \xE2\x86\x92 topics"},
      {"DejaVu Sans Mono 9", "Tab\tand spaces"},
      {"DejaVu Sans Oblique 12",
       "Gr\xC3\xBC\xC3\x9F"
       "e, na\xC3\xAFve caf\xC3\xA9"},
      {"DejaVu Sans 11", "First line\nSecond, longer line"},
      {"DejaVu Sans Condensed 30", "Wide"},
  };
  TTempDir Dir;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Font) + " / " + C.Text);
    TRun Ours = RunCommand(IwDev() + " text-extents " + Quote(C.Font) + " " + Quote(C.Text));
    ASSERT_EQ(Ours.ExitCode, 0) << Ours.Output;
    int Width = -1, Height = -1;
    std::istringstream(Ours.Output) >> Width >> Height;
    // Catches output that holds no numbers: a failed read leaves Width at 0 or at its initial -1.
    // Without this the comparison below would report a misleading difference.
    ASSERT_GT(Width, 0) << Ours.Output;

    std::string Png = Dir.File("view.png");
    // Both sides must use the same resolution, hence 96 dots per inch, and without a margin the
    // size of the picture is the size of the text alone.
    TRun View = RunCommand("pango-view -q --dpi=96 --margin=0 --font=" + Quote(C.Font) + " --text=" + Quote(C.Text) +
                           " -o " + Quote(Png));
    ASSERT_EQ(View.ExitCode, 0) << View.Output;
    int ViewWidth, ViewHeight;
    ASSERT_TRUE(PngSize(Png, ViewWidth, ViewHeight));
    // One pixel of difference is allowed, because the two programs may round a fractional extent
    // differently.
    EXPECT_NEAR(Width, ViewWidth, 1);
    EXPECT_NEAR(Height, ViewHeight, 1);
  }
}

TEST(IwDevGraphics, DrawTestFilesPassTheirCheckers) {
  TTempDir Dir;
  std::string Png = Dir.File("scene.png"), Pdf = Dir.File("scene.pdf"), Svg = Dir.File("scene.svg");
  // The same command is used for all three files, so the kind of output follows from the extension
  // alone. That is why the .bmp name at the end has to be refused.
  for (const std::string& Out : {Png, Pdf, Svg}) {
    TRun Drawn = RunCommand(IwDev() + " draw-test " + Quote(Out));
    ASSERT_EQ(Drawn.ExitCode, 0) << Drawn.Output;
  }
  int Width, Height;
  ASSERT_TRUE(PngSize(Png, Width, Height));
  EXPECT_EQ(Width, 480);
  EXPECT_EQ(Height, 360);
  if (HaveTool("pngcheck")) {
    TRun Check = RunCommand("pngcheck " + Quote(Png));
    EXPECT_EQ(Check.ExitCode, 0) << Check.Output;
  }
  if (HaveTool("pdfinfo")) {
    TRun Info = RunCommand("pdfinfo " + Quote(Pdf));
    EXPECT_EQ(Info.ExitCode, 0) << Info.Output;
    size_t Pages = Info.Output.find("Pages:");
    ASSERT_NE(Pages, std::string::npos) << Info.Output;
    // The number is read from behind the six characters of the label; stoi skips the blanks that
    // pdfinfo puts in between.
    EXPECT_EQ(std::stoi(Info.Output.substr(Pages + 6)), 1) << Info.Output;
    EXPECT_NE(Info.Output.find("480 x 360 pts"), std::string::npos) << Info.Output;
  }
  if (HaveTool("pdftotext")) {
    TRun Text = RunCommand("pdftotext " + Quote(Pdf) + " -");
    EXPECT_EQ(Text.ExitCode, 0) << Text.Output;
    EXPECT_NE(Text.Output.find("Ideaweave draw test"), std::string::npos) << Text.Output;
    EXPECT_NE(Text.Output.find("Bold, underlined and struck through"), std::string::npos) << Text.Output;
    EXPECT_NE(Text.Output.find("Gr\xC3\xBC\xC3\x9F"
                               "e"),
              std::string::npos)
        << Text.Output;
  }
  if (HaveTool("rsvg-convert")) {
    std::string Back = Dir.File("svg.png");
    TRun Convert = RunCommand("rsvg-convert " + Quote(Svg) + " -o " + Quote(Back));
    EXPECT_EQ(Convert.ExitCode, 0) << Convert.Output;
    ASSERT_TRUE(PngSize(Back, Width, Height));
    EXPECT_EQ(Width, 640);  // 480 points at 96 pixels per inch
  }
  TRun Wrong = RunCommand(IwDev() + " draw-test " + Quote(Dir.File("scene.bmp")));
  EXPECT_NE(Wrong.ExitCode, 0);
}

TEST(IwDevGraphics, SvgRenderScalesIntoAPng) {
  TTempDir Dir;
  iwtest::WriteFile(Dir.File("in.svg"),
                    "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='30'>"
                    "<circle cx='32' cy='15' r='12' fill='#c00000'/></svg>");
  TRun Render =
      RunCommand(IwDev() + " svg-render " + Quote(Dir.File("in.svg")) + " " + Quote(Dir.File("out.png")) + " 2.5");
  ASSERT_EQ(Render.ExitCode, 0) << Render.Output;
  int Width, Height;
  ASSERT_TRUE(PngSize(Dir.File("out.png"), Width, Height));
  // 64 * 2.5 is 160 and 30 * 2.5 is 75, so both sides come out whole and no rounding rule is
  // involved.
  EXPECT_EQ(Width, 160);
  EXPECT_EQ(Height, 75);
  if (HaveTool("pngcheck")) {
    EXPECT_EQ(RunCommand("pngcheck " + Quote(Dir.File("out.png"))).ExitCode, 0);
  }

  iwtest::WriteFile(Dir.File("bad.svg"), "this is no SVG");
  TRun Bad =
      RunCommand(IwDev() + " svg-render " + Quote(Dir.File("bad.svg")) + " " + Quote(Dir.File("bad.png")) + " 1");
  // Exactly 1 is expected, not just any failure: a crash would give -1 here and a program the
  // shell cannot find 127.
  EXPECT_EQ(Bad.ExitCode, 1);
  EXPECT_NE(Bad.Output.find("SVG"), std::string::npos) << Bad.Output;
  EXPECT_NE(RunCommand(IwDev() + " svg-render " + Quote(Dir.File("in.svg")) + " " + Quote(Dir.File("x.png")) + " -1")
                .ExitCode,
            0);
}

}  // namespace
