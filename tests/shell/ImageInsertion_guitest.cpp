// Pictures in the editor window: a picture another program copied is pasted with Ctrl+V into the
// selected topic as one undo step and saved with the document; "Add Linked Image in Topic" and
// "Add Linked Image" run through the picture file dialog and the link dialog, keep the full-size
// picture beside the document, and a double click on the image shows it in the preview window,
// which another document taking the window closes.
#include <gtest/gtest.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/menuitem.h>
#include <zip.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/ImageLinkForm.h"
#include "editor/gui/ImagePreviewForm.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/IWImages.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/ImageSources.h"
#include "platform/Actions.h"
#include "platform/Pictures.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "styles/gui/PresetsFrm.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;
using namespace iwtest;

TPngImage Gradient(int W, int H) {
  TPngImage Png(W, H, TPngColorType::RGB);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      uint8_t* P = Png.Row(Y) + size_t(X) * 3;
      P[0] = uint8_t(X * 255 / W), P[1] = uint8_t(Y * 255 / H), P[2] = 60;
    }
  return Png;
}

bool ArchiveHasEntry(const std::string& FileName, const std::string& Entry) {
  int Error = 0;
  zip_t* Zip = zip_open(FileName.c_str(), ZIP_RDONLY, &Error);
  if (!Zip) return false;
  const bool Found = zip_name_locate(Zip, Entry.c_str(), 0) >= 0;
  zip_discard(Zip);
  return Found;
}

// The shown preview window, if any.
TImagePreviewForm* ShownPreview() {
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (auto* P = dynamic_cast<TImagePreviewForm*>(W); P && P->get_mapped()) return P;
  return nullptr;
}

class ImageInsertionGui : public testing::Test {
 protected:
  void SetUp() override {
    InstallGtkPlatform();
    EnsureTestStyles();
    InstallNativeFormat();
    ImageStoreOptions().ExternalViewerKind = TImageStoreOptions::ivkInternal;
    // The process keeps one source folder; this test's data folder holds it.
    SetImageSourceCache(std::make_unique<TImageSourceCache>(Home.File("data/sources")));
    MapFile = Home.File("Trip.iwdx");
    fs::copy_file(FixturePath("maps/with-images.iwdx"), MapFile);
    Window = std::make_unique<TIW2EditorWindow>();
    Form().OpenDocument(Provider, MapFile);
    ASSERT_TRUE(ShowAndFocus(*Window));
    ASSERT_TRUE(PumpUntil([&] { return Form().EditorControl().Canvas().get_allocated_width() > 100; }));
    PumpFor(100);
  }
  void TearDown() override {
    if (TImagePreviewForm* P = ShownPreview()) P->hide();
    if (Window) Form().FormCloseQuery();
    Window.reset();
    FlushWorkFolderDeletions();
    SetImageSourceCache(nullptr);
  }
  TMindMapEditorForm& Form() { return Window->EditorForm(); }
  TMindMap& Map() { return Form().Editor().MindMap(); }
  TMindMapNode* Topic(const std::string& Text) { return FindTopic(Map(), Text); }
  // Clicks Count times at a map point of the canvas.
  bool ClickAt(const TFloatPoint& P, int Count) {
    const TFloatPoint At = Form().Editor().Transform().MapToClient(P);
    const int X = static_cast<int>(std::lround(At.X)), Y = static_cast<int>(std::lround(At.Y));
    return ClickIn(Form().EditorControl().Canvas(), Gdk::Rectangle(X - 1, Y - 1, 3, 3), Count);
  }
  // Runs an action of the form; its picture file dialog gets File, the link dialog for a large
  // picture the mode of the radio button captioned Mode.
  void RunPictureAction(const std::string& Action, const std::string& File, const std::string& Mode) {
    bool Chosen = false, Named = false;
    int SettledTicks = 0;
    sigc::connection Chooser = Glib::signal_timeout().connect(
        [&] {
          for (Gtk::Window* W : Gtk::Window::list_toplevels())
            if (auto* D = dynamic_cast<Gtk::FileChooserDialog*>(W); D && D->get_mapped()) {
              // The chooser takes a name only once it has loaded its folder: answer after that.
              if (!Named) {
                Named = D->get_title() == "Select Image" && D->set_filename(File);
                if (!Named) D->response(Gtk::RESPONSE_CANCEL);
                return Named;
              }
              // Answered once the folder has settled: a chooser closed while it still loads
              // leaves its loader's strings behind.
              if (D->get_filename() != File || ++SettledTicks < 5) return true;
              Chosen = true;
              D->response(Gtk::RESPONSE_OK);
              return false;
            }
          return true;
        },
        100);
    TFormDriver<TIW2ImageLinkForm> Link(
        [](TIW2ImageLinkForm& F) {
          return F.HostWindow()->get_mapped() && F.HostWindow()->has_toplevel_focus() &&
                 F.OKBtn.get_allocated_width() > 1;
        },
        [&](TIW2ImageLinkForm& F) {
          PumpFor(200);
          for (const auto& B : F.ModeButtons())
            if (B->get_label() == Mode) {
              ASSERT_TRUE(ClickWidget(*B));
              ASSERT_TRUE(PumpUntil([&] { return B->get_active(); })) << Mode;
            }
          ASSERT_TRUE(ClickWidget(F.OKBtn));
        });
    TAction* A = Form().FindAction(Action);
    ASSERT_NE(A, nullptr) << Action;
    ASSERT_TRUE(A->Execute());
    Chooser.disconnect();
    EXPECT_TRUE(Chosen);
    EXPECT_TRUE(Link.Acted());
  }

  TTempDir Home;
  TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  TScopedEnv SettingsEnv{"GSETTINGS_BACKEND", "memory"};
  TIWImagesDM Images;
  TDocumentsProvider Provider;
  std::string MapFile;
  std::unique_ptr<TIW2EditorWindow> Window;
};

TEST_F(ImageInsertionGui, APictureCopiedByAnotherProgramIsPastedIntoTheSelectedTopicAsOneStepAndSaved) {
  const std::string Picture = Home.File("copied.png");
  Gradient(120, 90).SaveToFile(Picture);
  const TRunResult Copied =
      RunWithEvents({"/bin/sh", "-c", "xclip -selection clipboard -t image/png -i '" + Picture + "' >/dev/null 2>&1"});
  ASSERT_EQ(Copied.ExitCode, 0) << Copied.Err;
  TMindMapNode* Trip = Topic("Trip");
  ASSERT_NE(Trip, nullptr);
  Map().Selection().SelectElement(Trip);
  const int Elements = Trip->GetElementCount();
  const int Steps = Map().GetUndoCount();
  ASSERT_TRUE(PumpUntil([&] { return Window->has_toplevel_focus(); }));
  ASSERT_TRUE(PressKeys({"ctrl+v"}));
  ASSERT_TRUE(PumpUntil([&] { return Topic("Trip")->GetElementCount() == Elements + 1; }, 30000));
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Add Image");
  const auto* Image = dynamic_cast<TMindMapImage*>(Topic("Trip")->GetElement(Elements));
  ASSERT_NE(Image, nullptr);
  const std::string Key = Image->GetImageKey();
  Gtk::Clipboard::get()->set_text("done");
  PumpFor(200);

  ASSERT_TRUE(Form().FormCloseQuery());
  Window.reset();
  EXPECT_NE(ReadDocumentFileXml(MapFile).find(Key), std::string::npos) << "the saved map names the picture";
  EXPECT_TRUE(ArchiveHasEntry(MapFile, "images/" + Key + ".png")) << "the document carries the picture";
}

TEST_F(ImageInsertionGui, LinkedImagesKeepTheFullSizePictureWhichADoubleClickShows) {
  const std::string Big = Home.File("photo.png");
  Gradient(1200, 900).SaveToFile(Big);
  TMindMapNode* Trip = Topic("Trip");
  ASSERT_NE(Trip, nullptr);
  Map().Selection().SelectElement(Trip);

  // Into the topic, the full-size picture kept in the document.
  RunPictureAction("AddLinkedEmbeddedImageAction", Big, "Include in Mind Map file");
  const TEmbeddedImage* Embedded = Topic("Trip")->GetEmbeddedImage();
  ASSERT_NE(Embedded, nullptr);
  std::string FullKey;
  ASSERT_TRUE(MapImagesLinkToKey(Embedded->GetLink(), FullKey)) << Embedded->GetLink();
  auto& Store = dynamic_cast<TFileBasedImageStore&>(*Map().GetImageCache());
  EXPECT_GT(TPngImage::LoadFromFile(Store.GetFileName(FullKey)).Width(), GetThumbnailSize());

  // A free image, its full-size copy saved beside the document and opened by a double click.
  Map().Selection().SelectElement(Topic("Trip"));
  const int Elements = Topic("Trip")->GetElementCount();
  RunPictureAction("AddLinkedImageAction", Big, "Save in same directory as Mind Map");
  ASSERT_EQ(Topic("Trip")->GetElementCount(), Elements + 1);
  const std::string Copy = Home.File("photo(1).png");
  ASSERT_TRUE(fs::exists(Copy)) << "the source's name is taken, so the copy gets a counter";
  auto* Image = dynamic_cast<TMindMapImage*>(Topic("Trip")->GetElement(Elements));
  ASSERT_NE(Image, nullptr);
  Form().Editor().ShowSelection();
  PumpFor(300);
  const TFloatRect R = Image->Bounds();
  ASSERT_TRUE(ClickAt({R.Left + R.Width / 2, R.Top + R.Height / 2}, 2));
  ASSERT_TRUE(PumpUntil([] { return ShownPreview() != nullptr; }, 30000)) << "no preview window";
  EXPECT_EQ(ShownPreview()->PictureWidth(), TPngImage::LoadFromFile(Copy).Width());
  EXPECT_EQ(ShownPreview()->get_title(), "Image Preview");
}

// The windows that show a part of the document without holding up the program go with the
// document: another document taking its place closes them before it loads.
TEST_F(ImageInsertionGui, APreviewOrThePresetsBrowserClosesWhenAnotherDocumentTakesTheWindow) {
  const std::string Picture = Home.File("photo.png"), Other = Home.File("Other.iwdx");
  Gradient(400, 300).SaveToFile(Picture);
  fs::copy_file(FixturePath("maps/with-images.iwdx"), Other);
  struct TCase {
    const char* Name;
    std::function<void()> Open;
    std::function<bool()> Shown;
    std::string Next;
  };
  const TCase Cases[] = {
      {"picture preview", [&] { ShowImagePreview(Picture); }, [] { return ShownPreview() != nullptr; }, Other},
      {"style presets browser",
       [&] { TPresetsForm::ShowPresets(&Form().EditorControl().Canvas(), Topic("Trip"), nullptr); },
       [] { return TPresetsForm::Current() && TPresetsForm::Current()->get_mapped(); }, MapFile},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.Open();
    ASSERT_TRUE(PumpUntil(Case.Shown));
    Form().OpenDocument(Provider, Case.Next);
    ASSERT_EQ(Form().GetDocumentPath(), Case.Next);
    EXPECT_FALSE(Case.Shown());
  }
}

}  // namespace
