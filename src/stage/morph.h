// The morph: control-point pairs (a point of the old picture and the point
// it is to become in the new one) turned into two warped meshes, and the
// frames that bend the old picture toward the new geometry while the new
// one is bent from the old geometry back to its own, cross-faded along a
// fixed easing curve.
//
// Everything works on 32-bit surfaces and in integers: squared distances,
// determinants and the weights' numerators in 64 bits, divided once at the
// end, so identity pairs map every point exactly onto itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/surface.h"
#include "raster/types.h"

namespace zuk {

inline constexpr int kMorphPairLimit = 64;

// The old picture's weight at morph position p (0..255): full up to 31,
// none from 224 on, 128 at 119..127 and the upper half mirroring the lower.
const std::array<uint8_t, 256>& MorphEasingCurve();

// The control points and warp parameters of one direction.
struct CMorpherCalc {
  int32_t columns = 0, rows = 0, width = 0, height = 0;
  int32_t cellWidth = 0, cellHeight = 0;
  // The settings' radius when not 0, else the cell diagonal.
  int32_t radius = 0;
  uint32_t pairCount = 0;
  // Grid points are measured against the key points and map like them to
  // the mapped points.
  std::array<int32_t, kMorphPairLimit> keyX{}, keyY{}, mappedX{}, mappedY{};
  uint8_t radiusLimit = 0;
  uint8_t falloff = 0;
};

struct MorphPoint {
  int32_t x = 0, y = 0;
  friend bool operator==(const MorphPoint&, const MorphPoint&) = default;
};

// Maps one grid point through the nearest key triangle (see the unit's
// comment). A point without a usable triangle maps to itself.
MorphPoint WarpPoint(const CMorpherCalc& calc, int32_t x, int32_t y);

// One direction's mesh: grid positions and where each samples from.
class CMorpher {
 public:
  // Frees the old grid and makes a zeroed one of (columns + 2) x (rows + 1)
  // points, columns and rows cut to the pixels (width - 1, height - 1); false
  // (and no grid) for columns or rows below 1, a size below 1 or a grid that
  // cannot be allocated.
  bool SetupGrid(int32_t width, int32_t height, int32_t columns, int32_t rows);
  void FreeGrid();
  bool HasGrid() const { return !grid_.empty(); }
  // False when 64 pairs are held already.
  bool AddPairForward(int32_t sx, int32_t sy, int32_t dx, int32_t dy);
  bool AddPairBackward(int32_t sx, int32_t sy, int32_t dx, int32_t dy);
  // Fills the grid row by row: each point's place on the regular (or
  // staggered) mesh and WarpPoint of it.
  void BuildWarpedGrid(bool staggered, bool radiusLimit, bool falloff);
  void ClearCalc();

  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }
  bool staggered() const { return staggered_; }
  // Points per grid row: columns + 1, one more when staggered.
  int32_t rowStride() const { return columns_ + (staggered_ ? 2 : 1); }
  const std::vector<MorphPoint>& grid() const { return grid_; }
  const std::vector<MorphPoint>& warped() const { return warped_; }
  CMorpherCalc& calc() { return calc_; }
  const CMorpherCalc& calc() const { return calc_; }

 private:
  bool AddPair(int32_t keyX, int32_t keyY, int32_t mappedX, int32_t mappedY);

  int32_t columns_ = 0, rows_ = 0, width_ = 0, height_ = 0;
  bool staggered_ = false;
  std::vector<MorphPoint> grid_, warped_;
  CMorpherCalc calc_;
};

// Draws the quad with target corners `target` (0 top left, 1 top right,
// 2 bottom left, 3 bottom right of the mesh cell) from the source quad
// `source`, nearest pixel, all four bytes. Pixels outside `clip`, outside
// the target, or whose source lies outside the source surface keep what
// they hold; a quad folded so that its second-highest corner is not an
// edge neighbour of the highest one is not drawn. Both surfaces 32-bit.
void MapTexturedQuad(DirectBmpControl& target, const DirectBmpControl& source, const std::array<MorphPoint, 4>& sourceCorners,
                     const TRect& clip, const std::array<MorphPoint, 4>& targetCorners);

// The columns of one row of a picture mask outside which it is clear
// (first == end: all of it).
struct MaskRowEnds {
  int32_t first = 0, end = 0;
};

// The two meshes of one morph and its frame drawers.
class CDrawMorph {
 public:
  void AddMorphPair(int32_t sx, int32_t sy, int32_t dx, int32_t dy);
  // Both grids; an unset clip rectangle becomes (0, 0, width, height).
  // False when either grid cannot be made.
  bool SetupMorphGrids(int32_t width, int32_t height, int32_t columns, int32_t rows);
  void SetMorphParameters(bool radiusLimit, bool falloff, int32_t radius);
  void ClearCalcs();
  void SetClip(const TRect& clip) { clip_ = clip; clipSet_ = true; }
  void SetStaggered(bool staggered) { staggered_ = staggered; }
  // The background the layers-only frames draw over.
  void SetBackground(DirectBmpControl* background, const TRect& dest, const TRect& source, const TRect& blend);
  // An 8-bit plane the frames over the background take both pictures'
  // alpha from, in place of their fourth bytes: a picture's pixel (x, y) has
  // the plane's byte (x, y) as its alpha, and pixels outside the plane are
  // clear. Null: the pictures' own fourth bytes. The plane is read here
  // (where each of its rows is clear) and at every frame, so it must not
  // change in between.
  void SetPictureMask(const DirectBmpControl* mask);

  // Old picture at p = 0, the new one from 256, else both warped meshes
  // blended with the curve's weight for the old one.
  void DrawMorphFrame(DirectBmpControl& stage, const DirectBmpControl& oldPicture,
                      const DirectBmpControl& newPicture, DirectBmpControl& work, int p);
  // The background, then both warped pictures over it by their own alpha
  // (the character mask) at the curve's weights.
  void DrawMorphFrameOverBackground(DirectBmpControl& stage, const DirectBmpControl& oldPicture,
                                    const DirectBmpControl& newPicture, DirectBmpControl& work, int p);
  // The source drawn through the mesh at a = 0 (fully warped) .. 256
  // (unchanged), clipped to the clip rectangle.
  void DrawWarpedMesh(DirectBmpControl& target, const DirectBmpControl& source, const CMorpher& morpher, int a);

  CMorpher& forward() { return forward_; }
  CMorpher& backward() { return backward_; }
  const TRect& clip() const { return clip_; }

 private:
  // The picture laid over the stage inside `rect` by the picture mask's
  // alpha at the weight `weight` (0..256).
  void LayPictureByMask(DirectBmpControl& stage, const TRect& rect, const DirectBmpControl& picture, int weight);
  bool MeshesShareTheirGrid() const;
  // Every target pixel of the shared grid with its old (forward mesh at
  // 256 - p) and new (backward mesh at p) source coordinates. Before the
  // quads of each row of the mesh, band(top, bottom) is called with the
  // target rows they lie in (rows of the grid, top to bottom).
  template <typename Span, typename Band>
  void ScanBothMeshes(const DirectBmpControl& target, int p, Span&& span, Band&& band);
  // Both pictures laid over the stage along their meshes at p.
  template <typename Band>
  void ScanBlendsOverStage(DirectBmpControl& stage, const DirectBmpControl& oldPicture,
                           const DirectBmpControl& newPicture, int p, Band&& band);

  CMorpher forward_, backward_;
  const DirectBmpControl* pictureMask_ = nullptr;
  std::vector<MaskRowEnds> maskEnds_;  // by row; rows outside the plane are clear
  TRect clip_{-1, 0, -2, 0};
  bool clipSet_ = false;
  bool staggered_ = false;
  DirectBmpControl* background_ = nullptr;
  std::vector<uint32_t> scratch_;  // one span's samples
  TRect backgroundDest_{}, backgroundSource_{}, blendRect_{};
};

// The script's control points and settings, kept beside the stage for the
// run. Pairs 0..3 are the corners: pair k's source point is corner k of the
// source side, its destination point corner k of the destination side.
struct MorphPointList {
  struct Pair {
    int16_t sx = 0, sy = 0, dx = 0, dy = 0;
  };
  int32_t count = 0;
  std::array<Pair, kMorphPairLimit> pairs{};
};

struct MorphSettings {
  int32_t radius = 0;  // 0: the cell diagonal; at most 1000
  uint8_t staggered = 0;
  uint8_t radiusLimit = 0;
  uint8_t falloff = 0;
};

void ClearMorphPoints(MorphPointList& list);
// Side 0 sets the source points of the corner pairs, side 1 the
// destination points; the count becomes at least 4.
void SetMorphCorners(MorphPointList& list, int side, const std::array<MorphPoint, 4>& corners);
// Appends a pair; while fewer than 4 are held both sides' corners become the
// display's corners first. False (nothing changed) when 64 are held.
bool AddMorphPoint(MorphPointList& list, Extent display, int32_t sx, int32_t sy, int32_t dx, int32_t dy);
// The radius is kept when at most 1000 as an unsigned value, else 1000 (a
// negative radius gives 1000).
void SetMorphSettings(MorphSettings& settings, int32_t radius, bool staggered, bool radiusLimit, bool falloff);
inline void ResetMorphSettings(MorphSettings& settings) { SetMorphSettings(settings, 0, false, false, false); }

}  // namespace zuk
