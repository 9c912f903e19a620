/*
 * Draws the demo's artwork pixel by pixel into 24-bit pictures. All drawing ends in Put, which
 * clips at the edges, and later calls paint over earlier ones, so the order of calls within a
 * picture is its depth order. Rectangles and gradients exclude their right and bottom bounds,
 * while ellipses include their rim. The figure and the frame also fill a mask plane, 255 where
 * they paint and 0 elsewhere.
 */
#include "demo/demo_pictures.h"

#include <algorithm>
#include <cmath>

namespace zuk::tools::demo {

namespace {

struct Rgb {
  int r, g, b;
};

// Integer blend: t = 0 gives a and t = range gives b exactly, so callers pass the last row's
// offset as range, which must not be zero. From 10 to 96 at t = 300 of 599 this is 10 + 25800 /
// 599 = 53.
Rgb Mix(Rgb a, Rgb b, int t, int range) {
  return Rgb{a.r + (b.r - a.r) * t / range, a.g + (b.g - a.g) * t / range, a.b + (b.b - a.b) * t / range};
}

Picture Blank(int w, int h) {
  Picture p = *MakePicture(w, h, 24);
  return p;
}

// Stores blue, green, red in that byte order and drops pixels outside the picture, so shapes may
// run over an edge. The mask plane is not touched.
void Put(Picture& p, int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
  uint8_t* px = p.row(y) + static_cast<size_t>(x) * 3;
  px[0] = static_cast<uint8_t>(std::clamp(c.b, 0, 255));
  px[1] = static_cast<uint8_t>(std::clamp(c.g, 0, 255));
  px[2] = static_cast<uint8_t>(std::clamp(c.r, 0, 255));
}

void VerticalGradient(Picture& p, int top, int bottom, Rgb from, Rgb to) {
  for (int y = std::max(top, 0); y < std::min(bottom, p.height); ++y) {
    // Offsets count from top even when rows above the picture are skipped. Row bottom - 1 gets
    // `to` exactly, and the minimum of 1 keeps a one-row band from dividing by zero.
    const Rgb c = Mix(from, to, y - top, std::max(bottom - top - 1, 1));
    for (int x = 0; x < p.width; ++x) Put(p, x, y, c);
  }
}

void FillRect(Picture& p, int l, int t, int r, int b, Rgb c) {
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) Put(p, x, y, c);
}

bool InEllipse(int x, int y, int cx, int cy, int rx, int ry) {
  const double dx = (x - cx) / static_cast<double>(rx), dy = (y - cy) / static_cast<double>(ry);
  return dx * dx + dy * dy <= 1.0;
}

void FillEllipse(Picture& p, int cx, int cy, int rx, int ry, Rgb c) {
  for (int y = cy - ry; y <= cy + ry; ++y)
    for (int x = cx - rx; x <= cx + rx; ++x)
      if (InEllipse(x, y, cx, cy, rx, ry)) Put(p, x, y, c);
}

}  // namespace

Picture TitlePicture() {
  Picture p = Blank(800, 600);
  VerticalGradient(p, 0, 600, {10, 16, 60}, {96, 40, 120});
  // Stars from a small linear congruential sequence: the same every time.
  uint32_t seed = 12345;
  for (int i = 0; i < 120; ++i) {
    // Unsigned overflow wraps, as the sequence needs; the shift drops the low bits, which repeat
    // soonest in such a generator.
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>((seed >> 8) % 800);
    seed = seed * 1103515245u + 12345u;
    const int y = static_cast<int>((seed >> 8) % 380);
    const int size = (i % 7 == 0) ? 2 : 1;
    FillRect(p, x, y, x + size, y + size, {255, 250, 220});
  }
  // The moon must come before its shadow, a disc moved 25 right and 15 up in a flat colour close
  // to the gradient there (27, 21, 72 at row 125), which leaves a crescent at the lower left.
  FillEllipse(p, 620, 140, 60, 60, {250, 240, 190});
  FillEllipse(p, 645, 125, 52, 52, {24, 26, 74});  // the crescent's shadow
  // A band for the title, lighter than the sky.
  FillRect(p, 0, 250, 800, 330, {40, 30, 90});
  FillRect(p, 0, 250, 800, 253, {200, 180, 255});
  FillRect(p, 0, 327, 800, 330, {200, 180, 255});
  return p;
}

Picture RoomPicture() {
  Picture p = Blank(800, 600);
  VerticalGradient(p, 0, 420, {236, 214, 178}, {214, 180, 140});  // wall
  VerticalGradient(p, 420, 600, {150, 96, 60}, {100, 60, 36});     // floor
  FillRect(p, 0, 416, 800, 420, {90, 56, 30});                      // skirting
  // The window with its sky and cross bars.
  FillRect(p, 470, 70, 730, 300, {120, 80, 50});
  // 209 is the last row's offset, 289 - 80, so the pane reaches its lighter blue exactly at the
  // bottom.
  for (int y = 80; y < 290; ++y)
    for (int x = 480; x < 720; ++x) Put(p, x, y, Mix({120, 180, 240}, {200, 230, 255}, y - 80, 209));
  FillRect(p, 596, 80, 604, 290, {120, 80, 50});
  FillRect(p, 480, 181, 720, 189, {120, 80, 50});
  // A shelf on the left.
  FillRect(p, 60, 180, 300, 196, {130, 86, 52});
  FillRect(p, 80, 130, 120, 180, {200, 60, 60});
  FillRect(p, 126, 140, 160, 180, {60, 120, 200});
  FillRect(p, 166, 120, 196, 180, {70, 160, 90});
  return p;
}

Picture SkyPicture() {
  Picture p = Blank(800, 600);
  VerticalGradient(p, 0, 600, {110, 170, 240}, {230, 240, 255});
  FillEllipse(p, 150, 120, 56, 56, {255, 236, 150});
  // A green hill across the bottom.
  for (int y = 380; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      if (InEllipse(x, y, 400, 760, 700, 380)) Put(p, x, y, Mix({120, 190, 90}, {60, 130, 50}, y - 380, 219));
  return p;
}

namespace {

// The figure; `lean` moves the head (and the hair) sideways and raises an
// arm on that side: the second pose of the morph scenes.
Picture Figure(int w, int h, int lean, Rgb dressTop, Rgb dressBottom) {
  Picture p = Blank(w, h);
  p.mask.assign(static_cast<size_t>(w) * h, 0);
  // Sets colour and mask together; a pixel drawn with Put alone would keep mask 0.
  auto paint = [&](int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    Put(p, x, y, c);
    p.mask[static_cast<size_t>(y) * w + x] = 255;
  };
  const int cx = w / 2 + lean;
  const int body = w / 2;
  const int headR = w / 5;
  // At 240 x 420 this is 48 + 30 = 78, stage row 600 - 420 + 78 = 258, which DemoLayout::kHeadY
  // repeats: change both together.
  const int headY = headR + 30;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Hair behind the head, the head, then the dress below it.
      if (InEllipse(x, y, cx, headY + 10, headR + 14, headR + 24)) paint(x, y, {70, 40, 30});
      if (InEllipse(x, y, cx, headY, headR, headR + 4)) paint(x, y, {250, 220, 196});
      const int neck = headY + headR + 4;
      // Centred halfway between head and body, so a leaning head stays joined. The dress starts at
      // neck + 14 and covers the last two rows.
      if (y >= neck && y < neck + 16 && std::abs(x - (cx + body) / 2) < 14) paint(x, y, {250, 220, 196});
      // A raised arm on the leaning side.
      if (lean != 0 && y >= headY - 20 && y < neck + 40) {
        // The arm slants outwards as it rises: in the 240 x 420 pose its centre goes from x = 180
        // at row 169 to 217 at row 58.
        const int armX = body + (lean > 0 ? 1 : -1) * (60 + (neck + 40 - y) / 3);
        if (std::abs(x - armX) < 9) paint(x, y, {250, 220, 196});
      }
      const int top = neck + 14;
      if (y >= top) {
        // The half width grows from 40 at the top to just under w / 2 - 4 at the hem, so the dress
        // stays inside the picture: 115 of 120 for a width of 240.
        const int half = 40 + (y - top) * (w / 2 - 44) / std::max(h - top, 1);
        if (std::abs(x - body) < half) paint(x, y, Mix(dressTop, dressBottom, y - top, std::max(h - top, 1)));
      }
    }
  // Eyes and a mouth.
  for (int side : {-1, 1})
    for (int y = headY - 6; y < headY + 4; ++y)
      for (int x = cx + side * 16 - 3; x < cx + side * 16 + 3; ++x) paint(x, y, {40, 30, 60});
  for (int x = cx - 8; x < cx + 8; ++x) paint(x, headY + 20, {190, 80, 80});
  return p;
}

}  // namespace

Picture CharacterPicture(int w, int h) { return Figure(w, h, 0, {220, 70, 110}, {150, 40, 90}); }
Picture CharacterPosePicture(int w, int h) { return Figure(w, h, w / 8, {70, 120, 220}, {40, 70, 150}); }

Picture FramePicture(int w, int h) {
  Picture p = Blank(w, h);
  p.mask.assign(static_cast<size_t>(w) * h, 0);
  const int border = 3, corner = 12;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Distance from the nearest corner's centre decides the rounded edge.
      const int dx = x < corner ? corner - x : (x >= w - corner ? x - (w - 1 - corner) : 0);
      const int dy = y < corner ? corner - y : (y >= h - corner ? y - (h - 1 - corner) : 0);
      const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
      // On a straight side one offset is 0, so d of 12, 11 and 10 marks the three outermost
      // pixels. At the very corner d is about 17, beyond the radius, and the pixel stays
      // transparent.
      const bool edge = (dx || dy) ? (d <= corner && d > corner - border)
                                   : (x < border || y < border || x >= w - border || y >= h - border);
      if (edge) {
        Put(p, x, y, {230, 220, 255});
        p.mask[static_cast<size_t>(y) * w + x] = 255;
      }
    }
  return p;
}

Picture ButtonPicture(int width, int height) {
  Picture p = Blank(width, height);
  FillRect(p, 0, 0, width, height, {110, 50, 10});
  VerticalGradient(p, 4, height - 4, {255, 190, 90}, {235, 130, 30});
  // The gradient spans the full width and has painted over the rim at both sides, so those four
  // columns are drawn again.
  for (int y = 4; y < height - 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      Put(p, x, y, {110, 50, 10});
      Put(p, width - 1 - x, y, {110, 50, 10});
    }
  }
  return p;
}

}  // namespace zuk::tools::demo
