// Seeds of fuzz_picture_scene: scene states with region mosaics on every
// layer (plain shapes, a soft ellipse, a compose picture, a merge).
#include "app/form_save_load.h"
#include "seeds.h"

namespace {

const bool kPictureScene = zuk::fuzz::RegisterSeeds("fuzz_picture_scene", [] {
  std::vector<zuk::fuzz::SeedFile> seeds;
  // Goes through the same state layout that the target loads, starting from a zeroed state so that
  // nothing carries over from the seed before.
  auto seed = [&](const zuk::PictureSceneRecords& r) {
    zuk::ScenarioState state{};
    zuk::StorePictureScene(r, state);
    const auto bytes = zuk::StoreScenarioState(state);
    seeds.emplace_back(bytes.begin(), bytes.end());
  };
  zuk::PictureSceneRecords r;
  r.background.name = "bg.bmp";
  r.layerA.name = "a.bmp";
  r.layerB.name = "b.bmp";
  // Sets every mosaic field it handles, so a second call on a layer replaces the first while the
  // layer's own name stays. The rectangle from 3, 2 to 30, 19 lies inside the target's 37 x 23
  // stage.
  auto mosaic = [](zuk::PictureLayerRecord& l, uint8_t shape, uint8_t size, uint8_t flags, const char* name) {
    l.mosaicOn = true;
    l.mosaicBlock = size;
    l.mosaic.shape = shape;
    l.mosaic.blockSize = size;
    l.mosaic.flags = flags;
    l.mosaic.left = 3;
    l.mosaic.top = 2;
    l.mosaic.right = 30;
    l.mosaic.bottom = 19;
    l.mosaic.name = name;
  };
  mosaic(r.background, 2, 4, 0, "");
  mosaic(r.layerA, 3, 8, 0, "");
  mosaic(r.layerB, 5, 2, 0, "");
  seed(r);
  // The target tests this flag on the background alone and then merges the layers before applying
  // the mosaic.
  mosaic(r.background, 0, 16, zuk::kMosaicMergedFlag, "");
  mosaic(r.layerA, 6, 2, zuk::kMosaicMaskFlag, "mask.bmp");
  mosaic(r.layerB, 4, 64, 0, "mask.bmp");
  seed(r);
  return seeds;
});

}  // namespace
