/*
 * Loads pictures by name from a small loose game on disk and checks what reaches each target. Each
 * test calls Build once with its files, then loads through ImageLoader, which asks RecordingHost
 * for the bitmaps to draw into or hands it finished ones. The results are read from the loader's
 * last picture and mask, from w_ and h_, and from the host's bitmaps and log. The mask argument
 * works both ways: 1 on entry asks for a colour key, and on return it tells whether there is a
 * mask.
 */
#include "archive/image_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "lagtool/bmp_writer.h"
#include "lagtool/lag_writer.h"
#include "packtool/config_writer.h"
#include "packtool/game_tree.h"
#include "platform/files.h"

namespace zuk {
namespace {

// The owners of the targets, as plain bitmaps.
struct RecordingHost : ImageTargetHost {
  TBitmap background, layerA{0, 0, TPixelFormat::pf32bit}, maskA{0, 0, TPixelFormat::pf8bit};
  TBitmap layerB, maskB{0, 0, TPixelFormat::pf8bit}, stage{40, 30, TPixelFormat::pf32bit}, ope;
  TBitmap stripA, stripMaskA, stripB, stripMaskB;
  TBitmap frontPicture, frontMask;
  bool frontAlpha = false;
  std::vector<std::string> resets;
  // Keyed by target number; a second picture for the same target replaces and frees the first.
  std::map<int32_t, std::pair<std::unique_ptr<TBitmap>, std::unique_ptr<TBitmap>>> objects;

  TBitmap* PictureLayer() override { return &background; }
  void ResetWorkBuffers(int target, std::optional<int> aw, std::optional<int> ah, std::optional<int> bw,
                        std::optional<int> bh) override {
    // Logged as target:AxA/BxB with -1 for a size that was not given, so "3:10x6/-1x-1" means that
    // layer A alone got a size.
    resets.push_back(std::to_string(target) + ":" + std::to_string(aw.value_or(-1)) + "x" +
                     std::to_string(ah.value_or(-1)) + "/" + std::to_string(bw.value_or(-1)) + "x" +
                     std::to_string(bh.value_or(-1)));
    auto reset = [](TBitmap& p, TBitmap& m, std::optional<int> w, std::optional<int> h) {
      // Rounds both sides up to a multiple of 4, so 10 x 6 becomes 12 x 8. A missing size falls
      // back to 64 x 48.
      const int rw = (w.value_or(64) + 3) & ~3, rh = (h.value_or(48) + 3) & ~3;
      p = TBitmap(rw, rh, TPixelFormat::pf32bit);
      m = TBitmap(rw, rh, TPixelFormat::pf8bit);
    };
    // Target 2 resets both layers, 3 and 5 layer A, 4 and 6 layer B. The other layer keeps its
    // contents.
    if (target == 2 || target == 3 || target == 5) reset(layerA, maskA, aw, ah);
    if (target == 2 || target == 4 || target == 6) reset(layerB, maskB, bw, bh);
  }
  TargetBitmaps CharacterLayer(int layer) override {
    return layer == 0 ? TargetBitmaps{&layerA, &maskA} : TargetBitmaps{&layerB, &maskB};
  }
  TargetBitmaps CellStrip(int strip) override {
    return strip == 0 ? TargetBitmaps{&stripA, &stripMaskA} : TargetBitmaps{&stripB, &stripMaskB};
  }
  TBitmap* BaseStage() override { return &stage; }
  TBitmap* OpeGraph() override { return &ope; }
  FramePartBitmaps MessageFramePart(bool) override { return {&frontPicture, &frontMask, &frontAlpha}; }
  // Takes ownership of both bitmaps. The mask may be null, as it is for a picture without one.
  bool AcceptObjectPicture(int32_t target, std::unique_ptr<TBitmap> p, std::unique_ptr<TBitmap> m) override {
    objects[target] = {std::move(p), std::move(m)};
    return true;
  }
};

constexpr PaletteEntry kKey{255, 0, 255};

// A picture of w x h: the key colour in column 0, red elsewhere, and (for
// masks) row 0 transparent.
Picture MakeTestPicture(int w, int h, bool maskPlane) {
  Picture p = *MakePicture(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = p.row(y) + 3 * x;
      // Blue carries the row number, so a pixel read back tells which picture row it came from.
      const PaletteEntry c = x == 0 ? kKey : PaletteEntry{200, 10, static_cast<uint8_t>(y)};
      px[0] = c.blue, px[1] = c.green, px[2] = c.red;
    }
  if (maskPlane) {
    // In a mask plane 0 is transparent and 255 opaque, one byte a pixel.
    p.mask.assign(static_cast<size_t>(w) * h, 255);
    std::fill(p.mask.begin(), p.mask.begin() + w, 0);
  }
  return p;
}

class Loader : public ::testing::Test {
 protected:
  // Must run before the first Load, since it writes the files and opens the file system on them.
  // It returns void because the ASSERT macros need that; a failure in here leaves this function
  // but not the test that called it.
  void Build(std::vector<tools::GameFile> files) {
    tools::GameTree tree;
    tree.config = tools::NewSystemConfig();
    std::string error;
    tools::SetConfigField(tree.config, "folder2", "graph", &error);
    tree.files = std::move(files);
    ASSERT_TRUE(tools::WriteLooseTree(tree, dir_.path(), DefaultFormatKeys(), &error)) << error;
    fs_.CreateDataFileSystem(dir_.path() + "/Top/");
    SystemConfig config;
    ASSERT_TRUE(fs_.OpenDataFileSystem(dir_.path(), config, 0, false));
  }
  static std::vector<uint8_t> Lag(const Picture& p, std::optional<LagCellRecord> cell = std::nullopt) {
    lagtool::LagWriteOptions o;
    o.blocks = lagtool::LagBlockForm::kZlib;
    o.cell = cell;
    return *lagtool::WriteLag(p, o);
  }
  // Gives h_ before w_ and y before x, the order LoadImageToBuffer takes them in. The key colour
  // is passed each time but is used as a key just when mask is 1.
  bool Load(std::string_view name, int32_t target, uint8_t& mask, int32_t x = -10000, int32_t y = -10000) {
    PackFileRef ref = PackFileRef::OfKind(kKindImage);
    return loader_.LoadImageToBuffer(ref, name, nullptr, RGBColor(kKey.red, kKey.green, kKey.blue), mask, h_, w_, y,
                                     x, target);
  }

  // Members are built in this order and destroyed in reverse. loader_ is constructed from fs_ and
  // host_ and so has to stay below them.
  files::PrivateTempFolder dir_{"zukload"};
  ZUKFile fs_;
  RecordingHost host_;
  ImageLoader loader_{fs_, host_};
  int32_t w_ = 0, h_ = 0;
};

TEST_F(Loader, LagComesBeforeBmpAndMasksFollowTheirForm) {
  Build({{2, "both.lag", Lag(MakeTestPicture(16, 4, true))},
         {2, "both.bmp", lagtool::WriteBmp(MakeTestPicture(8, 8, false))},
         {2, "bare.bmp", lagtool::WriteBmp(MakeTestPicture(8, 2, false))},
         {2, "masked.bmp", lagtool::WriteBmp(MakeTestPicture(8, 2, false))},
         {2, "masked_m.bmp", lagtool::WriteMaskBmp([] {
            OneBitMask m = MakeOneBitMask(8, 2);
            m.setTransparent(3, 1, true);
            return m;
          }())}});
  uint8_t mask = 0;
  ASSERT_TRUE(Load("both.xyz", kTargetBackground, mask));
  EXPECT_EQ(w_, 16);  // the ".lag", whatever extension was given
  EXPECT_EQ(mask, 1);
  EXPECT_EQ(loader_.loadedMask().PixelFormat(), TPixelFormat::pf8bit);
  // The load before left 1 here, which would now ask for a colour key.
  mask = 0;
  ASSERT_TRUE(Load("bare.lag", kTargetBackground, mask));
  EXPECT_EQ(mask, 0);  // no "_m.bmp": no mask
  ASSERT_TRUE(Load("masked", kTargetBackground, mask));
  EXPECT_EQ(mask, 1);
  // In a mask made from a "_m.bmp" or a colour key a non-zero pixel is transparent, the opposite
  // of the mask plane of a ".lag".
  EXPECT_TRUE(loader_.loadedMask().GetPixel(3, 1) != MakePixel(0, 0, 0, 0));
  mask = 1;  // a colour key asked for: column 0 becomes transparent
  ASSERT_TRUE(Load("masked.bmp", kTargetBackground, mask));
  EXPECT_EQ(mask, 1);
  EXPECT_NE(loader_.loadedMask().GetPixel(0, 0), MakePixel(0, 0, 0, 0));
  // Column 1 is red and not the key colour, so it stays opaque.
  EXPECT_EQ(loader_.loadedMask().GetPixel(1, 0), MakePixel(0, 0, 0, 0));
  EXPECT_FALSE(Load("missing", kTargetBackground, mask));
}

TEST_F(Loader, ThirteenPixelMaskedPictureIsPaddedAndStaysTransparent) {
  Picture p = MakeTestPicture(13, 2, false);
  OneBitMask m = MakeOneBitMask(13, 2);
  m.setTransparent(5, 0, true);
  Build({{2, "s.bmp", lagtool::WriteBmp(p)}, {2, "s_m.bmp", lagtool::WriteMaskBmp(m)}});
  uint8_t mask = 0;
  // Fills the stage with a colour the picture does not contain, so untouched pixels can be told
  // from drawn ones.
  host_.stage.FillRect(host_.stage.BoundsRect(), RGBColor(0, 0, 255));
  ASSERT_TRUE(Load("s.bmp", kTargetBaseStage, mask, 2, 3));
  // 13 is rounded up to the next multiple of 4. Columns 13 to 15 hold no picture, so they must not
  // cover the stage.
  EXPECT_EQ(loader_.loadedPicture().Width(), 16);
  // MakePixel takes blue, green, red and then the fourth byte, while RGBColor takes red first.
  const PixelValue blue = MakePixel(255, 0, 0, 0);
  EXPECT_EQ(host_.stage.GetPixel(2 + 5, 3), blue);       // masked pixel: the stage shows through
  EXPECT_EQ(host_.stage.GetPixel(2 + 13, 3), blue);      // the padding columns stay transparent
  EXPECT_EQ(host_.stage.GetPixel(2 + 15, 4), blue);
  EXPECT_NE(host_.stage.GetPixel(2 + 4, 3), blue);       // the picture is drawn
}

TEST_F(Loader, UnmaskedBaseStageIsBlackAroundThePicture) {
  Build({{2, "p.lag", Lag(MakeTestPicture(4, 4, false))}});
  // Green beforehand shows that the load itself turns the surroundings black, as the far corners
  // are checked.
  host_.stage.FillRect(host_.stage.BoundsRect(), RGBColor(0, 255, 0));
  uint8_t mask = 0;
  ASSERT_TRUE(Load("p", kTargetBaseStage, mask, 10, 10));
  EXPECT_EQ(host_.stage.GetPixel(0, 0), MakePixel(0, 0, 0, 0));
  EXPECT_EQ(host_.stage.GetPixel(39, 29), MakePixel(0, 0, 0, 0));
  // Stage x 11 is picture column 1; column 0 holds the key colour.
  EXPECT_EQ(host_.stage.GetPixel(11, 10), MakePixel(0, 10, 200, 0));  // picture row 0
}

TEST_F(Loader, CharacterLayersTakeThePictureAndItsAlpha) {
  Build({{2, "c.lag", Lag(MakeTestPicture(10, 6, true))}});
  uint8_t mask = 0;
  ASSERT_TRUE(Load("c", 3, mask));
  ASSERT_TRUE(Load("c", 6, mask));
  EXPECT_EQ(host_.resets, (std::vector<std::string>{"3:10x6/-1x-1", "6:-1x-1/10x6"}));
  EXPECT_EQ(host_.layerA.Width(), 12);  // the owner rounds up to 4
  // Row 0 of the mask plane was transparent and row 1 opaque, and the layer's mask keeps these
  // values.
  EXPECT_EQ(host_.maskA.ScanLine(0)[1], 0);
  EXPECT_EQ(host_.maskA.ScanLine(1)[1], 255);
  // Blue 2 shows that this is picture row 2, so the rows are not flipped.
  EXPECT_EQ(host_.layerB.GetPixel(1, 2), MakePixel(2, 10, 200, 0));
  ASSERT_TRUE(Load("c", kTargetLayersAndBackground, mask));
  // For both layers at once no size is given, so the host uses its default. The picture goes to
  // the background at its own width, not rounded.
  EXPECT_EQ(host_.resets.back(), "2:-1x-1/-1x-1");
  EXPECT_EQ(host_.background.Width(), 10);
}

TEST_F(Loader, CellStrips) {
  Build({{2, "strip.lag", Lag(MakeTestPicture(4, 90, false))},
         {2, "cells.lag", Lag(MakeTestPicture(4, 90, false), LagCellRecord::Make(5))},
         {2, "strip.bmp", lagtool::WriteBmp(MakeTestPicture(4, 90, false))}});
  uint8_t mask = 0;
  PackFileRef ref = PackFileRef::OfKind(kKindImage);
  ASSERT_TRUE(loader_.LoadCellStripImage(ref, "strip", nullptr, RGBColor(0, 0, 0), mask, h_, w_, 0, 3, kTargetStripA));
  // 90 rows divided by the given count of 3.
  EXPECT_EQ(loader_.cellHeight(0), 30);
  // One empty cell comes before the picture: 30 + 90 rows.
  EXPECT_EQ(host_.stripA.Height(), 120);
  EXPECT_EQ(host_.stripA.GetPixel(1, 29), MakePixel(0, 0, 0, 0));    // the first cell stays empty
  EXPECT_EQ(host_.stripA.GetPixel(1, 30), MakePixel(0, 10, 200, 0));  // picture row 0
  // Without a count the ".lag" must carry a cell record.
  EXPECT_FALSE(loader_.LoadCellStripImage(ref, "strip", nullptr, RGBColor(0, 0, 0), mask, h_, w_, 0, std::nullopt,
                                          kTargetStripB));
  // The count now comes from the file's cell record: 90 rows in 5 cells give 18, and the strip is
  // 18 + 90 = 108 rows high.
  ASSERT_TRUE(loader_.LoadCellStripImage(ref, "cells", nullptr, RGBColor(0, 0, 0), mask, h_, w_, 0, std::nullopt,
                                         kTargetStripB));
  EXPECT_EQ(loader_.cellHeight(1), 18);
  EXPECT_EQ(loader_.cellRecord()[0], 'v');
  EXPECT_EQ(host_.stripB.Height(), 108);
}

TEST_F(Loader, ObjectTargetsOutOfRangeStoreNothing) {
  Build({{2, "o.lag", Lag(MakeTestPicture(4, 4, true))}});
  const std::pair<int32_t, bool> cases[] = {
      {10000, true}, {10999, true}, {11047, true}, {11048, false}, {12063, true}, {12064, false},
      {13010, true}, {13011, false}, {13500, true}, {15000, true}, {15500, true}, {16000, true},
      {15, false},   {9999, false},
  };
  for (auto [target, stored] : cases) {
    // Set afresh for each target, because this picture has a mask plane and the load leaves 1
    // behind.
    uint8_t mask = 0;
    // A target outside the ranges is no failure: the load succeeds and the picture is just not
    // handed over.
    EXPECT_TRUE(Load("o", target, mask)) << target;
    EXPECT_EQ(host_.objects.count(target), stored ? 1u : 0u) << target;
  }
  // The layout background takes the picture only; a part gets a one-bit mask.
  EXPECT_EQ(host_.objects[10000].second, nullptr);
  ASSERT_NE(host_.objects[11047].second, nullptr);
  EXPECT_EQ(host_.objects[11047].second->PixelFormat(), TPixelFormat::pf1bit);
  uint8_t mask = 0;
  EXPECT_FALSE(Load("o", kTargetNone, mask));
  // The call returns false and yet has worked on the frame part, as the flag checked next was
  // false at the start.
  EXPECT_FALSE(Load("o", kTargetFrameFront, mask));
  EXPECT_TRUE(host_.frontAlpha);  // the mask plane went into the fourth bytes
}

TEST_F(Loader, ChainedPicturesFollowOneAnother) {
  lagtool::LagWriteOptions o;
  const auto chain = *lagtool::WriteLagChain({MakeTestPicture(4, 2, false), MakeTestPicture(6, 2, false)}, o);
  Build({{2, "chain.lag", chain}, {2, "single.lag", Lag(MakeTestPicture(3, 3, false))}});
  // next works both ways: 0 on entry asks for the first picture of a file and 1 for the one after
  // the last decoded. On return, 1 says that another follows.
  uint8_t mask = 0, next = 0;
  PackFileRef ref = PackFileRef::OfKind(kKindImage);
  ASSERT_TRUE(loader_.LoadImageToBuffer(ref, "chain", &next, RGBColor(0, 0, 0), mask, h_, w_, 0, 0, kTargetBackground));
  EXPECT_EQ(w_, 4);
  EXPECT_EQ(next, 1);
  // next still holds the 1 from the first call, so this continues the chain. The second picture is
  // the last, which sets it back to 0.
  ASSERT_TRUE(loader_.LoadImageToBuffer(ref, "chain", &next, RGBColor(0, 0, 0), mask, h_, w_, 0, 0, kTargetBackground));
  EXPECT_EQ(w_, 6);
  EXPECT_EQ(next, 0);
  // A "next" picture of another file than the last one decoded fails.
  next = 1;
  EXPECT_FALSE(loader_.LoadImageToBuffer(ref, "single", &next, RGBColor(0, 0, 0), mask, h_, w_, 0, 0, kTargetBackground));
}

}  // namespace
}  // namespace zuk
