// The application's open and save dialogs: the file types they offer, in order, and the default
// extension of a name chosen without one.
#include "shell/DocumentDialogs.h"

#include <gtest/gtest.h>

#include "TestKit.h"

namespace {

using iw::TAppForm;

// Checks the options of the open and save dialogs as plain data, without showing a dialog. Filters
// reduces the file types to pairs of mask and caption in their given order, so one comparison
// covers both content and sequence. The options for opening are then passed to OpenedFileName with
// paths in a temporary folder.
std::vector<std::pair<std::string, std::string>> Filters(const iw::TDocumentDialogOptions& O) {
  std::vector<std::pair<std::string, std::string>> R;
  for (const iw::TFileFilter& F : O.Filters) R.emplace_back(F.Mask, F.Caption);
  return R;
}

TEST(DocumentDialogs, TheOpenDialogOffersMapsFirstAndEveryImportedFormat) {
  const iw::TDocumentDialogOptions O = iw::OpenDocumentDialogOptions(TAppForm::afMultiWindow);
  EXPECT_EQ(O.Title, "Open Mind Map");
  const std::vector<std::pair<std::string, std::string>> Expected = {
      {"*.iwdx", "Ideaweave Mind Map (.iwdx)"}, {"*.txt", "Outline text (.txt)"},
      {"*.opml", "Opml format (.opml)"},        {"*.mm", "Freemind format (.mm)"},
      {"*.itmz", "iThoughts format (.itmz)"},   {"*.pdf", "Import pdf bookmarks (.pdf)"},
  };
  EXPECT_EQ(Filters(O), Expected);
  EXPECT_EQ(O.FilterIndex, 1);
  EXPECT_EQ(O.DefaultExt, "iwdx");
  EXPECT_TRUE(O.MultiSelect);
  EXPECT_FALSE(iw::OpenDocumentDialogOptions(TAppForm::afSingleWindow).MultiSelect) << "one document at a time";
}

TEST(DocumentDialogs, TheSaveDialogMakesMapsOnly) {
  const iw::TDocumentDialogOptions O = iw::SaveDocumentDialogOptions();
  EXPECT_EQ(O.Title, "New Mind Map");
  // The whole list is compared, so an import format that slipped into the save dialog would fail
  // here.
  EXPECT_EQ(Filters(O), (std::vector<std::pair<std::string, std::string>>{{"*.iwdx", "Ideaweave Mind Map (.iwdx)"}}));
  EXPECT_EQ(O.DefaultExt, "iwdx");
}

TEST(DocumentDialogs, ANameChosenWithoutExtensionOpensTheMap) {
  iwtest::TTempDir Dir;
  // README must really exist, since that is what spares it the default extension. Plan does not
  // exist and becomes Plan.iwdx; Notes.opml does not exist either but keeps the extension it has.
  iwtest::WriteFile(Dir.File("README"), "x");
  const iw::TDocumentDialogOptions O = iw::OpenDocumentDialogOptions(TAppForm::afMultiWindow);
  EXPECT_EQ(iw::OpenedFileName(Dir.File("Plan"), O), Dir.File("Plan.iwdx"));
  EXPECT_EQ(iw::OpenedFileName(Dir.File("README"), O), Dir.File("README")) << "an existing file as it is";
  EXPECT_EQ(iw::OpenedFileName(Dir.File("Notes.opml"), O), Dir.File("Notes.opml"));
}

}  // namespace
