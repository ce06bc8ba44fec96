// The owner of the model's program-wide services: the accessors reach the newest owner's
// services, and everything goes in order when the owner goes.
#include "model/styles/ModelServiceOwner.h"

#include <gtest/gtest.h>

#include <memory>

#include "ModelTestKit.h"
#include "TestKit.h"
#include "foundation/IWPaths.h"
#include "model/document/IWMindMaps.h"
#include "model/pictures/CustomImageStores.h"

namespace iw {
namespace {

TEST(ModelServiceOwner, TheAccessorsReachTheNewestOwner) {
  TStyleManager& Outer = StyleManager();
  {
    TModelServiceOwner Services;
    EXPECT_EQ(&StyleManager(), &Services.GetStyleManager());
    EXPECT_NE(&StyleManager(), &Outer);
    EXPECT_EQ(StyleManager().GetStyleSheetCount(), 0);
    {
      TModelServiceOwner Nested;
      EXPECT_EQ(&StyleManager(), &Nested.GetStyleManager());
    }
    EXPECT_EQ(&StyleManager(), &Services.GetStyleManager());
  }
  EXPECT_EQ(TModelServiceOwner::Current(), nullptr);
  EXPECT_EQ(&StyleManager(), &Outer);
}

TEST(ModelServiceOwner, MapsUseTheOwnersStylesAndObserversMayOutliveIt) {
  std::unique_ptr<TStyleManagerObserver> Late;
  {
    TModelServiceOwner Services;
    iwtest::EnsureTestStyles();
    Late = std::make_unique<TStyleManagerObserver>();
    TMindMap Map;
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    ASSERT_NE(Map.GetStyleSheet(), nullptr);
    EXPECT_EQ(&Map.GetStyleSheet()->GetManager(), &Services.GetStyleManager());
  }
  // The manager let go of the observer when it went.
  Late.reset();
}

TEST(ModelServiceOwner, MakesAndFreesThePictureStores) {
  iwtest::TTempDir Dir;
  iwtest::TScopedEnv Data("XDG_DATA_HOME", Dir.Path().c_str());
  TIW2AppPaths Paths;
  {
    TModelServiceOwner Services({.Paths = &Paths});
    ASSERT_NE(LocalImagesStore(), nullptr);
    EXPECT_EQ(LocalImagesStore()->GetFolder(), Paths.LocalImagesFolder);
  }
  EXPECT_EQ(LocalImagesStore(), nullptr);
}

// The picture options a run changes are its own: the owner before it
// finds its own again, and an owner without folders shares those before it.
TEST(ModelServiceOwner, OwnsThePictureOptionsAndSourcesWithItsFolders) {
  iwtest::TTempDir Dir;
  iwtest::TScopedEnv Data("XDG_DATA_HOME", Dir.Path().c_str());
  TIW2AppPaths Paths;
  TImageStoreOptions& Outer = ImageStoreOptions();
  const int32_t OuterDensity = Outer.GetDefaultDensity();
  {
    TModelServiceOwner Services({.Paths = &Paths});
    EXPECT_NE(&ImageStoreOptions(), &Outer);
    ImageStoreOptions().SetDefaultDensity(OuterDensity == 200 ? 250 : 200);
    {
      TModelServiceOwner WithoutFolders;
      EXPECT_NE(ImageStoreOptions().GetDefaultDensity(), OuterDensity);
      EXPECT_NE(LocalImagesStore(), nullptr);
    }
  }
  EXPECT_EQ(&ImageStoreOptions(), &Outer);
  EXPECT_EQ(Outer.GetDefaultDensity(), OuterDensity);
}

}  // namespace
}  // namespace iw
