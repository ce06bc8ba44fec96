// The clipboard in memory and pictures taken from a clipboard.
#include "platform/Clipboard.h"

#include <gtest/gtest.h>

#include "PictureSamples.h"
#include "platform/Pictures.h"

using namespace iw;

namespace {

TEST(MemoryClipboard, ASetReplacesEverythingAndReadsKeepToTheirLimit) {
  TMemoryClipboard Board;
  Board.SetContent({{{"a/b", "data"}}, "text"});
  EXPECT_TRUE(Board.HasFormat("a/b"));
  EXPECT_EQ(Board.GetData("a/b", 4), "data");
  EXPECT_EQ(Board.GetData("a/b", 3), std::nullopt);
  EXPECT_EQ(Board.GetText(3), std::nullopt);
  EXPECT_EQ(Board.GetText(4), "text");
  Board.SetContent({{{"c/d", ""}}, ""});
  EXPECT_FALSE(Board.HasFormat("a/b"));
  EXPECT_FALSE(Board.HasText());
  EXPECT_EQ(Board.GetData("c/d", 0), "");
}

TEST(ClipboardPictures, TheFirstOfferedFormatIsDecoded) {
  TMemoryClipboard Board;
  TPicture Picture;
  EXPECT_FALSE(ClipboardHasPicture(Board));
  EXPECT_FALSE(ReadClipboardPicture(Board, Picture));

  const std::string Bmp = iwtest::MakeBmp(3, 2, iwtest::BlockPattern);
  Board.SetContent({{{"image/bmp", Bmp}, {"text/html", "<p>"}}, ""});
  ASSERT_TRUE(ClipboardHasPicture(Board));
  ASSERT_TRUE(ReadClipboardPicture(Board, Picture));
  EXPECT_EQ(Picture.Format(), TPictureFormat::Bmp);
  EXPECT_EQ(Picture.Width(), 3);

  // PNG comes first; a picture that does not decode is an error, not an empty picture.
  Board.SetContent({{{"image/bmp", Bmp}, {"image/png", "not a png"}}, ""});
  EXPECT_THROW(ReadClipboardPicture(Board, Picture), EPictureError);
}

}  // namespace
