#include "app/stage_host.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"

namespace zuk {
namespace {

// A present tells the window when the picture is known to be black, so that
// it can write black without reading pages nobody has touched; a picture
// drawn on, even with black, is read.
TEST(FormStageServices, PresentSaysWhenThePictureIsKnownToBeBlack) {
  platform::FakePlatform fake({64, 48});
  FormStageServices services(fake.platform());
  const struct {
    const char* picture;
    void (*draw)(TBitmap&);
    bool zero;
    uint32_t pixel;  // at (10, 10), as B | G << 8 | R << 16
  } cases[] = {
      {"fresh", [](TBitmap&) {}, true, 0},
      {"filled with black", [](TBitmap& b) { b.FillRect(b.BoundsRect(), RGBColor(0, 0, 0)); }, true, 0},
      {"filled with red", [](TBitmap& b) { b.FillRect(b.BoundsRect(), RGBColor(255, 0, 0)); }, false, 0xFF0000},
      {"a row written as 0", [](TBitmap& b) { b.ScanLine(3)[0] = 0; }, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    TBitmap picture(64, 48, TPixelFormat::pf32bit);
    c.draw(picture);
    fake.window.ClearPresents();
    services.Present(picture, TRect{0, 0, 64, 48});
    ASSERT_EQ(fake.window.presents().size(), 1u);
    EXPECT_EQ(fake.window.presents()[0].zero, c.zero);
    EXPECT_EQ(fake.window.PixelAt(10, 10), c.pixel);
  }
}

}  // namespace
}  // namespace zuk
