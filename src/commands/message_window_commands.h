// The script commands that set up the message window: the two frame
// pictures, the message area and margins, the font with the typing speeds
// and line pitch, the colours, the message parts (system buttons, Faceplate,
// Infoplate), the Faceplate's pattern and reservations, whether the window
// is shown (opcodes 105, 125, 126, 127), and the message-clearing command
// (opcode 13).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive/zuk_file.h"
#include "raster/image_button.h"
#include "script/zuk_script.h"
#include "text/message_window.h"
#include "text/typewriter.h"

namespace zuk {

// "メッセージエリアの指定が不正"
inline constexpr char kMsgBadMessageArea[] =
    "\x83\x81\x83" "b\x83Z\x81\x5B\x83W\x83G\x83\x8A\x83" "A\x82\xCC\x8Ew\x92\xE8\x82\xAA\x95s\x90\xB3";
// "未サポートのパーツ番号が指定されました"
inline constexpr char kMsgBadPartNumber[] =
    "\x96\xA2\x83T\x83\x7C\x81\x5B\x83g\x82\xCC\x83p\x81\x5B\x83" "c\x94\xD4\x8D\x86\x82\xAA\x8Ew\x92\xE8\x82\xB3"
    "\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// "Faceplateの予約番号が範囲をオーバーしている"
inline constexpr char kMsgBadReservation[] =
    "Faceplate\x82\xCC\x97\x5C\x96\xF1\x94\xD4\x8D\x86\x82\xAA\x94\xCD\x88\xCD\x82\xF0\x83I\x81\x5B\x83o\x81\x5B"
    "\x82\xB5\x82\xC4\x82\xA2\x82\xE9";
// "Faceplate画像の読み込みに失敗しました"
inline constexpr char kMsgFaceplateLoadFailed[] =
    "Faceplate\x89\xE6\x91\x9C\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD";
// "Infoplate画像の読み込みに失敗しました"
inline constexpr char kMsgInfoplateLoadFailed[] =
    "Infoplate\x89\xE6\x91\x9C\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD";
// "Message partsで指定した画像の読み込みに失敗しました"
inline constexpr char kMsgPartLoadFailed[] =
    "Message parts\x82\xC5\x8Ew\x92\xE8\x82\xB5\x82\xBD\x89\xE6\x91\x9C\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9"
    "\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

// What the commands need beyond the window: the pictures, the missing
// material list, the journal, and the main form's button operations.
class MessageCommandHost {
 public:
  virtual ~MessageCommandHost() = default;
  // Loads a frame picture into the window's front or back part (image,
  // mask, alpha flag) and gives its size; false when it cannot be loaded.
  virtual bool LoadFramePart(PackFileRef& ref, std::string_view name, std::optional<TColor> colourKey, bool front,
                             int& width, int& height) = 0;
  // Loads a message part's picture (image key 13000 + n, 15000 the
  // Faceplate, 15001 the Infoplate) into the window's part bitmaps.
  virtual bool LoadPartPicture(PackFileRef& ref, std::string_view name, std::optional<TColor> colourKey, int part,
                               int& width, int& height) = 0;
  // In material-check mode: notes the missing picture ("GRAPH") and answers
  // true; else false.
  virtual bool ReportMissing(std::string_view name) = 0;
  virtual void JournalLine(std::string_view text) = 0;
  // The cell shown (negative hides); false without a picture or for a cell
  // past the last.
  virtual bool SetButtonHighlight(ImageButton& b, int cell) = 0;
  virtual void ComputePartsBounds() = 0;
  virtual void UpdateMuteButton(bool redraw) = 0;
  // Shows the whole stage with its windows at once.
  virtual void RepaintWindow() = 0;
  // The message font was set (the name plate takes its face and the style
  // bits); the Infoplate's picture was loaded (its labels are placed again).
  virtual void MessageFontSet(uint8_t style) = 0;
  virtual void InfoPlateLoaded() = 0;
};

class MessageWindowCommands {
 public:
  MessageWindowCommands(ZUKScript& script, text::MessageWindow& window, text::Typewriter& typewriter,
                        MessageCommandHost& host)
      : script_(script), window_(window), typewriter_(typewriter), host_(host) {}
  MessageWindowCommands(const MessageWindowCommands&) = delete;
  MessageWindowCommands& operator=(const MessageWindowCommands&) = delete;

  // Installs opcodes 13, 105, 125, 126 and 127.
  void Install();

  int32_t ClearMessageCommand(const uint8_t* cmd);
  int32_t FaceplateCommand(const uint8_t* cmd);       // 105
  int32_t SetSystemButtonState(const uint8_t* cmd);   // 125
  int32_t ShowMessageWindow(const uint8_t* cmd);      // 126
  int32_t MessageWindowCommand(const uint8_t* cmd);   // 127

  int32_t SetMessageFramePart(const uint8_t* cmd);
  int32_t SetMessageArea(const uint8_t* cmd);
  int32_t SetMessageFont(const uint8_t* cmd);
  int32_t SetMessageColours(const uint8_t* cmd);
  int32_t SetMessageMargins(const uint8_t* cmd);
  // The load of a message part from a command of sub-op 5, 7 or 8 and its
  // file name (the trailing name of the script, or the one inside a built
  // command). Writes a cell count of 0 back as 1.
  int32_t LoadMessagePart(uint8_t* cmd, std::string_view name);
  int32_t ReserveFaceplate(const uint8_t* cmd);

  // Puts Faceplate reservation `slot` (of the scene state) into the
  // Faceplate showing `pattern`: only the pattern changes when the
  // Faceplate already shows that picture, else the picture is loaded as a
  // message part. True when the Faceplate now shows the reservation.
  bool ApplyReservedFaceplate(int32_t slot, int32_t pattern);

  // The Faceplate (message part 11).
  void SetFacePattern(int pattern);
  void ShowFaceplate(bool shown);

  // The Faceplate in use: its file reference and name (at most 31 bytes).
  PackFileRef currentFaceplateRef{};
  std::string currentFaceplateName;

 private:
  int32_t Value(const uint8_t* cmd, int offset, bool immediate);
  std::string TrailingName(const uint8_t* cmd);

  ZUKScript& script_;
  text::MessageWindow& window_;
  text::Typewriter& typewriter_;
  MessageCommandHost& host_;
};

}  // namespace zuk
