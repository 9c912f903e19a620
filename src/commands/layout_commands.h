// The script commands of the object layer: deleting objects (opcode 95),
// the layout background (96), picture parts (97), image buttons (98),
// captions (99) with their fonts (103), texts and colours (114) and
// alignment (108), fill areas (100, 112), the layer mark (102), visibility
// (109), the mouse: cursor, button wait, button state and hit tests (110),
// the button cells (113, 117), a filled rectangle on the display (116) and
// the display bounds (120, 121). The tables are LayoutObjectTables; the
// main form draws them and answers the mouse.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive/zuk_file.h"
#include "commands/layout_tables.h"
#include "raster/types.h"
#include "script/zuk_script.h"

namespace zuk {

// "Layout backgroundで指定した画像の読み込みに失敗しました"
inline constexpr char kMsgLayoutBackgroundLoadFailed[] =
    "Layout background\x82\xC5\x8Ew\x92\xE8\x82\xB5\x82\xBD\x89\xE6\x91\x9C\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD"
    "\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "Layout partsで指定した画像の読み込みに失敗しました"
inline constexpr char kMsgLayoutPartLoadFailed[] =
    "Layout parts\x82\xC5\x8Ew\x92\xE8\x82\xB5\x82\xBD\x89\xE6\x91\x9C\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD"
    "\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "Layout buttonで指定した画像の読み込みに失敗しました"
inline constexpr char kMsgLayoutButtonLoadFailed[] =
    "Layout button\x82\xC5\x8Ew\x92\xE8\x82\xB5\x82\xBD\x89\xE6\x91\x9C\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD"
    "\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "指定されたエリアが存在しません"
inline constexpr char kMsgNoSuchFillArea[] =
    "\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x83G\x83\x8A\x83" "A\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB9\x82\xF1";
// "無効なキャプションフォント指定番号が指定されました"
inline constexpr char kMsgBadCaptionFont[] =
    "\x96\xB3\x8C\xF8\x82\xC8\x83L\x83\x83\x83v\x83V\x83\x87\x83\x93\x83t\x83H\x83\x93\x83g\x8Ew\x92\xE8\x94\xD4\x8D"
    "\x86\x82\xAA\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// "指定されたキャプションが存在しません"
inline constexpr char kMsgNoSuchCaption[] =
    "\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x83L\x83\x83\x83v\x83V\x83\x87\x83\x93\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82"
    "\xDC\x82\xB9\x82\xF1";
// "メモリ不足です"
inline constexpr char kMsgOutOfMemory[] = "\x83\x81\x83\x82\x83\x8A\x95s\x91\xAB\x82\xC5\x82\xB7";
// "存在しないキャプションが指定されました"
inline constexpr char kMsgCaptionMissing[] =
    "\x91\xB6\x8D\xDD\x82\xB5\x82\xC8\x82\xA2\x83L\x83\x83\x83v\x83V\x83\x87\x83\x93\x82\xAA\x8Ew\x92\xE8\x82\xB3\x82"
    "\xEA\x82\xDC\x82\xB5\x82\xBD";
// "Glyphコマンドで未登録のボタン番号が指定されました"
inline constexpr char kMsgGlyphNoButton[] =
    "Glyph\x83R\x83}\x83\x93\x83h\x82\xC5\x96\xA2\x93o\x98^\x82\xCC\x83{\x83^\x83\x93\x94\xD4\x8D\x86\x82\xAA\x8Ew\x92"
    "\xE8\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// "Glyph Segmentコマンドで未登録のボタン番号が指定されました"
inline constexpr char kMsgGlyphSegmentNoButton[] =
    "Glyph Segment\x83R\x83}\x83\x93\x83h\x82\xC5\x96\xA2\x93o\x98^\x82\xCC\x83{\x83^\x83\x93\x94\xD4\x8D\x86\x82\xAA"
    "\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";

// What the commands need of the main form.
class LayoutCommandHost {
 public:
  virtual ~LayoutCommandHost() = default;
  // Loads a picture into an object (image target 10000 background, 11000 +
  // n part n, 12000 + n button n) with an optional colour key; gives its
  // size. False when it cannot be loaded.
  virtual bool LoadObjectPicture(PackFileRef& ref, std::string_view name, std::optional<TColor> colourKey,
                                 int32_t target, int& width, int& height) = 0;
  // Material-check mode: notes the missing picture and answers true.
  virtual bool ReportMissing(std::string_view name) = 0;
  virtual void PresentStage(const TRect& rect) = 0;
  virtual void PresentFilledRect(int x, int y, int w, int h, TColor colour, uint8_t alpha) = 0;
  virtual void SetDisplayBounds(int left, int top, int width, int height) = 0;
  virtual Extent DisplaySize() = 0;
  // An installed face of that name (its spelling as installed); none when
  // no such family exists.
  virtual std::optional<std::string> FindFontFace(std::string_view name) = 0;
  // Caption font 0-3's face.
  virtual void SetCaptionFace(int index, const std::string& face) = 0;
  // Width in pixels of a line in a caption's font (face of its font index,
  // its pixel size and style).
  virtual int CaptionTextWidth(const LayoutCaption& caption, std::string_view line) = 0;
  // Typing-game texts shown by bound captions (kind 1-5, line 0-3).
  virtual std::string TypingText(int kind, int line) = 0;
  virtual void SetTypingText(int kind, int line, std::string_view text) = 0;
  // The mouse, in client coordinates.
  virtual void CursorPosition(int& x, int& y) = 0;
  virtual void MoveCursor(int x, int y) = 0;
  virtual bool MouseButtonDown() = 0;
  // The id of the topmost object of hit-test `kind` at the cursor, -1 none.
  virtual int32_t HitTestAtCursor(int kind) = 0;
  // The button wait: the pressed button is forgotten and a release stores
  // the button's id into `variable`.
  virtual void StartButtonWait(uint16_t variable) = 0;
};

class LayoutCommands {
 public:
  LayoutCommands(ZUKScript& script, LayoutObjectTables& tables, LayoutCommandHost& host)
      : script_(script), tables_(tables), host_(host) {}
  LayoutCommands(const LayoutCommands&) = delete;
  LayoutCommands& operator=(const LayoutCommands&) = delete;

  // Installs opcodes 95 to 100, 102, 103, 108 to 110, 112 to 114, 116, 117,
  // 120 and 121.
  void Install();

  int32_t DeleteObjectsCommand(const uint8_t* cmd);           // 95
  int32_t SetLayoutBackgroundCommand(const uint8_t* cmd);     // 96
  int32_t CreateLayoutPartCommand(const uint8_t* cmd);        // 97
  int32_t CreateLayoutButtonCommand(const uint8_t* cmd);      // 98
  int32_t CreateLayoutCaptionCommand(const uint8_t* cmd);     // 99
  int32_t CreateFillAreaCommand(const uint8_t* cmd);          // 100
  int32_t LayerCommand(const uint8_t* cmd);                   // 102
  int32_t SetCaptionFontCommand(const uint8_t* cmd);          // 103
  int32_t AlignCaptionPair(const uint8_t* cmd);               // 108
  int32_t SetObjectVisibleCommand(const uint8_t* cmd);        // 109
  int32_t MouseCommand(const uint8_t* cmd);                   // 110
  int32_t SetFillAreaCommand(const uint8_t* cmd);             // 112
  int32_t SetButtonGlyphCommand(const uint8_t* cmd);          // 113
  int32_t CaptionTextOrColoursCommand(const uint8_t* cmd);    // 114
  int32_t FillScreenRectCommand(const uint8_t* cmd);          // 116
  int32_t ButtonStateOrSegmentCommand(const uint8_t* cmd);    // 117
  int32_t DefaultDisplayBoundsCommand(const uint8_t* cmd);    // 120
  int32_t DisplayBoundsCommand(const uint8_t* cmd);           // 121

  // Caption b's text starts where caption a's text lines start; false when
  // either is not registered (after the error box).
  bool AlignCaptionToText(int32_t a, int32_t b);
  // The caption text with printf conventions over the arguments.
  static std::string FormatCaptionText(std::string_view format, const std::vector<int32_t>& args);

  // The cursor position the script last moved the cursor to.
  int32_t rememberedX = 0, rememberedY = 0;

 private:
  int32_t Value(const uint8_t* cmd, int offset, bool immediate);
  int32_t LoadFailure(std::string_view name, const char* message);
  int32_t SetCaptionText(int32_t id, std::string text, const uint8_t* cmd);

  ZUKScript& script_;
  LayoutObjectTables& tables_;
  LayoutCommandHost& host_;
};

}  // namespace zuk
